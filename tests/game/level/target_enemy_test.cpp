// Practice figures: one hit picks one of four death animations and removes the figure two
// seconds later; a second hit while falling adds a bool but not a later removal.
#include <gtest/gtest.h>

#include <string>

#include "game/level/target_enemy.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// Loads figures from one JSON snippet, sets isHit on their TargetEnemy by hand and steps the
// engine to watch the outcome. A frame must run after loading so the component has found its
// animator, and another after each hit, because the flag is acted on during a frame and not when
// it is set.
const char* kFigure = R"({"name": "Figure", "tag": "Target", "components": [
    {"type": "Animator", "controller": "soldier", "applyRootMotion": false}, {"type": "TargetEnemy"}],
    "children": [{"name": "Body"}]})";

// Each bool adds 0 or 1, so the result runs from 0 to 4; Death2 and Death3 both set give 2.
int deathBools(const rs::Animator& a) {
    int n = 0;
    for (int i = 1; i <= 4; ++i) n += a.getBool("Death" + std::to_string(i));
    return n;
}

TEST(TargetEnemy, OneHitOneDeathAndGoneTwoSecondsLater) {
    rstest::TestEngine te;
    te.loadScene(std::string(R"({"entities": [)") + kFigure + "]}");
    te.frames(1);
    // The Ref turns false once the entity is destroyed, which is how removal is seen; t is a plain
    // pointer and is not used after that.
    rs::Ref<rs::Entity> fig(te->find("Figure"));
    auto* t = fig->getComponent<game::TargetEnemy>();
    ASSERT_NE(t->Anim.get(), nullptr) << "found on the first frame";
    t->isHit = true;
    te.frames(1);
    EXPECT_FALSE(t->isHit) << "consumed";
    EXPECT_EQ(deathBools(*t->Anim), 1);
    EXPECT_TRUE(t->Anim->getBool("Death" + std::to_string(t->randomDeath)));
    // 1.95 s and then 0.1 s more bracket the two-second mark from both sides.
    te.seconds(1.95);
    EXPECT_TRUE(fig);
    te.seconds(0.1);
    EXPECT_FALSE(fig);
}

TEST(TargetEnemy, HitsOnTwoFramesStillRemoveItTwoSecondsAfterTheFirst) {
    rstest::TestEngine te;
    te.loadScene(std::string(R"({"entities": [)") + kFigure + "]}");
    te.frames(1);
    rs::Ref<rs::Entity> fig(te->find("Figure"));
    auto* t = fig->getComponent<game::TargetEnemy>();
    t->isHit = true;
    te.frames(1);
    const double first = te->time().time();
    t->isHit = true;
    te.frames(1);
    // The second hit may draw the same number again, which leaves one bool set, or another number,
    // which makes two.
    const int n = deathBools(*t->Anim);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2);
    while (fig && te->time().time() < first + 3) te.frames(1);
    EXPECT_NEAR(te->time().time() - first, 2.0, 1.5 / 60);
}

TEST(TargetEnemy, TheFourDeathsComeUpAboutEquallyAndNoOther) {
    rstest::TestEngine te;
    int seen[6] = {};
    std::string list;
    for (int i = 0; i < 400; ++i) list += std::string(list.empty() ? "" : ",") + kFigure;
    te.loadScene(R"({"entities": [)" + list + "]}");
    te.frames(1);
    auto figures = te->findObjectsOfType<game::TargetEnemy>();
    ASSERT_EQ(figures.size(), 400u);
    for (auto* f : figures) f->isHit = true;
    te.frames(1);
    // Numbers outside 0 to 5 are folded into slot 0, so the array is never overrun and a stray
    // value still fails the check on that slot.
    for (auto* f : figures) ++seen[f->randomDeath >= 0 && f->randomDeath <= 5 ? f->randomDeath : 0];
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[5], 0);
    for (int d = 1; d <= 4; ++d) {
        // 400 figures over four deaths average 100 each; 61 to 139 pass, wide enough for random
        // spread.
        EXPECT_GT(seen[d], 60) << d;
        EXPECT_LT(seen[d], 140) << d;
    }
}

}  // namespace
