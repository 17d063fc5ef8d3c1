/*
 * Runs the Animation component inside a whole test engine: scene JSON names or defines the clips,
 * simulated seconds move them, and the checks read the play state, the entity's pose and the event
 * calls received by ClipProbe on the same entity. Clips are started by name or by
 * playAutomatically, and time has to be advanced between play and a check of the pose. The last
 * test covers clip data that makes the scene load fail.
 */
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

class ClipProbe : public rs::Component {
public:
    std::vector<float> args;
    void Mark(float v) { args.push_back(v); }
};
RS_COMPONENT(ClipProbe, "AnimTestClipProbe") {
    t.message(rs::MessageId{"Mark"}, &ClipProbe::Mark);
}

// Angle of the forward vector in the y-z plane: (0, 0, 1) gives 0 and (0, 1, 0) gives 90. x is
// left out, so the result suits a tilt about the x axis.
float pitchOf(const rs::Entity& e) {
    rs::Vec3 f = e.transform().forward();
    return std::atan2(f.y, f.z) * rs::math::kRadToDeg;  // up is positive
}

TEST(LegacyAnimation, TargetFallsAndStandsByClipName) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [{"name": "Target", "components": [
        {"type": "Animation", "clips": ["target_down", "target_up"]}]}]})");
    rs::Entity* target = t->find("Target");
    auto* anim = target->getComponent<rs::Animation>();
    ASSERT_EQ(anim->clips.size(), 2u);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->play("target_down"));
    EXPECT_TRUE(anim->isPlaying("target_down"));
    EXPECT_FALSE(anim->isPlaying("target_up"));
    // The extra 0.05 s carries the clock past the end of the clip, so frame rounding cannot leave
    // it just short.
    t.seconds(anim->clipLength("target_down") + 0.05);
    EXPECT_FALSE(anim->isPlaying()) << "a once clip ends by itself";
    EXPECT_NEAR(std::abs(pitchOf(*target)), 90.0f, 0.5f) << "and leaves its last pose";
    EXPECT_TRUE(anim->play("target_up"));
    t.seconds(0.25);
    EXPECT_TRUE(anim->isPlaying("target_up"));
    t.seconds(0.3);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(pitchOf(*target), 0.0f, 0.5f);
    EXPECT_FALSE(anim->play("no_such_clip"));
}

TEST(LegacyAnimation, InlineClipsLoopAndRaiseEvents) {
    rstest::TestEngine t;
    // Event and key times are fractions of the clip length: 0.5 of 0.5 s puts the first mark at
    // 0.25 s.
    t.loadScene(R"({"entities": [{"name": "Light", "components": [
        {"type": "AnimTestClipProbe"},
        {"type": "Animation", "clip": "pulse", "playAutomatically": true, "clips": [
          {"name": "pulse", "length": 0.5, "wrap": "loop",
           "events": [{"time": 0.5, "method": "Mark", "argument": 2.5}],
           "motion": [{"target": ".", "keys": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 0, 0]]]}]}]}]}]})");
    auto* probe = t->find("Light")->getComponent<ClipProbe>();
    auto* anim = t->find("Light")->getComponent<rs::Animation>();
    EXPECT_TRUE(anim->isPlaying("pulse")) << "playAutomatically starts the default clip";
    t.seconds(1.3);  // marks at 0.25, 0.75, 1.25 s
    EXPECT_EQ(probe->args, (std::vector<float>{2.5f, 2.5f, 2.5f}));
    anim->stop();
    // A clip still running would mark twice more in this second, at 1.75 and 2.25 s.
    t.seconds(1);
    EXPECT_EQ(probe->args.size(), 3u);
}

TEST(LegacyAnimation, BadClipDataFailsTheLoadWithItsPath) {
    rstest::TestEngine t;
    std::string error;
    bool ok = t->scenes().loadFromText("T", R"({"entities": [{"name": "X", "components": [
        {"type": "Animation", "clips": [{"name": "a", "wrap": "sometimes"}]}]}]})",
                                       &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("(Animation).clips[0].wrap: expected once, loop, pingPong or clampForever"),
              std::string::npos)
        << error;
    ok = t->scenes().loadFromText("T", R"({"entities": [{"name": "X", "components": [
        {"type": "Animation", "clips": ["no_such_clip"]}]}]})",
                                  &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("animations/no_such_clip.json: cannot open"), std::string::npos) << error;
}

}  // namespace
