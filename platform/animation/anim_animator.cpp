// The animator: parameters, per-layer state machines, events, procedural motion, root motion and
// the IK pass. One step runs in the animate slot of the frame.
#include <algorithm>
#include <cmath>

#include "platform/animation/animation.h"
#include "platform/core/detail/callback_guard.h"
#include "platform/core/engine.h"

namespace rs {

RS_COMPONENT(Animator, "Animator") {
    t.field("controller", &Animator::controller);
    t.field("speed", &Animator::speed);
    t.field("applyRootMotion", &Animator::applyRootMotion);
    t.field("unscaledTime", &Animator::unscaledTime);
}

namespace {
// name() returns a reference, so the case without a state needs a string that outlives the call.
const std::string kNoState;

// Leaves object references as they are: a cloned behaviour points at the same objects as its
// prototype.
class IdentityCopy : public CopyContext {
public:
    Object* remap(Object* o) override { return o; }
};
}  // namespace

const std::string& AnimatorStateInfo::name() const {
    return state ? state->name : kNoState;
}

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::onEnable() {
    if (auto* m = engine().module<AnimationModule>()) m->add(*this);
}

void Animator::onDisable() {
    if (auto* m = engine().module<AnimationModule>()) m->remove(*this);
}

void Animator::setController(AnimatorControllerRef c) {
    // The runtime state is rebuilt at once, so parameters set right after this call land in the
    // new controller.
    controller = std::move(c);
    ensureReady();
}

// Builds the runtime state for the current controller. Switching controllers starts over from
// the default states, as a fresh animator would.
void Animator::ensureReady() {
    // built_ is the controller the arrays below were sized for. Setters and step() come through
    // here first, which lets parameters be set before the first step.
    if (built_ == controller) return;
    // Return the transforms of the old controller to their rest pose first.
    for (PoseTarget& t : targets_)
        if (Entity* e = t.entity.get())
            anim::applyOffsets(e->transform(), t.position, t.rotation, Vec3(0), Vec3(0));
    built_ = controller;
    params_.clear();
    layers_.clear();
    targets_.clear();
    behaviours_.clear();
    // Without a controller the arrays stay empty: layerCount() is 0 and step() does nothing.
    if (!controller) return;
    for (const AnimatorParamDef& p : controller->parameters()) params_.push_back({p.defaultValue, 0});
    layers_.resize(controller->layers().size());
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].weight = controller->layers()[i].weight;
        // This only queues the default state; its enter callbacks run in the layer's first step.
        enterState(layers_[i], static_cast<int>(i), controller->layers()[i].defaultState, 0, 0);
    }
    targets_.resize(controller->targets().size());
    instantiateBehaviours();
}

// Gives this animator its own copies of the controller's behaviours, so what one stores in its
// fields is not shared with other animators. The result is indexed by layer, then state, in the
// controller's order.
void Animator::instantiateBehaviours() {
    IdentityCopy copy;
    behaviours_.resize(controller->layers().size());
    for (size_t l = 0; l < behaviours_.size(); ++l) {
        const auto& states = controller->layers()[l].states;
        behaviours_[l].resize(states.size());
        for (size_t s = 0; s < states.size(); ++s)
            for (const auto& proto : states[s].behaviours) {
                const TypeInfo& type = proto->type();
                std::unique_ptr<Reflected> r = type.instantiate();
                // Only registered fields are carried over; other members keep what the new
                // instance starts with.
                for (const FieldInfo& f : type.fields) f.copy(*proto, *r, copy);
                behaviours_[l][s].emplace_back(static_cast<StateBehaviour*>(r.release()));
            }
    }
}

// ---- parameters --------------------------------------------------------------------------------

int Animator::paramIndex(std::string_view name) const {
    // Gives -1 while the controller field has been changed but not yet built. The getters then
    // return 0 or false instead of using an index of the new controller on the old values.
    return controller && built_ == controller ? controller->parameterIndex(name) : -1;
}

void Animator::setFloat(std::string_view name, float value) {
    ensureReady();
    int i = paramIndex(name);
    if (i < 0 || !std::isfinite(value)) return;
    params_[static_cast<size_t>(i)].value = value;
    // A direct set stops the damped motion, so a later damped call starts from rest.
    params_[static_cast<size_t>(i)].velocity = 0;
}

void Animator::setFloat(std::string_view name, float target, float dampTime, float dt) {
    ensureReady();
    int i = paramIndex(name);
    if (i < 0 || !std::isfinite(target)) return;
    Param& p = params_[static_cast<size_t>(i)];
    // A damp time near 0 jumps to the target even when dt is 0; otherwise a dt of 0 or less
    // changes nothing.
    if (dampTime <= 1e-5f || dt <= 0) {
        if (dampTime <= 1e-5f) p.value = target, p.velocity = 0;
        return;
    }
    // Critically damped spring (the common closed-form "smooth damp"), stable at any frame time.
    const float omega = 2.0f / dampTime;
    // Worked step: value 0 at rest, target 1, dampTime 0.2, dt 0.1. omega is 10, x is 1, decay
    // about 0.368, change -1 and temp -1, which leaves velocity near 3.68 and out near 0.26.
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = p.value - target;
    const float temp = (p.velocity + omega * change) * dt;
    p.velocity = (p.velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - p.value > 0) == (out > target)) {
        out = target;
        p.velocity = 0;
    }
    p.value = out;
}

float Animator::getFloat(std::string_view name) const {
    int i = paramIndex(name);
    return i < 0 ? 0 : params_[static_cast<size_t>(i)].value;
}
void Animator::setBool(std::string_view name, bool value) {
    ensureReady();
    int i = paramIndex(name);
    // Bools, integers and triggers share the float storage: true is 1, false is 0, and
    // getInteger() rounds back.
    if (i >= 0) params_[static_cast<size_t>(i)].value = value ? 1.f : 0.f;
}
bool Animator::getBool(std::string_view name) const {
    int i = paramIndex(name);
    return i >= 0 && params_[static_cast<size_t>(i)].value != 0;
}
void Animator::setInteger(std::string_view name, int value) {
    ensureReady();
    int i = paramIndex(name);
    if (i >= 0) params_[static_cast<size_t>(i)].value = static_cast<float>(value);
}
int Animator::getInteger(std::string_view name) const {
    int i = paramIndex(name);
    return i < 0 ? 0 : static_cast<int>(std::lround(params_[static_cast<size_t>(i)].value));
}
// A trigger is a bool that stays set until a transition conditioned on it is taken or
// resetTrigger() clears it.
void Animator::setTrigger(std::string_view name) {
    setBool(name, true);
}
void Animator::resetTrigger(std::string_view name) {
    setBool(name, false);
}

// ---- layers and states -------------------------------------------------------------------------

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}
int Animator::layerIndex(std::string_view name) const {
    return controller ? controller->layerIndex(name) : -1;
}
std::string Animator::layerName(int layer) const {
    if (!built_ || layer < 0 || layer >= layerCount()) return {};
    return built_->layers()[static_cast<size_t>(layer)].name;
}
float Animator::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].weight : 0;
}
void Animator::setLayerWeight(int layer, float weight) {
    ensureReady();
    // The weight of layer 0 is stored but has no effect on motion, events or root motion, where
    // the base layer counts in full.
    if (layer >= 0 && layer < layerCount() && std::isfinite(weight))
        layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

float Animator::stateSpeed(const AnimatorStateDef& s) const {
    float v = s.speed;
    // The parameter multiplies the state's own speed: speed 2 with the parameter at 0.5 runs at 1.
    // A negative index means there is none.
    if (s.speedParameter >= 0) v *= params_[static_cast<size_t>(s.speedParameter)].value;
    return v;
}

AnimatorStateInfo Animator::currentState(int layer) const {
    AnimatorStateInfo info;
    if (!built_ || layer < 0 || layer >= layerCount()) return info;
    const LayerState& ls = layers_[static_cast<size_t>(layer)];
    if (ls.state < 0) return info;
    info.state = &built_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
    // The time is not wrapped, so in a looping state 2.25 means a quarter into the third pass.
    info.normalizedTime = ls.time;
    info.speed = stateSpeed(*info.state) * speed;
    return info;
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].fromState >= 0;
}

// Switches the layer's state without running callbacks; they wait for runEnters(). This lets
// play() and crossFade() be called from inside a callback.
void Animator::enterState(LayerState& ls, int /*layer*/, int state, float normalizedTime, float fade) {
    if (fade > 0 && ls.state >= 0) {
        // A fade that is still running is replaced: the current state becomes the one to fade
        // from, and the older one drops out at once.
        ls.fromState = ls.state;
        ls.fromTime = ls.time;
        ls.fadeElapsed = 0;
        ls.fadeDuration = fade;
    } else {
        ls.fromState = -1;
    }
    // Keeps the first state left since the last runEnters(); later switches before that do not
    // overwrite it.
    if (ls.state >= 0 && ls.exitState < 0) ls.exitState = ls.state;
    ls.state = state;
    ls.time = normalizedTime;
    ls.enters.push_back(state);
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    return crossFade(state, 0, layer, normalizedTime);
}

bool Animator::crossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    ensureReady();
    if (!built_) return false;
    int l = layer, s = -1;
    // A negative layer searches all layers and takes the first that has the state. If none has it,
    // s is still -1 and the check below stops before l is used.
    if (layer < 0) {
        for (l = 0; l < layerCount(); ++l)
            if ((s = built_->stateIndex(l, state)) >= 0) break;
    } else {
        s = built_->stateIndex(layer, state);
    }
    if (s < 0) return false;
    enterState(layers_[static_cast<size_t>(l)], l, s, std::isfinite(normalizedTime) ? normalizedTime : 0,
               std::max(0.f, duration));
    return true;
}

// ---- root motion, IK, listeners ----------------------------------------------------------------

void Animator::takeRootMotion(Component& taker) {
    for (const auto& r : rootTakers_)
        if (r.get() == &taker) return;
    rootTakers_.emplace_back(&taker);
}

bool Animator::rootMotionTaken() const {
    return std::any_of(rootTakers_.begin(), rootTakers_.end(), [](const Ref<Component>& r) {
        Component* c = r.get();
        // A taker that was destroyed or disabled no longer counts, so step() goes back to applying
        // the motion itself.
        return c && c->isActiveAndEnabled();
    });
}

void Animator::setIKPosition(IkGoal goal, const Vec3& p) {
    ik_[static_cast<int>(goal)].position = p;
}
void Animator::setIKRotation(IkGoal goal, const Quat& q) {
    ik_[static_cast<int>(goal)].rotation = q;
}
// Goals and weights stay as set until the next call, so a weight must be put back to 0 to let go
// of the goal.
void Animator::setIKPositionWeight(IkGoal goal, float w) {
    ik_[static_cast<int>(goal)].positionWeight = std::clamp(w, 0.f, 1.f);
}
void Animator::setIKRotationWeight(IkGoal goal, float w) {
    ik_[static_cast<int>(goal)].rotationWeight = std::clamp(w, 0.f, 1.f);
}
void Animator::setLookAtWeight(float w) {
    lookAtWeight_ = std::clamp(w, 0.f, 1.f);
}

int Animator::onStateEntered(Component& owner, StateEnteredFn fn) {
    int id = nextListenerId_++;
    // The owner is held as a Ref: once it is destroyed the listener is skipped, and later erased.
    listeners_.push_back({id, Ref<Component>(&owner), std::move(fn)});
    return id;
}

void Animator::removeStateEnteredListener(int id) {
    // Only the function is cleared, because runEnters() may be walking this list by index; it
    // erases the dead entries after its walk.
    for (Listener& l : listeners_)
        if (l.id == id) l.fn = nullptr;
}

// The pointers belong to this animator and end when another controller is built.
std::vector<StateBehaviour*> Animator::behaviours(int layer, std::string_view state) const {
    std::vector<StateBehaviour*> out;
    if (!built_) return out;
    int s = built_->stateIndex(layer, state);
    if (s < 0) return out;
    for (const auto& b : behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(s)])
        out.push_back(b.get());
    return out;
}

// ---- the step ----------------------------------------------------------------------------------

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    using Op = AnimatorCondition::Op;
    // All conditions must hold, and an empty list passes.
    for (const AnimatorCondition& c : t.conditions) {
        float v = params_[static_cast<size_t>(c.parameter)].value;
        bool ok = false;
        switch (c.op) {
            case Op::Greater:
                ok = v > c.value;
                break;
            case Op::Less:
                ok = v < c.value;
                break;
            case Op::Equals:
                // Compared after rounding, so a float of 1.9999 equals 2.
                ok = std::lround(v) == std::lround(c.value);
                break;
            case Op::NotEquals:
                ok = std::lround(v) != std::lround(c.value);
                break;
            case Op::IsTrue:
            // A trigger is only looked at here. It is used up when the whole transition is taken,
            // so one failed condition does not lose it.
            case Op::Trigger:
                ok = v != 0;
                break;
            case Op::IsFalse:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const AnimatorTransition& t, float prev, float now, bool loop) const {
    if (!t.hasExitTime) return true;
    // Below 1 in a loop the exit point comes round once per loop; otherwise it is reached once
    // and stays reached.
    if (loop && t.exitTime < 1) {
        // With exit time 0.75, the step from 1.7 to 1.8 passes and the one from 1.8 to 1.9 does
        // not. The other conditions must hold in that very step, or the transition waits for the
        // next loop.
        bool crossed = false;
        anim::forEachCrossing(t.exitTime, prev, now, true, [&] { crossed = true; });
        return crossed;
    }
    return now >= t.exitTime;
}

// Delivers the queued exit and enter callbacks. False means a callback destroyed or disabled the
// animator or changed its controller; the caller must then return without touching its state.
bool Animator::runEnters(int layer) {
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    if (ls.enters.empty() && ls.exitState < 0) return true;
    Ref<Animator> self(this);
    const auto& states = built_->layers()[static_cast<size_t>(layer)].states;
    if (ls.exitState >= 0) {
        int exited = ls.exitState;
        // Cleared before the callbacks, so a switch made inside one is recorded afresh for the
        // next call.
        ls.exitState = -1;
        AnimatorStateInfo info;
        info.state = &states[static_cast<size_t>(exited)];
        // A state still fading out reports the time it has reached; after a hard cut that time is
        // gone and 1 is given.
        info.normalizedTime = ls.fromState == exited ? ls.fromTime : 1;
        for (auto& b : behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(exited)]) {
            b->onStateExit(*this, info, layer);
            if (!self || !isActiveAndEnabled() || built_ != controller) return false;
        }
    }
    std::vector<int> entered;
    // Swapped out because a callback may call play(), which appends to ls.enters; such a state is
    // entered on the next call.
    entered.swap(ls.enters);
    for (int s : entered) {
        AnimatorStateInfo info;
        info.state = &states[static_cast<size_t>(s)];
        info.normalizedTime = layers_[static_cast<size_t>(layer)].time;
        info.speed = stateSpeed(*info.state) * speed;
        for (auto& b : behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(s)]) {
            b->onStateEnter(*this, info, layer);
            if (!self || !isActiveAndEnabled() || built_ != controller) return false;
        }
        // Walked by index, since a callback may add listeners and move the storage.
        for (size_t i = 0; i < listeners_.size(); ++i) {
            // Copy: the callback may subscribe more listeners.
            StateEnteredFn fn = listeners_[i].fn;
            if (!fn || !listeners_[i].owner) continue;
            fn(*this, info, layer);
            if (!self || !isActiveAndEnabled() || built_ != controller) return false;
        }
    }
    std::erase_if(listeners_, [](const Listener& l) { return !l.fn || !l.owner; });
    return true;
}

// Runs one layer: pending callbacks, time, events, behaviours, then at most one transition. False
// ends the animator's whole step, while true only ends this layer's part.
bool Animator::stepLayer(int layer, float dt) {
    Ref<Animator> self(this);
    const AnimatorLayerDef& def = built_->layers()[static_cast<size_t>(layer)];
    if (!runEnters(layer)) return false;
    LayerState& ls = layers_[static_cast<size_t>(layer)];
    const AnimatorStateDef& st = def.states[static_cast<size_t>(ls.state)];
    const float prev = ls.time;
    // Time is in state lengths, not seconds: dt 0.1 at speed 1 in a state of length 2 adds 0.05.
    ls.time += dt * stateSpeed(st) / st.length;
    if (ls.fromState >= 0) {
        const AnimatorStateDef& from = def.states[static_cast<size_t>(ls.fromState)];
        // The state being left keeps playing while it fades, so the blend does not freeze its
        // motion.
        ls.fromTime += dt * stateSpeed(from) / from.length;
        ls.fadeElapsed += dt;
        if (ls.fadeElapsed >= ls.fadeDuration) ls.fromState = -1;
    }
    // Events of the base layer always fire; those of other layers while they have weight.
    if (layer == 0 || ls.weight > 0) {
        const int state = ls.state;
        for (const AnimationEventDef& e : st.events) {
            // Crossings are counted first and sent afterwards, because a receiver may change the
            // state that is being read. A long step can cross a looping event more than once: 0.4
            // to 1.6 with the event at 0.5 fires twice.
            int fired = 0;
            anim::forEachCrossing(e.time, prev, ls.time, st.loop, [&] { ++fired; });
            for (int i = 0; i < fired; ++i) {
                entity().sendMessage(e.method, e.argument);
                // A receiver may destroy or disable us, or switch the state: stop here.
                if (!self || !isActiveAndEnabled() || built_ != controller) return false;
                // Once a receiver has switched the state, the old state's remaining events and
                // transitions are dropped for this step.
                if (layers_[static_cast<size_t>(layer)].state != state) return true;
            }
        }
    }
    for (auto& b : behaviours_[static_cast<size_t>(layer)][static_cast<size_t>(ls.state)]) {
        b->onStateUpdate(*this, currentState(layer), layer);
        if (!self || !isActiveAndEnabled() || built_ != controller) return false;
    }
    // One transition per layer and step: any-state transitions first, then the state's own.
    auto tryTransition = [&](int index) {
        const AnimatorTransition& t = def.transitions[static_cast<size_t>(index)];
        // Without this check an any-state transition would restart its own target on each step
        // while its conditions hold.
        if (t.from < 0 && t.to == ls.state && !t.canTransitionToSelf) return false;
        if (!exitTimeReached(t, prev, ls.time, st.loop) || !conditionsHold(t)) return false;
        for (const AnimatorCondition& c : t.conditions)
            if (c.op == AnimatorCondition::Op::Trigger) params_[static_cast<size_t>(c.parameter)].value = 0;
        // The new state starts at 0 and its enter callbacks run at the start of the layer's next
        // step. The duration is in seconds of scaled time.
        enterState(ls, layer, t.to, 0, t.duration);
        return true;
    };
    for (int i : def.anyState)
        if (tryTransition(i)) return true;
    for (int i : st.transitions)
        if (tryTransition(i)) return true;
    return true;
}

void Animator::applyMotion() {
    if (targets_.empty()) return;
    thread_local std::vector<Vec3> pos, rot;
    // The buffers are reused between calls, so they are zeroed here; a target that no layer moves
    // gets a zero offset and returns to rest.
    pos.assign(targets_.size(), Vec3(0));
    rot.assign(targets_.size(), Vec3(0));
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerState& ls = layers_[l];
        const auto& states = built_->layers()[l].states;
        const float w = l == 0 ? 1.f : ls.weight;
        if (w <= 0) continue;
        auto sampleTime = [](const AnimatorStateDef& s, float t) {
            // A looping time of 2.25 samples at 0.25; a state that does not loop holds its end
            // pose past 1.
            return s.loop ? t - std::floor(t) : std::clamp(t, 0.f, 1.f);
        };
        const AnimatorStateDef& cur = states[static_cast<size_t>(ls.state)];
        if (ls.fromState >= 0) {
            // The two states share the layer's weight: 0.1 s into a 0.4 s fade with w 0.5, f is
            // 0.25, so the old state gets 0.375 and the new one 0.125. The duration is above 0
            // here, since enterState() starts a fade only then.
            float f = std::clamp(ls.fadeElapsed / ls.fadeDuration, 0.f, 1.f);
            const AnimatorStateDef& from = states[static_cast<size_t>(ls.fromState)];
            anim::accumulate(from.motion, sampleTime(from, ls.fromTime), w * (1 - f), pos, rot);
            anim::accumulate(cur.motion, sampleTime(cur, ls.time), w * f, pos, rot);
        } else {
            anim::accumulate(cur.motion, sampleTime(cur, ls.time), w, pos, rot);
        }
    }
    for (size_t i = 0; i < targets_.size(); ++i) {
        PoseTarget& t = targets_[i];
        if (!t.resolved) {
            // Marked before the lookup, so a missing child is searched for and logged once and not
            // on each step.
            t.resolved = true;
            const std::string& path = built_->targets()[i];
            Transform* tr = path == "." ? &transform() : transform().find(path);
            if (tr)
                t.entity = Ref<Entity>(&tr->entity());
            else
                engine().log().warning(
                    "Animator on \"{}\": controller \"{}\" moves \"{}\", which is not a child",
                    entity().path(), built_->name(), path);
        }
        if (Entity* e = t.entity.get())
            anim::applyOffsets(e->transform(), t.position, t.rotation, pos[i], rot[i]);
    }
}

// Only works out the deltas; step() applies them after the callbacks have seen them.
void Animator::applyRootMotion_(float dt) {
    Vec3 local(0);
    float turn = 0;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerState& ls = layers_[l];
        const float w = l == 0 ? 1.f : ls.weight;
        if (w <= 0) continue;
        // Only the current state counts; one that is fading out adds no root motion.
        const AnimatorStateDef& s = built_->layers()[l].states[static_cast<size_t>(ls.state)];
        // Velocity is per second and dt already carries the animator's speed: rootVelocity 2 over
        // 0.1 s at state speed 1 and full weight moves 0.2.
        const float k = dt * stateSpeed(s) * w;
        local += s.rootVelocity * k;
        turn += s.rootTurn * k;
    }
    deltaPosition_ = transform().rotation() * local;
    deltaRotation_ = math::angleAxis(turn, math::kUp);
}

void Animator::runIk() {
    const AnimatorRig& rig = built_->rig();
    for (size_t l = 0; l < layers_.size(); ++l) {
        if (!built_->layers()[l].ikPass) continue;
        Ref<Animator> self(this);
        for (size_t i = 0; i < entity().components().size(); ++i)
            if (Component* c = entity().components()[i].get(); !c->destroyed() && c->isActiveAndEnabled()) {
                // Called before the solve, so goals set in the callback take effect in this same
                // pass.
                detail::guardedCall(*c, "onAnimatorIK", [&] { c->onAnimatorIK(static_cast<int>(l)); });
                if (!self || !isActiveAndEnabled()) return;
            }
        const std::string* arms[2] = {rig.leftArm, rig.rightArm};
        for (int g = 0; g < 2; ++g) {
            const IkGoalState& goal = ik_[g];
            if (arms[g][0].empty() || (goal.positionWeight <= 0 && goal.rotationWeight <= 0)) continue;
            Transform* bones[3];
            bool ok = true;
            // The chain stops at the first bone not found and leaves the later pointers unset, so
            // ok must be checked before they are used.
            for (int b = 0; b < 3; ++b) ok = ok && (bones[b] = transform().find(arms[g][b])) != nullptr;
            if (!ok) continue;
            // Position comes first: solving the arm turns the bones above the hand, which would
            // disturb a hand rotation set earlier.
            if (goal.positionWeight > 0)
                anim::solveTwoBone(*bones[0], *bones[1], *bones[2], goal.position, goal.positionWeight);
            if (goal.rotationWeight > 0)
                bones[2]->setRotation(glm::slerp(bones[2]->rotation(), goal.rotation, goal.rotationWeight));
        }
        if (!rig.head.empty() && lookAtWeight_ > 0)
            if (Transform* head = transform().find(rig.head)) {
                Vec3 to = lookAt_ - head->position();
                // A target at the head itself gives no direction to look in, so the head is left
                // as it is.
                if (glm::length(to) > 1e-4f)
                    head->setRotation(
                        glm::slerp(head->rotation(), math::lookRotation(to, math::kUp), lookAtWeight_));
            }
    }
}

void Animator::step(float dt) {
    ensureReady();
    if (!built_ || !std::isfinite(dt)) return;
    Ref<Animator> self(this);
    // A negative product is held at 0, so a negative animator speed pauses instead of playing
    // backwards.
    const float scaled = std::max(0.f, dt * speed);
    for (int l = 0; l < layerCount(); ++l)
        if (!stepLayer(l, scaled)) return;
    // Pose, root motion and IK come in this order so that the arms and head are solved last,
    // against the pose and place the body ends up with.
    applyMotion();
    applyRootMotion_(scaled);
    // Keeps the step before the animator's speed is applied, unlike the value used for the motion.
    lastDt_ = dt;
    // Every enabled component hears about root motion; it is applied here unless one took it.
    // Index walk: a callback may add components to the entity.
    for (size_t i = 0; i < entity().components().size(); ++i)
        if (Component* c = entity().components()[i].get();
            c != this && !c->destroyed() && c->isActiveAndEnabled()) {
            detail::guardedCall(*c, "onAnimatorMove", [&] { c->onAnimatorMove(); });
            if (!self || !isActiveAndEnabled()) return;
        }
    if (applyRootMotion && !rootMotionTaken()) {
        if (deltaPosition_ != Vec3(0)) transform().setPosition(transform().position() + deltaPosition_);
        // Turned on the left, so the root turn is about the world's up axis; normalizing keeps
        // rounding errors from building up over many steps.
        if (deltaRotation_ != math::kIdentity)
            transform().setRotation(glm::normalize(deltaRotation_ * transform().rotation()));
    }
    runIk();
}

}  // namespace rs
