// The pop-up target: down on a hit, up again after the delay drawn on the frame of the hit, deaf
// to hits while down, and ready again afterwards.
#include <gtest/gtest.h>

#include "game/fpweapons/target_script.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

TEST(PopupTarget, FallsOnAHitAndStandsUpOnceAfterTheDrawnDelay) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"name": "Popup", "tag": "Target", "components": [
        {"type": "Animation", "clips": ["target_down", "target_up"]},
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "TargetScript", "minTime": 0.5, "maxTime": 1.5, "upSound": "target_up", "downSound": "target_down",
         "audioSource": "Popup"}]}]})");
    te.frames(1);
    rs::Entity* e = te->find("Popup");
    auto* t = e->getComponent<game::TargetScript>();
    auto* anim = e->getComponent<rs::Animation>();
    auto* src = e->getComponent<rs::AudioSource>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        t->isHit = true;
        te.frames(1);
        const float delay = t->randomTime;  // drawn on the frame of the hit
        EXPECT_GE(delay, 0.5f);
        EXPECT_LE(delay, 1.5f);
        EXPECT_TRUE(t->routineStarted);
        EXPECT_TRUE(anim->isPlaying("target_down"));
        EXPECT_EQ(src->clip->name(), "target_down");
        EXPECT_TRUE(src->isPlaying());
        const double down = te->time().time();
        te.frames(2);
        t->isHit = true;  // a second hit while down changes nothing
        te.frames(1);
        EXPECT_TRUE(t->routineStarted);
        while (t->isHit && te->time().time() < down + 3) te.frames(1);
        EXPECT_NEAR(te->time().time() - down, delay, 1.5 / 60);
        EXPECT_TRUE(anim->isPlaying("target_up"));
        EXPECT_EQ(src->clip->name(), "target_up");
        EXPECT_FALSE(t->routineStarted);
        te.seconds(0.6);  // let it stand fully before the next round
    }
    EXPECT_NEAR(e->transform().eulerAngles().x, 0, 0.5f) << "upright again";
}

}  // namespace
