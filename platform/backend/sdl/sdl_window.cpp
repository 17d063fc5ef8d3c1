// The SDL window: GL context, events into the engine's input, the clipboard share sheet, the
// debug overlay and screenshots. The mouse is the UI's pointer -1; SDL's synthetic mouse events
// for touches are dropped so a finger is never also a mouse.
#include <SDL.h>
#include <stb_image_write.h>

#include <map>
#include <vector>

#include "platform/backend/gl/gl_renderer.h"
#include "platform/backend/sdl/debug_overlay.h"
#include "platform/backend/sdl/sdl_keys.h"
#include "platform/core/engine.h"
#include "platform/window/window.h"

namespace rs::sdl {
namespace {

// Stands in for a system share dialog by putting the shared text on the clipboard.
class ClipboardShareSheet : public ShareSheet {
public:
    using ShareSheet::ShareSheet;
    void share(const std::string& subject, const std::string& text) override {
        // Runs before the clipboard is tried, so the share is passed on even when copying fails.
        remember(subject, text);
        // A subject becomes the first line of the copied text; without one there is no leading
        // empty line.
        std::string all = subject.empty() ? text : subject + "\n" + text;
        if (SDL_SetClipboardText(all.c_str()) == 0)
            log_.info("share: copied \"{}\" to the clipboard", subject);
        else
            log_.error("share: cannot use the clipboard ({})", SDL_GetError());
    }
};

// Owns the SDL window, its GL context and the opened controllers, and holds the engine by
// reference, so the engine must outlive it. pumpEvents() feeds the engine's input and lifecycle,
// present() shows the finished frame, and updateSize() keeps the scales that mouse positions
// depend on.
class SdlWindow : public Window {
public:
    SdlWindow(Engine& engine, SDL_Window* w, SDL_GLContext gl) : engine_(engine), window_(w), gl_(gl) {}
    ~SdlWindow() override;

    bool pumpEvents(Engine& engine) override;
    void present(Engine& engine) override;
    bool screenshot(const std::string& pngPath, std::string* error) override;
    void updateSize();

private:
    // With a scale of 2 and a drawable 1440 pixels high, window point (100, 50) becomes (200,
    // 1340).
    Vec2 toPixels(float x, float y) const {
        // Window coordinates (y down) to drawable pixels with the origin at the bottom left.
        return {x * scaleX_, static_cast<float>(height_) - y * scaleY_};
    }
    // Gives the slot of a known finger. An unknown one gets a new slot if create is true,
    // otherwise -1.
    int fingerSlot(SDL_FingerID id, bool create);
    void cancelFingers(Input& in);
    void openController(int deviceIndex);

    Engine& engine_;
    SDL_Window* window_;
    SDL_GLContext gl_;
    int width_ = 0, height_ = 0;
    // Drawable pixels per window unit, above 1 on high-density displays.
    float scaleX_ = 1, scaleY_ = 1;
    // The state last handed to SDL, so that pumpEvents() calls SDL only when it changes.
    bool locked_ = false, cursorShown_ = true;
    // Holds the fingers now down. Its slots are the keys of fingerAt_, so both maps must be
    // changed together.
    std::map<SDL_FingerID, int> fingers_;
    std::map<int, Vec2> fingerAt_;                                        // slot -> last position
    std::map<SDL_JoystickID, std::pair<SDL_GameController*, int>> pads_;  // instance -> (pad, player 1-4)
    DebugOverlay overlay_;
    // Performance counter value at the last present(); 0 until the first one.
    Uint64 lastPresent_ = 0;
};

SdlWindow::~SdlWindow() {
    // The renderer outlives the window in the engine: let it free its GL objects first.
    if (RenderSystem* rs = renderSystem(engine_))
        if (auto* t = dynamic_cast<gl::GlFrameTarget*>(&rs->backend())) t->releaseGpu();
    // Replaces the clipboard sheet set in openSdlWindow(), which calls SDL and must not be used
    // after SDL_Quit().
    engine_.setShareSheet(std::make_unique<ShareSheet>(engine_.log()));
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.first);
    // The context goes before its window, and SDL itself last, once nothing made by it is left.
    SDL_GL_DeleteContext(gl_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Window size and drawable size differ on high-density displays: a window 1280 units wide with
// 2560 pixels gives a scale of 2. The engine is told the pixel size. A window size of zero falls
// back to a scale of 1 instead of dividing by zero.
void SdlWindow::updateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    scaleX_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1;
    scaleY_ = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1;
    engine_.setScreenSize(width_, height_);
}

int SdlWindow::fingerSlot(SDL_FingerID id, bool create) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Finger ids are small numbers from 0, reused once a finger lifts, as on a phone.
    int slot = 0;
    // Tries slots upwards until no finger holds one. With 0 and 2 taken, the first pass moves on
    // to 1, and the second finds it free and breaks before the increment.
    for (bool taken = true; taken; ++slot) {
        taken = false;
        for (auto& [k, v] : fingers_) taken = taken || v == slot;
        if (!taken) break;
    }
    fingers_[id] = slot;
    return slot;
}

// Fingers on the glass when the app leaves may never report lifting (the system takes the
// touch away): they are cancelled, so nothing stays held (a fire button, the look field)
// when the game comes back.
void SdlWindow::cancelFingers(Input& in) {
    // No event brings a position for these fingers, so the last one seen is sent. Once the maps
    // are empty, a late motion or lift of an old finger finds no slot and is ignored.
    for (const auto& [slot, at] : fingerAt_) in.push({InputEvent::TouchCancel, slot, at.x, at.y});
    fingers_.clear();
    fingerAt_.clear();
}

// index is SDL's device index, which is good only for opening; later events name the pad by its
// instance id, the key of pads_.
void SdlWindow::openController(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) {
        engine_.log().warning("controller {}: {}", index, SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Opening a pad that is already open only raises SDL's reference count, so this close drops
    // the extra reference and leaves the pad working.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    // Finds the lowest free player number: with players 1 and 3 connected, a new pad becomes 2. If
    // all four are taken the loop ends at 5 and the pad is closed again. A pad keeps its number
    // until it is removed.
    int player = 1;
    for (bool taken = true; taken && player <= 4;) {
        taken = false;
        for (auto& [k, v] : pads_) taken = taken || v.second == player;
        if (taken) ++player;
    }
    if (player > 4) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = {pad, player};
    engine_.log().info("controller {} connected: {}", player, SDL_GameControllerName(pad));
}

// Returns false once the user or the system asks to close, but still handles the rest of the queue
// first.
bool SdlWindow::pumpEvents(Engine& engine) {
    Input& in = engine.input();
    // The game only states what it wants; it is applied here, so a change made during a frame
    // takes effect at the next pump.
    if (in.cursorLocked() != locked_) {
        locked_ = in.cursorLocked();
        SDL_SetRelativeMouseMode(locked_ ? SDL_TRUE : SDL_FALSE);
    }
    // A locked mouse hides the cursor whatever the game asked for.
    bool show = in.cursorVisible() && !locked_;
    if (show != cursorShown_) {
        cursorShown_ = show;
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    SDL_Event ev;
    bool open = true;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                open = false;
                break;
            // A phone app sent to the background may be ended without another event, so the
            // settings are written then; game time and sound stop until it comes back. A
            // desktop window that is minimised or hidden is treated the same.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                cancelFingers(in);
                engine.enterBackground();
                break;
            // Not on "will enter": on a phone the GL surface is restored only by the time the
            // "did enter" event arrives, and the next frame draws.
            case SDL_APP_DIDENTERFOREGROUND:
                engine.enterForeground();
                break;
            case SDL_APP_TERMINATING:
            case SDL_APP_LOWMEMORY:
                engine.settings().flush();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE)
                    open = false;
                else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                         ev.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateSize();
                else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                         ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    cancelFingers(in);
                    engine.enterBackground();
                } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                           ev.window.event == SDL_WINDOWEVENT_SHOWN)
                    engine.enterForeground();
                // A desktop window that is left goes on playing, but it may be closed by
                // killing it, so what the player earned is written.
                else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    engine.settings().flush();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Repeats of a held key are dropped, so holding it gives one press, and holding F3
                // toggles the overlay once.
                if (ev.key.repeat) break;
                bool down = ev.type == SDL_KEYDOWN;
                SDL_Keycode k = ev.key.keysym.sym;
                if (down && k == SDLK_F3) overlay_.toggle();
                // There is no break here: the overlay does not swallow these keys, and the game
                // receives them as well.
                if (down && overlay_.visible() && (k == SDLK_PAGEUP || k == SDLK_PAGEDOWN))
                    overlay_.select(k == SDLK_PAGEUP ? -1 : 1);
                Key key = keyFromSdl(k);
                if (key == Key::None) break;
                if (down)
                    in.pressKey(key);
                else
                    in.releaseKey(key);
                break;
            }
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                // A locked mouse reports movement only. It is scaled to pixels, with y negated
                // because SDL counts downwards and the engine upwards.
                if (locked_)
                    in.moveMouseBy({static_cast<float>(ev.motion.xrel) * scaleX_,
                                    -static_cast<float>(ev.motion.yrel) * scaleY_});
                else
                    in.moveMouseTo(
                        toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                // The pointer is moved before the button changes, so a click lands where it was
                // made even without a motion event just before it.
                if (!locked_)
                    in.moveMouseTo(
                        toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                // SDL numbers left, middle and right 1, 2 and 3, while the engine has left 0,
                // right 1 and middle 2. Other buttons keep SDL's number, and those above 6 are
                // dropped below.
                int b = ev.button.button == SDL_BUTTON_LEFT     ? 0
                        : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                        : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : ev.button.button + 0;
                if (b > 6) break;
                Key key = static_cast<Key>(static_cast<int>(Key::Mouse0) + b);
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    in.pressKey(key);
                else
                    in.releaseKey(key);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // The precise value keeps the fractions of a wheel step that smooth-scrolling
                // devices report.
                in.push({InputEvent::Scroll, 0, 0, ev.wheel.preciseY});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touch positions run from 0 to 1 across the window, so they are multiplied by the
                // pixel size and not by the scales. On 1920x1080, (0.25, 0.25) becomes (480, 810).
                Vec2 p(ev.tfinger.x * static_cast<float>(width_),
                       (1 - ev.tfinger.y) * static_cast<float>(height_));
                // Only a finger going down may take a slot; motion or lifting of a cancelled
                // finger gives -1 and is skipped.
                int slot = fingerSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
                if (slot < 0) break;
                if (ev.type == SDL_FINGERDOWN)
                    in.touchDown(slot, p);
                else if (ev.type == SDL_FINGERMOTION)
                    in.touchMove(slot, p);
                else {
                    // The slot is released after the engine has heard of the lift. The break then
                    // skips the store below, which would put the slot back into fingerAt_.
                    in.touchUp(slot, p);
                    fingers_.erase(ev.tfinger.fingerId);
                    fingerAt_.erase(slot);
                    break;
                }
                // Kept for cancelFingers(), which needs a position for each finger still down.
                fingerAt_[slot] = p;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Here which is a device index, whereas in the removal and input events it is an
                // instance id. SDL also sends this event for pads plugged in before the start.
                openController(ev.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
                    engine.log().info("controller {} disconnected", it->second.second);
                    // No more axis events will come from this pad, so a stick held at that moment
                    // would stay deflected. These are the numbers padAxis() can return.
                    for (int a : {0, 1, 3, 4, 8, 9}) in.setJoystickAxis(it->second.second, a, 0);
                    SDL_GameControllerClose(it->second.first);
                    pads_.erase(it);
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Pads that were not kept, such as a fifth one, are not in the map and their
                // events are ignored. SDL's 16-bit value is scaled to about -1 to 1, and triggers
                // to 0 to 1.
                if (auto it = pads_.find(ev.caxis.which); it != pads_.end()) {
                    int axis = padAxis(ev.caxis.axis);
                    if (axis >= 0)
                        in.setJoystickAxis(it->second.second, axis,
                                           static_cast<float>(ev.caxis.value) / 32767.0f);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto it = pads_.find(ev.cbutton.which); it != pads_.end()) {
                    int b = padButton(ev.cbutton.button);
                    if (b < 0) break;
                    Key key = joystickButton(it->second.second, b);
                    if (ev.type == SDL_CONTROLLERBUTTONDOWN)
                        in.pressKey(key);
                    else
                        in.releaseKey(key);
                }
                break;
            default:
                break;
        }
    }
    return open;
}

// The order matters: the overlay is drawn through the backend first, then the backend's frame is
// copied to the window, then the buffers are swapped.
void SdlWindow::present(Engine& engine) {
    Uint64 now = SDL_GetPerformanceCounter();
    // Measures from one present to the next, so waiting for vsync is included. The first call has
    // nothing to measure from and only stores the time.
    if (lastPresent_)
        overlay_.frameTime(static_cast<float>(now - lastPresent_) /
                           static_cast<float>(SDL_GetPerformanceFrequency()));
    lastPresent_ = now;
    RenderSystem* rs = renderSystem(engine);
    if (!rs) return;
    if (overlay_.visible()) {
        ScreenDrawList list;
        overlay_.draw(engine, list);
        rs->backend().renderScreen(engine, list);
    }
    // A backend that is not a GlFrameTarget has nothing to copy; the swap still happens.
    if (auto* t = dynamic_cast<gl::GlFrameTarget*>(&rs->backend())) t->blitToWindow(width_, height_);
    SDL_GL_SwapWindow(window_);
}

// Reads the frame back from the backend, not from the window, and writes it as a PNG. On failure
// it returns false and, if error is given, stores a reason.
bool SdlWindow::screenshot(const std::string& path, std::string* error) {
    RenderSystem* rs = renderSystem(engine_);
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    if (!rs || !rs->backend().readFrame(w, h, rgba)) {
        if (error) *error = "no frame has been rendered";
        return false;
    }
    // The frame is opaque; keep the file so even where blending left alpha below one.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // The rows are tightly packed at four bytes per pixel, hence the stride of w * 4.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    engine_.log().info("screenshot: {} ({}x{})", path, w, h);
    return true;
}

// Starts SDL, tries the GL versions in turn and hands the first window with a working context to
// an SdlWindow. On failure it returns null with the reason in error, if given.
std::unique_ptr<Window> openSdlWindow(Engine& engine, const WindowOptions& o, std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("SDL: ") + SDL_GetError();
        return nullptr;
    }
    // Controllers are optional: without them the window still opens and only a warning is logged.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine.log().warning("controllers unavailable: {}", SDL_GetError());
    // Stops SDL from turning mouse events into touches, the reverse of the synthetic mouse events
    // that pumpEvents() filters out.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = nullptr;
    SDL_GLContext gl = nullptr;
    // Desktop GL 3.3 core first, then GLES 3.0 (phones, and drivers that only offer EGL ES);
    // only GLES 3.0 when asked for it.
    struct Attempt {
        int profile, major, minor;
    };
    const Attempt core{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, es{SDL_GL_CONTEXT_PROFILE_ES, 3, 0};
#ifdef __ANDROID__
    const std::vector<Attempt> attempts{es};
#else
    // The list is tried from front to back, so the preferred version comes first.
    const std::vector<Attempt> attempts = o.gles ? std::vector<Attempt>{es} : std::vector<Attempt>{core, es};
#endif
    std::string why;
    for (const Attempt& a : attempts) {
        // SDL reads these attributes when it creates the window and the context, so each attempt
        // sets them first and uses a fresh window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!w) {
            why = SDL_GetError();
            continue;
        }
        gl = SDL_GL_CreateContext(w);
        if (gl) break;
        // Copied before the window is destroyed, since later SDL calls may overwrite the error.
        // Only the last attempt's reason is reported.
        why = SDL_GetError();
        SDL_DestroyWindow(w);
        w = nullptr;
    }
    // Covers a failed window as well as a failed context. The loop has destroyed any window it
    // made, so only SDL is left to shut down.
    if (!gl) {
        if (error)
            *error = std::string(o.gles ? "cannot create an OpenGL ES 3.0 context: "
                                        : "cannot create an OpenGL 3.3 or ES 3.0 context: ") +
                     why;
        SDL_Quit();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, gl);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // From here on the SdlWindow owns both handles, and its destructor releases them and shuts SDL
    // down.
    auto win = std::make_unique<SdlWindow>(engine, w, gl);
    // The size obtained can differ from the one requested, so the engine learns the real pixel
    // size before the first frame and before the log line below.
    win->updateSize();
    engine.setShareSheet(std::make_unique<ClipboardShareSheet>(engine.log()));
    engine.log().info("window: {}x{} pixels ({} video)", engine.screenWidth(), engine.screenHeight(),
                      SDL_GetCurrentVideoDriver());
    return win;
}

// Registers the factory from a constructor, so that defining the constant below is enough and
// nobody has to call it.
struct Registration {
    Registration() { registerWindowFactory(&openSdlWindow); }
};
// Runs during static initialisation, so openSdlWindow must not be expected in the registry by
// other static initialisers, whose order across source files is not fixed.
const Registration kRegistration;

}  // namespace
}  // namespace rs::sdl
