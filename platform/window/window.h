#pragma once
// The desktop window: a backend (SDL with OpenGL) registers a factory; without one, or without
// a display, the game runs headless.
#include <memory>
#include <string>

namespace rs {

class Engine;

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Rotor Siege";
    bool vsync = true;
    // Asks for the OpenGL ES 3.0 context a phone gets, even where desktop GL 3.3 core is offered,
    // so the phone's shader dialect and GL subset run on the desktop too.
    bool gles = false;
};

class Window {
public:
    virtual ~Window() = default;
    // Pushes the window's events into the engine's input. Returns false once the window closes.
    virtual bool pumpEvents(Engine& engine) = 0;
    // Shows the frame the engine rendered.
    virtual void present(Engine& engine) = 0;
    // Writes the last presented frame as PNG. Returns false with a reason.
    virtual bool screenshot(const std::string& pngPath, std::string* error) = 0;
};

using WindowFactory = std::unique_ptr<Window> (*)(Engine&, const WindowOptions&, std::string* error);
void registerWindowFactory(WindowFactory factory);
// Null (with a reason) when no window backend is linked or no display can be opened.
std::unique_ptr<Window> openWindow(Engine& engine, const WindowOptions& options, std::string* error);

}  // namespace rs
