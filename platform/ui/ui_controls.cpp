// Buttons, drop-downs, their scene-data bindings and the event-system switch.
#include <algorithm>
#include <optional>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace rs {
namespace {

// The integer test must come before the number test, or a whole number such as 3 would arrive as a
// float and not as an int.
MessageArg argFromData(const DataReader& j) {
    if (j.isBool()) return j.asBool();
    if (j.isInteger()) return j.asInt();
    if (j.isNumber()) return j.asFloat();
    if (j.isString()) return j.asString();
    if (j.isList() && j.size() == 3) return readVec3(j);
    j.expected("a bool, number, string or [x, y, z]");
}

// An argument that holds none of these types is written as null, which read() treats like a
// missing "arg".
void writeArg(const MessageArg& a, DataWriter& out) {
    if (auto* b = std::get_if<bool>(&a))
        out.value(*b);
    else if (auto* i = std::get_if<int>(&a))
        out.value(*i);
    else if (auto* f = std::get_if<float>(&a))
        out.value(*f);
    else if (auto* s = std::get_if<std::string>(&a))
        out.value(*s);
    else if (auto* v = std::get_if<Vec3>(&a))
        writeVec3(*v, out);
    else
        out.null();
}

}  // namespace

void FieldCodec<UiCallback>::read(const DataReader& j, UiCallback& v, ReadContext& c) {
    if (!j.isObject()) j.expected("a binding {\"target\", \"method\", \"arg\"}");
    // Unknown keys are refused so that a misspelling such as "args" is reported instead of quietly
    // losing the argument.
    j.forEachMember([&](const std::string& k, const DataReader&) {
        if (k != "target" && k != "method" && k != "arg") j.fail("a binding has no key \"" + k + "\"");
    });
    std::optional<DataReader> method = j.find("method");
    if (!method || !method->isString() || method->asString().empty())
        j.fail("a binding needs a \"method\" name");
    if (!j.has("target")) j.fail("a binding needs a \"target\" entity");
    v.target = static_cast<Entity*>(readReference(j["target"], c, nullptr, true));
    v.method = method->asString();
    std::optional<DataReader> arg = j.find("arg");
    // With hasArg false, invoke() passes on the value its caller supplies, such as a drop-down's
    // new index.
    v.hasArg = arg && !arg->isNull();
    v.arg = v.hasArg ? argFromData(*arg) : MessageArg{};
}

void FieldCodec<UiCallback>::write(const UiCallback& v, DataWriter& out, WriteContext& c) {
    out.beginObject().key("target");
    c.reference(v.target.get(), out);
    out.member("method", v.method);
    if (v.hasArg) {
        out.key("arg");
        writeArg(v.arg, out);
    }
    out.endObject();
}

void FieldCodec<UiCallback>::copy(const UiCallback& src, UiCallback& dst, CopyContext& c) {
    // The assignment also copies src's target as it is, so the reference's own codec has to run
    // after it to set the target by the copy context.
    dst = src;
    FieldCodec<Ref<Entity>>::copy(src.target, dst.target, c);
}

void UiCallback::invoke(Engine& engine, const MessageArg& value) const {
    Entity* t = target.get();
    if (!t) {
        engine.log().error("ui: the binding to {} has no target (it was destroyed or never set)", method);
        return;
    }
    // The binding's own argument wins: with "arg" 3, a drop-down changed to row 2 sends 3; without
    // "arg" it sends 2.
    t->sendMessage(MessageId(method), hasArg ? arg : value, SendOptions::RequireReceiver);
}

// ---- Button ---------------------------------------------------------------------------------

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Copies: a binding may load a scene or destroy this button.
    std::vector<UiCallback> calls = onClick;
    auto fns = listeners_;
    // Fetched before the first call, because no member may be touched once a binding could have
    // destroyed this button.
    Engine& e = engine();
    for (const UiCallback& c : calls) c.invoke(e);
    for (auto& f : fns) f();
}

// The disabled color takes precedence, even if the button was switched off while held down.
Color Button::currentTint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::onPointerDown(const PointerEvent&) {
    pressed_ = interactable;
}
void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
}
void Button::onPointerClick(const PointerEvent&) {
    // press() checks interactable again, so a button switched off between the down and the click
    // does nothing.
    press();
}

// ---- Dropdown -------------------------------------------------------------------------------

void Dropdown::start() {
    refreshCaption();
}

void Dropdown::setValueWithoutNotify(int index) {
    int n = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0. The empty list is handled apart because
    // std::clamp is undefined when the upper bound (-1) is below the lower.
    value = n == 0 ? 0 : std::clamp(index, 0, n - 1);
    refreshCaption();
}

void Dropdown::setValue(int index) {
    int before = value;
    setValueWithoutNotify(index);
    // Compared after clamping: with three options and the last one selected, setValue(7) changes
    // nothing and calls nobody.
    if (value == before) return;
    std::vector<UiCallback> calls = onValueChanged;
    auto fns = listeners_;
    // A callback may select another option or destroy this control; the copies let the remaining
    // calls finish with the same index.
    int v = value;
    Engine& e = engine();
    for (const UiCallback& c : calls) c.invoke(e, v);
    for (auto& f : fns) f(v);
}

const std::string& Dropdown::selectedText() const {
    static const std::string none;
    // value is a public field that scene data can set without clamping, hence the range check. The
    // static string gives the returned reference something lasting to point to.
    return value >= 0 && value < static_cast<int>(options.size()) ? options[static_cast<size_t>(value)]
                                                                  : none;
}

void Dropdown::refreshCaption() {
    if (Text* t = captionText.get()) t->text = selectedText();
}

void Dropdown::show() {
    // A list without options never opens; a refused call leaves the state as it was.
    if (interactable && !options.empty()) expanded_ = true;
}
void Dropdown::hide() {
    expanded_ = false;
    itemRects_.clear();
}

void Dropdown::onPointerClick(const PointerEvent&) {
    if (expanded_)
        hide();
    else
        show();
}

// ---- EventSystem ----------------------------------------------------------------------------

void EventSystem::onEnable() {
    // The system keeps a count, so with two enabled event systems, disabling one leaves events on.
    // Each enable must be matched by one disable.
    if (UiSystem* ui = uiSystem(engine())) ui->eventSystemEnabled(true);
}
void EventSystem::onDisable() {
    if (UiSystem* ui = uiSystem(engine())) ui->eventSystemEnabled(false);
}

// The quoted names are the keys used in scene data, so renaming one breaks existing scenes.
// listeners_ and pressed_ are not listed and exist only at run time.
RS_COMPONENT(Button, "Button") {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.field("normalColor", &Button::normalColor);
    t.field("pressedColor", &Button::pressedColor);
    t.field("disabledColor", &Button::disabledColor);
}

RS_COMPONENT(Dropdown, "Dropdown") {
    t.field("options", &Dropdown::options);
    t.field("value", &Dropdown::value);
    t.field("onValueChanged", &Dropdown::onValueChanged);
    t.field("captionText", &Dropdown::captionText);
    t.field("itemHeight", &Dropdown::itemHeight);
    t.field("interactable", &Dropdown::interactable);
}

RS_COMPONENT(EventSystem, "EventSystem") {}

}  // namespace rs
