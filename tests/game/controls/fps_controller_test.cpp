// The first-person controller: smoothing against hand-computed values, the turn dying away, the
// vertical limits and their repair, the wall test that only runs in the air, the ground test,
// jumping and the footstep loop.
#include <gtest/gtest.h>

#include <cmath>

#include "game/controls/fixed_touch_field.h"
#include "game/controls/fps_controller_tamo.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"

namespace {

using Controller = game::FPSControllerTAMO::FpsControllerTAMO;

// velocity goes into the call, and newVelocity is what the same variable must hold afterwards,
// since SmoothDamp updates it through a reference.
struct DampCase {
    float current, target, velocity, smoothTime, dt;
    float result, newVelocity;
};

TEST(FpsSmoothing, SmoothDampMatchesHandComputedSteps) {
    // Worked by hand from w = 2/T, x = w dt, e = 1/(1 + x + 0.48x^2 + 0.235x^3).
    const DampCase cases[] = {
        {0, 1, 0, 0.05f, 0.02f, 0.1919264f, 14.365752f},
        {0, 10, 0, 0.125f, 0.02f, 0.4129163f, 37.186264f},
        {2, -3, 4, 0.05f, 0.02f, 1.0762821f, -71.469616f},
        {0.99f, 1, 50, 0.05f, 0.02f, 1, 0},  // would pass the target: snaps onto it, at rest
    };
    // First row traced: w is 40, x is 0.8 and e is 0.44893. The distance to the target is -1, and
    // the velocity term is (0 - 40) * 0.02 = -0.8. The new value is 1 - 1.8 * 0.44893 = 0.19193,
    // and the new velocity is 32 * 0.44893 = 14.366.
    for (const DampCase& c : cases) {
        float v = c.velocity;
        const float r = Controller::SmoothDamp(c.current, c.target, v, c.smoothTime, c.dt);
        EXPECT_NEAR(r, c.result, 1e-5) << c.current << " -> " << c.target;
        EXPECT_NEAR(v, c.newVelocity, 1e-3) << c.current << " -> " << c.target;
    }
    // The state carries from step to step.
    Controller::SmoothVelocity s;
    // Starting from rest at 0, the three steps give 0.1919, 0.4760 and 0.6924. If the velocity
    // were lost between calls, the third would fall short of that.
    s.Update(1, 0.05f, 0.02f);
    s.Update(1, 0.05f, 0.02f);
    EXPECT_NEAR(s.Update(1, 0.05f, 0.02f), 0.6923803f, 1e-5);
    EXPECT_NEAR(s._currentVelocity, 8.6857314f, 1e-3);
}

TEST(FpsSmoothing, AngularSmoothingTakesTheShortWayRound) {
    Controller::SmoothRotation r(170);
    // -170 is 20 degrees away through 180, not 340 back through 0.
    const float next = r.Update(-170, 0.05f, 0.02f);
    EXPECT_GT(next, 170.0f);
    // The fraction is the first row of the damping table, as the smoothing time and step are the
    // same: 170 + 3.84 = 173.84.
    EXPECT_NEAR(next, 170 + 20 * 0.1919264f, 1e-3);
}

TEST(FpsSmoothing, NormalizeAngleLandsInTheHalfOpenRange) {
    // The range leaves out -180 and includes 180, so -180 comes back as 180. Several turns are
    // removed as well: 540 loses one and gives 180, and -721 gains two and gives -1.
    const float cases[][2] = {{0, 0},     {180, 180}, {-180, 180},    {190, -170},
                              {540, 180}, {-721, -1}, {359.5f, -0.5f}};
    for (const auto& c : cases) EXPECT_NEAR(Controller::NormalizeAngle(c[0]), c[1], 1e-4) << c[0];
}

// A body on a floor, its arms, and a look field whose delta the tests set by hand (the field is
// disabled so its own frame step does not overwrite it).
const char* kScene = R"({"entities": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "CameraLook", "components": [{"type": "FixedTouchField", "enabled": false}]},
    {"name": "Arms"},
    {"name": "Body", "tag": "Player", "position": [0, 1.0, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
        {"type": "Rigidbody", "mass": 1},
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "FPSControllerTAMO.FpsControllerTAMO", "arms": "Arms", "armPosition": [0, 0.6, 0],
         "walkingSound": "walk_loop", "runningSound": "run_loop", "minVerticalAngle": -60,
         "maxVerticalAngle": 70}]}]})";

// Each test gets its own engine. The pointers stay null until load() runs, so every test has to
// call it first.
struct FpsRig : ::testing::Test {
    rstest::TestEngine te;
    // Bound to te's engine, so it must be declared after te: members are initialised in the order
    // of declaration.
    rs::Engine& e = te.engine();
    Controller* c = nullptr;
    game::FixedTouchField* look = nullptr;
    rs::Rigidbody* rb = nullptr;
    rs::Entity* arms = nullptr;

    void load(const std::string& scene = kScene) {
        te.loadScene(scene);
        // The controller finds its parts during the first frame, so one has to run before a test
        // reads them.
        te.frames(1);
        rs::Entity* body = e.find("Body");
        c = body->getComponent<Controller>();
        rb = body->getComponent<rs::Rigidbody>();
        look = e.find("CameraLook")->getComponent<game::FixedTouchField>();
        arms = e.find("Arms");
    }
    // Euler angles may come back as 350 for a pitch of -10, so the value is brought to the signed
    // range. Looking up is negative.
    float pitch() const { return Controller::NormalizeAngle(arms->transform().eulerAngles().x); }
    float yaw() const { return arms->transform().eulerAngles().y; }
};

TEST_F(FpsRig, FirstFrameFindsItsPartsAndFreezesRotation) {
    load();
    // The scene names no look field for the controller, so this shows that it found the field by
    // itself.
    EXPECT_EQ(c->ftf.get(), look);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_NE(c->_collider.get(), nullptr);
    EXPECT_NE(c->_audioSource.get(), nullptr);
    // The scene does not ask for looping either; the controller has to switch it on for its
    // footstep clips.
    EXPECT_TRUE(c->_audioSource->loop);
    // Arms ride at the offset from the body.
    const rs::Vec3 expected = e.find("Body")->transform().transformPoint({0, 0.6f, 0});
    EXPECT_NEAR(glm::distance(arms->transform().position(), expected), 0, 1e-4);
}

TEST_F(FpsRig, TurnDecaysToNothingOnceTheFingerStops) {
    load();
    // The value holds for every frame until the test changes it, which acts like a finger moving
    // at a steady speed.
    look->TouchDist = {10, 0};
    te.seconds(0.2);
    EXPECT_GT(yaw(), 1.0f);
    EXPECT_NEAR(e.find("Body")->transform().eulerAngles().y, yaw(), 1e-3)
        << "the body follows the arms' heading";
    look->TouchDist = {0, 0};
    te.seconds(0.3);  // six smoothing times
    EXPECT_LT(std::fabs(c->_rotationX.current()), 0.05f);
    const float settled = yaw();
    te.seconds(0.5);
    EXPECT_NEAR(yaw(), settled, 0.05f) << "no drift with the finger still";
}

TEST_F(FpsRig, LookingUpOrDownStopsJustShortOfTheLimits) {
    load();
    // Hard upwards, yet under half a turn per step: the angular smoothing takes a target more than
    // 180 degrees away the short way round.
    look->TouchDist = {0, 20};
    te.seconds(1.0);
    // Looking up is a negative pitch, so maxVerticalAngle 70 bounds it at -69.99.
    EXPECT_NEAR(pitch(), -(70 - 0.01f), 2e-3) << "up stops 0.01 short of maxVerticalAngle";
    look->TouchDist = {0, -20};
    te.seconds(1.0);
    // The limits swap sides for the same reason: minVerticalAngle -60 bounds the downward look at
    // +59.99.
    EXPECT_NEAR(pitch(), 60 - 0.01f, 2e-3) << "down stops 0.01 short of minVerticalAngle";
}

TEST_F(FpsRig, BadLimitsAreRepairedWithWarnings) {
    struct Case {
        float min, max, wantMin, wantMax;
        size_t rangeWarnings, swapWarnings;
    };
    // The first and third rows clamp both limits, one warning each. The third ends with both at
    // -90, and equal limits bring no swap warning. The second is in range but reversed, so the two
    // are exchanged with a single warning.
    const Case cases[] = {
        {-120, 100, -90, 90, 2, 0},
        {30, -30, -30, 30, 0, 1},
        {-100, -95, -90, -90, 2, 0},
        {-45, 45, -45, 45, 0, 0},
    };
    load();
    for (const Case& k : cases) {
        // All cases share one controller and one log, so the log is emptied to count only this
        // case's warnings.
        e.log().clear();
        c->minVerticalAngle = k.min;
        c->maxVerticalAngle = k.max;
        c->ValidateRotationRestriction();
        EXPECT_EQ(c->minVerticalAngle, k.wantMin) << k.min << ", " << k.max;
        EXPECT_EQ(c->maxVerticalAngle, k.wantMax) << k.min << ", " << k.max;
        size_t range = 0, swap = 0;
        for (const auto& line : e.log().lines()) {
            if (line.level != rs::LogLevel::Warning) continue;
            if (line.text == "Rotation restrictions should be between -90 and 90 degrees.") ++range;
            if (line.text == "maxVerticalAngle should be greater than minVerticalAngle.") ++swap;
        }
        EXPECT_EQ(range, k.rangeWarnings) << k.min << ", " << k.max;
        EXPECT_EQ(swap, k.swapWarnings) << k.min << ", " << k.max;
    }
}

TEST_F(FpsRig, GroundTestSeesTheFloorAndJumpLeavesIt) {
    load();
    // The capsule is 2 high with its centre at 1, so it starts just touching the floor, whose top
    // is at 0. Half a second lets it settle and the ground test run.
    te.seconds(0.5);
    EXPECT_TRUE(c->_isGrounded);
    for (const rs::RaycastHit& h : c->_groundCastResults) EXPECT_FALSE(h) << "buffer cleared after a hit";
    e.input().pressKey(rs::Key::Space);
    // The key is down for a single frame, enough for one jump.
    te.frames(1);
    e.input().releaseKey(rs::Key::Space);
    te.frames(3);
    // On 1 kg the impulse adds about 35 units per second. The bound of 10 leaves plenty of room
    // for gravity over these few frames.
    EXPECT_GT(rb->velocity().y, 10.0f) << "an impulse of 35 on a 1 kg body";
    te.seconds(0.2);
    // Checked only after a further 0.2 seconds, when the body has risen well clear of the floor.
    EXPECT_FALSE(c->_isGrounded);
}

TEST_F(FpsRig, WalkingAndRunningSpeedsAndFootstepClips) {
    load();
    te.seconds(0.3);
    e.input().pressKey(rs::Key::D);
    te.seconds(1.0);
    rs::Vec3 v = rb->velocity();
    // The view has not turned, so moving right is movement along +x.
    EXPECT_NEAR(v.x, 5, 0.15f);
    rs::AudioSource* src = c->_audioSource.get();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip->name(), "walk_loop");
    // D stays held, so only the speed and the clip change; the sound must carry on playing with
    // the new clip.
    e.input().pressKey(rs::Key::LeftShift);
    te.seconds(1.0);
    EXPECT_NEAR(rb->velocity().x, 9, 0.15f) << "friction takes a little in each step";
    EXPECT_EQ(src->clip->name(), "run_loop");
    EXPECT_TRUE(src->isPlaying());
    e.input().releaseKey(rs::Key::D);
    e.input().releaseKey(rs::Key::LeftShift);
    // Long enough for the smoothed velocity to run down below the footstep threshold.
    te.seconds(1.5);
    EXPECT_FALSE(src->isPlaying()) << "standing still pauses the loop";
}

TEST_F(FpsRig, FootstepsNeedGroundAndASquaredSpeedOverATenth) {
    load();
    struct Case {
        bool grounded;
        float speed;
        bool playing;
    };
    // The squares fall on either side of 0.1: 0.3 gives 0.09 and stays silent, while 0.33 gives
    // 0.1089 and plays. The third case is fast but in the air, so it must be silent too.
    const Case cases[] = {{true, 0.3f, false}, {true, 0.33f, true}, {false, 3.0f, false}, {true, 3.0f, true}};
    rs::AudioSource* src = c->_audioSource.get();
    rb->setKinematic(false);
    // Gravity is off so that it cannot add to the speeds set by hand.
    rb->setUseGravity(false);
    for (const Case& k : cases) {
        // Stopped before each case, so a sound left from the case before cannot pass for a new
        // one.
        src->stop();
        c->_isGrounded = k.grounded;
        // The speed is vertical, which shows that the test measures the whole velocity and not
        // only its horizontal part.
        rb->setVelocity({0, k.speed, 0});
        // Calls update() directly with no physics step in between, so the ground flag and velocity
        // set above are still in place when it reads them.
        c->update();
        EXPECT_EQ(src->isPlaying(), k.playing) << "grounded " << k.grounded << ", speed " << k.speed;
    }
}

// In the air with a wall 0.01 to the right of the capsule.
const char* kWallScene = R"({"entities": [
    {"name": "Wall", "position": [1.11, 5, 0], "components": [{"type": "BoxCollider", "size": [1.2, 4, 4]}]},
    {"name": "CameraLook", "components": [{"type": "FixedTouchField", "enabled": false}]},
    {"name": "Arms"},
    {"name": "Body", "position": [0, 5, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
        {"type": "Rigidbody", "mass": 1, "useGravity": false},
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "FPSControllerTAMO.FpsControllerTAMO", "arms": "Arms"}]}]})";

TEST_F(FpsRig, WallTestRunsOnlyInTheAir) {
    // The wall's near face is at 1.11 - 0.6 = 0.51 and the capsule reaches 0.5, which leaves the
    // gap of 0.01. There is no floor and no gravity, so the body hangs beside the wall.
    load(kWallScene);
    c->_isGrounded = true;
    EXPECT_FALSE(c->CheckCollisionsWithWalls({5, 0, 0})) << "on the ground walls are left to the contact";
    c->_isGrounded = false;
    EXPECT_TRUE(c->CheckCollisionsWithWalls({5, 0, 0}));
    for (const rs::RaycastHit& h : c->_wallCastResults) EXPECT_FALSE(h) << "buffer cleared after a hit";
    EXPECT_FALSE(c->CheckCollisionsWithWalls({-5, 0, 0})) << "nothing on the left";
    // Moving along the wall must not count as running into it, however close it is.
    EXPECT_FALSE(c->CheckCollisionsWithWalls({0, 0, 5}));
}

TEST_F(FpsRig, AirborneMoveIntoAWallResetsTheSmoothedVelocity) {
    load(kWallScene);
    // Both axes start with a speed that smoothing alone would not bring to exactly zero in three
    // frames, so the zeros below can only come from a reset. Z is included because a blocked step
    // clears both axes, not just the one facing the wall.
    c->_velocityX.Current(3);
    c->_velocityZ.Current(1);
    rb->setVelocity({0, 0, 0});
    e.input().pressKey(rs::Key::D);
    te.frames(3);
    EXPECT_EQ(c->_velocityX.current(), 0);
    EXPECT_EQ(c->_velocityZ.current(), 0);
    EXPECT_NEAR(rb->velocity().x, 0, 1e-4) << "no velocity change on a blocked step";
}

}  // namespace

// The shipped rig (sensitivity 0.25) under the "Game" scene's look field, dragged by a finger
// through the UI: 300 pixels over half a second, then held still while the smoothing settles.
// Each frame's delta turns the view once, so the turn is 300 x 0.25 = 75 degrees whether a frame
// runs several physics steps (20 and 30 fps) or some frames run none (60 and 144 fps).
TEST(FpsLook, TheSameDragTurnsTheSameAngleAtEveryFrameRate) {
    // The EventSystem is needed because the UI drops presses in a scene without an enabled one.
    const char* scene = R"({"entities": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
            {"name": "CameraLook", "components": [
                {"type": "RectTransform", "anchorMin": [0.3333, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "FixedTouchField"}]}]},
        {"template": "fp/player_rig", "name": "Player"}]})";
    for (const float fps : {20.0f, 30.0f, 45.0f, 60.0f, 144.0f}) {
        rstest::TestEngine te;
        te.loadScene(scene);
        const float dt = 1.0f / fps;
        // Lets the HUD be laid out and the controller find its look field before the finger goes
        // down.
        te.frames(2, dt);
        rs::Entity* arms = te->find("Player/Arms");
        // The turn is measured from this heading, so the test does not depend on where the rig
        // starts out facing.
        const float before = arms->transform().eulerAngles().y;
        // At 20 fps this is 10 frames of 30 pixels, at 144 fps 72 frames of about 4.2. At 45 fps,
        // 22.5 rounds to 23; dividing by the rounded count keeps the total at 300 pixels.
        const int dragFrames = static_cast<int>(std::lround(0.5f * fps));
        // The look field starts near x = 427 on a 1280 wide screen, so the drag from 700 to 1000
        // stays inside it.
        rs::Vec2 finger{700, 360};
        te->input().touchDown(0, finger);
        // Gives the press a frame of its own, so the first move is measured from a finger already
        // down.
        te.frames(1, dt);
        for (int i = 0; i < dragFrames; ++i) {
            finger.x += 300.0f / static_cast<float>(dragFrames);
            te->input().touchMove(0, finger);
            te.frames(1, dt);
        }
        // The finger stays down without moving for twelve smoothing times of 0.05 seconds, so the
        // rest of the turn can arrive before it lifts.
        te.seconds(0.6, dt);
        te->input().touchUp(0, finger);
        te.frames(2, dt);
        // The difference of two headings can wrap past 360, so it is normalised before being
        // compared.
        const float turned = Controller::NormalizeAngle(arms->transform().eulerAngles().y - before);
        EXPECT_NEAR(turned, 75.0f, 1.0f) << fps << " fps";
        // The drag is purely horizontal, so the pitch must not move.
        EXPECT_NEAR(Controller::NormalizeAngle(arms->transform().eulerAngles().x), 0, 1e-3) << fps << " fps";
    }
}
