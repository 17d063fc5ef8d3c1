/*
 * Turns the state of the engine into a panel of text at the top left of the screen. draw() asks
 * lines() for the text and appends a background and then one text item per line to the draw list.
 * lines() reads the average kept by frameTime() and the index moved by select(), which it wraps to
 * the current entities. Field values go through each field's own write function, with
 * OverlayWriter putting readable names in place of object references.
 */
#include "platform/backend/sdl/debug_overlay.h"

#include "platform/core/engine.h"

namespace rs::sdl {
namespace {

class OverlayWriter : public WriteContext {
public:
    void reference(const Object* o, DataWriter& out) override {
        if (!o)
            out.null();
        else if (auto* e = dynamic_cast<const Entity*>(o))
            out.value(e->path());
        else if (auto* c = dynamic_cast<const Component*>(o))
            out.value(c->entity().path() + "#" + c->type().name);
        else if (auto* a = dynamic_cast<const DataAsset*>(o))
            out.value("asset:" + a->name());
        else
            out.value("?");
    }
};

// The result is at most n bytes, dots included: with n = 110 a longer line keeps 107 bytes plus
// "...". n must be at least 3, as n - 3 is unsigned.
std::string clip(std::string s, size_t n) {
    if (s.size() > n) s = s.substr(0, n - 3) + "...";
    return s;
}

}  // namespace

void DebugOverlay::frameTime(float s) {
    // Zero means no sample yet, so the first one is taken whole. After that a frame weighs a
    // tenth: 0.016 followed by a 0.116 s hitch gives 0.026.
    average_ = average_ == 0 ? s : average_ * 0.9f + s * 0.1f;
}

std::vector<std::string> DebugOverlay::lines(Engine& engine) {
    std::vector<std::string> out;
    float ms = average_ * 1000;
    out.push_back(fmt::format("frame {:.2f} ms ({:.0f} fps)   time scale {:.2f}", ms,
                              ms > 0 ? 1000 / ms : 0.0f, engine.time().timeScale()));
    std::vector<Entity*> all;
    engine.forEachEntity([&](Entity& e) { all.push_back(&e); });
    std::string draws;
    if (RenderSystem* rs = renderSystem(engine))
        draws = fmt::format("   draw calls {}   instances {}", rs->stats().drawCalls, rs->stats().instances);
    out.push_back(
        fmt::format("scene {}   entities {}{}", engine.scenes().activeName(), engine.entityCount(), draws));
    // Must come before the modulo below, which would divide by zero.
    if (all.empty()) return out;
    int n = static_cast<int>(all.size());
    // select() adds steps without limits, so the index is wrapped here and stored: with 5
    // entities, -1 becomes 4, the last one.
    selected_ = ((selected_ % n) + n) % n;
    Entity& e = *all[static_cast<size_t>(selected_)];
    out.push_back(fmt::format("[{}/{}] {}  tag {}  layer {}{}   (PgUp/PgDn)", selected_ + 1, n, e.path(),
                              e.tag(), e.layer(), e.activeInHierarchy() ? "" : "  inactive"));
    Vec3 p = e.transform().position();
    out.push_back(fmt::format("  position ({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
    OverlayWriter writer;
    for (const auto& c : e.components()) {
        if (c->destroyed()) continue;
        out.push_back(fmt::format("  {}{}", c->type().name, c->enabled() ? "" : " (disabled)"));
        for (const FieldInfo& f : c->type().fields) {
            if (out.size() > 40) return out;
            DataWriter value;
            f.write(*c, value, writer);
            out.push_back(clip(fmt::format("    {} = {}", f.name, value.text()), 110));
        }
    }
    return out;
}

void DebugOverlay::draw(Engine& engine, ScreenDrawList& list) {
    std::vector<std::string> text = lines(engine);
    float line = 16, pad = 8;
    float h = line * static_cast<float>(text.size()) + pad * 2;
    float top = static_cast<float>(engine.screenHeight());
    ScreenItem bg;
    bg.rect = {0, top - h, 760, h};
    bg.color = {0, 0, 0, 0.6f};
    list.items.push_back(bg);
    for (size_t i = 0; i < text.size(); ++i) {
        ScreenItem t;
        t.kind = ScreenItem::Text;
        t.rect = {pad, top - pad - line * static_cast<float>(i + 1), 760 - pad * 2, line};
        t.text = text[i];
        t.fontPixels = 14;
        t.align = TextAnchor::MiddleLeft;
        t.color = i < 2 ? Color{1, 1, 0.6f, 1} : Color{0.9f, 0.95f, 1, 1};
        list.items.push_back(std::move(t));
    }
}

}  // namespace rs::sdl
