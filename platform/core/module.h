#pragma once
#include <string>
#include <vector>

// An engine module plugs a subsystem (physics, navigation, animation, rendering, audio, UI) into
// its slots of the frame. Modules run in the order they were added.
namespace rs {

class Engine;

class EngineModule {
public:
    virtual ~EngineModule() = default;
    // After the frame's input events were applied (the UI turns pointers into events here).
    virtual void onInput(Engine&) {}
    // Once per fixed step, after every component's fixedUpdate: step the world, then deliver
    // the step's reports.
    virtual void onFixedStep(Engine&, float /*dt*/) {}
    // After tweens: animators evaluate state machines, events, root motion and IK.
    virtual void onAnimate(Engine&, float /*dt*/) {}
    // After late update.
    virtual void onRender(Engine&) {}
    // Before the entities of a scene are destroyed, and after a new scene was built.
    virtual void onSceneUnloading(Engine&) {}
    virtual void onSceneLoaded(Engine&) {}
    // The app went to the background (true) or came back (false): a module that runs on its own
    // clock or drives a device (sound) stops and continues here.
    virtual void onPause(Engine&, bool /*paused*/) {}
};

}  // namespace rs

namespace rs {

struct ModuleOptions {
    bool headless = true;  // null rendering and audio backends
};

// Each subsystem registers one installer in its own .cpp; installModules() runs them in order
// (lower first), so an engine gets the same modules in the game, the tests and the benchmarks.
using ModuleInstaller = void (*)(Engine&, const ModuleOptions&);
struct ModuleInstallerRegistrar {
    ModuleInstallerRegistrar(int order, const char* name, ModuleInstaller installer);
};
void installModules(Engine& engine, const ModuleOptions& options);
std::vector<std::string> moduleInstallerNames();

}  // namespace rs
