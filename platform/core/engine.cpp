#include "platform/core/engine.h"

#include <algorithm>

#include "platform/scene/clone.h"

namespace rs {

namespace {
const char* kDefaultLayers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), routines_(*this) {
    log_.setEcho(config_.echoLog);
    log_.setEchoTime([this] { return time_.time(); });
    random_.setSeed(config_.seed);
    screenWidth_ = config_.screenWidth;
    screenHeight_ = config_.screenHeight;
    for (int i = 0; i < 32; ++i) layerNames_[i] = kDefaultLayers[i] ? kDefaultLayers[i] : "";
    share_ = std::make_unique<ShareSheet>(log_);
    scenes_ = std::make_unique<SceneManager>(*this);
    if (!config_.dataDir.empty()) settings_.open(config_.dataDir, &log_);
}

Engine::~Engine() {
    // Entities first (their onDisable/onDestroy may still talk to modules), then templates and
    // assets, then the modules.
    for (const auto& m : modules_) m.module->onSceneUnloading(*this);
    std::vector<Entity*> roots = roots_;
    for (Entity* r : roots) destroyImmediate(*r);
    sweep();
    scenes_->releaseAssets();
    sweep();
    while (!modules_.empty()) modules_.pop_back();
    settings_.flush();
}

int Engine::layerFromName(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}
const std::string& Engine::layerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : none;
}
void Engine::setLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) layerNames_[layer] = name;
}

// ---- the frame --------------------------------------------------------------------------

void Engine::frame(float dt) {
    if (dt < 0) dt = 0;
    // frameCount is the number of the frame being run (1 for the first) and, between frames,
    // of the last one run.
    ++time_.frameCount_;
    std::vector<InputEvent> events = input_.takeQueued();
    if (tape_) tape_->process(time_.frameCount_, dt, events);

    time_.unscaledDeltaTime_ = dt;
    time_.unscaledTime_ += dt;
    float scaled = std::min(dt, time_.maximumDeltaTime_) * time_.timeScale_;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;

    // 1. input
    input_.beginFrame(events, dt);
    for (const auto& m : modules_) m.module->onInput(*this);

    // 2. fixed steps due
    time_.accumulator_ += scaled;
    int steps = 0;
    const double fixed = time_.fixedDeltaTime_;
    while (time_.accumulator_ + 1e-9 >= fixed && steps < config_.maxFixedStepsPerFrame) {
        flushStarts();
        time_.inFixed_ = true;
        time_.fixedTime_ += fixed;
        tick(0);
        for (const auto& m : modules_) m.module->onFixedStep(*this, static_cast<float>(fixed));
        time_.inFixed_ = false;
        time_.accumulator_ -= fixed;
        ++steps;
    }
    // A long stall does not turn into a burst of catch-up steps later.
    if (steps == config_.maxFixedStepsPerFrame && time_.accumulator_ > fixed) time_.accumulator_ = 0;

    // 3. first-frame calls, 4. update
    flushStarts();
    tick(1);
    // 5. routines, 6. tweens, 7. animators
    routines_.resumeDue();
    tweens_.update(scaled);
    for (const auto& m : modules_) m.module->onAnimate(*this, scaled);
    // 8. late update, 9. render
    tick(2);
    for (const auto& m : modules_) m.module->onRender(*this);
    // 10. end of frame
    routines_.resumeEndOfFrame();
    // 11. destroys, scene switch
    processDelayedDestroys();
    sweep();
    scenes_->processPendingLoad();
    sweep();
    settings_.flushIfDue();
}

void Engine::enterBackground() {
    settings_.flush();
}

void Engine::tick(int phase) {
    ++tickDepth_;
    std::vector<Component*>& list = ticks_[phase];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->ticking_) continue;
        try {
            switch (phase) {
                case 0:
                    c->fixedUpdate();
                    break;
                case 1:
                    c->update();
                    break;
                default:
                    c->lateUpdate();
                    break;
            }
        } catch (const std::exception& e) {
            static const char* names[] = {"fixedUpdate", "update", "lateUpdate"};
            log_.error("{}.{} on \"{}\" failed: {}", c->type().name, names[phase], c->entity().path(),
                       e.what());
        }
    }
    --tickDepth_;
}

void Engine::flushStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> list;
        list.swap(pendingStart_);
        for (Component* c : list) {
            if (c->destroyed()) continue;
            c->startQueued_ = false;
            if (!c->live_ || c->started_) continue;  // disabled before its start: queued again on enable
            c->started_ = true;
            try {
                c->start();
            } catch (const std::exception& e) {
                log_.error("{}.start on \"{}\" failed: {}", c->type().name, c->entity().path(), e.what());
            }
            if (c->live_ && !c->destroyed()) addTick(*c);
        }
    }
}

// ---- lifecycle ----------------------------------------------------------------------------

void Engine::addTick(Component& c) {
    if (c.ticking_) return;
    c.ticking_ = true;
    for (int p = 0; p < 3; ++p) {
        if (!(c.type().phases & (1 << p))) continue;
        c.tickIndex_[p] = static_cast<int>(ticks_[p].size());
        ticks_[p].push_back(&c);
    }
}

void Engine::removeTick(Component& c) {
    c.ticking_ = false;
    for (int p = 0; p < 3; ++p) {
        if (c.tickIndex_[p] < 0) continue;
        ticks_[p][static_cast<size_t>(c.tickIndex_[p])] = nullptr;
        c.tickIndex_[p] = -1;
        ticksHaveHoles_[p] = true;
    }
}

static bool eligible(const Component& c) {
    return !c.destroyed() && c.enabled() && c.entity().activeInHierarchy();
}

void Engine::goLive(Component& c) {
    if (c.live_ || !eligible(c)) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        try {
            c.awake();
        } catch (const std::exception& e) {
            log_.error("{}.awake on \"{}\" failed: {}", c.type().name, c.entity().path(), e.what());
        }
        if (!eligible(c)) return;
    }
    c.live_ = true;
    try {
        c.onEnable();
    } catch (const std::exception& e) {
        log_.error("{}.onEnable on \"{}\" failed: {}", c.type().name, c.entity().path(), e.what());
    }
    if (!c.live_) return;
    if (c.started_)
        addTick(c);
    else if (!c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.push_back(&c);
    }
}

void Engine::goDormant(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    removeTick(c);
    try {
        c.onDisable();
    } catch (const std::exception& e) {
        log_.error("{}.onDisable on \"{}\" failed: {}", c.type().name, c.entity().path(), e.what());
    }
}

void Engine::onComponentAdded(Component& c) {
    if (c.entity().registered_) goLive(c);
}

void Engine::setComponentEnabled(Component& c, bool enabled) {
    if (!c.entity().registered_) return;
    if (enabled)
        goLive(c);
    else
        goDormant(c);
}

void Engine::refreshActivation(Entity& e) {
    if (e.dying_ || e.destroyed()) return;
    Transform* parent = e.transform_.parent();
    bool should =
        e.registered_ && !e.prototype_ && e.activeSelf_ && (!parent || parent->entity().activeInHierarchy_);
    bool changed = should != e.activeInHierarchy_;
    // Callbacks may add or remove components and children, or change other entities (which come
    // back here): each walk is over a snapshot, taken on a stack that nested calls share. Indices,
    // not pointers, since a nested call may grow the stack.
    if (changed) {
        e.activeInHierarchy_ = should;
        const size_t base = activationComponents_.size();
        for (auto& c : e.components_) activationComponents_.push_back(c.get());
        const size_t end = activationComponents_.size();
        for (size_t i = base; i < end; ++i) {
            Component* c = activationComponents_[i];
            if (c->destroyed()) continue;
            if (should) {
                if (!e.activeInHierarchy_) break;  // a callback turned it off again
                goLive(*c);
            } else {
                goDormant(*c);
                if (c->routineCount_ > 0) routines_.stopAll(*c);
            }
        }
        activationComponents_.resize(base);
    }
    // Children follow even when this entity did not change: a child activated while its parent
    // was off must be looked at again when the parent comes on.
    if (!changed) return;
    const size_t base = activationChildren_.size();
    for (Transform* t : e.transform_.children()) activationChildren_.push_back(t);
    const size_t end = activationChildren_.size();
    for (size_t i = base; i < end; ++i) {
        Transform* t = activationChildren_[i];
        if (t->parent() == &e.transform_) refreshActivation(t->entity());
    }
    activationChildren_.resize(base);
}

void Engine::activateTree(Entity& root) {
    refreshActivation(root);
}

// ---- ownership ----------------------------------------------------------------------------

void Engine::registerRoot(Entity& e) {
    roots_.push_back(&e);
}

void Engine::unregisterRoot(Entity& e) {
    auto it = std::find(roots_.begin(), roots_.end(), &e);
    if (it != roots_.end()) roots_.erase(it);
    auto p = std::find(persistent_.begin(), persistent_.end(), &e);
    if (p != persistent_.end()) persistent_.erase(p);
}

Entity& Engine::adoptEntity(std::unique_ptr<Entity> e, Entity* parent) {
    Entity& ref = *e;
    ref.registered_ = true;
    ref.prototype_ = false;
    ref.ownedIndex_ = owned_.size();
    owned_.push_back(std::move(e));
    ++entityCount_;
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

Entity& Engine::createEntity(const std::string& name, Entity* parent) {
    Entity& e = adoptEntity(std::make_unique<Entity>(*this, name), parent);
    refreshActivation(e);
    return e;
}

Entity& Engine::instantiate(const Entity& original, Entity* parent) {
    Entity& root = adoptCopy(original, parent);
    refreshActivation(root);
    return root;
}

Entity& Engine::instantiate(const Entity& original, const Vec3& position, const Quat& rotation,
                            Entity* parent) {
    Entity& root = adoptCopy(original, parent);
    // Posed before it goes live, so its awake and onEnable already see the final pose.
    root.transform_.setPosition(position);
    root.transform_.setRotation(rotation);
    refreshActivation(root);
    return root;
}

Entity& Engine::adoptCopy(const Entity& original, Entity* parent) {
    ClonedTree tree = cloneTree(*this, original, false);
    tree.root->name_ = cloneName(original.name_);
    Entity* root = tree.root;
    for (auto& node : tree.nodes) {
        Entity* n = node.get();
        adoptEntity(std::move(node), n == root ? parent : nullptr);
    }
    return *root;
}

void Engine::destroy(Entity& entity, float delay) {
    if (entity.destroyed() || entity.dying_ || entity.prototype_ || !entity.registered_) return;
    if (delay > 0) {
        double at = time_.time_ + delay;
        if (entity.destroyAt_ < 0 || at < entity.destroyAt_) entity.destroyAt_ = at;
        if (!entity.pendingDestroy_) delayed_.push_back(Ref<Entity>(&entity));
        entity.pendingDestroy_ = true;
        return;
    }
    entity.destroyAt_ = time_.time_;
    if (!entity.pendingDestroy_) delayed_.push_back(Ref<Entity>(&entity));
    entity.pendingDestroy_ = true;
}

void Engine::destroy(Component& component) {
    destroyImmediate(component);
}

void Engine::runDestroyCallbacks(Entity& e) {
    e.dying_ = true;
    std::vector<Component*> comps;
    for (auto& c : e.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        goDormant(*c);
        if (c->routineCount_ > 0) routines_.stopAll(*c);
    }
    std::vector<Transform*> children = e.transform_.children();
    for (Transform* t : children) runDestroyCallbacks(t->entity());
    for (Component* c : comps) {
        if (!c->awoken_ || c->destroyed()) continue;
        try {
            c->onDestroy();
        } catch (const std::exception& ex) {
            log_.error("{}.onDestroy on \"{}\" failed: {}", c->type().name, e.path(), ex.what());
        }
        if (c->routineCount_ > 0) routines_.stopAll(*c);
    }
}

void Engine::destroyImmediate(Entity& entity) {
    if (entity.destroyed() || entity.dying_ || entity.prototype_ || !entity.registered_) return;
    runDestroyCallbacks(entity);
    // Retire the whole subtree (references read null from here on), then detach it.
    std::vector<Entity*> subtree;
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
    for (Entity* e : subtree) {
        e->activeInHierarchy_ = false;
        for (auto& c : e->components_) {
            c->live_ = false;
            c->ticking_ = false;
            objects_.retire(c.get());
        }
        objects_.retire(e);
        // Move ownership to the graveyard; memory goes at the end of the frame.
        size_t idx = e->ownedIndex_;
        if (idx < owned_.size() && owned_[idx].get() == e) {
            graveyard_.push_back(std::move(owned_[idx]));
            if (idx != owned_.size() - 1) {
                owned_[idx] = std::move(owned_.back());
                owned_[idx]->ownedIndex_ = idx;
            }
            owned_.pop_back();
            --entityCount_;
        }
    }
}

void Engine::destroyImmediate(Component& c) {
    if (c.destroyed()) return;
    Entity& e = c.entity();
    goDormant(c);
    if (c.routineCount_ > 0) routines_.stopAll(c);
    if (c.awoken_) {
        try {
            c.onDestroy();
        } catch (const std::exception& ex) {
            log_.error("{}.onDestroy on \"{}\" failed: {}", c.type().name, e.path(), ex.what());
        }
        if (c.routineCount_ > 0) routines_.stopAll(c);
    }
    objects_.retire(&c);
    for (auto it = e.components_.begin(); it != e.components_.end(); ++it)
        if (it->get() == &c) {
            componentGraveyard_.push_back(std::move(*it));
            e.components_.erase(it);
            break;
        }
}

void Engine::processDelayedDestroys() {
    if (delayed_.empty()) return;
    std::vector<Entity*> due;
    std::vector<Ref<Entity>> keep;
    for (const Ref<Entity>& r : delayed_) {
        Entity* e = r.get();
        if (!e) continue;  // gone another way
        if (e->destroyAt_ <= time_.time_)
            due.push_back(e);
        else
            keep.push_back(r);
    }
    delayed_ = std::move(keep);
    for (Entity* e : due) {
        e->pendingDestroy_ = false;
        destroyImmediate(*e);
    }
}

void Engine::sweep() {
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed(); });
    componentGraveyard_.clear();
    graveyard_.clear();
    for (int p = 0; p < 3; ++p) {
        if (!ticksHaveHoles_[p]) continue;
        auto& list = ticks_[p];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->tickIndex_[p] = static_cast<int>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        ticksHaveHoles_[p] = false;
    }
}

void Engine::destroyTreeSilently(Entity& root) {
    // Trees that never went live (a failed load, a released template): no callbacks.
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        for (Transform* t : e->transform_.children()) stack.push_back(&t->entity());
        for (auto& c : e->components_) objects_.retire(c.get());
        objects_.retire(e);
    }
}

void Engine::unloadSceneEntities() {
    for (const auto& m : modules_) m.module->onSceneUnloading(*this);
    std::vector<Entity*> roots = roots_;
    for (Entity* r : roots)
        if (!isPersistent(*r)) destroyImmediate(*r);
    sweep();
}

void Engine::dontDestroyOnLoad(Entity& entity) {
    if (!entity.registered_ || entity.destroyed()) return;
    if (entity.transform_.parent()) entity.reparent(nullptr, true);
    if (!isPersistent(entity)) persistent_.push_back(&entity);
}

bool Engine::isPersistent(const Entity& entity) const {
    return std::find(persistent_.begin(), persistent_.end(), &entity) != persistent_.end();
}

// ---- searches -----------------------------------------------------------------------------

void Engine::forEachEntity(const std::function<void(Entity&)>& fn) {
    // Index loops: a callback that creates entities must not invalidate the walk.
    std::vector<Entity*> stack;
    for (size_t i = roots_.size(); i-- > 0;) stack.push_back(roots_[i]);
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        if (e->destroyed()) continue;
        fn(*e);
        const auto& ch = e->transform_.children();
        for (size_t i = ch.size(); i-- > 0;) stack.push_back(&ch[i]->entity());
    }
}

Entity* Engine::find(const std::string& nameOrPath) {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        std::string first = nameOrPath.substr(0, slash);
        for (Entity* r : roots_)
            if (!r->destroyed() && r->name_ == first) {
                Transform* t = r->transform_.find(nameOrPath.substr(slash + 1));
                if (t && t->entity().activeInHierarchy()) return &t->entity();
            }
        return nullptr;
    }
    Entity* found = nullptr;
    forEachEntity([&](Entity& e) {
        if (!found && e.activeInHierarchy_ && e.name_ == nameOrPath) found = &e;
    });
    return found;
}

Entity* Engine::findWithTag(const std::string& tag) {
    Entity* found = nullptr;
    forEachEntity([&](Entity& e) {
        if (!found && e.activeInHierarchy_ && e.tag_ == tag) found = &e;
    });
    return found;
}

std::vector<Entity*> Engine::findAllWithTag(const std::string& tag) {
    std::vector<Entity*> out;
    forEachEntity([&](Entity& e) {
        if (e.activeInHierarchy_ && e.tag_ == tag) out.push_back(&e);
    });
    return out;
}

int Engine::countActiveWithTag(const std::string& tag) {
    int n = 0;
    for (const auto& e : owned_) n += e->activeInHierarchy_ && e->tag_ == tag;
    return n;
}

void Engine::sendMessageToAll(const std::vector<Entity*>& entities, MessageId name, const MessageArg& arg) {
    std::vector<Ref<Entity>> refs(entities.begin(), entities.end());
    for (const Ref<Entity>& r : refs)
        if (Entity* e = r.get()) e->sendMessage(name, arg);
}

}  // namespace rs
