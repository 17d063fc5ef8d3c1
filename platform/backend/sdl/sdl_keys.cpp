/*
 * Translates SDL's key, button and axis codes into the numbers the engine's input uses. The three
 * functions are stateless lookups that the window calls for each matching event. A code without a
 * counterpart gives Key::None or -1, and the caller has to test for that before using the result.
 */
#include "platform/backend/sdl/sdl_keys.h"

namespace rs::sdl {

// Takes the keycode, which follows the keyboard layout, not the physical scancode.
Key keyFromSdl(SDL_Keycode c) {
    // Printable keys share their ASCII codes with the engine's.
    if ((c >= SDLK_a && c <= SDLK_z) || (c >= SDLK_0 && c <= SDLK_9) || c == SDLK_SPACE || c == SDLK_RETURN ||
        c == SDLK_ESCAPE || c == SDLK_BACKSPACE || c == SDLK_TAB || c == SDLK_DELETE)
        return static_cast<Key>(c);
    // Relies on F1 to F12 being consecutive on both sides: SDLK_F5 is SDLK_F1 + 4, so it becomes
    // Key::F1 + 4.
    if (c >= SDLK_F1 && c <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (c - SDLK_F1));
    switch (c) {
        case SDLK_UP:
            return Key::UpArrow;
        case SDLK_DOWN:
            return Key::DownArrow;
        case SDLK_RIGHT:
            return Key::RightArrow;
        case SDLK_LEFT:
            return Key::LeftArrow;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_LALT:
            return Key::LeftAlt;
        // Both Enter keys give the same engine key, so the game cannot tell them apart.
        case SDLK_KP_ENTER:
            return Key::Return;
        default:
            return Key::None;
    }
}

// The result is an index within one pad; the window combines it with the player number through
// joystickButton. Buttons outside this list, such as paddles, give -1.
int padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 5;
        case SDL_CONTROLLER_BUTTON_BACK:
            return 6;
        case SDL_CONTROLLER_BUTTON_START:
            return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return 14;
        default:
            return -1;
    }
}

// The numbers have gaps, with 2 and 5 to 7 unused, so they cannot be treated as a plain range. The
// window's disconnect code lists the same six numbers to reset them; an axis added here must be
// added there too.
int padAxis(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return 0;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return 1;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return 3;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return 4;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return 8;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return 9;
        default:
            return -1;
    }
}

}  // namespace rs::sdl
