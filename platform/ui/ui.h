#pragma once
// The UI: a retained tree of rectangles under canvases, with texts, images, buttons and
// drop-downs, and an event system that turns touches and the mouse into pointer events.
//
// An element is an entity under a Canvas with a RectTransform. Its rectangle comes from its
// parent's: anchors (fractions of the parent), a pivot (fraction of its own size), a size added
// to the anchors' span and a position of the pivot from the anchors; the entity's local scale
// scales it about the pivot. A canvas with a reference resolution scales with the screen. The
// tree is drawn in order (parents first, later siblings on top; canvases by sorting order), and
// the topmost element under a pointer gets its events.
//
// Frame slots: the UiSystem module lays the tree out and routes pointers in onInput (so update
// sees this frame's presses), and lays out again and draws in onRender, after the world. Headless
// engines lay out identically, so tests can hit-test and press buttons without a window.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/module.h"
#include "platform/rendering/rendering.h"

namespace rs {

class Engine;
class Entity;
class UiSystem;

// ---- pointer events -------------------------------------------------------------------------

struct PointerEvent {
    int pointerId = -1;     // -1 the mouse, else the touch's finger id
    Vec2 position{0};       // screen pixels, origin at the bottom left
    Vec2 pressPosition{0};  // where this press went down
};

// Components that want pointer events inherit this. A press goes to the topmost element under
// the pointer, then up its parents to the first entity with an enabled handler; every enabled
// handler on that entity gets the down. The up goes to the same entity wherever the pointer is
// released; the click follows the up when the release is over the same entity.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
};

// A call bound in scene data: {"target": "path/to/entity", "method": "LoadLevel", "arg": 3}.
// It sends the named message to the target entity (a receiver is required: a binding that
// reaches nobody logs one error line).
struct UiCallback {
    Ref<Entity> target;
    std::string method;
    MessageArg arg;
    bool hasArg = false;
    // Sends the message; `value` is passed when the binding names no argument of its own.
    void invoke(Engine& engine, const MessageArg& value = {}) const;
};

template <>
struct FieldCodec<UiCallback> {
    static void read(const DataReader& j, UiCallback& v, ReadContext& c);
    static void write(const UiCallback& v, DataWriter& out, WriteContext& c);
    static void copy(const UiCallback& src, UiCallback& dst, CopyContext& c);
};

// ---- the tree -------------------------------------------------------------------------------

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};

    // The rectangle of the last layout, in screen pixels (bottom-left origin).
    const PixelRect& screenRect() const { return screen_; }
    // Its size in canvas units.
    Vec2 rectSize() const { return size_; }
    bool containsScreenPoint(Vec2 p) const { return laidOut_ && screen_.contains(p); }

private:
    friend class UiSystem;
    PixelRect screen_;
    Vec2 size_{0};
    bool laidOut_ = false;
};

class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Zero: one canvas unit is one pixel. Otherwise the canvas scales so that this resolution
    // fits, matching the width (0), the height (1) or a blend (the geometric mean of the two).
    Vec2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0.5f;

    float scaleFactor() const;
    void onEnable() override;
    void onDisable() override;

private:
    friend class UiSystem;
    int registryIndex_ = -1;
};

// Something drawn in a rectangle.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct FieldCodec<ImageType> : FieldCodecCopyByValue<ImageType> {
    static void read(const DataReader& j, ImageType& v, ReadContext&);
    static void write(ImageType v, DataWriter& out, WriteContext&) {
        out.value(v == ImageType::Simple ? "Simple" : "Filled");
    }
};
template <>
struct FieldCodec<FillMethod> : FieldCodecCopyByValue<FillMethod> {
    static void read(const DataReader& j, FillMethod& v, ReadContext&);
    static void write(FillMethod v, DataWriter& out, WriteContext&);
};

class Image : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top,
    // 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
};

class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::vector<UiCallback> onClick;
    // Tints of the Image on the same entity.
    Color normalColor{1, 1, 1, 1}, pressedColor{0.78f, 0.78f, 0.78f, 1},
        disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Calls bound from code, after the scene's bindings.
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    // What a completed tap does.
    void press();
    bool isPressed() const { return pressed_; }
    Color currentTint() const;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void onDisable() override { pressed_ = false; }

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

// A control that shows its selected option and opens a list of all options when tapped.
class Dropdown : public Component, public PointerHandler {
public:
    std::vector<std::string> options;
    int value = 0;
    std::vector<UiCallback> onValueChanged;  // get the new index when they name no argument
    Ref<Text> captionText;                   // shows the selected option (optional)
    float itemHeight = 30;                   // canvas units per row of the open list
    bool interactable = true;

    // Selects an option; a change calls the bindings.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    const std::string& selectedText() const;
    void addListener(std::function<void(int)> fn) { listeners_.push_back(std::move(fn)); }
    void show();
    void hide();
    bool expanded() const { return expanded_; }
    // The open list's rows in screen pixels (empty while closed).
    const std::vector<PixelRect>& itemRects() const { return itemRects_; }

    void start() override;
    void onPointerClick(const PointerEvent&) override;
    void onDisable() override { hide(); }

private:
    friend class UiSystem;
    void refreshCaption();
    std::vector<std::function<void(int)>> listeners_;
    std::vector<PixelRect> itemRects_;
    bool expanded_ = false;
};

// Pointer events are routed while the scene has an enabled EventSystem, as designers expect
// from a scene without one being inert; the first press without one logs a line saying so.
class EventSystem : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

// ---- the module -----------------------------------------------------------------------------

class UiSystem : public EngineModule {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}

    struct Element {
        Entity* entity = nullptr;
        RectTransform* rect = nullptr;
        PixelRect screen;
        float scale = 1;  // pixels per canvas unit, including local scales
        bool hittable = false;
    };

    // Recomputes every rectangle from the tree (also done in onInput and onRender).
    void layout();
    const std::vector<Element>& elements() const { return elements_; }
    // The topmost element under a screen point that takes pointers, or null.
    Entity* hitTest(Vec2 screen) const;
    // The entity whose handlers a press there would reach, or null.
    Entity* handlerAt(Vec2 screen) const;

    // Pointer input, also what onInput calls for touches and the mouse (tests may call it).
    void pointerDown(int pointerId, Vec2 screen);
    void pointerUp(int pointerId, Vec2 screen, bool canceled = false);
    bool eventsEnabled() const { return eventSystems_ > 0; }

    // The screen items of the last drawn frame.
    const ScreenDrawList& drawList() const { return draw_; }
    void buildDrawList(ScreenDrawList& out);

    void onInput(Engine& engine) override;
    void onRender(Engine& engine) override;
    void onSceneLoaded(Engine& engine) override;
    void onSceneUnloading(Engine& engine) override;

    void add(Canvas* c);
    void remove(Canvas* c);
    void eventSystemEnabled(bool on) { eventSystems_ += on ? 1 : -1; }

private:
    struct Press {
        Ref<Entity> target;
        Vec2 pressPosition{0};
        Ref<Dropdown> dropdown;  // a press on an open list's row
        int row = -1;
        bool swallowed = false;
    };
    void layoutChildren(Entity& parent, const PixelRect& parentRect, Vec2 a, Vec2 b, float scale);
    Entity* handlerFrom(Entity* hit) const;
    Dropdown* openDropdown() const;

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<Element> elements_;
    std::map<int, Press> presses_;
    ScreenDrawList draw_;
    int eventSystems_ = 0;
    LogOnce noEventsWarning_;
};

// The UI module of an engine, or null when no modules are installed.
UiSystem* uiSystem(Engine& engine);

}  // namespace rs
