#pragma once
#include "platform/core/detail/internal.h"
// The debug overlay (F3): frame time, entity count, draw calls and the reflected fields of one
// selected entity (Page Up / Page Down step through the entities).
#include <string>
#include <vector>

#include "platform/rendering/rendering.h"

namespace rs {
class Engine;
}

namespace rs::sdl {

class DebugOverlay {
public:
    void toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }
    void select(int step) { selected_ += step; }
    void frameTime(float seconds);
    // The overlay's lines for this frame.
    std::vector<std::string> lines(Engine& engine);
    void draw(Engine& engine, ScreenDrawList& out);

private:
    bool visible_ = false;
    int selected_ = 0;
    float average_ = 0;
};

}  // namespace rs::sdl
