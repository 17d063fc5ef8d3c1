// Tower defence: the rule that decides the match, and the shipped map played from the menu to a
// loss (the walkers left alone reach the tower) and to a win (every walker shot down).
#include <gtest/gtest.h>

#include "game/common/messages.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_main_menu.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_mutiplayer_cam.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/rendering/rendering.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

using game::KvGameSetup;
using Outcome = KvGameSetup::DefenceOutcome;

TEST(TowerDefence, TheMatchIsLostAtTheTowerAndHeldOnlyWhenEveryWalkerIsSpent) {
    struct Case {
        int left;
        bool atTarget, targetGone, spendable;
        Outcome want;
    };
    const Case cases[] = {
        {12, false, false, true, Outcome::Playing},
        {1, false, false, true, Outcome::Playing},
        {0, false, false, true, Outcome::Held},
        {3, true, false, true, Outcome::Lost},
        {0, true, false, true, Outcome::Lost},  // the last walker got there: still lost
        {5, false, true, true, Outcome::TargetGone},
        {0, false, false, false, Outcome::Playing},  // a spawner without a count never runs dry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left, at target " << c.atTarget);
        KvGameSetup::DefenceCount n;
        n.walkersLeft = c.left;
        n.atTarget = c.atTarget;
        n.targetGone = c.targetGone;
        n.spendable = c.spendable;
        EXPECT_EQ(KvGameSetup::DefenceOutcomeOf(n), c.want);
    }
}

struct Defence {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    static constexpr float dt = 1.0f / 20;
    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(e.scenes().loadNow(scene, &error)) << error;
        te.frames(1, dt);
    }
    void tap(rs::Key k) {
        e.input().pressKey(k);
        te.frames(1, dt);
        e.input().releaseKey(k);
        te.frames(1, dt);
    }
    KvGameSetup& setup() { return *e.findObjectOfType<KvGameSetup>(); }
    std::string text(const std::string& path) {
        rs::Entity* en = e.find(path);
        auto* t = en ? en->getComponent<rs::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    std::string endTitle() {
        rs::Entity* over = setup().actualGameOverUI.get();
        rs::Transform* t = over ? over->transform().find("Canvas/Title") : nullptr;
        return t ? t->entity().getComponent<rs::Text>()->text : "<none>";
    }
    std::vector<game::KvEnemyAI*> walkers() { return e.findObjectsOfType<game::KvEnemyAI>(); }
};

TEST(TowerDefence, TheMenuLeadsTwoPlayersOntoTheMapUnderTheSharedCamera) {
    Defence d;
    d.load("TD_Menu");
    auto* menu = d.e.findObjectOfType<game::KvMainMenu>();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 4; ++i) d.tap(rs::Key::S);
    ASSERT_EQ(menu->menuSelected, 4);
    d.tap(rs::Key::E);
    d.te.frames(2, d.dt);
    ASSERT_EQ(d.e.scenes().activeName(), "TD_Select");
    d.tap(rs::Key::Return);           // player 1 joins
    d.tap(rs::joystickButton(2, 7));  // player 2 joins
    d.tap(rs::Key::E);
    d.tap(rs::joystickButton(2, 1));
    d.te.frames(2, d.dt);
    ASSERT_EQ(d.e.scenes().activeName(), "TD_TowerDefence");
    KvGameSetup& s = d.setup();
    EXPECT_EQ(s.mode, KvGameSetup::TowerDefense);
    EXPECT_EQ(s.joinedCount, 2);
    ASSERT_TRUE(s.playerAlive(0));
    ASSERT_TRUE(s.playerAlive(1));
    rs::Entity* shared = d.e.find("GameSetup/MutiplayerCamera");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getComponent<game::KvTopDownMutiplayerCam>()->playersGO.size(), 2u);
    EXPECT_EQ(d.text("HUD/Defence"),
              "HOLD THE TOWER: stop every walker before it gets there\nWalkers left 12");
}

TEST(TowerDefence, WalkersLeftAloneReachTheTowerAndTheMatchIsLost) {
    Defence d;
    d.load("TD_TowerDefence");
    KvGameSetup& s = d.setup();
    ASSERT_EQ(s.stage, KvGameSetup::inGame);
    // Nobody shoots: the first walkers walk their lanes (about 40 units at 1.55 a second).
    for (int i = 0; i < 20 * 60 && s.stage == KvGameSetup::inGame; ++i) d.te.frames(1, d.dt);
    ASSERT_EQ(s.stage, KvGameSetup::EndedMatch);
    EXPECT_EQ(d.endTitle(), "THE TOWER IS LOST");
    // The walker that got there stands within its attack distance of the tower, and everything stopped.
    const rs::Vec3 tower = d.e.find("Floor/Tower")->transform().position();
    bool near = false;
    for (game::KvEnemyAI* ai : d.walkers())
        if (ai->towerDefenseStage == 2)
            near = near || glm::length(ai->transform().position() - tower) < ai->attackDistance;
    EXPECT_TRUE(near);
    for (const rs::Ref<game::KvEnemySpawner>& sp : s.enemySpawners) EXPECT_FALSE(sp->SpawnerEnabled);
    // Start plays the map again.
    d.tap(rs::Key::Return);
    d.te.frames(2, d.dt);
    EXPECT_EQ(d.setup().stage, KvGameSetup::inGame);
}

TEST(TowerDefence, ShootingDownEveryWalkerHoldsTheTowerAndAFallenDefenderComesBackOnStart) {
    Defence d;
    d.load("TD_TowerDefence");
    KvGameSetup& s = d.setup();
    for (const rs::Ref<game::KvEnemySpawner>& sp : s.enemySpawners) {
        sp->SpawnStartDelay = 0;
        sp->SpawnRate = 0.5f;
    }
    // A defender caught by a blast comes back at a spawn point on its own Start.
    s.playersInventorys[1]->entity().sendMessage(game::msg::ApplyDamage, 100000);
    d.te.frames(1, d.dt);
    ASSERT_FALSE(s.playerAlive(1));
    d.tap(rs::joystickButton(2, 7));
    EXPECT_TRUE(s.playerAlive(1));

    int shot = 0;
    for (int i = 0; i < 20 * 60 && s.stage == KvGameSetup::inGame; ++i) {
        for (game::KvEnemyAI* ai : d.walkers())
            if (!ai->dead && ai->Health > 0) {
                EXPECT_TRUE(ai->towerDefenseAI);
                ai->entity().sendMessage(game::msg::ApplyDamage, 100000);
                ++shot;
            }
        d.te.frames(1, d.dt);
        if (s.stage == KvGameSetup::inGame && shot == 6) {
            const std::string hud = d.text("HUD/Defence");
            EXPECT_EQ(hud.substr(hud.find('\n') + 1), "Walkers left 06");
        }
    }
    ASSERT_EQ(s.stage, KvGameSetup::EndedMatch);
    EXPECT_EQ(shot, 12);
    EXPECT_EQ(d.endTitle(), "TOWER HELD");
}

// The map is winnable with the defenders' own guns: player 1 aims with the mouse through the shared
// camera at the nearest walker and holds fire (the rifle reloads by itself), and when the last
// magazine is spent walks back to the ammunition box by the tower, takes it with E and returns to its post.
TEST(TowerDefence, PlayerOneHoldsTheTowerWithTheRifleAndTheAmmunitionBoxes) {
    Defence d;
    d.load("TD_TowerDefence");
    KvGameSetup& s = d.setup();
    rs::Entity* shared = d.e.find("GameSetup/MutiplayerCamera");
    ASSERT_NE(shared, nullptr);
    rs::Camera* cam = shared->getComponentInChildren<rs::Camera>();
    ASSERT_NE(cam, nullptr);
    game::KvTopDownCharInventory& me = *s.playersInventorys[0];
    const rs::Vec3 post = me.transform().position();
    const rs::Vec3 boxAt = d.e.find("Supplies/SupplySouth")->transform().position();
    rs::Input& in = d.e.input();
    in.pressKey(rs::Key::Mouse1);
    int boxes = 0;
    bool resupplying = false;
    for (int i = 0; i < 20 * 240 && s.stage == KvGameSetup::inGame; ++i) {
        const rs::Vec3 at = me.transform().position();
        game::KvEnemyAI* nearest = nullptr;
        for (game::KvEnemyAI* ai : d.walkers())
            if (!ai->dead && ai->Health > 0 &&
                (!nearest || glm::length(ai->transform().position() - at) <
                                 glm::length(nearest->transform().position() - at)))
                nearest = ai;
        const game::KvWeapon* gun = me.activeWeapon();
        ASSERT_NE(gun, nullptr);
        const bool dry = gun->ActualBullets == 0 && gun->ActualClips == 0;
        if (dry) resupplying = true;
        // Walk with the keys toward the box or back to the post (the shared camera looks north:
        // W is +z, D is +x).
        const rs::Vec3 goal = resupplying ? boxAt : post;
        const rs::Vec3 to = goal - at;
        auto steer = [&](rs::Key k, bool on) { on ? in.pressKey(k) : in.releaseKey(k); };
        steer(rs::Key::D, to.x > 0.3f);
        steer(rs::Key::A, to.x < -0.3f);
        steer(rs::Key::W, to.z > 0.3f);
        steer(rs::Key::S, to.z < -0.3f);
        if (resupplying && me.PickupObj) {
            in.pressKey(rs::Key::E);
            d.te.frames(1, d.dt);
            in.releaseKey(rs::Key::E);
            if (!(gun->ActualBullets == 0 && gun->ActualClips == 0)) {
                ++boxes;
                resupplying = false;
            }
        }
        if (nearest) {
            const rs::Vec3 p = cam->worldToScreenPoint(nearest->transform().position());
            in.moveMouseTo({p.x, p.y});
        }
        if (nearest && !resupplying)
            in.pressKey(rs::Key::Mouse0);
        else
            in.releaseKey(rs::Key::Mouse0);
        d.te.frames(1, d.dt);
    }
    for (rs::Key k : {rs::Key::Mouse0, rs::Key::Mouse1, rs::Key::W, rs::Key::A, rs::Key::S, rs::Key::D})
        in.releaseKey(k);
    ASSERT_EQ(s.stage, KvGameSetup::EndedMatch);
    EXPECT_EQ(d.endTitle(), "TOWER HELD");
    EXPECT_GT(boxes, 0);
}

TEST(TowerDefence, PastTheLastLevelOfItsListTheGameGoesBackToTheMenu) {
    Defence d;
    d.load("TD_TowerDefence");
    KvGameSetup& s = d.setup();
    ASSERT_EQ(s.levelSettings->availableTowerDefenseLevels.size(), 1u);
    s.LevelDone();
    d.te.frames(2, d.dt);
    EXPECT_EQ(d.e.scenes().activeName(), "TD_Menu");
}

}  // namespace
