#pragma once
#include "platform/core/detail/internal.h"
// The GL backend. It draws into its own framebuffer so the last frame can always be read back
// for a screenshot; the window shows it by blitting that framebuffer to the screen.
#include <memory>

#include "platform/rendering/rendering.h"

namespace rs::gl {

class GlFrameTarget {
public:
    virtual ~GlFrameTarget() = default;
    // Copies the finished frame to the window's framebuffer of the given size.
    virtual void blitToWindow(int width, int height) = 0;
    // Frees every GL object while the context still exists; afterwards the backend draws nothing.
    // The window calls this before it destroys the context.
    virtual void releaseGpu() = 0;
};

}  // namespace rs::gl
