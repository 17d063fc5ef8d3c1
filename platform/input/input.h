#pragma once
// Input: named axes and buttons from content/input.json, keys by code, the mouse (pixels, origin
// at the bottom left; pointer id -1 for UI), touches, game controllers and the cursor lock.
//
// Every source (the window backend, a test's script, the autoplay bot, a replay) pushes raw
// events; the engine applies them at the start of a frame, so "pressed this frame" and "released
// this frame" are exact and a recorded run replays bit for bit.
#include <array>
#include <bitset>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace rs {

// Key codes. Letters and digits have their own codes; mouse and controller buttons are keys too
// so that a button entry can name any of them.
enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    RightShift = 303,
    LeftShift,
    RightControl,
    LeftControl,
    RightAlt,
    LeftAlt,
    Mouse0 = 323,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Mouse5,
    Mouse6,
    // Controller n (1 to 4) button b (0 to 19) is JoystickButton + (n - 1) * 20 + b.
    JoystickButton = 350,
    Count = 430,
};

Key keyFromName(const std::string& name);  // "a", "space", "left shift", "mouse 0", "joystick 1 button 3"
std::string keyName(Key key);
inline Key joystickButton(int joystick, int button) {
    return static_cast<Key>(static_cast<int>(Key::JoystickButton) + (joystick - 1) * 20 + button);
}

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
    enum Type : int {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDelta,
        Scroll,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        JoyAxis
    };
    Type type = KeyDown;
    int code = 0;  // key, finger id, or controller * 16 + axis
    float x = 0, y = 0;
    bool operator==(const InputEvent&) const = default;
};
// An event in an input tape: [type, code, x, y].
void writeInputEvent(const InputEvent& e, DataWriter& out);
InputEvent readInputEvent(const DataReader& j);

struct AxisBinding {
    enum Kind { Keys, MouseMotion, JoystickAxis };
    std::string name;
    Kind kind = Keys;
    Key positive = Key::None, negative = Key::None, altPositive = Key::None, altNegative = Key::None;
    int axis = 0;      // mouse: 0 x, 1 y, 2 wheel; joystick: axis number
    int joystick = 0;  // 0 any, 1 to 4
    float gravity = 3, sensitivity = 3, dead = 0.001f;
    bool snap = false, invert = false;
};

class Input {
public:
    // Reads the axis and button table; throws DataError naming the entry.
    void loadMap(const DataReader& table);
    void loadMapFile(const std::string& path);
    bool hasAxis(const std::string& name) const { return axes_.count(name) != 0; }

    // Sources push events; they take effect at the start of the next frame.
    void push(const InputEvent& e) { queue_.push_back(e); }
    // Convenience for scripts and the bot.
    void pressKey(Key k) { push({InputEvent::KeyDown, static_cast<int>(k)}); }
    void releaseKey(Key k) { push({InputEvent::KeyUp, static_cast<int>(k)}); }
    void moveMouseTo(Vec2 p) { push({InputEvent::MouseMove, 0, p.x, p.y}); }
    void moveMouseBy(Vec2 d) { push({InputEvent::MouseDelta, 0, d.x, d.y}); }
    void touchDown(int finger, Vec2 p) { push({InputEvent::TouchDown, finger, p.x, p.y}); }
    void touchMove(int finger, Vec2 p) { push({InputEvent::TouchMove, finger, p.x, p.y}); }
    void touchUp(int finger, Vec2 p) { push({InputEvent::TouchUp, finger, p.x, p.y}); }
    void setJoystickAxis(int joystick, int axis, float value) {
        push({InputEvent::JoyAxis, joystick * 16 + axis, value, 0});
    }

    // Named axes and buttons.
    float getAxis(const std::string& name) const;     // smoothed
    float getAxisRaw(const std::string& name) const;  // -1, 0, 1 for keys; scaled deltas for motion
    bool getButton(const std::string& name) const;
    bool getButtonDown(const std::string& name) const;
    bool getButtonUp(const std::string& name) const;

    // Keys by code.
    bool getKey(Key k) const { return held_[index(k)]; }
    bool getKeyDown(Key k) const { return pressed_[index(k)]; }
    bool getKeyUp(Key k) const { return released_[index(k)]; }
    bool getMouseButton(int b) const { return getKey(static_cast<Key>(static_cast<int>(Key::Mouse0) + b)); }
    bool getMouseButtonDown(int b) const {
        return getKeyDown(static_cast<Key>(static_cast<int>(Key::Mouse0) + b));
    }
    bool getMouseButtonUp(int b) const {
        return getKeyUp(static_cast<Key>(static_cast<int>(Key::Mouse0) + b));
    }
    bool anyKeyDown() const { return pressed_.any(); }

    Vec2 mousePosition() const { return mouse_; }
    Vec2 mouseDelta() const { return mouseDelta_; }
    float scrollDelta() const { return scroll_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* touch(int index) const {
        return index >= 0 && index < touchCount() ? &touches_[index] : nullptr;
    }

    bool cursorLocked() const { return cursorLocked_; }
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

    // The engine calls this once per frame with the events due; they are also what a recording
    // stores.
    void beginFrame(const std::vector<InputEvent>& events, float unscaledDt);
    std::vector<InputEvent> takeQueued();

private:
    static size_t index(Key k) {
        int i = static_cast<int>(k);
        return i > 0 && i < static_cast<int>(Key::Count) ? static_cast<size_t>(i) : 0;
    }
    float rawOf(const AxisBinding& b) const;
    bool anyKeyOf(const std::string& name, const std::bitset<static_cast<size_t>(Key::Count)>& keys) const;
    void apply(const InputEvent& e);

    std::map<std::string, std::vector<AxisBinding>> axes_;
    std::map<std::string, float> smoothed_;
    std::vector<InputEvent> queue_;
    std::bitset<static_cast<size_t>(Key::Count)> held_, pressed_, released_;
    Vec2 mouse_{0}, mouseDelta_{0};
    float scroll_ = 0;
    std::vector<Touch> touches_;
    std::array<std::array<float, 16>, 5> joy_{};
    bool cursorLocked_ = false, cursorVisible_ = true;
};

}  // namespace rs
