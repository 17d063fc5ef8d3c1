#pragma once
// Component: a behaviour attached to an entity. The engine calls, in this order over a
// component's life (see ARCHITECTURE.md, "Lifecycle"):
//
//   awake      once, when the component is first enabled in an active hierarchy
//   onEnable   each time it becomes enabled in an active hierarchy
//   start      once, before its first tick, and only after the call that created or activated
//              it has returned (so a creator can configure it first)
//   fixedUpdate / update / lateUpdate   every physics step / frame / after all frame ticks
//   onDisable  each time it stops being enabled in an active hierarchy, and when it is destroyed
//              or its scene unloads while it was enabled
//   onDestroy  once, if awake was called
//
// An inactive entity or a disabled component gets no calls at all until it is enabled.
#include <string>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace rs {

struct ClonedTree;

class Entity;
class Transform;
class Engine;
class Collider;
struct Collision;
struct ControllerHit;

class Component : public Reflected {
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

    // Physics reports, delivered after the physics step (never from inside the physics library).
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}
    // Animation: root motion taken by the component, and the IK pass of an animator layer.
    virtual void onAnimatorMove() {}
    virtual void onAnimatorIK(int /*layer*/) {}

    // Timed routines owned by this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Shorthands for the entity's searches.
    template <class T>
    T* getComponent() const;

private:
    friend class Engine;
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
    int tickIndex_[3] = {-1, -1, -1};
    int routineCount_ = 0;
};

namespace detail {
// A class takes part in a tick phase when it declares its own override of that hook.
template <class T>
uint8_t phasesOf() {
    uint8_t p = 0;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) p |= kPhaseFixed;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) p |= kPhaseUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) p |= kPhaseLate;
    return p;
}
}  // namespace detail

}  // namespace rs
