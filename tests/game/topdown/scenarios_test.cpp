// The arena played from the keyboard and mouse: walking, sprinting until stamina runs out,
// rolling, crouching under a low roof, aiming and killing a soldier, reloading and the quick
// reload, switching weapons, throwing a grenade, and dying.
#include <gtest/gtest.h>

#include <cmath>

#include "arena_fixture.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/topdown/kv_game_setup.h"
#include "platform/core/message.h"
#include "platform/input/input_tape.h"
#include "platform/scene/dump.h"
#include "platform/scene/scene.h"

namespace {

using rs::Key;
using tdtest::Arena;

float planarDistance(rs::Vec3 a, rs::Vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

TEST(ArenaScenario, TheArenaSpawnsOneArmedPlayerFollowedByItsCamera) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    ASSERT_NE(a.weapon(), nullptr);
    EXPECT_EQ(a.weapon()->entity().name(), "Player_Rifle");
    // The pistol went into slot 0; the rifle, taken second, filled slot 1 and was switched to.
    ASSERT_EQ(inv.Weapon.size(), 2u);
    EXPECT_EQ(inv.actualWeaponTypes, (std::vector<int>{0, 1}));
    EXPECT_EQ(inv.ActiveWeapon, 1);
    EXPECT_FALSE(inv.Weapon[0]->activeSelf());
    // The weapon's loose-on-the-floor collider is off in the hand.
    EXPECT_FALSE(a.weapon()->getComponent<rs::Collider>()->enabled());
    EXPECT_TRUE(a.controller().m_IsGrounded);
    EXPECT_NE(a.controller().m_Cam.get(), nullptr);
    EXPECT_NEAR(a.controller().cameraRigYaw(), 0, 0.01f);
    // Every input name the character reads exists.
    for (const rs::Log::Line& l : a.e.log().lines())
        EXPECT_EQ(l.text.find("no input named"), std::string::npos) << l.text;
}

TEST(ArenaScenario, WalkingNorthRunsAtTheRunSpeedAndTheCameraFollows) {
    Arena a;
    const rs::Vec3 start = a.character().transform().position();
    a.hold(Key::W);
    a.seconds(2);
    const rs::Vec3 end = a.character().transform().position();
    // 4.5 units a second once the key's axis has ramped up (a third of a second).
    EXPECT_NEAR(end.z - start.z, 4.5f * 2, 1.0f);
    EXPECT_NEAR(end.x, start.x, 0.05f);
    EXPECT_GT(a.character().transform().forward().z, 0.95f);
    a.release(Key::W);
    a.seconds(1.5);
    const rs::Vec3 stop = a.character().transform().position();
    EXPECT_LT(planarDistance(a.camera().transform().position(), stop), 0.2f);
    // A diagonal is no faster than a straight run.
    a.hold(Key::W);
    a.hold(Key::D);
    a.seconds(1);
    a.frames(1);
    const float diagonal = planarDistance(a.character().transform().position(), stop);
    EXPECT_LT(diagonal, 4.5f * 1.05f);
}

TEST(ArenaScenario, SprintingDrainsStaminaUntilItRunsOutThenItComesBack) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    a.place({16, 0, -19});
    a.hold(Key::W);
    a.hold(Key::LeftShift);
    a.seconds(1);
    EXPECT_TRUE(a.controller().Sprinting);
    EXPECT_TRUE(inv.UsingStamina);
    EXPECT_NEAR(inv.ActualStamina, 0.75f, 0.03f);
    const float z0 = a.character().transform().position().z;
    a.seconds(0.5);
    EXPECT_NEAR(a.character().transform().position().z - z0, 7 * 0.5f, 0.3f);
    // A second of sprint costs 0.25: it runs out after four seconds.
    double t = a.e.time().time();
    while (a.controller().Sprinting && a.e.time().time() < 8) a.frames(1);
    EXPECT_NEAR(a.e.time().time() - t, 4 - 1.5, 0.3);
    EXPECT_LT(inv.ActualStamina, 0.02f);
    const float z1 = a.character().transform().position().z;
    a.seconds(0.5);
    // Run dry, he runs on (still holding sprint) while stamina comes back...
    EXPECT_NEAR(a.character().transform().position().z - z1, 4.5f * 0.5f, 0.3f);
    EXPECT_FALSE(a.controller().Sprinting);
    // ... and sprints again once it is back to the recover limit (0.5 at 0.25 a second).
    a.seconds(1.7);
    EXPECT_TRUE(a.controller().Sprinting);
    a.release(Key::LeftShift);
    a.release(Key::W);
    a.seconds(1);
    EXPECT_GT(inv.ActualStamina, 0.6f);
}

TEST(ArenaScenario, ARollCostsStaminaMovesTheCharacterAndEndsWithItsClip) {
    Arena a;
    game::KvTopDownCharController& c = a.controller();
    game::KvTopDownCharInventory& inv = a.inventory();
    const float z0 = a.character().transform().position().z;
    a.tap(Key::Space);
    EXPECT_TRUE(c.Rolling);
    EXPECT_FLOAT_EQ(inv.ActualStamina, 0.5f);
    a.seconds(0.8);
    EXPECT_FALSE(c.Rolling);
    EXPECT_GT(a.character().transform().position().z - z0, 2.5f);
    // Stamina must be above the cost: with 0.5 left (it has barely recovered) there is no roll.
    inv.ActualStamina = 0.5f;
    a.tap(Key::Space);
    EXPECT_FALSE(c.Rolling);
    // Recovered, the next roll goes.
    a.seconds(2.5);
    a.tap(Key::Space);
    EXPECT_TRUE(c.Rolling);
}

TEST(ArenaScenario, OnlyACrouchingSoldierGetsUnderTheLowRoofAndStaysCrouchedBeneathIt) {
    Arena a;
    a.place({-13, 0, -12.5f});
    a.hold(Key::W);
    a.seconds(2.5);
    // Standing, the roof stops him at its edge (it starts at z = -9.5).
    EXPECT_LT(a.character().transform().position().z, -9.5f);
    EXPECT_FALSE(a.controller().m_Crouching);
    a.hold(Key::C);
    a.seconds(1);
    EXPECT_TRUE(a.controller().m_Crouching);
    const float under = a.character().transform().position().z;
    EXPECT_GT(under, -9.0f);
    EXPECT_LT(under, -7.0f);
    // Letting go of crouch under the roof keeps him crouched, and he walks on at the crouch speed.
    a.release(Key::C);
    a.seconds(0.2);
    EXPECT_TRUE(a.controller().m_Crouching);
    EXPECT_NEAR(a.controller().stanceSpeed(), 2.0f, 1e-5f);
    a.seconds(3);
    EXPECT_GT(a.character().transform().position().z, -6.0f);
    EXPECT_FALSE(a.controller().m_Crouching);
}

TEST(ArenaScenario, AimingWithTheMouseAndFiringKillsASoldier) {
    Arena a(true);
    rs::Entity* soldier = a.e.find("Enemies/Rifleman2");
    ASSERT_NE(soldier, nullptr);
    auto* ai = soldier->getComponent<game::KvEnemyAI>();
    const rs::Vec3 target = soldier->transform().position();
    a.place(target + rs::Vec3(0, 0, -9));
    a.pointAt(target + rs::Vec3(0, 1.2f, 0));
    a.frames(1);
    a.hold(Key::Mouse1);
    a.seconds(0.5);
    EXPECT_TRUE(a.inventory().Aiming);
    EXPECT_GT(a.character().transform().forward().z, 0.98f);
    a.hold(Key::Mouse0);
    for (int i = 0; i < 600 && ai->actualState != game::KvEnemyAI::Dead; ++i) a.frames(1);
    EXPECT_EQ(ai->actualState, game::KvEnemyAI::Dead);
    EXPECT_LT(a.weapon()->ActualBullets, 30);
    EXPECT_FALSE(a.inventory().isDead);
}

TEST(ArenaScenario, ReloadRefillsTheMagazineAndASecondPressInTheWindowEndsItAtOnce) {
    Arena a;
    game::KvWeapon& rifle = *a.weapon();
    a.hold(Key::Mouse0);
    a.seconds(0.5);
    a.release(Key::Mouse0);
    a.frames(1);
    const int left = rifle.ActualBullets;
    EXPECT_LT(left, 30);
    // Held, the rifle fires at its own rate: 0.12 s a shot.
    EXPECT_NEAR(30 - left, 0.5f / 0.12f, 1.5f);
    a.tap(Key::R);
    EXPECT_TRUE(rifle.Reloading);
    EXPECT_FALSE(a.inventory().CanShoot);
    EXPECT_EQ(rifle.ActualClips, 2);
    // Firing while reloading does nothing.
    a.hold(Key::Mouse0);
    a.frames(5);
    a.release(Key::Mouse0);
    a.seconds(1.8);
    EXPECT_FALSE(rifle.Reloading);
    EXPECT_TRUE(a.inventory().CanShoot);
    EXPECT_EQ(rifle.ActualBullets, 30);
    // Quick reload: the window is 45% to 65% of 1.6 s. A press before it does nothing; one in it
    // ends the reload.
    rifle.ActualBullets = 3;
    a.tap(Key::R);
    a.seconds(0.3);
    a.tap(Key::R);
    EXPECT_TRUE(rifle.Reloading);
    a.seconds(0.5);
    EXPECT_TRUE(rifle.quickReloadActive);
    a.tap(Key::R);
    EXPECT_FALSE(rifle.Reloading);
    EXPECT_EQ(rifle.ActualBullets, 30);
    EXPECT_EQ(rifle.ActualClips, 1);
    EXPECT_TRUE(a.inventory().CanShoot);
}

TEST(ArenaScenario, SwitchingWeaponsIsRateLimitedAndTheWheelSwitchesToo) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    // The start's own switch to the rifle counts for the rate limit.
    a.seconds(0.4);
    a.tap(Key::Q);
    EXPECT_EQ(inv.ActiveWeapon, 0);
    EXPECT_EQ(a.weapon()->WeaponName, "Pistol");
    EXPECT_FALSE(inv.Weapon[1]->activeSelf());
    a.tap(Key::Q);
    EXPECT_EQ(inv.ActiveWeapon, 0) << "a second change within the rate limit";
    a.seconds(0.4);
    a.e.input().push({rs::InputEvent::Scroll, 0, 0, 1});
    a.frames(2);
    EXPECT_EQ(inv.ActiveWeapon, 1);
    EXPECT_EQ(a.weapon()->WeaponName, "Rifle");
    // Holstered, nothing fires.
    a.tap(Key::H);
    EXPECT_FALSE(inv.Weapon[1]->activeSelf());
    const int bullets = a.weapon()->ActualBullets;
    a.hold(Key::Mouse0);
    a.seconds(0.3);
    EXPECT_EQ(a.weapon()->ActualBullets, bullets);
}

TEST(ArenaScenario, AThrowLaunchesAGrenadeFromItsClipAndNoGrenadesMeansNoThrow) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    a.pointAt(a.character().transform().position() + rs::Vec3(0, 0, 12));
    a.frames(2);
    EXPECT_EQ(inv.grenadesCount, 3);
    a.tap(Key::G);
    EXPECT_TRUE(inv.isThrowing);
    a.seconds(0.9);
    EXPECT_FALSE(inv.isThrowing);
    EXPECT_EQ(inv.grenadesCount, 2);
    rs::Entity* grenade = a.e.find("TDGrenade (Clone)");
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->getComponent<game::KvBullet>()->team, inv.team);
    EXPECT_GT(grenade->transform().position().z, a.character().transform().position().z + 1);
    inv.grenadesCount = 0;
    a.seconds(4);
    a.tap(Key::G);
    EXPECT_FALSE(inv.isThrowing);
}

TEST(ArenaScenario, DeathStopsEveryInputAndTellsTheGameSetup) {
    Arena a;
    rs::Entity& hero = a.character();
    game::KvTopDownCharInventory& inv = a.inventory();
    const rs::MessageId team("PlayerTeam"), damage("ApplyDamage");
    hero.sendMessage(team, 1);
    hero.sendMessage(damage, 40);
    hero.sendMessage(damage, 40);
    EXPECT_FALSE(inv.isDead);
    hero.sendMessage(damage, 40);
    EXPECT_TRUE(inv.isDead);
    a.frames(1);
    EXPECT_EQ(hero.getComponent<game::KvTopDownCharController>(), nullptr);
    const rs::Vec3 at = hero.transform().position();
    a.hold(Key::W);
    a.hold(Key::Mouse0);
    a.seconds(0.5);
    EXPECT_LT(planarDistance(hero.transform().position(), at), 0.01f);
    EXPECT_EQ(inv.activeWeapon()->ActualBullets, 30);
    // With lives left the setup's game over comes.
    bool lost = false;
    for (const rs::Log::Line& l : a.e.log().lines()) lost = lost || l.text == "You Lose";
    EXPECT_TRUE(lost);
    EXPECT_NE(a.e.find("TDGameOver (Clone)"), nullptr);
    // Start brings the level back with one life fewer, the player alive again.
    a.release(Key::W);
    a.release(Key::Mouse0);
    a.tap(Key::Return);
    a.frames(2);
    EXPECT_EQ(a.e.find("TDGameOver (Clone)"), nullptr);
    EXPECT_FALSE(a.inventory().isDead);
    auto* setup = a.e.findObjectOfType<game::KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->livesPerPlayer[0], 2);
}

}  // namespace

namespace {

// A fight played from the keyboard and mouse and recorded; its tape replayed on a fresh engine
// gives the same state, frame for frame.
uint64_t playFight(rs::InputTape& tape, bool drive) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    e.setInputTape(&tape);
    e.scenes().load("TD_Arena");
    auto frames = [&](int n) { te.frames(n, 1.0f / 60); };
    frames(3);
    auto press = [&](Key k) {
        if (drive) e.input().pressKey(k);
    };
    auto release = [&](Key k) {
        if (drive) e.input().releaseKey(k);
    };
    if (drive) e.input().moveMouseTo({700, 520});
    press(Key::W);
    frames(60);
    press(Key::Mouse1);
    press(Key::Mouse0);
    frames(90);
    release(Key::Mouse0);
    press(Key::Space);
    frames(2);
    release(Key::Space);
    release(Key::W);
    press(Key::R);
    frames(2);
    release(Key::R);
    frames(60);
    return rs::stateHash(e);
}

TEST(ArenaScenario, ARecordedFightReplaysToTheSameState) {
    const std::string file = rstest::tempDir("td-tape") + "/fight.tape";
    std::string error;
    rs::InputTape::Header header;
    header.scene = "TD_Arena";
    uint64_t recorded = 0;
    {
        auto tape = rs::InputTape::startRecording(file, header, &error);
        ASSERT_NE(tape, nullptr) << error;
        recorded = playFight(*tape, true);
    }
    auto replay = rs::InputTape::openReplay(file, &error);
    ASSERT_NE(replay, nullptr) << error;
    EXPECT_EQ(playFight(*replay, false), recorded);
}

}  // namespace

namespace {

TEST(ArenaScenario, AGamepadMovesWithTheLeftStickAndAimsWithTheRightOne) {
    Arena a;
    game::KvTopDownCharController& c = a.controller();
    rs::Input& in = a.e.input();
    EXPECT_FALSE(c.JoystickEnabled);
    // Right stick to the east, the aim button (LB) held: the stick takes over the aim.
    in.setJoystickAxis(1, 3, 1);
    in.pressKey(rs::joystickButton(1, 4));
    a.seconds(0.6);
    EXPECT_TRUE(c.JoystickEnabled);
    EXPECT_TRUE(a.inventory().Aiming);
    EXPECT_GT(a.character().transform().forward().x, 0.97f);
    // Left stick half forward: half the aiming speed, still facing the stick's way.
    in.setJoystickAxis(1, 1, -0.5f);
    a.seconds(0.5);
    const float z = a.character().transform().position().z;
    a.seconds(1);
    EXPECT_NEAR(a.character().transform().position().z - z, 0.5f * 3, 0.2f);
    EXPECT_GT(a.character().transform().forward().x, 0.97f);
    // The trigger fires.
    const int bullets = a.weapon()->ActualBullets;
    in.setJoystickAxis(1, 9, 1);
    a.seconds(0.3);
    EXPECT_LT(a.weapon()->ActualBullets, bullets);
    // Let go of the stick and move the mouse: the aim is the mouse's again.
    in.setJoystickAxis(1, 3, 0);
    in.moveMouseBy({5, 0});
    a.frames(2);
    EXPECT_FALSE(c.JoystickEnabled);
}

TEST(ArenaScenario, AMeleeWeaponStrikesFromItsClipInsteadOfShooting) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    inv.PickupWeapon(4);  // both slots full: the machete replaces the rifle in the hands
    a.frames(1);
    ASSERT_EQ(a.weapon()->Type, game::KvWeapon::Melee);
    rs::Animator* anim = a.character().getComponent<rs::Animator>();
    a.hold(Key::Mouse0);
    a.frames(3);
    EXPECT_TRUE(anim->isInState("Melee"));
    a.release(Key::Mouse0);
    a.seconds(0.8);
    EXPECT_TRUE(anim->isInState("Grounded"));
    EXPECT_FALSE(a.controller().Rolling);
}

}  // namespace
