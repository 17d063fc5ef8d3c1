// The scene dressing: the lightning cycle, the drifting light, debris clatter, the skybox chooser
// and spinner, the camera-facing sprite and the state sound.
#include <gtest/gtest.h>

#include "game/fpweapons/debris_script.h"
#include "game/fpweapons/light_movement_script.h"
#include "game/fpweapons/lightning_script.h"
#include "game/fpweapons/play_sound_script.h"
#include "game/fpweapons/skybox_changer.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace {

TEST(Lightning, StrikesAreTwoShortFlashesWithThunderOnTheSecondAndQuietBetween) {
    // The storm is built from parts the script finds by name: a light, a thunder source that does
    // not start by itself and a bolt sprite. The two background colours are plain black and white,
    // so each frame shows by its colour whether the script holds it lit or dark.
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "Storm", "components": [{"type": "LightningScript", "gunCamera": "Cam#Camera",
            "mainBackgroundColor": [0, 0, 0, 1], "lightningBackgroundColor": [1, 1, 1, 1], "minSize": 1, "maxSize": 2,
            "lightObject": "Storm/Flash#Light", "lightningSound": "Storm/Thunder#AudioSource",
            "lightningSprites": ["bolt_a", "bolt_b"], "lightningSpriteRenderer": "Storm/Bolt#SpriteRenderer"}],
         "children": [{"name": "Flash", "components": [{"type": "Light"}]},
                      {"name": "Thunder", "components": [{"type": "AudioSource", "clip": "thunder", "playOnAwake": false}]},
                      {"name": "Bolt", "components": [{"type": "SpriteRenderer"}]}]}]})");
    auto& light = *te->find("Storm/Flash")->getComponent<rs::Light>();
    auto& cam = *te->find("Cam")->getComponent<rs::Camera>();
    auto& thunder = *te->find("Storm/Thunder")->getComponent<rs::AudioSource>();
    auto& bolt = *te->find("Storm/Bolt")->getComponent<rs::SpriteRenderer>();
    // Count flashes (frames where the light turns on) and thunder starts over a minute.
    int flashes = 0, thunders = 0, longestOn = 0, on = 0;
    bool wasOn = false, wasPlaying = false;
    double lastStrikeEnd = -1, shortestQuiet = 1e9;
    std::vector<double> starts;
    // At 5 ms a frame a 0.025 s flash covers about five frames; at 60 frames a second it could
    // fall into one or two.
    const float dt = 1.0f / 200;  // fine frames to see 0.025 s flashes
    // 200 frames a second for 60 s makes 12000 steps, and both branches below check that light,
    // background and bolt switch together in the same frame.
    for (int i = 0; i < 200 * 60; ++i) {
        te.frames(1, dt);
        const bool isOn = light.enabled();
        if (isOn) {
            EXPECT_EQ(cam.backgroundColor, (rs::Color{1, 1, 1, 1}));
            EXPECT_TRUE(bolt.enabled());
            const rs::Vec3 p = bolt.transform().position();
            // The bolt's place is drawn anew within a band of sky, with only z fixed at 75, so the
            // check is a range for x and y.
            EXPECT_TRUE(p.y >= 12 && p.y <= 27 && p.z == 75 && p.x >= -100 && p.x <= 99) << p.x << " " << p.y;
            EXPECT_TRUE(light.intensity >= 1 && light.intensity <= 3);
            ++on;
        } else {
            EXPECT_EQ(cam.backgroundColor, (rs::Color{0, 0, 0, 1}));
            EXPECT_FALSE(bolt.enabled());
            on = 0;
        }
        // `on` counts lit frames in a row and goes back to 0 in the first dark one, so this keeps
        // the longest single flash, not the total.
        longestOn = std::max(longestOn, on);
        // Only the step from dark to lit counts as a flash. Its start time is kept, since the
        // pauses further down are measured from start to start.
        if (isOn && !wasOn) {
            ++flashes;
            starts.push_back(te->time().time());
        }
        // Thunder is counted by the same kind of edge, so a clip must have ended before the next
        // strike for that strike to add one.
        const bool playing = thunder.isPlaying();
        if (playing && !wasPlaying) ++thunders;
        wasOn = isOn;
        wasPlaying = playing;
    }
    // The loop over `starts` needs at least three entries to check anything; with fewer,
    // `shortestQuiet` would stay at 1e9 and pass unseen.
    ASSERT_GE(flashes, 8);
    // Two flashes make a strike, and the thunder comes with the second. Eight flashes need 8 / 2 =
    // 4 thunders. With nine, the minute ended inside a strike: 9 / 2 + 1 = 5 must equal thunders +
    // 1, so again 4 thunders.
    EXPECT_EQ(flashes % 2 == 0 ? flashes / 2 : flashes / 2 + 1, thunders + (flashes % 2))
        << "one thunder per strike";
    // Two frames of slack allow for a flash that starts and ends between frame steps: 0.025 + 0.01
    // s, about seven frames.
    EXPECT_LE(static_cast<float>(longestOn) * dt, 0.025 + 2 * dt);
    // Odd indexes are second flashes: starts 0 and 1 belong to one strike, and 1 to 2 is the quiet
    // before the next. Stepping by two keeps that pairing, and a last strike with no follower is
    // left out.
    for (size_t i = 1; i + 1 < starts.size(); i += 2) {
        const double pause = starts[i] - starts[i - 1];
        EXPECT_GE(pause, 0.05) << "flash pause";
        // Measured from start to start, the pause also holds the first flash's own lit time and
        // the frame rounding, hence the 0.06 s on top.
        EXPECT_LE(pause, 2.0 + 0.06);
        const double quiet = starts[i + 1] - starts[i];
        shortestQuiet = std::min(shortestQuiet, quiet);
        EXPECT_LE(quiet, 15.1);
    }
    EXPECT_GE(shortestQuiet, 5.0);
    (void)lastStrikeEnd;
}

// In the "Game" scene the storm names no camera (each character's rig has its own), so its
// flashes must reach the main camera, the one of the character that plays: the flash light joins
// the sun in what that camera's frame is lit by, its background turns to the flash colour and the
// bolt is drawn, and all of it is gone again between flashes.
TEST(Lightning, AFlashInTheGameSceneReachesWhatThePlayersCameraSees) {
    // Two different characters are tried, each in an engine of its own, because the main camera
    // belongs to the rig of whoever plays. The index is stored before the scene loads.
    for (const int character : {0, 4}) {
        rstest::TestEngine te;
        te->settings().setInt("Player", character);
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        auto* storm = te->findObjectOfType<game::LightningScript>();
        ASSERT_NE(storm, nullptr);
        ASSERT_EQ(storm->gunCamera.get(), nullptr) << "the scene leaves the camera to the main one";
        rs::Light* flash = storm->lightObject.get();
        rs::SpriteRenderer* bolt = storm->lightningSpriteRenderer.get();
        ASSERT_TRUE(flash && bolt);

        // One frame as the renderer got it. Reading the render list instead of the components
        // shows that the flash really reached the picture.
        struct Seen {
            int directional = 0;
            float brightest = 0;
            rs::Color background;
            bool bolt = false;
        };
        // The list is that of the last frame run, so this has to be called after `te.frames`, and
        // compared with the flash's state at that same moment.
        auto look = [&]() {
            const rs::RenderList& list = rs::renderSystem(te.engine())->lastList();
            const rs::Camera* player = rs::Camera::main(te.engine());
            Seen s;
            for (const rs::LightData& l : list.lights) {
                // Lamps of other types in the scene are skipped, which leaves the sun and, during
                // a strike, the flash.
                if (l.type != rs::LightType::Directional) continue;
                ++s.directional;
                s.brightest = std::max(s.brightest, l.intensity);
            }
            for (const rs::CameraPass& pass : list.passes) {
                // Passes of any other camera are ignored: a flash that showed only there would not
                // be seen by the player.
                if (pass.camera != player) continue;
                s.background = pass.background;
                // The bolt is recognised by colour: one vertex with exactly the sprite renderer's
                // colour is enough.
                for (const rs::WorldTriangles& g : pass.triangles)
                    for (const rs::WorldVertex& v : g.vertices) s.bolt = s.bolt || v.color == bolt->color;
            }
            return s;
        };
        const float dt = 1.0f / 200;
        bool sawOn = false, sawOff = false;
        // The loop ends as soon as one flash and the dark after it were seen; 20 s is only the
        // upper limit.
        for (int i = 0; i < 200 * 20 && !(sawOn && sawOff); ++i) {
            te.frames(1, dt);
            const Seen s = look();
            // This has to stand before the next assertion, which reads the camera's entity.
            ASSERT_NE(rs::Camera::main(te.engine()), nullptr);
            ASSERT_TRUE(rs::Camera::main(te.engine())
                            ->entity()
                            .transform()
                            .isChildOf(te->findWithTag("Player")->transform()))
                << "the main camera is the playing character's";
            if (flash->enabled()) {
                sawOn = true;
                EXPECT_EQ(s.directional, 2) << "the flash lights beside the sun";
                EXPECT_GE(s.brightest, storm->minIntensity);
                EXPECT_EQ(s.background, storm->lightningBackgroundColor);
                EXPECT_TRUE(s.bolt);
            } else if (sawOn) {
                // Dark frames count only after a flash, so these checks prove that the scene went
                // back to its resting look, not merely that nothing had started yet.
                sawOff = true;
                EXPECT_EQ(s.directional, 1);
                EXPECT_EQ(s.background, storm->mainBackgroundColor);
                EXPECT_FALSE(s.bolt);
            }
        }
        EXPECT_TRUE(sawOn && sawOff) << "character " << character;
    }
}

TEST(LightMovement, DriftsWithinAUnitAndFlickersBetweenItsIntensities) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"name": "Lamp", "position": [3, 10, -2],
        "components": [{"type": "Light"}, {"type": "LightMovementScript"}]}]})");
    auto& lamp = *te->find("Lamp");
    // Both start outside the accepted 0.25 to 0.5, so the first reading within it replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 1200; ++i) {
        te.frames(1);
        // The distance is taken from the lamp's starting place, not from the frame before, so a
        // slow drift that added up over the 1200 frames would fail.
        EXPECT_LE(glm::length(lamp.transform().position() - rs::Vec3(3, 10, -2)), 1.0f);
        const float k = lamp.getComponent<rs::Light>()->intensity;
        lo = std::min(lo, k), hi = std::max(hi, k);
    }
    EXPECT_GE(lo, 0.25f);
    EXPECT_LE(hi, 0.5f);
    // A light stuck at one value would meet both limits above, so some difference is asked for as
    // well.
    EXPECT_GT(hi - lo, 0.02f) << "it flickers";
}

TEST(Debris, OnlyHardLandingsClatter) {
    // One speed lies on each side of the limit of 50.
    for (float speed : {40.0f, 70.0f}) {
        rstest::TestEngine te;
        te.loadScene(R"({"entities": [
            {"name": "Floor", "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
            {"name": "Piece", "position": [0, 3, 0], "components": [
                {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody", "useGravity": false},
                {"type": "AudioSource", "playOnAwake": false},
                {"type": "DebrisScript", "debrisSounds": ["impact_metal", "impact_concrete"], "audioSource": "Piece#AudioSource"}]}]})");
        te.frames(1);
        // Gravity is off and the speed is set directly, so the piece lands at the speed under
        // test. It has 2.35 units to fall, from its underside at 2.85 to the floor's top at 0.5:
        // about 0.06 s at 40, well within the 20 frames.
        te->find("Piece")->getComponent<rs::Rigidbody>()->setVelocity({0, -speed, 0});
        te.frames(20);
        auto& source = *te->find("Piece")->getComponent<rs::AudioSource>();
        // The scene gives the source no clip, so a clip found here was put there by the script on
        // landing.
        EXPECT_EQ(source.clip != nullptr, speed > 50) << speed;
    }
}

TEST(SkyboxChanger, AnOptionWithoutASkyIsOneErrorLineAndKeepsTheSky) {
    rstest::TestEngine te;
    // Two options but a single sky: option "B" has index 1, one past the end of the list.
    te.loadScene(R"({"entities": [{"name": "Pick", "components": [
        {"type": "Dropdown", "options": ["A", "B"]},
        {"type": "SkyboxChanger", "Skyboxes": ["asset:sky_dusk"]}]}]})");
    te.frames(1);
    auto* dropdown = te->find("Pick")->getComponent<rs::Dropdown>();
    rs::Material* before = rs::renderSystem(te.engine())->skybox();
    dropdown->value = 1;
    // The handler is called by hand. The log is counted over the whole run, so the one error also
    // shows that loading and the first frame added none.
    te->find("Pick")->getComponent<game::SkyboxChanger>()->ChangeSkybox();
    EXPECT_EQ(rs::renderSystem(te.engine())->skybox(), before);
    EXPECT_EQ(te->log().count(rs::LogLevel::Error), 1u);
}

TEST(LookAtCamera, MirrorsItselfAndFacesTheMainCamera) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [
        {"name": "Cam", "tag": "MainCamera", "position": [10, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Sign", "components": [{"type": "LookAtCamera"}]}]})");
    te.frames(2);
    auto& sign = te->find("Sign")->transform();
    // The negative x scale is the mirroring. The camera stands on the +x side, so a sign that
    // faces it has a forward of (1, 0, 0) and a dot product of 1.
    EXPECT_EQ(sign.localScale(), rs::Vec3(-1, 1, 1));
    EXPECT_NEAR(glm::dot(sign.forward(), rs::Vec3(1, 0, 0)), 1.0f, 1e-4f);
}

TEST(PlaySoundScript, EnteringItsStatePlaysItsClipOnTheAnimatorsSource) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"name": "Gun", "components": [
        {"type": "AudioSource", "playOnAwake": false}, {"type": "Animator"}]}]})");
    // A controller of the test's own (the animators folder is shared content).
    auto controller = rs::AnimatorController::fromText(
        R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [{"name": "Idle"},
            {"name": "Holster", "behaviours": [{"type": "PlaySoundScript", "soundClip": "holster"}]}],
         "transitions": [{"from": "Idle", "to": "Holster", "conditions": ["Go"]}]}]})",
        "sound_test", &te.engine());
    auto* animator = te->find("Gun")->getComponent<rs::Animator>();
    // The animator in the scene names no controller, so it is given one here, before the first
    // frame runs.
    animator->setController(controller);
    te.frames(2);
    auto& source = *te->find("Gun")->getComponent<rs::AudioSource>();
    // Silence in "Idle" shows that the sound comes from entering "Holster", not from the start of
    // the animator.
    EXPECT_FALSE(source.isPlaying());
    animator->setTrigger("Go");
    te.frames(2);
    // The source was loaded without a clip, so this one came from the behaviour; the assertion
    // also guards the name lookup below.
    ASSERT_NE(source.clip, nullptr);
    EXPECT_EQ(source.clip->name(), "holster");
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
