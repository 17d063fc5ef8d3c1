/*
 * Runs the engine frame by frame and answers the public calls that create, destroy and find
 * entities, passing the bookkeeping to the EngineState behind state_. frame() moves the clock and
 * input first, then fixed steps, starts, updates, animation and rendering, and leaves queued
 * destroys and scene switches to the end, when no tick pass is walking the lists. New entities are
 * adopted first and activated second, so their hooks already see them in the hierarchy. Destroyed
 * objects keep their memory until sweep(), which is why searches can still test one and skip it.
 */
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/core/detail/engine_state.h"
#include "platform/scene/detail/scene_access.h"

namespace rs {

namespace {
// The 26 entries after the six listed are null pointers, which the constructor turns into empty
// names.
const char* kDefaultLayers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), routines_(*this), state_(std::make_unique<detail::EngineState>(*this)) {
    log_.setEcho(config_.echoLog);
    // The clock is read when a line is echoed, not here, so each line carries the time it was
    // logged.
    log_.setEchoTime([this] { return time_.time(); });
    random_.setSeed(config_.seed);
    screenWidth_ = config_.screenWidth;
    screenHeight_ = config_.screenHeight;
    for (int i = 0; i < 32; ++i) state_->layerNames[i] = kDefaultLayers[i] ? kDefaultLayers[i] : "";
    share_ = std::make_unique<ShareSheet>(log_);
    scenes_ = std::make_unique<SceneManager>(*this);
    if (!config_.dataDir.empty()) settings_.open(config_.dataDir, &log_);
}

Engine::~Engine() {
    // Entities first (their onDisable/onDestroy may still talk to modules), then templates and
    // assets, then the modules.
    state_->sceneUnloading();
    // A copy, since destroying a root takes it out of the original list. Persistent entities are
    // in it too and go with the rest.
    std::vector<Entity*> roots = state_->roots;
    for (Entity* r : roots) state_->destroyImmediate(*r);
    state_->sweep();
    detail::SceneAccess::releaseAssets(*scenes_);
    state_->sweep();
    while (!state_->modules.empty()) state_->modules.pop_back();
    // Last, so settings changed by destroy callbacks or by modules on their way out are still
    // flushed.
    settings_.flush();
}

int Engine::layerFromName(const std::string& name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (state_->layerNames[i] == name) return i;
    return -1;
}
const std::string& Engine::layerName(int layer) const {
    // Gives an out-of-range index something to return by reference that outlives the call.
    static const std::string none;
    return layer >= 0 && layer < 32 ? state_->layerNames[layer] : none;
}
void Engine::setLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) state_->layerNames[layer] = name;
}

// The order of attachment is the order in which modules get their frame calls; the destructor
// releases them in reverse.
void Engine::attachModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    state_->modules.push_back({type, std::move(module)});
}

// An exact type match wins over any module that merely passes isA, whatever their order. Within
// each pass the first attached is returned.
EngineModule* Engine::findModule(std::type_index type, bool (*isA)(EngineModule*)) const {
    for (const auto& m : state_->modules)
        if (m.type == type) return m.module.get();
    for (const auto& m : state_->modules)
        if (isA(m.module.get())) return m.module.get();
    return nullptr;
}

// Only the pointer is kept, so the tape must stay alive until it is replaced or cleared with null.
void Engine::setInputTape(InputTape* tape) {
    state_->tape = tape;
}

const std::vector<Entity*>& Engine::roots() const {
    return state_->roots;
}
size_t Engine::entityCount() const {
    return state_->entityCount;
}

// ---- the frame (the order is written in ARCHITECTURE.md, "Frame order") --------------------

void Engine::frame(float dt) {
    detail::EngineState& s = *state_;
    RS_ASSERT(!s.inTick());
    if (dt < 0) dt = 0;
    // In the background nothing moves; the first frame back spans the stay away and is dropped.
    if (background_ || returning_) dt = 0;
    returning_ = false;
    // frameCount is the number of the frame being run (1 for the first) and, between frames,
    // of the last one run.
    ++time_.frameCount_;
    std::vector<InputEvent> events = input_.takeQueued();
    // Runs before the clock and the input use this frame's events, under the frame number just
    // raised.
    if (s.tape) s.tape->process(time_.frameCount_, dt, events);

    time_.unscaledDeltaTime_ = dt;
    time_.unscaledTime_ += dt;
    // Only scaled time is capped. With dt 0.5, a maximum of 0.1 and a time scale of 2, game time
    // moves by 0.2 while unscaled time moves by 0.5.
    float scaled = std::min(dt, time_.maximumDeltaTime_) * time_.timeScale_;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;

    // 1. input
    input_.beginFrame(events, dt);
    s.forEachModule([&](EngineModule& m) { m.onInput(*this); });

    // 2. fixed steps due
    time_.accumulator_ += scaled;
    int steps = 0;
    const double fixed = time_.fixedDeltaTime_;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried to the next
    // frame. The 1e-9 lets a sum that rounding left just short of a full step still count as one.
    while (time_.accumulator_ + 1e-9 >= fixed && steps < config_.maxFixedStepsPerFrame) {
        // Inside the loop, so a component enabled during one step has its start before its first
        // fixedUpdate in the next.
        s.flushStarts();
        time_.inFixed_ = true;
        time_.fixedTime_ += fixed;
        s.tick(TickPhase::Fixed);
        s.forEachModule([&](EngineModule& m) { m.onFixedStep(*this, static_cast<float>(fixed)); });
        time_.inFixed_ = false;
        time_.accumulator_ -= fixed;
        ++steps;
    }
    // A long stall does not turn into a burst of catch-up steps later.
    if (steps == config_.maxFixedStepsPerFrame && time_.accumulator_ > fixed) time_.accumulator_ = 0;

    // 3. first-frame calls, 4. update
    s.flushStarts();
    // Components started by the flush just above update in this same frame. One first enabled
    // during update waits for the next flush, so it gets no late update this frame.
    s.tick(TickPhase::Update);
    // 5. routines, 6. tweens, 7. animators
    routines_.resumeDue();
    // Uses scaled time, so a time scale of 0 holds tweens still.
    tweens_.update(scaled);
    s.forEachModule([&](EngineModule& m) { m.onAnimate(*this, scaled); });
    // 8. late update, 9. render
    s.tick(TickPhase::Late);
    s.forEachModule([&](EngineModule& m) { m.onRender(*this); });
    // 10. end of frame
    routines_.resumeEndOfFrame();
    // 11. destroys, scene switch
    s.processDelayedDestroys();
    // Frees this frame's destroyed objects before a pending load runs; the second sweep clears
    // what the load itself destroyed.
    s.sweep();
    detail::SceneAccess::processPendingLoad(*scenes_);
    s.sweep();
    settings_.flushIfDue();
}

void Engine::enterBackground() {
    // Before the early return, so a repeated call still flushes the settings.
    settings_.flush();
    if (background_) return;
    background_ = true;
    log_.info("paused: the app is in the background");
    state_->forEachModule([&](EngineModule& m) { m.onPause(*this, true); });
}

void Engine::enterForeground() {
    if (!background_) return;
    background_ = false;
    // Makes the next frame run with a dt of 0, whatever time the caller measured across the pause.
    returning_ = true;
    log_.info("resumed: the app is in the foreground");
    state_->forEachModule([&](EngineModule& m) { m.onPause(*this, false); });
}

// ---- creation and destruction -------------------------------------------------------------

Entity& Engine::createEntity(const std::string& name, Entity* parent) {
    Entity& e = state_->adoptEntity(std::make_unique<Entity>(*this, name), parent);
    state_->refreshActivation(e);
    return e;
}

// The copy's awake and onEnable have run by the time this returns, if it is active; start waits
// for the next flushStarts.
Entity& Engine::instantiate(const Entity& original, Entity* parent) {
    Entity& root = state_->adoptCopy(original, parent);
    state_->refreshActivation(root);
    return root;
}

Entity& Engine::instantiate(const Entity& original, const Vec3& position, const Quat& rotation,
                            Entity* parent) {
    Entity& root = state_->adoptCopy(original, parent);
    // Posed before it goes live, so its awake and onEnable already see the final pose.
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    state_->refreshActivation(root);
    return root;
}

void Engine::destroy(Entity& entity, float delay) {
    state_->destroyLater(entity, delay);
}
// Unlike an entity, a component is not queued: its onDisable and onDestroy run before this
// returns, and only its memory waits for the sweep.
void Engine::destroy(Component& component) {
    state_->destroyImmediate(component);
}
void Engine::destroyImmediate(Entity& entity) {
    state_->destroyImmediate(entity);
}
void Engine::destroyImmediate(Component& component) {
    state_->destroyImmediate(component);
}

void Engine::dontDestroyOnLoad(Entity& entity) {
    state_->dontDestroyOnLoad(entity);
}
bool Engine::isPersistent(const Entity& entity) const {
    return state_->isPersistent(entity);
}

// ---- searches -----------------------------------------------------------------------------

void Engine::forEachEntity(const std::function<void(Entity&)>& fn) {
    // Index loops: a callback that creates entities must not invalidate the walk.
    std::vector<Entity*> stack;
    const std::vector<Entity*>& roots = state_->roots;
    // Pushed in reverse so they pop in order. Roots A, B with children C, D under A are visited as
    // A, C, D, B.
    for (size_t i = roots.size(); i-- > 0;) stack.push_back(roots[i]);
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        // An earlier callback may have destroyed an entity already on the stack.
        if (e->destroyed()) continue;
        fn(*e);
        // Read after fn, so children it adds to this entity are visited too, while roots it
        // creates are not.
        const auto& ch = e->transform().children();
        for (size_t i = ch.size(); i-- > 0;) stack.push_back(&ch[i]->entity());
    }
}

Entity* Engine::find(const std::string& nameOrPath) {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        // "Level/Door/Handle" looks for roots named "Level" and asks each for "Door/Handle".
        // Several roots may share the name, so the loop goes on until one yields an active entity.
        std::string first = nameOrPath.substr(0, slash);
        for (Entity* r : state_->roots)
            if (!r->destroyed() && r->name() == first) {
                Transform* t = r->transform().find(nameOrPath.substr(slash + 1));
                if (t && t->entity().activeInHierarchy()) return &t->entity();
            }
        return nullptr;
    }
    Entity* found = nullptr;
    forEachEntity([&](Entity& e) {
        // The walk cannot be stopped early, so the test on `found` keeps the first match in
        // hierarchy order.
        if (!found && e.activeInHierarchy() && e.name() == nameOrPath) found = &e;
    });
    return found;
}

Entity* Engine::findWithTag(const std::string& tag) {
    Entity* found = nullptr;
    forEachEntity([&](Entity& e) {
        if (!found && e.activeInHierarchy() && e.tag() == tag) found = &e;
    });
    return found;
}

std::vector<Entity*> Engine::findAllWithTag(const std::string& tag) {
    std::vector<Entity*> out;
    forEachEntity([&](Entity& e) {
        if (e.activeInHierarchy() && e.tag() == tag) out.push_back(&e);
    });
    return out;
}

int Engine::countActiveWithTag(const std::string& tag) {
    int n = 0;
    // Order does not matter for a count, so this scans the owned list directly and needs no stack.
    // Destroyed entities have already left that list.
    for (const auto& e : state_->owned()) n += e->activeInHierarchy() && e->tag() == tag;
    return n;
}

void Engine::sendMessageToAll(const std::vector<Entity*>& entities, MessageId name, const MessageArg& arg) {
    // References instead of pointers, because a message handler may destroy entities further down
    // the list; those then read null and are skipped.
    std::vector<Ref<Entity>> refs(entities.begin(), entities.end());
    for (const Ref<Entity>& r : refs)
        if (Entity* e = r.get()) e->sendMessage(name, arg);
}

}  // namespace rs
