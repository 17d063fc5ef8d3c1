#pragma once
// The engine's context object: it owns every entity, the clock, input, stored settings, the log,
// the random source, routines, tweens, scenes and the modules of the other subsystems. There is
// no other global game state. frame() runs one frame; the order of its steps and the lifecycle of
// components are written once, in ARCHITECTURE.md ("Frame order", "Lifecycle").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/module.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/input_tape.h"
#include "platform/scene/scene.h"
#include "platform/settings/settings.h"
#include "platform/share/share.h"
#include "platform/tween/tween.h"

namespace rs {

namespace detail {
class EngineState;
struct EngineAccess;
}  // namespace detail

struct EngineConfig {
    std::string contentDir = ROTORSIEGE_CONTENT_DIR;
    std::string dataDir;  // empty: settings stay in memory (tests)
    uint64_t seed = 1;
    bool echoLog = true;
    int screenWidth = 1280, screenHeight = 720;
    int maxFixedStepsPerFrame = 8;
    // A tester's run (`--debug`): the game keeps its test and debug controls on screen and on
    // the keys. A player's run leaves it off.
    bool debug = false;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Settings& settings() { return settings_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Tweens& tweens() { return tweens_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    ShareSheet& share() { return *share_; }
    void setShareSheet(std::unique_ptr<ShareSheet> s) { share_ = std::move(s); }
    ObjectTable& objects() { return objects_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int w, int h) { screenWidth_ = w, screenHeight_ = h; }

    // Layer names (content/layers.json); -1 for an unknown name.
    int layerFromName(const std::string& name) const;
    const std::string& layerName(int layer) const;
    void setLayerName(int layer, const std::string& name);

    // Modules, in the order they were added.
    template <class T, class... A>
    T& addModule(A&&... args) {
        auto m = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *m;
        attachModule(std::type_index(typeid(T)), std::move(m));
        return ref;
    }
    // The module of type T (or the first one derived from T), or null.
    template <class T>
    T* module() const {
        EngineModule* m = findModule(std::type_index(typeid(T)),
                                     [](EngineModule* c) { return dynamic_cast<T*>(c) != nullptr; });
        return static_cast<T*>(m);
    }

    // One frame of dt seconds of real time. Its last step writes stored settings that have
    // waited their flush delay (see Settings).
    void frame(float dt);
    // The app is going to the background or is being paused (the window layer calls this when
    // the app is sent away, minimised or hidden): stored settings are written now, because the
    // system may end a background app without another word; game time and sound stop (frames
    // run while in the background advance no clock, and every module hears onPause).
    void enterBackground();
    // Back in the foreground: the game continues where it stopped. The first frame after the
    // return advances no clock either, since its frame time spans the whole stay away.
    void enterForeground();
    bool inBackground() const { return background_; }
    bool quitRequested() const { return quit_; }
    void quit() { quit_ = true; }
    // Records the frames' input and frame times to a tape, or plays them back from one.
    void setInputTape(InputTape* tape);

    // Creation. New entities are roots of the scene unless given a parent.
    Entity& createEntity(const std::string& name, Entity* parent = nullptr);
    // Copies an entity tree (a template prototype or a live entity) with its components; field
    // values are copied and references into the copied tree point at the copies. The copy's
    // name is the original's with " (Clone)" appended (a stored-settings key depends on this
    // rule: see ARCHITECTURE.md).
    Entity& instantiate(const Entity& original, Entity* parent = nullptr);
    Entity& instantiate(const Entity& original, const Vec3& position, const Quat& rotation,
                        Entity* parent = nullptr);
    static std::string cloneName(const std::string& originalName) { return originalName + " (Clone)"; }

    // Destruction: at the end of this frame, after `delay` seconds of game time, or at once
    // (callbacks run and references read null at once; memory is released at the end of the
    // frame either way).
    void destroy(Entity& entity, float delay = 0);
    void destroy(Component& component);
    void destroyImmediate(Entity& entity);
    void destroyImmediate(Component& component);

    // Searches over live scene entities (prototypes never match).
    Entity* find(const std::string& nameOrPath);  // active entities only; "a/b" is a path
    Entity* findWithTag(const std::string& tag);  // active only
    std::vector<Entity*> findAllWithTag(const std::string& tag);
    int countActiveWithTag(const std::string& tag);
    template <class T>
    T* findObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        forEachEntity([&](Entity& e) {
            if (found || (!includeInactive && !e.activeInHierarchy())) return;
            if (T* c = e.getComponent<T>(); c && (includeInactive || c->enabled())) found = c;
        });
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        forEachEntity([&](Entity& e) {
            if (!includeInactive && !e.activeInHierarchy()) return;
            for (T* c : e.getComponents<T>())
                if (includeInactive || c->enabled()) out.push_back(c);
        });
        return out;
    }
    // Pre-order over every live scene entity, roots in creation order.
    void forEachEntity(const std::function<void(Entity&)>& fn);
    const std::vector<Entity*>& roots() const;
    size_t entityCount() const;

    // Entities that survive scene loads (roots only; a child is moved to the root first).
    void dontDestroyOnLoad(Entity& entity);
    bool isPersistent(const Entity& entity) const;

    // Sends a message to each entity of a list (null entries are skipped).
    void sendMessageToAll(const std::vector<Entity*>& entities, MessageId name, const MessageArg& arg = {});

private:
    // Entities, the scene loader and the modules reach the engine's bookkeeping through
    // detail::EngineAccess (platform/core/detail/engine_state.h).
    friend struct detail::EngineAccess;
    void attachModule(std::type_index type, std::unique_ptr<EngineModule> module);
    EngineModule* findModule(std::type_index type, bool (*isA)(EngineModule*)) const;

    EngineConfig config_;
    ObjectTable objects_;  // outlives every object of the engine: each is retired from it
    Log log_;
    Time time_;
    Input input_;
    Settings settings_;
    Random random_;
    Tweens tweens_;
    RoutineScheduler routines_;
    std::unique_ptr<detail::EngineState> state_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<ShareSheet> share_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    bool quit_ = false;
    bool background_ = false;
    bool returning_ = false;  // the next frame is the first after a stay in the background
};

}  // namespace rs
