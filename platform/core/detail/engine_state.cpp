// The engine's bookkeeping: lifecycle calls, tick lists, ownership and destruction of entities.
#include "platform/core/detail/engine_state.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/core/detail/callback_guard.h"
#include "platform/scene/clone.h"

namespace rs {

namespace detail {

// Reached from guardedCall's catch block, so it sees only exceptions derived from std::exception.
// The component may already be destroyed by its own hook; its type and entity can still be read
// because destroyed objects keep their memory until sweep().
void reportCallbackFailure(const Component& c, const char* hook, const std::exception& error) {
    c.engine().log().error("{}.{} on \"{}\" failed: {}", c.type().name, hook, c.entity().path(),
                           error.what());
}

EngineState::EngineState(Engine& e) : engine(e) {}

// ---- ticks and first-frame calls --------------------------------------------------------------

void EngineState::tick(TickPhase phase) {
    // A depth above zero makes inTick() true, which is what sweep() asserts against before it
    // compacts the lists walked here.
    ++tickDepth_;
    std::vector<Component*>& list = ticks_[indexOf(phase)];
    // Components that start ticking during the pass are appended and wait for the next one;
    // components that stop leave a null behind. Nothing else changes the list while it is walked.
    const size_t n = list.size();
    // With A, B, C in the list, n is 3. If A's hook disables and re-enables C, slot 2 becomes null
    // and C is appended at index 3, past n, so C first runs again in the next pass.
    for (size_t i = 0; i < n; ++i) {
        RS_ASSERT(list.size() >= n);
        Component* c = list[i];
        if (!c || !c->ticking_) continue;
        RS_ASSERT(c->tickIndex_[indexOf(phase)] == static_cast<int>(i));
        guardedCall(*c, hookName(phase), [&] {
            switch (phase) {
                case TickPhase::Fixed:
                    c->fixedUpdate();
                    break;
                case TickPhase::Update:
                    c->update();
                    break;
                case TickPhase::Late:
                    c->lateUpdate();
                    break;
            }
        });
    }
    --tickDepth_;
}

// Swapping the queue out lets a start() enable further components without disturbing the walk.
// Those land in the fresh pendingStart_ and the outer loop starts them too, so the queue is empty
// on return.
void EngineState::flushStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> list;
        list.swap(pendingStart_);
        for (Component* c : list) {
            if (c->destroyed()) continue;
            // Cleared before the live check, so a component disabled while it waited can be queued
            // again by goLive.
            c->startQueued_ = false;
            if (!c->live_ || c->started_) continue;  // disabled before its start: queued again on enable
            // Set before the call, so a start() that throws is not tried again and the component
            // still ticks. It also lets a start() that toggles its own component go straight to
            // addTick instead of back into the queue.
            c->started_ = true;
            guardedCall(*c, "start", [&] { c->start(); });
            // start() may have disabled or destroyed the component, so both are checked again. If
            // it was re-enabled on the way, addTick finds ticking_ set and does nothing.
            if (c->live_ && !c->destroyed()) addTick(*c);
        }
    }
}

// ---- lifecycle ----------------------------------------------------------------------------------

void EngineState::addTick(Component& c) {
    if (c.ticking_) return;
    c.ticking_ = true;
    for (TickPhase phase : kTickPhases) {
        if (!c.type().phases.has(phase)) continue;
        const size_t p = indexOf(phase);
        RS_ASSERT(c.tickIndex_[p] < 0);
        // Recorded before the push, so the current size is exactly the slot the component is about
        // to take.
        c.tickIndex_[p] = static_cast<int>(ticks_[p].size());
        ticks_[p].push_back(&c);
    }
}

// Nulls the slot instead of erasing it, which keeps the other recorded indices right and lets a
// running pass go on. Removing B from A, B, C leaves C at index 2 until sweep() closes the hole
// and moves it to 1.
void EngineState::removeTick(Component& c) {
    c.ticking_ = false;
    for (size_t p = 0; p < kTickPhaseCount; ++p) {
        if (c.tickIndex_[p] < 0) continue;
        const auto at = static_cast<size_t>(c.tickIndex_[p]);
        RS_ASSERT(at < ticks_[p].size() && ticks_[p][at] == &c);
        ticks_[p][at] = nullptr;
        c.tickIndex_[p] = -1;
        ticksHaveHoles_[p] = true;
    }
}

static bool eligible(const Component& c) {
    return !c.destroyed() && c.enabled() && c.entity().activeInHierarchy();
}

// Takes a component through awake (once in its life), onEnable, and then either the tick lists or
// the start queue. It does nothing when the component is already live or not eligible, so callers
// need not check first.
void EngineState::goLive(Component& c) {
    if (c.live_ || !eligible(c)) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guardedCall(c, "awake", [&] { c.awake(); });
        // awake() may disable or destroy its component or switch the entity off; onEnable must not
        // follow then.
        if (!eligible(c)) return;
    }
    // Set before onEnable, so a hook that disables its own component passes through goDormant and
    // gets a matching onDisable. The check after the call then stops it from being queued.
    c.live_ = true;
    guardedCall(c, "onEnable", [&] { c.onEnable(); });
    if (!c.live_) return;
    if (c.started_)
        addTick(c);
    else if (!c.startQueued_) {
        // The flag keeps a component that is switched off and on before the next flushStarts from
        // standing in the queue twice.
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

// Clears live_ and leaves the tick lists before onDisable runs, so a nested call returns at once.
// Routines are left alone: deactivating the entity or destroying the component stops them
// separately, while merely disabling it lets them run on.
void EngineState::goDormant(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    removeTick(c);
    guardedCall(c, "onDisable", [&] { c.onDisable(); });
}

void EngineState::stopRoutines(Component& c) {
    if (c.routineCount_ > 0) engine.routines().stopAll(c);
}

void EngineState::onComponentAdded(Component& c) {
    // An entity not yet adopted runs no hooks; its components go live in the refreshActivation
    // that follows adoption.
    if (c.entity().registered_) goLive(c);
}

// goLive reads c.enabled() itself, so the component's own flag must already be set when this is
// called.
void EngineState::setComponentEnabled(Component& c, bool enabled) {
    if (!c.entity().registered_) return;
    if (enabled)
        goLive(c);
    else
        goDormant(c);
}

void EngineState::refreshActivation(Entity& e) {
    // A dying entity is left alone, so a destroy callback that switches it on cannot bring its
    // components back to life this way.
    if (e.dying_ || e.destroyed()) return;
    Transform* parent = e.transform_.parent();
    bool should =
        e.registered_ && !e.prototype_ && e.activeSelf_ && (!parent || parent->entity().activeInHierarchy_);
    bool changed = should != e.activeInHierarchy_;
    // Callbacks may add or remove components and children, or change other entities (which come
    // back here): each walk is over a snapshot, taken on a stack that nested calls share. Indices,
    // not pointers, since a nested call may grow the stack.
    if (changed) {
        // Stored before the callbacks, because goLive tests it through eligible() and a nested
        // call must compare against the new state.
        e.activeInHierarchy_ = should;
        const size_t base = activationComponents_.size();
        for (auto& c : e.components_) activationComponents_.push_back(c.get());
        const size_t end = activationComponents_.size();
        for (size_t i = base; i < end; ++i) {
            Component* c = activationComponents_[i];
            // An earlier callback in this walk may have destroyed it. The pointer can still be
            // read, since the memory waits in componentGraveyard_ for sweep().
            if (c->destroyed()) continue;
            if (should) {
                if (!e.activeInHierarchy_) break;  // a callback turned it off again
                goLive(*c);
            } else {
                goDormant(*c);
                stopRoutines(*c);
            }
        }
        activationComponents_.resize(base);
    }
    // Children follow only when this entity changed: a child activated while its parent was off
    // is looked at again when the parent comes on.
    if (!changed) return;
    const size_t base = activationChildren_.size();
    for (Transform* t : e.transform_.children()) activationChildren_.push_back(t);
    const size_t end = activationChildren_.size();
    for (size_t i = base; i < end; ++i) {
        Transform* t = activationChildren_[i];
        // A callback may have moved the child to another parent since the snapshot; its activation
        // then no longer depends on this entity.
        if (t->parent() == &e.transform_) refreshActivation(t->entity());
    }
    activationChildren_.resize(base);
}

// ---- ownership ----------------------------------------------------------------------------------

void EngineState::registerRoot(Entity& e) {
    roots.push_back(&e);
}

// An entity that stops being a root also loses its persistence, since persistent_ is consulted for
// roots when a scene unloads.
void EngineState::unregisterRoot(Entity& e) {
    auto it = std::find(roots.begin(), roots.end(), &e);
    if (it != roots.end()) roots.erase(it);
    auto p = std::find(persistent_.begin(), persistent_.end(), &e);
    if (p != persistent_.end()) persistent_.erase(p);
}

// Takes ownership and links the entity into the hierarchy but runs no hooks; callers follow with
// refreshActivation. An entity that already has a transform parent keeps it, and `parent` is then
// ignored.
Entity& EngineState::adoptEntity(std::unique_ptr<Entity> e, Entity* parent) {
    Entity& ref = *e;
    RS_ASSERT(!ref.registered_ && !ref.destroyed());
    ref.registered_ = true;
    ref.prototype_ = false;
    ref.ownedIndex_ = owned_.size();
    owned_.push_back(std::move(e));
    ++entityCount;
    if (!ref.transform_.parent()) {
        if (parent) {
            ref.transform_.parent_ = &parent->transform_;
            parent->transform_.children_.push_back(&ref.transform_);
            ref.transform_.dirty_ = false;
            ref.transform_.markDirty();
        } else {
            registerRoot(ref);
        }
    }
    return ref;
}

// Every node of the cloned tree gets its own owned_ entry, but only the root is attached to
// `parent`. No hook has run on return, which leaves the caller time to pose the copy before
// activating it.
Entity& EngineState::adoptCopy(const Entity& original, Entity* parent) {
    ClonedTree tree = cloneTree(engine, original, false);
    tree.root->name_ = Engine::cloneName(original.name_);
    Entity* root = tree.root;
    for (auto& node : tree.nodes) {
        Entity* n = node.get();
        adoptEntity(std::move(node), n == root ? parent : nullptr);
    }
    return *root;
}

void EngineState::destroyLater(Entity& entity, float delay) {
    if (entity.destroyed() || entity.dying_ || entity.prototype_ || !entity.registered_) return;
    const double now = engine.time().time();
    if (delay > 0) {
        double at = now + delay;
        // The earliest request wins, and a negative destroyAt_ means none was made. At time 10 a
        // delay of 5 gives 15, a later delay of 2 brings it to 12, and a delay of 8 after that
        // changes nothing.
        if (entity.destroyAt_ < 0 || at < entity.destroyAt_) entity.destroyAt_ = at;
    } else {
        entity.destroyAt_ = now;
    }
    // Queued once; further calls only move destroyAt_, which processDelayedDestroys reads when it
    // runs.
    if (!entity.pendingDestroy_) delayed_.push_back(Ref<Entity>(&entity));
    entity.pendingDestroy_ = true;
}

// For a parent P with a child C the order is P.onDisable, C.onDisable, C.onDestroy, P.onDestroy.
// dying_ is set first, so destroy calls made on the entity from these callbacks return at once.
void EngineState::runDestroyCallbacks(Entity& e) {
    e.dying_ = true;
    std::vector<Component*> comps;
    for (auto& c : e.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        goDormant(*c);
        stopRoutines(*c);
    }
    std::vector<Transform*> children = e.transform_.children();
    for (Transform* t : children) runDestroyCallbacks(t->entity());
    for (Component* c : comps) {
        // A component that never awoke gets no onDestroy, and one destroyed by a sibling's
        // callback has had its own already.
        if (!c->awoken_ || c->destroyed()) continue;
        guardedCall(*c, "onDestroy", [&] { c->onDestroy(); });
        // Again, because onDestroy itself may have started a routine.
        stopRoutines(*c);
    }
}

void EngineState::destroyImmediate(Entity& entity) {
    if (entity.destroyed() || entity.dying_ || entity.prototype_ || !entity.registered_) return;
    runDestroyCallbacks(entity);
    // Retire the whole subtree (references read null from here on), then detach it.
    std::vector<Entity*> subtree;
    // Collected after the callbacks, so children attached while they ran are retired as well.
    std::vector<Entity*> stack{&entity};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        subtree.push_back(e);
        for (Transform* t : e->transform_.children()) stack.push_back(&t->entity());
    }
    if (entity.transform_.parent())
        entity.transform_.detachFromParent();
    else
        unregisterRoot(entity);
    ObjectTable& objects = engine.objects();
    for (Entity* e : subtree) {
        e->activeInHierarchy_ = false;
        for (auto& c : e->components_) {
            // Out of the tick lists even if a destroy callback enabled it again: the lists must
            // never point at memory the sweep releases.
            c->live_ = false;
            removeTick(*c);
            objects.retire(c.get());
        }
        objects.retire(e);
        // Move ownership to the graveyard; memory goes at the end of the frame.
        size_t idx = e->ownedIndex_;
        // The last owned entity fills the gap. Removing index 1 from A, B, C, D moves D there and
        // sets its ownedIndex_ to 1, so nothing else shifts. When the removed one is last, the
        // move is skipped and the pop is enough.
        if (idx < owned_.size() && owned_[idx].get() == e) {
            graveyard_.push_back(std::move(owned_[idx]));
            if (idx != owned_.size() - 1) {
                owned_[idx] = std::move(owned_.back());
                owned_[idx]->ownedIndex_ = idx;
            }
            owned_.pop_back();
            --entityCount;
        }
    }
    RS_ASSERT(entityCount == owned_.size());
}

// Hooks run and routines stop while the component is still attached to its entity. Its memory then
// moves to componentGraveyard_, so a component may destroy itself from its own hook and return
// normally.
void EngineState::destroyImmediate(Component& c) {
    if (c.destroyed()) return;
    Entity& e = c.entity();
    goDormant(c);
    stopRoutines(c);
    if (c.awoken_) {
        guardedCall(c, "onDestroy", [&] { c.onDestroy(); });
        stopRoutines(c);
    }
    engine.objects().retire(&c);
    for (auto it = e.components_.begin(); it != e.components_.end(); ++it)
        if (it->get() == &c) {
            componentGraveyard_.push_back(std::move(*it));
            e.components_.erase(it);
            break;
        }
}

void EngineState::processDelayedDestroys() {
    if (delayed_.empty()) return;
    const double now = engine.time().time();
    std::vector<Entity*> due;
    std::vector<Ref<Entity>> keep;
    for (const Ref<Entity>& r : delayed_) {
        Entity* e = r.get();
        if (!e) continue;  // gone another way
        if (e->destroyAt_ <= now)
            due.push_back(e);
        else
            keep.push_back(r);
    }
    // Replaced before anything is destroyed, so a destroyLater made by an onDestroy lands in the
    // new list and waits for the next call.
    delayed_ = std::move(keep);
    // Destroying one entry may take a later one with it, such as its child. The pointer can still
    // be read until sweep(), and destroyImmediate returns early for it.
    for (Entity* e : due) {
        e->pendingDestroy_ = false;
        destroyImmediate(*e);
    }
}

void EngineState::sweep() {
    // Compacting a tick list or freeing objects under a running tick pass would pull the list
    // out from under it.
    RS_ASSERT(!inTick());
    // These are raw pointers, so they must go before the graveyards free what they point at.
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed(); });
    componentGraveyard_.clear();
    graveyard_.clear();
    for (size_t p = 0; p < kTickPhaseCount; ++p) {
        if (!ticksHaveHoles_[p]) continue;
        auto& list = ticks_[p];
        // w never passes r, so survivors slide down in place, keep their order and record their
        // new index.
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->tickIndex_[p] = static_cast<int>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        ticksHaveHoles_[p] = false;
    }
#if RS_ASSERTS_ENABLED
    for (size_t p = 0; p < kTickPhaseCount; ++p)
        for (size_t i = 0; i < ticks_[p].size(); ++i)
            RS_ASSERT(ticks_[p][i]->ticking_ && ticks_[p][i]->tickIndex_[p] == static_cast<int>(i));
    for (size_t i = 0; i < owned_.size(); ++i) RS_ASSERT(owned_[i]->ownedIndex_ == i);
#endif
}

// Only retires the objects, so references to them read null. owned_, roots and the memory are
// untouched; whoever holds the tree still has to free it.
void EngineState::destroyTreeSilently(Entity& root) {
    // Trees that never went live (a failed load, a released template): no callbacks.
    ObjectTable& objects = engine.objects();
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        RS_ASSERT(!e->activeInHierarchy_);
        for (Transform* t : e->transform_.children()) stack.push_back(&t->entity());
        for (auto& c : e->components_) objects.retire(c.get());
        objects.retire(e);
    }
}

void EngineState::unloadSceneEntities() {
    sceneUnloading();
    // A copy, because destroyImmediate removes each root from `roots` while this walks.
    std::vector<Entity*> list = roots;
    for (Entity* r : list)
        if (!isPersistent(*r)) destroyImmediate(*r);
    sweep();
}

void EngineState::sceneUnloading() {
    forEachModule([&](EngineModule& m) { m.onSceneUnloading(engine); });
}

void EngineState::sceneLoaded() {
    forEachModule([&](EngineModule& m) { m.onSceneLoaded(engine); });
}

void EngineState::dontDestroyOnLoad(Entity& entity) {
    if (!entity.registered_ || entity.destroyed()) return;
    // Unloading looks at roots only, so a child has to become a root to be spared. Its own
    // children then survive along with it.
    if (entity.transform_.parent()) entity.reparent(nullptr, true);
    if (!isPersistent(entity)) persistent_.push_back(&entity);
}

bool EngineState::isPersistent(const Entity& entity) const {
    return std::find(persistent_.begin(), persistent_.end(), &entity) != persistent_.end();
}

}  // namespace detail

}  // namespace rs
