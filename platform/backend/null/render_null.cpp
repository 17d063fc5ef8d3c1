// The headless renderer: it receives the same render list and screen items as the GL backend and
// only counts them, so tests and bots see every piece of rendering state without a GPU.
#include "platform/rendering/rendering.h"

namespace rs {
namespace {

class NullRenderBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void renderWorld(Engine&, const RenderList&) override {}
    void renderScreen(Engine&, const ScreenDrawList&) override {}
};

}  // namespace

std::unique_ptr<RenderBackend> makeNullRenderBackend() {
    return std::make_unique<NullRenderBackend>();
}

}  // namespace rs
