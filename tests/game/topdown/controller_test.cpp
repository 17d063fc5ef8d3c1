// The top-down controller's rules: the movement input's length, the speed of each stance at the
// frame rates the game runs at, the camera-relative frame without a camera of its own, the
// player record between levels, and the game setup's single-player spawn.
#include <gtest/gtest.h>

#include <cmath>

#include "arena_fixture.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_player_info.h"
#include "platform/scene/scene.h"

namespace {

using game::KvTopDownCharController;
using rs::Key;
using tdtest::Arena;

TEST(TopDownController, MovementInputKeepsItsAnalogLengthUpToOneAndZeroStaysZero) {
    const struct {
        float h, v, length;
    } rows[] = {{0, 0, 0}, {0.5f, 0, 0.5f}, {0.3f, 0.4f, 0.5f}, {1, 0, 1}, {1, 1, 1}, {-1, -1, 1}, {2, 0, 1}};
    for (const auto& r : rows) {
        const rs::Vec3 m = KvTopDownCharController::clampedMove(r.h, r.v);
        EXPECT_NEAR(glm::length(m), r.length, 1e-6f) << r.h << " " << r.v;
        EXPECT_FALSE(std::isnan(m.x) || std::isnan(m.z));
    }
    EXPECT_EQ(KvTopDownCharController::clampedMove(std::nanf(""), 1), rs::Vec3(0));
}

TEST(TopDownController, EachStanceMovesAtItsOwnSpeedAtTwentyToAHundredAndFortyFourFramesASecond) {
    // Stance, keys held, speed (units a second) in the arena soldier.
    const struct {
        const char* stance;
        std::vector<Key> keys;
        float speed;
    } stances[] = {{"run", {Key::W}, 4.5f},
                   {"aim", {Key::W, Key::Mouse1}, 3},
                   {"sprint", {Key::W, Key::LeftShift}, 7},
                   {"crouch", {Key::W, Key::C}, 2}};
    for (float fps : {20.0f, 60.0f, 144.0f})
        for (const auto& s : stances) {
            Arena a(false, 1.0f / fps);
            a.place({16, 0, -17});
            for (Key k : s.keys) a.hold(k);
            a.seconds(1);  // the keys' axis ramps up and the stance settles
            const float z = a.character().transform().position().z;
            a.seconds(1);
            EXPECT_NEAR(a.character().transform().position().z - z, s.speed, 0.1f * s.speed)
                << s.stance << " " << fps;
            EXPECT_NEAR(a.controller().stanceSpeed(), s.speed, 1e-5f) << s.stance << " " << fps;
        }
}

TEST(TopDownController, WithoutItsOwnCameraTheControlsFollowTheSharedCameraOrTheWorld) {
    Arena a;
    KvTopDownCharController& c = a.controller();
    c.m_Cam = nullptr;
    EXPECT_EQ(c.cameraRigYaw(), 0);
    rs::Entity& shared = a.e.createEntity("MutiplayerCamera");
    shared.transform().setRotation(rs::math::angleAxis(90, rs::math::kUp));
    // The miss is remembered until whoever made the camera says so, as the game setup does.
    EXPECT_EQ(c.cameraRigYaw(), 0);
    c.SharedCameraChanged();
    EXPECT_NEAR(c.cameraRigYaw(), 90, 1e-3f);
    // "Up" now runs along the shared camera's view, +x.
    const rs::Vec3 start = a.character().transform().position();
    a.hold(Key::W);
    a.seconds(1);
    const rs::Vec3 d = a.character().transform().position() - start;
    EXPECT_GT(d.x, 2);
    EXPECT_NEAR(d.z, 0, 0.1f);
}

TEST(TopDownController, TheRecordStoresEmptySlotsAsNoneAndALoadSkipsWhatTheListLacks) {
    Arena a;
    KvTopDownCharController& c = a.controller();
    game::KvTopDownCharInventory& inv = a.inventory();
    // The arena is single player: the first frame made the record.
    game::KvPlayerInfo* info = game::KvPlayerInfo::player1.get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->entity().name(), "playerInfo_1");
    EXPECT_EQ(info->weapons, (std::vector<int>{0, 1}));
    // An empty slot is saved as -1, with no ammunition.
    rs::Entity* pistol = inv.Weapon[0].get();
    inv.Weapon[0] = nullptr;
    a.e.destroyImmediate(*pistol);
    inv.activeWeapon()->ActualBullets = 7;
    inv.grenadesCount = 1;
    c.SavePlayerInfo();
    EXPECT_EQ(info->weapons, (std::vector<int>{-1, 1}));
    EXPECT_EQ(info->weaponsAmmo, (std::vector<int>{-1, 7}));
    EXPECT_EQ(info->grenades, 1);
    // A load takes only the stored slots that name a weapon of the list.
    info->weapons = {-1, 1, 99};
    inv.InitialWeapons.clear();
    c.LoadPlayerInfo();
    ASSERT_EQ(inv.InitialWeapons.size(), 1u);
    EXPECT_EQ(inv.InitialWeapons[0]->name(), "Rifle");
    EXPECT_EQ(inv.grenadesCount, 1);
    // Only one record lives: a second one removes itself.
    rs::Entity& other = a.e.createEntity("playerInfo_2");
    other.addComponent<game::KvPlayerInfo>();
    EXPECT_TRUE(other.destroyed());
    EXPECT_EQ(game::KvPlayerInfo::player1.get(), info);
}

TEST(TopDownController, TheNextLevelStartsWithTheStoredWeaponsAmmunitionAndGrenades) {
    Arena a;
    game::KvTopDownCharInventory& inv = a.inventory();
    inv.activeWeapon()->ActualBullets = 9;
    inv.activeWeapon()->ActualClips = 1;
    inv.grenadesCount = 2;
    auto* setup = a.e.findObjectOfType<game::KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    // The next single-player level is the arena again.
    setup->levelSettings->availableSinglePlayerLevels = {"TD_Arena", "TD_Arena"};
    const rs::Ref<game::KvTopDownCharInventory> before(&inv);
    setup->LevelDone();
    a.frames(3);
    EXPECT_EQ(before.get(), nullptr) << "a new scene";
    auto* nextSetup = a.e.findObjectOfType<game::KvGameSetup>();
    ASSERT_NE(nextSetup, nullptr);
    EXPECT_EQ(nextSetup->actualLevel, 1);
    game::KvTopDownCharInventory& next = a.inventory();
    ASSERT_NE(next.activeWeapon(), nullptr);
    EXPECT_EQ(next.activeWeapon()->WeaponName, "Rifle");
    EXPECT_EQ(next.activeWeapon()->ActualBullets, 9);
    EXPECT_EQ(next.activeWeapon()->ActualClips, 1);
    EXPECT_EQ(next.grenadesCount, 2);
}

}  // namespace
