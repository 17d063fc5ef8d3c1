// The UI module: layout of the rectangle tree, pointer routing and the screen draw list.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace rs {
namespace {

template <class T>
T* enabledOn(Entity& e) {
    // Takes the first enabled component in component order, so a disabled one does not hide a
    // later one of the same type.
    for (T* c : e.getComponents<T>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

bool hasEnabledHandler(Entity& e) {
    // PointerHandler is looked for by dynamic_cast, so a component of whatever class counts once
    // it implements that interface.
    for (const auto& c : e.components())
        if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

Color times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The filled part of an image as a screen item.
ScreenItem filledImage(const Image& img, const PixelRect& r, const Color& col) {
    ScreenItem it;
    it.rect = r;
    it.color = col;
    it.sprite = img.sprite.name;
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    // Simple images and full fills keep the whole rectangle and the item's default uv, so the
    // cases below only see f below 1.
    if (img.type != ImageType::Filled || f >= 1) return it;
    if (img.fillMethod == FillMethod::Horizontal) {
        float w = r.width * f;
        // Origin 1 fills from the right, other values from the left. The uv range is cut by the
        // same share as the rectangle, so the sprite is uncovered rather than squeezed. For x 100,
        // width 200 and f 0.25, the right-hand fill covers x 250 to 300 with u from 0.75 to 1.
        if (img.fillOrigin == 1) {
            it.rect = {r.x + r.width - w, r.y, w, r.height};
            it.uv = {1 - f, 0, 1, 1};
        } else {
            it.rect = {r.x, r.y, w, r.height};
            it.uv = {0, 0, f, 1};
        }
        return it;
    }
    if (img.fillMethod == FillMethod::Vertical) {
        float h = r.height * f;
        // Screen y grows upwards, so origin 1 hangs the fill from the top edge and other values
        // raise it from the bottom.
        if (img.fillOrigin == 1) {
            it.rect = {r.x, r.y + r.height - h, r.width, h};
            it.uv = {0, 1 - f, 1, 1};
        } else {
            it.rect = {r.x, r.y, r.width, h};
            it.uv = {0, 0, 1, f};
        }
        return it;
    }
    // Radial: a fan from the centre, starting at the origin side and sweeping f of a turn.
    it.kind = ScreenItem::Polygon;
    const float kPi = 3.14159265f;
    // Origins 0 bottom, 1 right, 2 top, 3 left: angles -90, 0, 90, 180 degrees.
    float start = std::array<float, 4>{-kPi / 2, 0, kPi / 2,
                                       kPi}[static_cast<size_t>(std::clamp(img.fillOrigin, 0, 3))];
    // With y upwards, growing angles turn counter-clockwise, hence the minus sign for a clockwise
    // fill.
    float sweep = f * 2 * kPi * (img.fillClockwise ? -1.0f : 1.0f);
    Vec2 c(r.x + r.width / 2, r.y + r.height / 2);
    it.polygon.push_back(c);
    it.polygonUv.push_back({0.5f, 0.5f});
    // A whole turn would take 48 steps of 7.5 degrees, so a quarter takes 12. The minimum of two
    // keeps a very small fill a valid fan.
    int steps = std::max(2, static_cast<int>(std::ceil(f * 48)));
    for (int i = 0; i <= steps; ++i) {
        float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        // Project the direction onto the rectangle's border so the fill covers the corners.
        Vec2 d(std::cos(a), std::sin(a));
        // Stretches the direction until its longer component is 1. At 45 degrees d is (0.707,
        // 0.707), k is 1.414 and uv lands on the corner (1, 1). The larger component of a unit
        // vector is at least 0.707, so the division cannot meet zero.
        float k = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
        Vec2 uv = Vec2(0.5f) + d * k * 0.5f;
        it.polygon.push_back({r.x + uv.x * r.width, r.y + uv.y * r.height});
        it.polygonUv.push_back(uv);
    }
    return it;
}

}  // namespace

void UiSystem::add(Canvas* c) {
    // registryIndex_ is both the position in canvases_ and the sign of membership: a negative
    // value means not registered. Adding twice or removing twice therefore does nothing.
    if (c->registryIndex_ >= 0) return;
    c->registryIndex_ = static_cast<int>(canvases_.size());
    canvases_.push_back(c);
}

void UiSystem::remove(Canvas* c) {
    if (c->registryIndex_ < 0) return;
    // Erasing in place, rather than swapping with the last entry, keeps the registration order
    // that layout() uses to break ties. The entries behind the gap move down, so their indices are
    // written again below.
    canvases_.erase(canvases_.begin() + c->registryIndex_);
    c->registryIndex_ = -1;
    for (size_t i = 0; i < canvases_.size(); ++i) canvases_[i]->registryIndex_ = static_cast<int>(i);
}

void UiSystem::layout() {
    // The list is rebuilt from nothing in depth-first order, parents before children.
    // buildDrawList() draws it forwards and hitTest() searches it backwards, so both agree on what
    // lies on top.
    elements_.clear();
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases_) {
        // A canvas inside another canvas is part of the outer tree.
        bool nested = false;
        // Only an enabled canvas further up makes this one nested. If the outer canvas is
        // disabled, this one becomes a root of its own.
        for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
            nested = enabledOn<Canvas>(p->entity()) != nullptr;
        if (!nested) roots.push_back(c);
    }
    // A higher sortingOrder comes later, so it is drawn over the others and hit first. The stable
    // sort leaves equal orders in registration order.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    float w = static_cast<float>(engine_.screenWidth()), h = static_cast<float>(engine_.screenHeight());
    for (Canvas* c : roots) {
        float s = c->scaleFactor();
        // The root rectangle is in canvas units: a 2560x1440 screen at scale 2 gives 1280x720
        // units.
        PixelRect root{0, 0, w / s, h / s};
        if (RectTransform* rt = c->entity().getComponent<RectTransform>()) {
            // A root canvas fills the screen whatever its own anchors and sizeDelta say.
            rt->screen_ = {0, 0, w, h};
            rt->size_ = {root.width, root.height};
            rt->laidOut_ = true;
        }
        layoutChildren(c->entity(), root, Vec2(s), Vec2(0), s);
    }
    // Open drop-down lists sit below their control, or above it when the screen ends first.
    for (const Element& e : elements_) {
        Dropdown* d = e.entity->getComponent<Dropdown>();
        if (!d || !d->expanded_) continue;
        d->itemRects_.clear();
        float rowH = d->itemHeight * e.scale;
        float total = rowH * static_cast<float>(d->options.size());
        // y grows upwards, so opening down needs total pixels under the control. It also opens
        // down when neither side has room. With a control at y 100, 40 high, and five rows of 30,
        // down would reach -50 while up ends at 290, so it opens up on a 720 screen but down on a
        // 280 one.
        bool down = e.screen.y - total >= 0 || e.screen.y + e.screen.height + total > h;
        for (size_t i = 0; i < d->options.size(); ++i) {
            // Row 0 lies next to the control in both directions, so an upward list reads from
            // bottom to top.
            float y = down ? e.screen.y - rowH * static_cast<float>(i + 1)
                           : e.screen.y + e.screen.height + rowH * static_cast<float>(i);
            d->itemRects_.push_back({e.screen.x, y, e.screen.width, rowH});
        }
    }
}

// P is the parent's rectangle in canvas units, before scaling. The pair a and b turns such a point
// into pixels as a * point + b, and each level passes its children a pair with its own scale
// folded in.
void UiSystem::layoutChildren(Entity& parent, const PixelRect& P, Vec2 a, Vec2 b, float scale) {
    for (Transform* ct : parent.transform().children()) {
        Entity& e = ct->entity();
        if (!e.activeInHierarchy()) continue;
        RectTransform* rt = e.getComponent<RectTransform>();
        if (!rt) {
            // A plain entity passes its parent's rectangle through.
            layoutChildren(e, P, a, b, scale);
            continue;
        }
        Vec2 amin(P.x + P.width * rt->anchorMin.x, P.y + P.height * rt->anchorMin.y);
        Vec2 amax(P.x + P.width * rt->anchorMax.x, P.y + P.height * rt->anchorMax.y);
        // With both anchors on one point, sizeDelta is the size itself; with anchors apart, it is
        // added to the span between them. In a parent 1000 wide, anchors 0.25 and 0.75 with a
        // sizeDelta of -20 give 480. With a pivot of 0.5 and no offset, pivotPos is 500 and lo is
        // 260.
        Vec2 size = (amax - amin) + rt->sizeDelta;
        Vec2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
        Vec2 lo = pivotPos - size * rt->pivot;
        PixelRect L{lo.x, lo.y, size.x, size.y};
        Vec2 k(ct->localScale().x, ct->localScale().y);
        // Scales about the pivot, so the pivot keeps its place on screen. With a 2, b 0, pivot 100
        // and k 0.5, a2 is 1 and b2 is 100: the pivot still maps to 200, and a point at 60 maps to
        // 160 instead of 120.
        Vec2 a2 = a * k, b2 = a * pivotPos * (Vec2(1) - k) + b;
        Vec2 s0 = a2 * lo + b2, s1 = a2 * (lo + size) + b2;
        // A negative scale swaps the two corners, so the minimum and the absolute difference keep
        // width and height positive.
        rt->screen_ = {std::min(s0.x, s1.x), std::min(s0.y, s1.y), std::fabs(s1.x - s0.x),
                       std::fabs(s1.y - s0.y)};
        // size_ stays in canvas units without the local scale, while screen_ is in pixels with
        // every scale applied.
        rt->size_ = size;
        rt->laidOut_ = true;
        Element el;
        el.entity = &e;
        el.rect = rt;
        el.screen = rt->screen_;
        // Text has a single size, so only the vertical scale counts; stretching an element
        // sideways leaves its font alone.
        el.scale = scale * std::fabs(k.y);
        Graphic* g = enabledOn<Graphic>(e);
        // An enabled graphic decides by its raycastTarget alone, even if the entity also has a
        // handler. Without a graphic, only an entity with an enabled handler can be hit, so plain
        // layout containers let presses through.
        el.hittable = g ? g->raycastTarget : hasEnabledHandler(e);
        elements_.push_back(el);
        layoutChildren(e, L, a2, b2, el.scale);
    }
}

Entity* UiSystem::hitTest(Vec2 p) const {
    // Goes backwards because later elements are drawn on top. The topmost hittable element wins
    // even if it has no handler, so it shields what lies behind it.
    for (size_t i = elements_.size(); i-- > 0;) {
        const Element& e = elements_[i];
        // The list may be older than the last handler call, so an entity destroyed since layout()
        // has to be skipped.
        if (e.hittable && e.screen.contains(p) && !e.entity->destroyed()) return e.entity;
    }
    return nullptr;
}

Entity* UiSystem::handlerFrom(Entity* hit) const {
    // The search climbs from the hit entity to its ancestors, so a press on a button's label
    // reaches the button.
    for (Entity* e = hit; e; e = e->transform().parent() ? &e->transform().parent()->entity() : nullptr)
        if (hasEnabledHandler(*e)) return e;
    return nullptr;
}

Entity* UiSystem::handlerAt(Vec2 p) const {
    return handlerFrom(hitTest(p));
}

Dropdown* UiSystem::openDropdown() const {
    for (const Element& e : elements_)
        if (Dropdown* d = e.entity->getComponent<Dropdown>(); d && d->expanded_ && d->isActiveAndEnabled())
            return d;
    return nullptr;
}

namespace {
template <class F>
void eachHandler(Entity& e, F&& f) {
    // Gathers the pointers first, because a handler may add or remove components and upset a loop
    // over the entity's own list.
    std::vector<Component*> list;
    for (const auto& c : e.components()) list.push_back(c.get());
    for (Component* c : list) {
        Ref<Component> alive(c);
        // Checked right before each call, so a handler that disables a later component on the same
        // entity also keeps the event from it.
        if (!alive || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerHandler*>(c)) f(*h);
    }
}
}  // namespace

void UiSystem::pointerDown(int id, Vec2 p) {
    Press press;
    press.pressPosition = p;
    if (Dropdown* open = openDropdown()) {
        // An open list takes the next press: a row selects, anything else closes the list.
        const auto& rows = open->itemRects();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].contains(p)) {
                // The row is only remembered here; pointerUp() selects it if the finger lifts on
                // the same row.
                press.dropdown = open;
                press.row = static_cast<int>(i);
            }
        if (press.row < 0) {
            Entity* h = handlerAt(p);
            // A press on the control itself leaves the list open and goes on to the control's own
            // handlers below. A press elsewhere closes the list and is swallowed, so what lies
            // under it is not pressed by accident.
            if (h != &open->entity()) open->hide();
            press.swallowed = h != &open->entity();
        }
        if (press.row >= 0 || press.swallowed) {
            // A swallowed press is stored with no target and no dropdown, so its release finds
            // nothing to call.
            presses_[id] = press;
            return;
        }
    }
    Entity* target = handlerAt(p);
    if (!target) return;
    // Tested after the target is found, so a press on empty space brings no warning and the
    // message can name what was pressed.
    if (!eventsEnabled()) {
        noEventsWarning_.warning(
            engine_.log(),
            "ui: \"{}\" was pressed but the scene has no enabled EventSystem; UI events are off",
            target->path());
        return;
    }
    press.target = target;
    presses_[id] = press;
    PointerEvent ev{id, p, p};
    eachHandler(*target, [&](PointerHandler& h) { h.onPointerDown(ev); });
}

void UiSystem::pointerUp(int id, Vec2 p, bool canceled) {
    auto it = presses_.find(id);
    if (it == presses_.end()) return;
    // Copied and erased before handlers run, since a handler may change presses_, for instance by
    // unloading the scene, and leave the iterator invalid.
    Press press = it->second;
    presses_.erase(it);
    if (Dropdown* d = press.dropdown.get()) {
        const auto& rows = d->itemRects();
        // The row count is checked again because the options may have shrunk since the press. A
        // release off the pressed row, or a canceled one, changes nothing and leaves the list
        // open.
        if (!canceled && press.row < static_cast<int>(rows.size()) &&
            rows[static_cast<size_t>(press.row)].contains(p)) {
            d->hide();
            d->setValue(press.row);
        }
        return;
    }
    Entity* target = press.target.get();
    if (!target) return;
    PointerEvent ev{id, p, press.pressPosition};
    // The up event goes to the entity that was pressed, wherever the finger lifts and even when
    // the touch is canceled, so a handler can always end its pressed state.
    eachHandler(*target, [&](PointerHandler& h) { h.onPointerUp(ev); });
    // press.target becomes null if an up handler destroyed the entity, and then no click may
    // follow.
    if (canceled || press.target.get() != target) return;
    layout();  // an up handler may have moved or hidden things
    // Compares handlers, not hit entities: pressing a button's label and lifting on its background
    // is still a click.
    if (handlerAt(p) == target) eachHandler(*target, [&](PointerHandler& h) { h.onPointerClick(ev); });
}

void UiSystem::onInput(Engine& engine) {
    // Lays out first, so presses are tested against the rectangles as they stand now and not as
    // last drawn.
    layout();
    const Input& in = engine.input();
    // Copy: handlers may be anything, but they cannot change this frame's touches.
    std::vector<Touch> touches = in.touches();
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began) pointerDown(t.fingerId, t.position);
    }
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Ended)
            pointerUp(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Canceled)
            pointerUp(t.fingerId, t.position, true);
    }
    // The mouse uses id -1 to keep its press apart from the fingers' entries. Down goes before up,
    // so a press and release within one frame still make a click.
    if (in.getMouseButtonDown(0)) pointerDown(-1, in.mousePosition());
    if (in.getMouseButtonUp(0)) pointerUp(-1, in.mousePosition());
}

void UiSystem::buildDrawList(ScreenDrawList& out) {
    out.clear();
    std::vector<Dropdown*> open;
    for (const Element& e : elements_) {
        Entity& ent = *e.entity;
        Button* button = enabledOn<Button>(ent);
        // The button's tint colours only the image on the same entity; its text keeps its own
        // colour.
        Color tint = button ? button->currentTint() : Color{};
        if (Image* img = enabledOn<Image>(ent))
            out.items.push_back(filledImage(*img, e.screen, times(img->color, tint)));
        if (Text* txt = enabledOn<Text>(ent); txt && !txt->text.empty()) {
            ScreenItem it;
            it.kind = ScreenItem::Text;
            it.rect = e.screen;
            it.color = txt->color;
            it.text = txt->text;
            it.fontPixels = static_cast<float>(txt->fontSize) * e.scale;
            it.align = txt->alignment;
            it.lineSpacing = txt->lineSpacing;
            out.items.push_back(std::move(it));
        }
        if (Dropdown* d = enabledOn<Dropdown>(ent)) {
            // Without a caption text of its own, the dropdown draws its selected option itself,
            // inset by 8 units on each side.
            if (!d->captionText) {
                ScreenItem it;
                it.kind = ScreenItem::Text;
                it.rect = {e.screen.x + 8 * e.scale, e.screen.y, e.screen.width - 16 * e.scale,
                           e.screen.height};
                it.color = {0.1f, 0.1f, 0.1f, 1};
                it.text = d->selectedText() + "  \xE2\x96\xBE";
                // At scale 1 a control 30 pixels high gets 18 pixel text, and one 100 high is
                // capped at 24.
                it.fontPixels = std::min(e.screen.height * 0.6f, 24 * e.scale);
                it.align = TextAnchor::MiddleLeft;
                out.items.push_back(std::move(it));
            }
            // Open lists wait until every element is out, so their rows cover all canvases
            // whatever the sorting order.
            if (d->expanded_) open.push_back(d);
        }
    }
    for (Dropdown* d : open) {
        const auto& rows = d->itemRects();
        for (size_t i = 0; i < rows.size(); ++i) {
            ScreenItem bg;
            bg.rect = rows[i];
            bg.color =
                static_cast<int>(i) == d->value ? Color{0.8f, 0.87f, 1, 1} : Color{0.97f, 0.97f, 0.97f, 1};
            out.items.push_back(bg);
            ScreenItem t;
            t.kind = ScreenItem::Text;
            t.rect = {rows[i].x + 8, rows[i].y, rows[i].width - 16, rows[i].height};
            t.color = {0.1f, 0.1f, 0.1f, 1};
            // Rows and options have equal counts here because onRender() lays out immediately
            // before building the list.
            t.text = d->options[i];
            t.fontPixels = rows[i].height * 0.6f;
            t.align = TextAnchor::MiddleLeft;
            out.items.push_back(std::move(t));
        }
    }
}

void UiSystem::onRender(Engine& engine) {
    // Laid out again because game code may have moved or changed elements since onInput().
    layout();
    buildDrawList(draw_);
    if (RenderSystem* rs = renderSystem(engine)) rs->backend().renderScreen(engine, draw_);
}

void UiSystem::onSceneUnloading(Engine&) {
    // A finger held across a scene change must not release or click something from the scene that
    // is going away.
    presses_.clear();
}
void UiSystem::onSceneLoaded(Engine&) {
    noEventsWarning_.reset();
}

namespace {
void installUi(Engine& engine, const ModuleOptions&) {
    engine.addModule<UiSystem>(engine);
}
const ModuleInstallerRegistrar kUi(60, "ui", &installUi);
}  // namespace

}  // namespace rs
