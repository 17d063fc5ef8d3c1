#pragma once
#include "platform/core/detail/internal.h"
// The engine's bookkeeping behind Engine's public surface: which entities it owns, the tick lists,
// the components waiting for start, the pending destroys and the modules. Entities, the scene
// loader and the engine's modules reach it through EngineAccess; game code never sees it.
//
// Invariants (checked with RS_ASSERT in debug and sanitizer builds):
// - a component is in the tick list of a phase exactly when it is ticking and its class overrides
//   that phase's hook, at the index it records (or the slot was nulled and the list has holes);
// - no list is compacted and no object memory is released while a tick pass walks the lists;
// - owned[i]->ownedIndex_ == i, and entityCount == owned.size().
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/engine.h"

namespace rs::detail {

class EngineState {
public:
    explicit EngineState(Engine& engine);

    // ---- lifecycle ----
    void onComponentAdded(Component& c);
    void setComponentEnabled(Component& c, bool enabled);
    // Brings an entity (and, when its state changed, its subtree) in line with its active flags.
    void refreshActivation(Entity& e);
    void activateTree(Entity& root) { refreshActivation(root); }  // awake/onEnable for a new tree
    void flushStarts();
    void tick(TickPhase phase);
    bool inTick() const { return tickDepth_ > 0; }

    // ---- ownership ----
    Entity& adoptEntity(std::unique_ptr<Entity> e, Entity* parent);
    Entity& adoptCopy(const Entity& original, Entity* parent);
    void registerRoot(Entity& e);
    void unregisterRoot(Entity& e);
    void destroyLater(Entity& e, float delay);
    void destroyImmediate(Entity& e);
    void destroyImmediate(Component& c);
    void destroyTreeSilently(Entity& root);  // for trees that never went live (failed loads)
    void processDelayedDestroys();
    void unloadSceneEntities();
    // Releases what was destroyed and closes the holes in the tick lists; never inside a tick.
    void sweep();
    void dontDestroyOnLoad(Entity& e);
    bool isPersistent(const Entity& e) const;
    const std::vector<std::unique_ptr<Entity>>& owned() const { return owned_; }

    // ---- modules ----
    struct ModuleSlot {
        std::type_index type;
        std::unique_ptr<EngineModule> module;
    };
    template <class F>
    void forEachModule(F&& fn) {
        for (const ModuleSlot& m : modules) fn(*m.module);
    }
    void sceneLoaded();
    void sceneUnloading();

    Engine& engine;
    std::vector<ModuleSlot> modules;
    std::string layerNames[32];
    InputTape* tape = nullptr;
    std::vector<Entity*> roots;
    size_t entityCount = 0;

private:
    void goLive(Component& c);
    void goDormant(Component& c);
    void addTick(Component& c);
    void removeTick(Component& c);
    void runDestroyCallbacks(Entity& e);
    void stopRoutines(Component& c);

    std::vector<std::unique_ptr<Entity>> owned_;  // every live entity, roots and children
    std::vector<Entity*> persistent_;
    std::vector<Component*> ticks_[kTickPhaseCount];
    bool ticksHaveHoles_[kTickPhaseCount] = {};
    std::vector<Component*> pendingStart_;
    // Snapshots of the components and children an activation change walks, kept as stacks that
    // nested changes (a callback that activates another entity) push onto and pop back, so that
    // (de)activating a pooled entity allocates nothing once they have grown.
    std::vector<Component*> activationComponents_;
    std::vector<Transform*> activationChildren_;
    std::vector<Ref<Entity>> delayed_;  // destroy at the end of the frame or after a delay
    // Destroyed objects wait here until the end of the frame, so no engine loop meets freed memory.
    std::vector<std::unique_ptr<Entity>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    int tickDepth_ = 0;
};

// The one door to an engine's bookkeeping, for entity.cpp, the scene loader and the modules.
struct EngineAccess {
    static EngineState& state(Engine& engine) { return *engine.state_; }
    static const EngineState& state(const Engine& engine) { return *engine.state_; }
};

}  // namespace rs::detail
