/*
 * Turns raw input events into per-frame key, mouse, touch and controller state, and answers named
 * axis and button queries from it. loadMap builds the bindings for each axis name. takeQueued
 * hands out the pushed events, and beginFrame takes a list of events, clears the last frame's
 * edges and deltas, applies the list in order and then advances the smoothed key axes. The queries
 * only read this state, so their answers change with beginFrame or a newly loaded map. Key names
 * and the list form of an event are converted here too.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace rs {
namespace {

// Built once on first use and searched in both directions. Names must be lower case, because
// keyFromName lowers its argument before the lookup. Two names may share a key, as "return" and
// "enter" do.
const std::map<std::string, Key>& namedKeys() {
    static const std::map<std::string, Key> keys = [] {
        std::map<std::string, Key> k = {
            {"backspace", Key::Backspace},
            {"tab", Key::Tab},
            {"return", Key::Return},
            {"enter", Key::Return},
            {"escape", Key::Escape},
            {"space", Key::Space},
            {"delete", Key::Delete},
            {"up", Key::UpArrow},
            {"down", Key::DownArrow},
            {"right", Key::RightArrow},
            {"left", Key::LeftArrow},
            {"insert", Key::Insert},
            {"home", Key::Home},
            {"end", Key::End},
            {"page up", Key::PageUp},
            {"page down", Key::PageDown},
            {"right shift", Key::RightShift},
            {"left shift", Key::LeftShift},
            {"right ctrl", Key::RightControl},
            {"left ctrl", Key::LeftControl},
            {"right alt", Key::RightAlt},
            {"left alt", Key::LeftAlt},
        };
        // Letter and digit codes equal their ASCII characters (Key::A is 97, the code of 'a'), so
        // a cast is enough.
        for (int i = 0; i < 26; ++i)
            k[std::string(1, static_cast<char>('a' + i))] = static_cast<Key>('a' + i);
        for (int i = 0; i < 10; ++i)
            k[std::string(1, static_cast<char>('0' + i))] = static_cast<Key>('0' + i);
        // Names count from 1 but offsets from 0: "f12" becomes 282 + 11 = 293. This needs F1 to
        // F12 to stay consecutive in the enum.
        for (int i = 0; i < 12; ++i)
            k["f" + std::to_string(i + 1)] = static_cast<Key>(static_cast<int>(Key::F1) + i);
        for (int i = 0; i < 7; ++i)
            k["mouse " + std::to_string(i)] = static_cast<Key>(static_cast<int>(Key::Mouse0) + i);
        // The last entry, controller 4 button 19, is 350 + 3 * 20 + 19 = 429, one below
        // Key::Count, so these codes all fit the key bitsets.
        for (int j = 1; j <= 4; ++j)
            for (int b = 0; b < 20; ++b)
                k["joystick " + std::to_string(j) + " button " + std::to_string(b)] = joystickButton(j, b);
        return k;
    }();
    return keys;
}

}  // namespace

// Only letter case is forgiven: "Left Shift" is found, while a doubled space between the words
// gives Key::None.
Key keyFromName(const std::string& name) {
    std::string n = name;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = namedKeys().find(n);
    return it == namedKeys().end() ? Key::None : it->second;
}

// Scans in the map's alphabetical order and returns the first match, so Key::Return comes back as
// "enter", not "return". A key without an entry gives "none", which keyFromName turns back into
// Key::None.
std::string keyName(Key key) {
    for (const auto& [n, k] : namedKeys())
        if (k == key) return n;
    return "none";
}

// The field order must match readInputEvent. The type is stored as its number, so reordering the
// enumerators changes the meaning of tapes already written.
void writeInputEvent(const InputEvent& e, DataWriter& out) {
    out.beginList().value(static_cast<int>(e.type)).value(e.code).value(e.x).value(e.y).endList();
}

InputEvent readInputEvent(const DataReader& j) {
    if (!j.isList() || j.size() != 4) j.fail("input event must be [type, code, x, y]");
    InputEvent e;
    e.type = static_cast<InputEvent::Type>(j[0].asInt(InputEvent::KeyDown, InputEvent::JoyAxis));
    e.code = j[1].asInt();
    // The bounds are the first and last enumerators; a type added after JoyAxis needs the upper
    // one moved.
    e.x = j[2].asFloat();
    e.y = j[3].asFloat();
    return e;
}

void Input::loadMapFile(const std::string& path) {
    DataDocument doc = DataDocument::readFile(path);
    loadMap(doc.root());
}

// Entries are gathered in a local map that replaces axes_ only at the end, so a table that fails
// midway leaves the previous bindings in force.
void Input::loadMap(const DataReader& table) {
    if (!table.isObject() || !table.has("axes") || !table["axes"].isList())
        table.fail("expected {\"axes\": [...]}");
    std::map<std::string, std::vector<AxisBinding>> axes;
    for (DataReader a : table["axes"].elements()) {
        if (!a.isObject() || !a.has("name") || !a["name"].isString()) a.fail("an entry needs a \"name\"");
        AxisBinding b;
        b.name = a["name"].asString();
        auto type = a.find("type");
        // A missing type means "keys", which the first branch accepts, so `type` holds a value
        // whenever the final else dereferences it.
        std::string kind = type ? type->asString() : "keys";
        if (kind == "keys")
            b.kind = AxisBinding::Keys;
        else if (kind == "mouse")
            b.kind = AxisBinding::MouseMotion;
        else if (kind == "joystick")
            b.kind = AxisBinding::JoystickAxis;
        else
            type->fail("unknown axis type \"" + kind + "\"");
        // An absent or empty field means no key, while a non-empty name that is not in the table
        // is an error. Key::None is harmless later, since it maps to bit 0, which apply() never
        // sets.
        auto key = [&](const char* field) {
            auto f = a.find(field);
            if (!f) return Key::None;
            if (!f->isString()) f->expected("a key name");
            const std::string& n = f->asString();
            if (n.empty()) return Key::None;
            Key k = keyFromName(n);
            if (k == Key::None) f->fail("unknown key \"" + n + "\"");
            return k;
        };
        auto number = [&](const char* field, float fallback) {
            auto f = a.find(field);
            return f ? f->asFloat() : fallback;
        };
        auto flag = [&](const char* field) {
            auto f = a.find(field);
            return f && f->asBool();
        };
        b.positive = key("positive");
        b.negative = key("negative");
        b.altPositive = key("altPositive");
        b.altNegative = key("altNegative");
        // These ranges keep rawOf inside joy_, which has 16 axes for each of 5 slots.
        if (auto axis = a.find("axis")) b.axis = axis->asInt(0, 15);
        if (auto joystick = a.find("joystick")) b.joystick = joystick->asInt(0, 4);
        b.gravity = number("gravity", b.gravity);
        // The default depends on the kind, so the kind must be settled first: key axes ramp at 3
        // per second, while motion and stick values pass through unscaled at 1.
        b.sensitivity = number("sensitivity", b.kind == AxisBinding::Keys ? 3.0f : 1.0f);
        b.dead = number("dead", b.dead);
        b.snap = flag("snap");
        b.invert = flag("invert");
        // Entries with the same name add up to one axis, in table order; the first one later
        // supplies the smoothing rates.
        axes[b.name].push_back(b);
    }
    axes_ = std::move(axes);
}

// Swapping leaves the queue empty, so events pushed after this call wait for the next one.
std::vector<InputEvent> Input::takeQueued() {
    std::vector<InputEvent> out;
    out.swap(queue_);
    return out;
}

// index() gives 0 for Key::None and codes out of range, and the key cases skip it, which keeps bit
// 0 clear.
void Input::apply(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::KeyDown: {
            size_t i = index(static_cast<Key>(e.code));
            // Only a change from up to down counts as pressed, so repeated KeyDown events for a
            // held key do nothing. A key that goes down and up within one frame ends up pressed
            // and released but not held.
            if (i && !held_[i]) pressed_[i] = true;
            if (i) held_[i] = true;
            break;
        }
        case InputEvent::KeyUp: {
            size_t i = index(static_cast<Key>(e.code));
            if (i && held_[i]) released_[i] = true;
            if (i) held_[i] = false;
            break;
        }
        case InputEvent::MouseMove:
            // The delta must be taken before mouse_ is overwritten. Several moves in a frame add
            // up: x going from 10 to 15 to 12 gives 5 - 3 = 2.
            mouseDelta_ += Vec2(e.x, e.y) - mouse_;
            mouse_ = {e.x, e.y};
            break;
        case InputEvent::MouseDelta:
            mouseDelta_ += Vec2(e.x, e.y);
            mouse_ += Vec2(e.x, e.y);
            break;
        case InputEvent::Scroll:
            scroll_ += e.y;
            break;
        case InputEvent::TouchDown: {
            // Drops an older touch with the same finger id, so there is at most one entry per
            // finger.
            touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                          [&](const Touch& t) { return t.fingerId == e.code; }),
                           touches_.end());
            touches_.push_back({e.code, {e.x, e.y}, {0, 0}, TouchPhase::Began});
            break;
        }
        case InputEvent::TouchMove:
        case InputEvent::TouchUp:
        case InputEvent::TouchCancel:
            for (Touch& t : touches_)
                if (t.fingerId == e.code) {
                    t.deltaPosition += Vec2(e.x, e.y) - t.position;
                    t.position = {e.x, e.y};
                    // A touch that began this frame stays Began when it also moves, so readers
                    // still see its start; an up or cancel replaces any phase.
                    if (e.type == InputEvent::TouchUp)
                        t.phase = TouchPhase::Ended;
                    else if (e.type == InputEvent::TouchCancel)
                        t.phase = TouchPhase::Canceled;
                    else if (t.phase != TouchPhase::Began)
                        t.phase = TouchPhase::Moved;
                }
            break;
        case InputEvent::JoyAxis: {
            // Undoes the packing of setJoystickAxis: code 35 is controller 2, axis 3. Controllers
            // count from 1, so slot 0 of joy_ stays unused.
            int joy = e.code / 16, axis = e.code % 16;
            if (joy >= 1 && joy <= 4) joy_[static_cast<size_t>(joy)][static_cast<size_t>(axis)] = e.x;
            break;
        }
    }
}

// The order matters: edges and deltas are cleared before the events fill them, and smoothing runs
// last because it reads the key state they leave. Held keys, the mouse position and stick values
// carry over from frame to frame.
void Input::beginFrame(const std::vector<InputEvent>& events, float dt) {
    pressed_.reset();
    released_.reset();
    mouseDelta_ = {0, 0};
    scroll_ = 0;
    // Touches that ended last frame are gone; the rest are stationary until an event moves them.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    for (const InputEvent& e : events) apply(e);

    // Smoothed key axes move towards the raw value at `sensitivity` per second and fall back to
    // zero at `gravity` per second; `snap` jumps to zero when the direction reverses.
    for (auto& [name, bindings] : axes_) {
        float& s = smoothed_[name];
        float target = 0;
        bool anyKeys = false;
        // Takes the strongest raw value of the key bindings; on a tie the earlier binding wins.
        for (const AxisBinding& b : bindings) {
            if (b.kind != AxisBinding::Keys) continue;
            anyKeys = true;
            float r = rawOf(b);
            if (std::fabs(r) > std::fabs(target)) target = r;
        }
        if (!anyKeys) continue;
        // All key bindings of a name share one smoothed value, so its rates and snap flag come
        // from the first entry alone.
        const AxisBinding& b = bindings.front();
        // With s at 0.6 and the target at -1, snap restarts from 0, so at sensitivity 3 and dt 0.1
        // this frame gives -0.3 instead of 0.3.
        if (b.snap && target != 0 && s != 0 && (target > 0) != (s > 0)) s = 0;
        if (target != 0) {
            s += (target > s ? 1.0f : -1.0f) * b.sensitivity * dt;
            if ((target > 0 && s > target) || (target < 0 && s < target)) s = target;
        } else if (s != 0) {
            float step = b.gravity * dt;
            // Landing on zero once the rest is within one step avoids overshooting to the other
            // sign. With gravity 3 and dt 0.1, 0.7 falls to 0.4, then 0.1, then 0.
            s = std::fabs(s) <= step ? 0 : s - (s > 0 ? step : -step);
        }
    }
}

// Reads the current state without smoothing. Sensitivity scales motion and stick values but not
// keys, for which it is a ramp rate; invert applies to every kind.
float Input::rawOf(const AxisBinding& b) const {
    float v = 0;
    switch (b.kind) {
        case AxisBinding::Keys: {
            bool pos = getKey(b.positive) || getKey(b.altPositive);
            bool neg = getKey(b.negative) || getKey(b.altNegative);
            // Opposite keys held together cancel to 0.
            v = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
            break;
        }
        case AxisBinding::MouseMotion:
            v = (b.axis == 0 ? mouseDelta_.x : b.axis == 1 ? mouseDelta_.y : scroll_) * b.sensitivity;
            break;
        case AxisBinding::JoystickAxis: {
            float best = 0;
            for (int j = 1; j <= 4; ++j) {
                // Joystick 0 listens to all four controllers and keeps the value furthest from
                // zero.
                if (b.joystick != 0 && b.joystick != j) continue;
                float x = joy_[static_cast<size_t>(j)][static_cast<size_t>(b.axis)];
                if (std::fabs(x) > std::fabs(best)) best = x;
            }
            // The dead zone is tested before scaling: with dead 0.2 and sensitivity 2, 0.15 gives
            // 0 and 0.5 gives 1.
            v = std::fabs(best) < b.dead ? 0 : best * b.sensitivity;
            break;
        }
    }
    return b.invert ? -v : v;
}

float Input::getAxisRaw(const std::string& name) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0;
    float best = 0;
    for (const AxisBinding& b : it->second) {
        float r = rawOf(b);
        if (b.kind == AxisBinding::Keys) r = r > 0 ? 1.0f : (r < 0 ? -1.0f : 0.0f);
        if (std::fabs(r) > std::fabs(best)) best = r;
    }
    return best;
}

// Combines the bindings by largest magnitude, as getAxisRaw does, but key bindings use the value
// beginFrame smoothed. Mouse and stick bindings are read directly. An unknown name gives 0.
float Input::getAxis(const std::string& name) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0;
    float best = 0;
    for (const AxisBinding& b : it->second) {
        float r = 0;
        if (b.kind == AxisBinding::Keys) {
            auto s = smoothed_.find(name);
            // There is no entry until beginFrame has run with this axis loaded.
            r = s == smoothed_.end() ? 0 : s->second;
        } else {
            r = rawOf(b);
        }
        if (std::fabs(r) > std::fabs(best)) best = r;
    }
    return best;
}

// Backs the three button queries, which differ only in the bitset passed in. Negative keys count
// like positive ones, and mouse motion and stick bindings are ignored. Unbound keys look up bit 0,
// which stays clear.
bool Input::anyKeyOf(const std::string& name,
                     const std::bitset<static_cast<size_t>(Key::Count)>& keys) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return false;
    for (const AxisBinding& b : it->second)
        if (b.kind == AxisBinding::Keys && (keys[index(b.positive)] || keys[index(b.altPositive)] ||
                                            keys[index(b.negative)] || keys[index(b.altNegative)]))
            return true;
    return false;
}

bool Input::getButton(const std::string& name) const {
    return anyKeyOf(name, held_);
}
bool Input::getButtonDown(const std::string& name) const {
    return anyKeyOf(name, pressed_);
}
bool Input::getButtonUp(const std::string& name) const {
    return anyKeyOf(name, released_);
}

}  // namespace rs
