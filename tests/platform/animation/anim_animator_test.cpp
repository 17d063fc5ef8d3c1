/*
 * Drives the animator through whole engine frames, or through direct steps, and checks what comes
 * out: the current state, events, bone positions, root motion and log lines. Most tests build a
 * Rig, a small figure whose controller is the JSON text below, then set parameters, run time and
 * read the result back from the animator, the arm or the probe component. The expected numbers are
 * worked out from the speeds, keys and event times in that text, so a change there moves them too.
 * The later tests cover inverse kinematics, rejected controller files and the project's own
 * controllers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

using rs::Animator;

// Records the animation events and callbacks it receives.
class AnimProbe : public rs::Component {
public:
    std::vector<std::string> calls;
    // Sum of the Step arguments. Walk sends 1 at its start and 10 at its middle, so the total
    // tells how often each fired: 23 is three starts and two middles.
    int stepSum = 0;
    void Ping() { calls.push_back("Ping"); }
    void Step(int n) {
        calls.push_back("Step");
        stepSum += n;
    }
};
// These ids are the method names used by the events in the controller text, which is how an event
// finds its method.
RS_COMPONENT(AnimProbe, "AnimTestProbe") {
    t.message(rs::MessageId{"Ping"}, &AnimProbe::Ping);
    t.message(rs::MessageId{"Step"}, &AnimProbe::Step);
}

// Takes root motion and adds it up, as a character on a navigation agent would.
class RootTaker : public rs::Component {
public:
    rs::Vec3 total{0};
    int moves = 0;
    // Claims the root motion on behalf of this component. The Animator has to be on the same
    // entity by then, as the pointer is used unchecked.
    void start() override { getComponent<Animator>()->takeRootMotion(*this); }
    void onAnimatorMove() override {
        // The delta covers the latest animation step alone, so it has to be added up on each call
        // to give the whole path.
        total += getComponent<Animator>()->deltaPosition();
        ++moves;
    }
};
RS_COMPONENT(RootTaker, "AnimTestRootTaker") {}

// Throws from both animator calls, as a faulty script would.
class AnimThrower : public rs::Component {
public:
    void onAnimatorMove() override { throw std::runtime_error("move boom"); }
    void onAnimatorIK(int) override { throw std::runtime_error("ik boom"); }
};
RS_COMPONENT(AnimThrower, "AnimTestThrower") {}

// A state behaviour counting entries, with a designer field.
class EnterCounter : public rs::StateBehaviour {
public:
    // Counted per copy of the behaviour, and each animator has its own copies.
    int entered = 0, exited = 0;
    std::string tagName;
    void onStateEnter(Animator&, const rs::AnimatorStateInfo&, int) override { ++entered; }
    void onStateExit(Animator&, const rs::AnimatorStateInfo&, int) override { ++exited; }
};
// Makes the "tagName" key of a behaviour entry in the controller text fill the member of that
// name.
RS_STATE_BEHAVIOUR(EnterCounter, "AnimTestEnterCounter") {
    t.field("tagName", &EnterCounter::tagName);
}

const char* kController = R"({
  "parameters": [
    {"name": "Speed", "type": "float"},
    {"name": "Aim", "type": "bool"},
    {"name": "Shoot", "type": "trigger"},
    {"name": "Mode", "type": "int", "default": 2}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "length": 1, "loop": true},
       {"name": "Walk", "length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2]},
        "events": [{"time": 0, "method": "Step", "argument": 1}, {"time": 0.5, "method": "Step", "argument": 10}],
        "motion": [{"target": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 0, 0]]],
                    "tangents": "linear"}]},
       {"name": "Aim", "length": 1, "loop": true,
        "behaviours": [{"type": "AnimTestEnterCounter", "tagName": "aim"}]},
       {"name": "Fire", "length": 0.5, "events": [{"time": 0.2, "method": "Ping"}]}
     ],
     "transitions": [
       {"from": "Idle", "to": "Walk", "conditions": ["Speed > 0.5"]},
       {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "op": "<", "value": 0.5}]},
       {"from": "Idle", "to": "Aim", "conditions": ["Aim"]},
       {"from": "Aim", "to": "Idle", "conditions": ["!Aim"]},
       {"from": "Fire", "to": "Idle", "exitTime": 1}
     ],
     "anyState": [{"to": "Fire", "conditions": ["Shoot"]}]
    },
    {"name": "Upper", "weight": 0.5, "defaultState": "Raise",
     "states": [{"name": "Raise", "length": 1, "loop": true,
                 "events": [{"time": 0.5, "method": "Ping"}],
                 "motion": [{"target": "Arm", "property": "position", "keys": [[0, [4, 0, 0]], [1, [4, 0, 0]]]}]}]}
  ]
})";

// A figure with one child, the arm, and with the probe on the same entity as the animator, where
// it receives the events of both layers. The pointers stay valid only while the engine in t lives.
struct Rig {
    rstest::TestEngine t;
    rs::Entity* root = nullptr;
    rs::Entity* arm = nullptr;
    Animator* animator = nullptr;
    AnimProbe* probe = nullptr;

    explicit Rig(const char* controller = kController) {
        root = &t->createEntity("Figure");
        arm = &t->createEntity("Arm", root);
        probe = root->addComponent<AnimProbe>();
        animator = root->addComponent<Animator>();
        animator->setController(rs::AnimatorController::fromText(controller, "test", &t.engine()));
    }
    std::string state(int layer = 0) const { return animator->currentState(layer).name(); }
    // Speed has to be raised as well as the state played: at its starting value of 0 the "Speed <
    // 0.5" transition would lead straight back to Idle.
    void walk() {
        animator->setFloat("Speed", 1);
        animator->play("Walk", 0);
    }
};

TEST(Animator, TransitionsFollowParameters) {
    Rig r;
    r.t.frames(1);
    EXPECT_EQ(r.state(), "Idle");
    EXPECT_EQ(r.animator->getInteger("Mode"), 2);  // defaults come from the controller
    r.animator->setFloat("Speed", 1);
    r.t.frames(1);
    EXPECT_EQ(r.state(), "Walk");
    // 0 lies below the 0.5 limit of the way back. At exactly 0.5 neither transition applies, since
    // both comparisons are strict.
    r.animator->setFloat("Speed", 0);
    r.t.frames(1);
    EXPECT_EQ(r.state(), "Idle");
    r.animator->setBool("Aim", true);
    r.t.frames(1);
    EXPECT_TRUE(r.animator->isInState("Aim"));
    r.animator->setBool("Aim", false);
    r.t.frames(1);
    EXPECT_TRUE(r.animator->isInState("Idle"));
    // Unknown names are ignored; reads give zero.
    r.animator->setFloat("NoSuch", 3);
    EXPECT_EQ(r.animator->getFloat("NoSuch"), 0);
    EXPECT_FALSE(r.animator->hasParameter("NoSuch"));
}

TEST(Animator, TriggerIsConsumedByTheTransitionItFires) {
    Rig r;
    r.t.frames(1);
    r.animator->setTrigger("Shoot");
    // A pending trigger reads as true until a transition uses it up, which the same call shows
    // below by returning false.
    EXPECT_TRUE(r.animator->getBool("Shoot"));
    r.t.frames(1);
    EXPECT_EQ(r.state(), "Fire");
    EXPECT_FALSE(r.animator->getBool("Shoot"));
    r.t.seconds(0.6);  // Fire (0.5 s) exits to Idle and the spent trigger does not fire again
    EXPECT_EQ(r.state(), "Idle");
    r.t.frames(10);
    EXPECT_EQ(r.state(), "Idle");
}

TEST(Animator, ResetTriggerCancelsAPendingShot) {
    Rig r;
    r.t.frames(1);
    r.animator->setTrigger("Shoot");
    // Both calls come before the next frame, so the any-state transition to Fire never sees the
    // trigger set.
    r.animator->resetTrigger("Shoot");
    r.t.frames(2);
    EXPECT_EQ(r.state(), "Idle");
}

TEST(Animator, DampedFloatMatchesTheSpringAndNeverOvershoots) {
    Rig r;
    const float dt = 1.0f / 60.0f, damp = 0.1f;
    r.animator->setFloat("Speed", 1, damp, dt);
    // One step by hand: omega = 20, x = 1/3, decay = 1 / (1 + x + 0.48x^2 + 0.235x^3),
    // change = -1, temp = -20 dt, value = 1 + (change + temp) * decay.
    const float x = 20 * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    // In numbers: x = 0.3333, decay = 1 / 1.3954 = 0.7167, and the value is 1 - 1.3333 * 0.7167,
    // about 0.044. The spring starts at rest, so the first step is small.
    EXPECT_NEAR(r.animator->getFloat("Speed"), 1 + (-1 - 20 * dt) * decay, 1e-5f);
    float last = r.animator->getFloat("Speed");
    // Two seconds, or twenty damping times. The value may slip back by a rounding error between
    // steps, but may not pass the target at all.
    for (int i = 0; i < 120; ++i) {
        r.animator->setFloat("Speed", 1, damp, dt);
        float v = r.animator->getFloat("Speed");
        EXPECT_GE(v, last - 1e-6f);
        EXPECT_LE(v, 1.0f);
        last = v;
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    // A damping time of 0 sets the value at once.
    r.animator->setFloat("Speed", -2, 0, dt);
    EXPECT_EQ(r.animator->getFloat("Speed"), -2);
}

TEST(Animator, EventsFireOncePerCrossingAlsoAcrossLoopWraps) {
    // 2.25 s of a 1 s loop with events at 0 and 0.5: marks 0, 0.5, 1, 1.5, 2 are crossed.
    for (float dt : {1.0f / 60.0f, 0.13f}) {
        // A new rig for each frame time, so that the sum starts at 0 and Walk at its beginning.
        Rig rr;
        rr.walk();
        // Steps of 0.13 s do not land on 0.5, so an event has to fire when its mark is passed, not
        // when it is hit. Whole frames end at 2.21 or 2.34 s, both between the marks at 2 and 2.5,
        // so rounding does not change the count.
        rr.t.seconds(2.25, dt);
        EXPECT_EQ(rr.probe->stepSum, 3 * 1 + 2 * 10) << "frame time " << dt;
    }
    // A frame long enough to pass several marks fires each of them once.
    Rig big;
    big.walk();
    // Steps the animator directly, without an engine frame, so that exactly 1.6 s pass in one go.
    big.animator->step(1.6f);  // [0, 1.6): 0, 0.5, 1, 1.5
    EXPECT_EQ(big.probe->stepSum, 2 * 1 + 2 * 10);
    big.animator->step(0);  // no time passes, nothing fires twice
    EXPECT_EQ(big.probe->stepSum, 22);
}

TEST(Animator, LayerWeightsScaleMotionAndSilenceEvents) {
    Rig r;
    r.t.frames(1);
    // Base Idle has no motion; Upper adds x = 4 at weight 0.5.
    EXPECT_NEAR(r.arm->transform().localPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(r.animator->layerIndex("Upper"), 1);
    EXPECT_FLOAT_EQ(r.animator->layerWeight(1), 0.5f);
    // At full weight the arm takes the whole offset of 4 instead of half of it.
    r.animator->setLayerWeight(1, 1);
    r.t.frames(1);
    EXPECT_NEAR(r.arm->transform().localPosition().x, 4.0f, 1e-5f);
    // Weight 0 also has to take back the offset already applied; the arm is expected at 0, not
    // left at 4.
    r.animator->setLayerWeight(1, 0);
    r.probe->calls.clear();
    r.t.seconds(2);
    EXPECT_NEAR(r.arm->transform().localPosition().x, 0.0f, 1e-5f);
    EXPECT_TRUE(r.probe->calls.empty()) << "a layer of weight 0 raises no events";
    r.animator->setLayerWeight(1, 1);
    // One second of a one-second loop passes the mark at 0.5 once, wherever the loop stands. A
    // single call therefore also shows that marks passed in silence are not made up for.
    r.t.seconds(1);
    EXPECT_EQ(r.probe->calls.size(), 1u);
}

TEST(Animator, MotionIsAppliedOnTopOfTheGamesOwnMoves) {
    Rig r;
    // Switches off the Upper layer so that the arm is moved by Walk alone.
    r.animator->setLayerWeight(1, 0);
    r.walk();
    r.t.seconds(0.25);
    const float bob = r.arm->transform().localPosition().y;
    EXPECT_NEAR(bob, 0.5f, 0.05f);             // linear keys: a quarter of the way is half the lift
    r.arm->transform().translate({0, 10, 0});  // the game moves the same transform
    r.t.seconds(0.25);
    // Half a second into Walk the lift is at its peak of 1, on top of the 10 added by the game.
    // Writing the animated position outright would lose those 10.
    EXPECT_NEAR(r.arm->transform().localPosition().y, 10 + 1.0f, 0.05f);
    r.animator->play("Idle", 0);
    r.t.frames(1);
    EXPECT_NEAR(r.arm->transform().localPosition().y, 10.0f, 1e-4f) << "back to rest, the game's move kept";
}

TEST(Animator, PlayRestartsAStateFromItsStart) {
    Rig r;
    r.animator->play("Fire", 0);
    r.t.seconds(0.3);
    // 0.3 s of a 0.5 s state is 0.6 of its length.
    EXPECT_GT(r.animator->currentState().normalizedTime, 0.5f);
    // Taken before the restart, so that the ping Fire has already sent does not count as the new
    // one.
    const size_t pings = std::count(r.probe->calls.begin(), r.probe->calls.end(), "Ping");
    EXPECT_TRUE(r.animator->play("Fire", 0));
    EXPECT_EQ(r.animator->currentState().normalizedTime, 0);
    EXPECT_EQ(r.state(), "Fire");
    // Upper sends Ping too, so it is silenced to leave Fire as the one source during the next
    // stretch.
    r.animator->setLayerWeight(1, 0);
    // Event times are fractions of the state's length: 0.2 of 0.5 s is 0.1 s, so 0.15 s is enough
    // to pass the mark. Read as seconds, 0.2 would not be reached.
    r.t.seconds(0.15);
    EXPECT_EQ(size_t(std::count(r.probe->calls.begin(), r.probe->calls.end(), "Ping")), pings + 1)
        << "the restarted state raises its event again";
    EXPECT_FALSE(r.animator->play("NoSuchState"));
    EXPECT_TRUE(r.animator->play("Raise"));  // layer -1: the first layer that has it
    EXPECT_EQ(r.state(1), "Raise");
}

TEST(Animator, RootMotionIsAppliedUnlessAComponentTakesIt) {
    {
        Rig r;
        r.walk();
        r.t.seconds(1);
        // One second at 2 units a second along z; the tolerance leaves room for a frame more or
        // less.
        EXPECT_NEAR(r.root->transform().position().z, 2.0f, 0.05f);
        // Stops the entity from being moved, while the animator goes on measuring the motion, as
        // velocity() shows below.
        r.animator->applyRootMotion = false;
        r.t.seconds(1);
        EXPECT_NEAR(r.root->transform().position().z, 2.0f, 0.05f);
        EXPECT_NEAR(r.animator->velocity().z, 2.0f, 1e-3f) << "the delta is still reported";
    }
    {
        Rig r;
        auto* taker = r.root->addComponent<RootTaker>();
        // Turns the figure's own z axis to world x, so the 2 units travelled should turn up in x.
        // A delta left in the figure's own space would show them in z.
        r.root->transform().setRotation(rs::math::fromEuler({0, 90, 0}));  // facing +x
        r.walk();
        r.t.seconds(1);
        EXPECT_NEAR(glm::length(r.root->transform().position()), 0.0f, 1e-5f) << "taken, not applied";
        EXPECT_NEAR(taker->total.x, 2.0f, 0.05f) << "world-space delta in the facing direction";
        EXPECT_GT(taker->moves, 50);
        r.t->destroy(*taker);
        r.t.frames(1);
        r.t.seconds(0.5);
        // Half a second at 2 units a second along the facing direction, which is still x.
        EXPECT_NEAR(r.root->transform().position().x, 1.0f, 0.05f) << "applied again once the taker is gone";
    }
}

TEST(Animator, AThrowingAnimatorCallIsLoggedAndTheFrameGoesOn) {
    // ikPass is what brings the onAnimatorIK call, so both throwing methods get their turn. With a
    // single state and no transitions the figure keeps walking without a Speed parameter.
    const char* ikController = R"({"layers": [{"name": "Base", "defaultState": "Walk", "ikPass": true,
        "states": [{"name": "Walk", "length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2]}}]}]})";
    Rig r(ikController);
    // This component overrides onAnimatorMove but does not call takeRootMotion, so the animator
    // still moves the entity itself. Overriding the method is not enough to claim the motion.
    r.root->addComponent<AnimThrower>();
    r.t.frames(3);
    EXPECT_GT(r.root->transform().position().z, 0.05f) << "root motion is still applied";
    EXPECT_TRUE(r.t->log().contains("AnimTestThrower.onAnimatorMove on \"Figure\" failed: move boom"));
    EXPECT_TRUE(r.t->log().contains("AnimTestThrower.onAnimatorIK on \"Figure\" failed: ik boom"));
}

TEST(Animator, StateEnteredCallbacksAndBehavioursRunOncePerEntry) {
    Rig r;
    std::vector<std::string> entered;
    // A second probe that serves only as the callback's owner, so destroying it later leaves the
    // rig's own probe alone.
    auto* owner = r.root->addComponent<AnimProbe>();
    r.animator->onStateEntered(*owner, [&](Animator&, const rs::AnimatorStateInfo& s, int layer) {
        entered.push_back(s.name() + "@" + std::to_string(layer));
    });
    r.t.frames(1);
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle@0", "Raise@1"})) << "default states count as entered";
    auto behaviours = r.animator->behaviours(0, "Aim");
    // The behaviour can be reached before Aim has ever been entered, so a game can set it up in
    // advance.
    ASSERT_EQ(behaviours.size(), 1u);
    auto* counter = dynamic_cast<EnterCounter*>(behaviours[0]);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->tagName, "aim");
    // Aim is held for three frames in each of two rounds, so a count of 2 means once per entry,
    // not once per frame.
    for (int i = 0; i < 2; ++i) {
        r.animator->setBool("Aim", true);
        r.t.frames(3);
        r.animator->setBool("Aim", false);
        r.t.frames(3);
    }
    EXPECT_EQ(counter->entered, 2);
    EXPECT_EQ(counter->exited, 2);
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "Aim@0"), 2);
    // Each animator has its own behaviour copies.
    Rig other;
    EXPECT_NE(other.animator->behaviours(0, "Aim")[0], counter);
    // A destroyed owner is not called.
    r.t->destroy(*owner);
    // Drops the names gathered so far. Aim is then entered once more, so an empty list means the
    // callback has ended with its owner.
    entered.clear();
    r.animator->setBool("Aim", true);
    r.t.frames(2);
    EXPECT_TRUE(entered.empty());
}

TEST(Animator, DisabledAnimatorStandsStill) {
    Rig r;
    r.t.frames(1);
    r.animator->setEnabled(false);
    // Read after disabling, so that it marks the point where time must stand still and from which
    // it must go on.
    const float t0 = r.animator->currentState().normalizedTime;
    r.t.seconds(0.5);
    EXPECT_EQ(r.animator->currentState().normalizedTime, t0);
    r.animator->setEnabled(true);
    r.animator->speed = 2;
    // 0.25 s at double speed is 0.5 s of the state, half of its one-second length. A jump over the
    // 0.5 s spent disabled would add a full length more.
    r.t.seconds(0.25);
    EXPECT_NEAR(r.animator->currentState().normalizedTime - t0, 0.5f, 0.05f);
}

TEST(Animator, IkPassDrivesTheTwoBoneArmToTheGoal) {
    // The rig names the bones by their paths below the animator's entity, so they have to match
    // the tree built here. Hold has no motion, which leaves the bones to the IK pass.
    const char* controller = R"({
      "layers": [{"name": "Base", "ikPass": true, "states": [{"name": "Hold"}]}],
      "rig": {"leftArm": ["Shoulder", "Shoulder/Elbow", "Shoulder/Elbow/Hand"], "head": "Head"}
    })";
    rstest::TestEngine t;
    auto& root = t->createEntity("Figure");
    auto& shoulder = t->createEntity("Shoulder", &root);
    auto& elbow = t->createEntity("Elbow", &shoulder);
    auto& hand = t->createEntity("Hand", &elbow);
    auto& head = t->createEntity("Head", &root);
    // The upper bone measures about 0.304 and the lower one 0.3, so the arm reaches about 0.604
    // from the shoulder. The first goal is about 0.436 away and can be met exactly; the second is
    // 5 away and cannot.
    shoulder.transform().setLocalPosition({0, 1.5f, 0});
    elbow.transform().setLocalPosition({0, -0.3f, 0.05f});
    hand.transform().setLocalPosition({0, -0.3f, 0});
    auto* a = root.addComponent<Animator>();
    a->setController(rs::AnimatorController::fromText(controller, "ik"));
    const rs::Vec3 goal(0.3f, 1.6f, 0.3f);
    // The goal set before the pass stands in for a component's onAnimatorIK.
    a->setIKPosition(rs::IkGoal::LeftHand, goal);
    // Full weight asks for the goal itself and not for a blend with the animated pose, which is
    // why the hand can be held to 0.001.
    a->setIKPositionWeight(rs::IkGoal::LeftHand, 1);
    a->setLookAtPosition({0, 1.7f, 5});
    a->setLookAtWeight(1);
    t.frames(1);
    EXPECT_NEAR(glm::distance(hand.transform().position(), goal), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(shoulder.transform().position(), elbow.transform().position()),
                glm::length(rs::Vec3(0, -0.3f, 0.05f)), 1e-4f)
        << "bones keep their lengths";
    // A dot product above 0.999 means the head looks within about 2.6 degrees of the target.
    EXPECT_GT(glm::dot(head.transform().forward(),
                       glm::normalize(rs::Vec3(0, 1.7f, 5) - head.transform().position())),
              0.999f);
    // Out of reach: the arm points straight at it.
    a->setIKPosition(rs::IkGoal::LeftHand, {0, 1.5f, 5});
    // The goal weight is not set again, so this also relies on it lasting from one frame to the
    // next.
    t.frames(1);
    // The goal lies straight ahead of the shoulder along z, so a z part above 0.99 keeps the arm
    // within about 8 degrees of it.
    EXPECT_GT(glm::normalize(hand.transform().position() - shoulder.transform().position()).z, 0.99f);
}

TEST(AnimatorController, BadControllersSayWhereInTheFile) {
    // The fragment is the part of the message that must be there, mostly the path to the faulty
    // entry, so the rest of the wording is free to change.
    struct Bad {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "layers[0].transitions[0].to: unknown state \"B\""},
        {R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "A", "conditions": ["Nope"]}]}]})",
         "layers[0].anyState[0].conditions[0]: unknown parameter \"Nope\""},
        {R"({"parameters": [{"name": "S", "type": "float"}], "layers": [{"states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": ["S"]}]}]})",
         "\"S\" is a number"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "layers[0].states[1].name: state \"A\" is declared twice"},
        {R"({"layers": [{"states": [{"name": "A", "lenght": 2}]}]})",
         "layers[0].states[0]: unknown key \"lenght\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "needs an exit time"},
        {R"({"layers": [{"states": [{"name": "A", "events": [{"time": 0.5}]}]}]})", "states[0].events[0]"},
        {R"({"layers": [{"states": [{"name": "A", "behaviours": [{"type": "NoSuchBehaviour"}]}]}]})",
         "behaviours[0].type: unknown state behaviour"},
        {R"({"layers": []})", "layers: a controller needs at least one layer"},
    };
    for (const Bad& b : cases) {
        try {
            // Reaching the line after this one means the text was accepted. An exception other
            // than DataError is not caught here and fails the test as well.
            rs::AnimatorController::fromText(b.json, "bad");
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const rs::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorController, SceneDataNamesControllersAndErrorsNameTheFile) {
    namespace fs = std::filesystem;
    const std::string dir = rstest::tempDir("anim-content");
    fs::create_directories(dir + "/animators");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the engine looks for it.
    std::ofstream(dir + "/animators/broken.json")
        << R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Missing", "exitTime": 1}]}]})";
    rs::EngineConfig config;
    config.echoLog = false;
    config.contentDir = dir;
    rs::Engine engine(config);
    rs::installModules(engine, {});
    std::string error;
    // The scene says just "broken"; the engine turns that into animators/broken.json below the
    // content folder, and the message has to show that path.
    EXPECT_FALSE(engine.scenes().loadFromText(
        "T", R"({"entities": [{"name": "S", "components": [{"type": "Animator", "controller": "broken"}]}]})",
        &error));
    EXPECT_NE(error.find("animators/broken.json: layers[0].transitions[0].to: unknown state \"Missing\""),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("controller"), std::string::npos) << error;
    // The entity stands ahead of its faulty component in the data, yet a failed load must leave
    // nothing of the scene behind.
    EXPECT_EQ(engine.entityCount(), 0u);
}

TEST(AnimatorController, ProjectControllersLoadAndDriveTheirVocabulary) {
    // Loads the project's own controllers by name, so renaming a state, a parameter or a layer in
    // them also means changing this test.
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
      {"name": "Gun", "components": [{"type": "Animator", "controller": "gun"}], "children": [
        {"name": "Model", "children": [{"name": "Slide"}]}]},
      {"name": "Soldier", "components": [{"type": "Animator", "controller": "soldier", "applyRootMotion": false}],
       "children": [{"name": "Body", "children": [{"name": "Head"}]}]},
      {"name": "Overlay", "components": [{"type": "Animator", "controller": "damage_overlay"}]}
    ]})");
    auto* gun = t->find("Gun")->getComponent<Animator>();
    auto* soldier = t->find("Soldier")->getComponent<Animator>();
    ASSERT_TRUE(gun->controller && soldier->controller);
    t.frames(1);
    EXPECT_TRUE(gun->isInState("Idle"));
    EXPECT_TRUE(gun->play("Reload Out Of Ammo", 0));
    // Has to be longer than the reload state, which leads back to Idle by itself; a longer reload
    // would need more time here.
    t.seconds(2.6);
    EXPECT_TRUE(gun->isInState("Idle"));
    gun->setBool("Holster", true);
    t.seconds(1);
    EXPECT_TRUE(gun->isInState("Holstered"));
    // Pins the layer's place in the file, so a layer added in front of it shows up here.
    EXPECT_EQ(soldier->layerIndex("PartialActions"), 4);
    soldier->setFloat("Speed", 1);
    t.frames(2);
    EXPECT_TRUE(soldier->isInState("Walk"));
    // Speed is still 1 at this point, so death has to win over walking.
    soldier->setBool("Dead", true);
    t.frames(2);
    EXPECT_TRUE(soldier->isInState("Die"));
    // A copy of a loaded entity shares the controller and starts fresh.
    auto& copy = t->instantiate(*t->find("Soldier"));
    t.frames(1);
    EXPECT_EQ(copy.getComponent<Animator>()->controller, soldier->controller);
    // The original is in Die by now. The copy starts in the default state, so the current state
    // and the parameters are not copied along with the controller.
    EXPECT_TRUE(copy.getComponent<Animator>()->isInState("Grounded"));
}

}  // namespace
