#pragma once
// Component: a behaviour attached to an entity. The engine calls awake, onEnable, start, the
// ticks (fixedUpdate, update, lateUpdate), onDisable and onDestroy over a component's life; when
// and in which order is written once, in ARCHITECTURE.md ("Frame order" and "Lifecycle"). An
// inactive entity or a disabled component gets no calls at all until it is enabled.
//
// The physics reports (onCollisionEnter, ...) and the animator's calls (onAnimatorMove,
// onAnimatorIK) are declared by their modules (physics_callbacks.h, animator_callbacks.h) and
// inherited here, so a component overrides them like any other hook.
#include <string>
#include <vector>

#include "platform/animation/animator_callbacks.h"
#include "platform/core/message.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_callbacks.h"

namespace rs {

struct ClonedTree;

class Entity;
class Transform;
class Engine;

namespace detail {
class EngineState;
}

class Component : public Reflected, public PhysicsCallbacks, public AnimatorCallbacks {
public:
    Component() = default;
    ~Component() override = default;

    Entity& entity() const { return *entity_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    // Lifecycle (public so the type table can tell which phases a class uses).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Timed routines owned by this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Shorthands for the entity's searches.
    template <class T>
    T* getComponent() const;

private:
    friend class detail::EngineState;
    friend class Entity;
    friend class RoutineScheduler;
    friend class SceneLoader;
    friend ClonedTree cloneTree(Engine&, const Entity&, bool);
    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // onEnable called and no onDisable since
    bool started_ = false;  // start has run
    bool startQueued_ = false;
    bool ticking_ = false;  // live and started: gets ticks
    int tickIndex_[kTickPhaseCount] = {-1, -1, -1};
    int routineCount_ = 0;
};

namespace detail {
// A class takes part in a tick phase when it declares its own override of that hook.
template <class T>
TickPhases phasesOf() {
    TickPhases p;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) p.add(TickPhase::Fixed);
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) p.add(TickPhase::Update);
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) p.add(TickPhase::Late);
    return p;
}
}  // namespace detail

}  // namespace rs
