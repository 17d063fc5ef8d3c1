#pragma once
// Animation: animator state machines driven by content controllers, legacy named clips, and the
// module that runs both in the frame's animate slot (after tweens, before lateUpdate).
//
// Our art is made of primitives, so a "motion" is procedural: per state, curves of position and
// rotation offsets for named child transforms (a walk bob, a recoil kick, a reload dip, a
// fall-over). Offsets are applied as deltas on top of whatever the game does to those
// transforms, so physics or a controller moving the same entity keeps working.
//
// Controller files live in content/animators/NAME.json; see ARCHITECTURE.md for the format.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/core/module.h"
#include "platform/core/reflect.h"

namespace rs {

class Animator;
class Entity;
struct AnimatorStateDef;

// ---- controller data (immutable once loaded, shared by every animator using it) --------------

enum class AnimatorParamType { Float, Int, Bool, Trigger };

struct AnimatorParamDef {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Float;
    float defaultValue = 0;  // ints and bools are stored as floats too
};

struct AnimatorCondition {
    enum class Op { Greater, Less, Equals, NotEquals, IsTrue, IsFalse, Trigger };
    int parameter = -1;
    Op op = Op::IsTrue;
    float value = 0;
};

// Offsets of one transform property over the state's normalised time (0 to 1).
struct MotionChannel {
    enum class Property { Position, Rotation };  // rotation offsets are Euler degrees
    int target = -1;                             // index into AnimatorController::targets()
    Property property = Property::Position;
    AnimationCurve x, y, z;
};

// A method called by name on the animator's entity when the state's normalised time passes `time`.
struct AnimationEventDef {
    float time = 0;
    MessageId method;
    MessageArg argument;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state
    float duration = 0;                // seconds of pose cross-fade
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorStateDef {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    float speed = 1;
    int speedParameter = -1;  // a float that multiplies the speed
    std::vector<MotionChannel> motion;
    std::vector<AnimationEventDef> events;
    Vec3 rootVelocity{0};          // local units per second of playback
    float rootTurn = 0;            // degrees per second about the up axis
    std::vector<int> transitions;  // indices into the layer's transitions, in file order
    std::vector<std::shared_ptr<const Reflected>> behaviours;  // prototypes; animators copy them
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    bool ikPass = false;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> anyState;  // indices of the from-any transitions, checked first
};

// Transform paths of the primitive rig used by the IK pass (empty when the rig has no such part).
struct AnimatorRig {
    std::string leftArm[3];  // upper arm, forearm, hand
    std::string rightArm[3];
    std::string head;
};

class AnimatorController {
public:
    // Throws DataError with the path inside the document ("layers[0].transitions[2].to: ...").
    // The engine is needed when state behaviours have fields that refer to content.
    static std::shared_ptr<const AnimatorController> fromJson(const DataReader& j, const std::string& name,
                                                              Engine* engine = nullptr);
    // The same from text (tests, tools); errors name "<name>".
    static std::shared_ptr<const AnimatorController> fromText(std::string_view text, const std::string& name,
                                                              Engine* engine = nullptr);

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParamDef>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayerDef>& layers() const { return layers_; }
    const std::vector<std::string>& targets() const { return targets_; }
    const AnimatorRig& rig() const { return rig_; }
    int parameterIndex(std::string_view name) const;
    int layerIndex(std::string_view name) const;
    int stateIndex(int layer, std::string_view name) const;

private:
    friend class ControllerParser;
    friend struct MotionParser;
    std::string name_;
    std::vector<AnimatorParamDef> parameters_;
    std::vector<AnimatorLayerDef> layers_;
    std::vector<std::string> targets_;
    AnimatorRig rig_;
};

using AnimatorControllerRef = std::shared_ptr<const AnimatorController>;

// Loads content/animators/NAME.json (cached per engine once the animation module is installed).
// Throws DataError naming the file and the path inside it.
AnimatorControllerRef loadAnimatorController(Engine& engine, const std::string& name);

// Scene data: the controller's name, or null for none.
template <>
struct FieldCodec<AnimatorControllerRef> : FieldCodecCopyByValue<AnimatorControllerRef> {
    static void read(const DataReader& j, AnimatorControllerRef& v, ReadContext& c);
    static void write(const AnimatorControllerRef& v, DataWriter& out, WriteContext&) {
        v ? out.value(v->name()) : out.null();
    }
};

// ---- the animator ---------------------------------------------------------------------------

struct AnimatorStateInfo {
    const AnimatorStateDef* state = nullptr;
    float normalizedTime = 0;  // keeps growing past 1 (a loop's whole part counts the loops)
    float speed = 1;           // the state's effective speed this frame

    bool valid() const { return state != nullptr; }
    const std::string& name() const;
    bool isName(std::string_view n) const { return state && state->name == n; }
    float length() const { return state ? state->length : 0; }
    bool loop() const { return state && state->loop; }
};

// A behaviour attached to a controller state (e.g. play a sound on entry). Each animator gets
// its own copy of the behaviours of its controller. Register one with RS_STATE_BEHAVIOUR.
class StateBehaviour : public Reflected {
public:
    virtual void onStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void onStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void onStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
};
#define RS_STATE_BEHAVIOUR(Type, Name) RS_REFLECT_IMPL_(Type, Name, __COUNTER__)

enum class IkGoal { LeftHand = 0, RightHand = 1 };

class Animator : public Component {
public:
    using StateEnteredFn = std::function<void(Animator&, const AnimatorStateInfo&, int layer)>;

    // Designer fields.
    AnimatorControllerRef controller;
    float speed = 1;
    bool applyRootMotion = true;
    bool unscaledTime = false;  // play on real time (menus while the game is paused)

    Animator();
    ~Animator() override;
    void onEnable() override;
    void onDisable() override;

    void setController(AnimatorControllerRef c);

    // Parameters. Unknown names are ignored (reads give 0 / false), as game code expects of art
    // that lacks a parameter.
    bool hasParameter(std::string_view name) const { return paramIndex(name) >= 0; }
    void setFloat(std::string_view name, float value);
    // Moves toward `value` with a critically damped spring that takes about dampTime seconds.
    void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    // Layers.
    int layerCount() const;
    int layerIndex(std::string_view name) const;
    std::string layerName(int layer) const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // States. The switch is visible at once; entry callbacks and the new state's first events
    // run in the next animate slot.
    AnimatorStateInfo currentState(int layer = 0) const;
    bool isInState(std::string_view name, int layer = 0) const { return currentState(layer).isName(name); }
    bool isInTransition(int layer = 0) const;
    // Plays a state from normalisedTime; layer -1 means the first layer that has the state.
    // Returns false (and changes nothing) for an unknown state.
    bool play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // As play, with the pose cross-faded over `duration` seconds.
    bool crossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = 0);

    // Root motion of the last update: world-space delta position and rotation.
    const Vec3& deltaPosition() const { return deltaPosition_; }
    const Quat& deltaRotation() const { return deltaRotation_; }
    Vec3 velocity() const { return lastDt_ > 0 ? deltaPosition_ / lastDt_ : Vec3(0); }
    // A component that moves the body itself from deltaPosition() in its onAnimatorMove() says so
    // once (in awake or start); while it is alive and enabled the animator does not apply root
    // motion. onAnimatorMove() is called on every enabled component of the entity either way.
    void takeRootMotion(Component& taker);
    bool rootMotionTaken() const;

    // Inverse kinematics: set from onAnimatorIK(layer) of a layer with an IK pass.
    void setIKPosition(IkGoal goal, const Vec3& worldPosition);
    void setIKRotation(IkGoal goal, const Quat& worldRotation);
    void setIKPositionWeight(IkGoal goal, float weight);
    void setIKRotationWeight(IkGoal goal, float weight);
    float ikPositionWeight(IkGoal goal) const { return ik_[static_cast<int>(goal)].positionWeight; }
    float ikRotationWeight(IkGoal goal) const { return ik_[static_cast<int>(goal)].rotationWeight; }
    void setLookAtPosition(const Vec3& worldPosition) { lookAt_ = worldPosition; }
    void setLookAtWeight(float weight);
    float lookAtWeight() const { return lookAtWeight_; }

    // State-entered callbacks for game code. The call is skipped (and the subscription dropped)
    // once the owner is destroyed.
    int onStateEntered(Component& owner, StateEnteredFn fn);
    void removeStateEnteredListener(int id);
    // This animator's copies of the behaviours on a state (for inspection and tests).
    std::vector<StateBehaviour*> behaviours(int layer, std::string_view state) const;

    // One step of the state machines, events, motion, root motion and IK. The animation module
    // calls it in the animate slot; tests and tools may call it directly.
    void step(float dt);

private:
    struct Param {
        float value = 0;
        float velocity = 0;  // damping
    };
    struct Pending {
        int state;
    };
    struct LayerState {
        int state = -1;
        float time = 0;      // normalised
        int fromState = -1;  // cross-fade source
        float fromTime = 0;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
        std::vector<int> enters;  // states entered since the last update, callbacks not yet run
        int exitState = -1;
    };
    struct PoseTarget {
        Ref<Entity> entity;
        Vec3 position{0};  // offsets currently applied
        Vec3 rotation{0};
        bool resolved = false;
    };
    struct IkGoalState {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    struct Listener {
        int id;
        Ref<Component> owner;
        StateEnteredFn fn;
    };

    int paramIndex(std::string_view name) const;
    void ensureReady();
    void enterState(LayerState& ls, int layer, int state, float normalizedTime, float fade);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t, float prev, float now, bool loop) const;
    bool stepLayer(int layer, float dt);  // false: the animator went away during a callback
    bool runEnters(int layer);
    void applyMotion();
    void applyRootMotion_(float dt);
    void runIk();
    float stateSpeed(const AnimatorStateDef& s) const;
    void instantiateBehaviours();

    AnimatorControllerRef built_;  // the controller the runtime state was built for
    std::vector<Param> params_;
    std::vector<LayerState> layers_;
    std::vector<PoseTarget> targets_;
    std::vector<std::vector<std::vector<std::unique_ptr<StateBehaviour>>>> behaviours_;  // [layer][state]
    std::vector<Listener> listeners_;
    std::vector<Ref<Component>> rootTakers_;
    IkGoalState ik_[2];
    Vec3 lookAt_{0};
    float lookAtWeight_ = 0;
    Vec3 deltaPosition_{0};
    Quat deltaRotation_{1, 0, 0, 0};
    float lastDt_ = 0;
    int nextListenerId_ = 1;
    int moduleIndex_ = -1;
    friend class AnimationModule;
};

// ---- legacy named clips -----------------------------------------------------------------------

struct AnimationClip {
    enum class Wrap { Once, Loop, PingPong, ClampForever };
    std::string name;
    float length = 1;  // seconds
    Wrap wrap = Wrap::Once;
    std::vector<std::string> targets;   // transform paths from the entity ("." is the entity)
    std::vector<MotionChannel> motion;  // channel targets index `targets`
    std::vector<AnimationEventDef> events;

    // Throws DataError with the path inside the document.
    static std::shared_ptr<const AnimationClip> fromJson(const DataReader& j, const std::string& defaultName);
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

// Loads content/animations/NAME.json (cached per engine with the animation module).
AnimationClipRef loadAnimationClip(Engine& engine, const std::string& name);

// Scene data: a clip name from content/animations, or an inline clip object.
template <>
struct FieldCodec<AnimationClipRef> : FieldCodecCopyByValue<AnimationClipRef> {
    static void read(const DataReader& j, AnimationClipRef& v, ReadContext& c);
    static void write(const AnimationClipRef& v, DataWriter& out, WriteContext&) {
        v ? out.value(v->name) : out.null();
    }
};

// The legacy animation component: a set of named clips, one playing at a time.
class Animation : public Component {
public:
    std::vector<AnimationClipRef> clips;
    std::string clip;  // default clip, played by play() and on enable with playAutomatically
    bool playAutomatically = false;
    float speed = 1;

    Animation();
    ~Animation() override;
    void onEnable() override;
    void onDisable() override;

    // Plays a clip from its start, stopping the one that plays. False for an unknown name.
    bool play(std::string_view name);
    bool play() { return play(clip); }
    void stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool isPlaying(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) >= 0; }
    float clipLength(std::string_view name) const;
    const AnimationClip* playingClip() const;
    float time() const { return time_; }  // seconds into the playing clip

    void step(float dt);

private:
    struct PoseTarget {
        std::string path;
        Ref<Entity> entity;
        bool resolved = false;
        Vec3 position{0};
        Vec3 rotation{0};
    };
    int find(std::string_view name) const;
    PoseTarget& target(const std::string& path);
    void sample(const AnimationClip& c, float normalized);

    int playing_ = -1;
    float time_ = 0;
    std::vector<PoseTarget> targets_;
    int moduleIndex_ = -1;
    friend class AnimationModule;
};

// ---- the module -------------------------------------------------------------------------------

class AnimationModule : public EngineModule {
public:
    void onAnimate(Engine& engine, float dt) override;

    AnimatorControllerRef controller(Engine& engine, const std::string& name);
    AnimationClipRef clip(Engine& engine, const std::string& name);
    size_t animatorCount() const { return animators_.size() - holes_; }

    // Components register while enabled.
    void add(Animator& a);
    void remove(Animator& a);
    void add(Animation& a);
    void remove(Animation& a);

private:
    template <class T>
    static void compact(std::vector<T*>& list, size_t& holes);
    std::vector<Animator*> animators_;
    std::vector<Animation*> animations_;
    size_t holes_ = 0, animationHoles_ = 0;
    bool walking_ = false;
    std::vector<std::pair<std::string, AnimatorControllerRef>> controllers_;
    std::vector<std::pair<std::string, AnimationClipRef>> clips_;
    std::vector<std::string> loading_;
};

namespace anim {
// Shared helpers of the animator and the legacy clips.
// Sums the channel offsets at normalised time t into per-target offsets (scaled by weight).
void accumulate(const std::vector<MotionChannel>& motion, float t, float weight, std::vector<Vec3>& pos,
                std::vector<Vec3>& rot);
// Applies new offsets to a transform as deltas from the ones applied before.
void applyOffsets(Transform& t, Vec3& appliedPos, Vec3& appliedRot, const Vec3& pos, const Vec3& rot);
// Normalised-time marks crossed in [prev, now); a loop repeats its marks every whole unit.
template <class F>
void forEachCrossing(float mark, float prev, float now, bool loop, F&& fn) {
    if (!(now > prev)) return;
    if (!loop) {
        if (prev <= mark && mark < now) fn();
        return;
    }
    // Bounded: a huge step (or a time so large that +1 is lost) cannot spin forever.
    float m = mark + std::floor(prev - mark);
    for (int i = 0; i < 1024 && m < now; ++i, m += 1.0f)
        if (m >= prev) fn();
}
MessageArg eventArgument(const DataReader& j);
// Uncached reads of content files (the module caches them); throw DataError with the file name.
AnimatorControllerRef readControllerFile(Engine& engine, const std::string& name);
AnimationClipRef readClipFile(Engine& engine, const std::string& name);
// Two-bone IK: bends upper -> fore -> hand so the hand reaches `goal` (as far as the bones
// allow), keeping the elbow on the side it already bends to; weight blends from the pose.
void solveTwoBone(Transform& upper, Transform& fore, Transform& hand, const Vec3& goal, float weight);
}  // namespace anim

}  // namespace rs
