// The couch modes: who plays on which screen slot, the split-screen viewports, frag attribution,
// the shared camera's height bands, and played flows of the title, the menu, the selection
// screen and a death match to its winner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/common/messages.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_bullet.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_main_menu.h"
#include "game/topdown/kv_player_selection.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_camera.h"
#include "game/topdown/kv_top_down_char_controller.h"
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
using Json = nlohmann::json;

// JoinedPlayers and SplitViewport are called without a scene or an engine. In a joined list the
// position is the screen slot and the value is the zero-based player, so {true, false, true,
// false} gives {0, 2}: player index 2 sits in slot 1, with no gap for the one who stayed out.
TEST(CouchTest, JoinedPlayersTakeCompactSlotsAndEachSlotItsViewport) {
    // count matters when inGame is empty, and cap cuts the list from its end: four joined players
    // with a cap of 1 leave {0}.
    struct Case {
        std::vector<bool> inGame;
        int count, cap;
        std::vector<int> joined;
    };
    const Case cases[] = {
        {{true, false, true, false}, 0, 4, {0, 2}},  // players 1 and 3: slots 0 and 1
        {{false, true, false, true}, 0, 4, {1, 3}},
        {{true, true, true, true}, 0, 1, {0}},  // single player takes one
        {{}, 3, 4, {0, 1, 2}},                  // no selection: the scene's count
        {{false, false, false, false}, 0, 4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(KvGameSetup::JoinedPlayers(c.inGame, c.count, c.cap), c.joined);

    // rect holds x, y, width and height as fractions of the screen. With three players slot 0 is
    // centred in its half, from 0.25 to 0.75 across, and the other two share the half at y 0.
    struct View {
        int players, slot;
        bool has;
        rs::Vec4 rect;
    };
    const View views[] = {
        {1, 0, true, {0, 0, 1, 1}},
        {2, 0, true, {0, 0, 0.5f, 1}},
        {2, 1, true, {0.5f, 0, 0.5f, 1}},
        {2, 2, false, {}},
        {3, 0, true, {0.25f, 0.5f, 0.5f, 0.5f}},
        {3, 1, true, {0, 0, 0.5f, 0.5f}},
        {3, 2, true, {0.5f, 0, 0.5f, 0.5f}},
        {4, 0, true, {0, 0.5f, 0.5f, 0.5f}},
        {4, 1, true, {0.5f, 0.5f, 0.5f, 0.5f}},
        {4, 2, true, {0, 0, 0.5f, 0.5f}},
        {4, 3, true, {0.5f, 0, 0.5f, 0.5f}},
        {5, 0, false, {}},
        {0, 0, false, {}},
    };
    for (const View& v : views) {
        SCOPED_TRACE(testing::Message() << v.players << " players, slot " << v.slot);
        // Starts from a value that no row expects, so a call that returns true without writing the
        // rectangle fails. For refused slots the content of r is left unchecked.
        rs::Vec4 r(-1);
        EXPECT_EQ(KvGameSetup::SplitViewport(v.players, v.slot, r), v.has);
        if (v.has) {
            EXPECT_EQ(r, v.rect);
        }
    }
}

// FragOf turns the team number a victim was last told into a score change. A kill by the victim's
// own side arrives as the bitwise complement of the team number: ~1 is -2, and a second ~ gives 1
// back, so one int carries both the team and the fact that it was an own-side kill.
TEST(CouchTest, FragsGoOnlyToPlayerTeamsAndAnOwnSideKillCostsTheKillerOne) {
    using R = KvGameSetup::FragResult;
    // The rows are written relative to the base, so they hold for whatever value it has as long as
    // the small team numbers 0, 1 and 3 stay outside the player range.
    const int base = KvGameSetup::kPlayerTeamBase;
    struct Case {
        KvGameSetup::GameMode mode;
        int team;
        R::Kind kind;
        // Zero-based, and -1 whenever kind is None. In a death match it is the player, team minus
        // base; in a team death match it is the side, team minus base minus 1, so base + 2 gives
        // 1.
        int index;
    };
    const Case cases[] = {
        {KvGameSetup::DeathMatch, base + 0, R::PlayerScores, 0},
        {KvGameSetup::DeathMatch, base + 3, R::PlayerScores, 3},
        {KvGameSetup::DeathMatch, ~(base + 2), R::PlayerLoses, 2},  // own grenade
        {KvGameSetup::DeathMatch, 1, R::None, -1},                  // a soldier
        {KvGameSetup::DeathMatch, 3, R::None, -1},                  // a turret or a barrel
        {KvGameSetup::DeathMatch, 0, R::None, -1},                  // the players' side
        {KvGameSetup::DeathMatch, base + 4, R::None, -1},           // out of range
        {KvGameSetup::DeathMatch, ~1, R::None, -1},
        {KvGameSetup::TeamDeathMatch, base + 1, R::TeamScores, 0},
        {KvGameSetup::TeamDeathMatch, base + 2, R::TeamScores, 1},
        {KvGameSetup::TeamDeathMatch, ~(base + 2), R::TeamLoses, 1},  // a team mate's shot
        {KvGameSetup::TeamDeathMatch, 1, R::None, -1},
        {KvGameSetup::TeamDeathMatch, base + 3, R::None, -1},
        {KvGameSetup::Coop, base, R::None, -1},
        {KvGameSetup::Survival, 1, R::None, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", team " << c.team);
        const R r = KvGameSetup::FragOf(c.mode, c.team);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.index, c.index);
    }
    // Teams: two against two with four players; with fewer the first half against the rest.
    EXPECT_EQ(KvGameSetup::TeamOf(KvGameSetup::TeamDeathMatch, 1, 4), base + 1);
    // Player index 2 of four is the first one past the half (4 / 2 = 2), so it opens the second
    // team.
    EXPECT_EQ(KvGameSetup::TeamOf(KvGameSetup::TeamDeathMatch, 2, 4), base + 2);
    // With two players the first half is index 0 alone, so index 1 is already on the second team.
    EXPECT_EQ(KvGameSetup::TeamOf(KvGameSetup::TeamDeathMatch, 1, 2), base + 2);
    // Outside team play the player count does not matter here: the team is the base plus the
    // player index, which is the number FragOf turns back into index 2.
    EXPECT_EQ(KvGameSetup::TeamOf(KvGameSetup::DeathMatch, 2, 3), base + 2);
}

// A shared camera from the shipped template over bare player markers.
struct CamScene {
    // Must stay declared before e: members are initialised in the order of declaration, and e
    // binds to the engine that te owns.
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    game::KvTopDownMutiplayerCam* cam = nullptr;
    std::vector<rs::Ref<rs::Entity>> players;
    CamScene() {
        // The markers carry nothing but a name, since the camera needs only their positions here.
        // P1 to P4 are looked up again by the same names below.
        Json entities = Json::array();
        for (int i = 0; i < 4; ++i) entities.push_back({{"name", "P" + std::to_string(i + 1)}});
        te.loadScene(Json{{"entities", entities}}.dump());
        rs::Entity* made = e.scenes().instantiateTemplate("td/mutiplayer_camera");
        cam = made ? made->getComponent<game::KvTopDownMutiplayerCam>() : nullptr;
        // The game setup's values.
        cam->targetHeightVariation = {8, 50};
        cam->targetHeightDistanceFactor = 1;
        cam->targetHeightCorrection = -3;
        for (int i = 0; i < 4; ++i) players.emplace_back(e.find("P" + std::to_string(i + 1)));
    }
    // Players along x, `spread` apart end to end.
    void handOver(int n, float spread) {
        // Even spacing from x = 0 to x = spread: three players 24 apart stand at 0, 12 and 24. The
        // n > 1 check keeps a single player from dividing zero by zero.
        for (int i = 0; i < n; ++i)
            players[static_cast<size_t>(i)]->transform().setPosition(
                {n > 1 ? spread * static_cast<float>(i) / static_cast<float>(n - 1) : 0, 0, 0});
        // Hands over the first n markers only. The rest stay where an earlier step put them and
        // must not count towards the spread.
        cam->MultiplayerCam({players.begin(), players.begin() + n}, n);
    }
};

// The steps run in order on one camera, because the height it falls back to is state left by
// earlier steps. Reordering or removing a row changes what the later rows should expect.
TEST(CouchTest, TheSharedCameraRisesWithTheSpreadInsideEachCountsBand) {
    // The distance factor is 1, so an accepted spread becomes the offset as it is. At 20 apart the
    // offset goes from -2 to 20; at 30 it becomes 30 and 20 is remembered; 60 is beyond the limit
    // of 50, so the offset returns to 20.
    struct Step {
        int n;
        float spread;
        bool walls;
        float offset;  // expected after the hand-over
    };
    // The bands: 8 to 50 for two, 16 to 50 for three, 20 to 50 for four.
    const Step steps[] = {
        {1, 0, false, -2},   // one player: -2 whatever the spread
        {2, 20, false, 20},  // in band (the offset before, -2, is kept as the last height)
        {2, 30, false, 30},  // in band (last height 20)
        {2, 60, false, 20},  // out of band: back to the last height
        {3, 12, false, 20},  // under three's band: unchanged
        {3, 24, false, 24}, {4, 18, false, 24},  // under four's band
        {4, 36, false, 36}, {4, 49, true, 49},   // walls do not hold three or four back
        {2, 30, true, 49},                       // but a two-player camera with walls keeps its height
    };
    CamScene s;
    ASSERT_NE(s.cam, nullptr);
    // Remembers the target of the first step, to prove that later hand-overs move that entity
    // instead of making a new one.
    rs::Entity* firstTarget = nullptr;
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::Message() << st.n << " players " << st.spread << " apart");
        // Set before the hand-over, which is where the camera decides whether to take the new
        // height.
        s.cam->useCameraColisions = st.walls;
        s.handOver(st.n, st.spread);
        EXPECT_FLOAT_EQ(s.cam->targetHeightOffset, st.offset);
        EXPECT_FLOAT_EQ(s.cam->MostDistantPlayer(), st.n > 1 ? st.spread : 0);
        // The target sits at the centre moved by the correction; the same entity every time.
        ASSERT_TRUE(s.cam->multiplayerCamTarget);
        if (!firstTarget) firstTarget = s.cam->multiplayerCamTarget.get();
        EXPECT_EQ(s.cam->multiplayerCamTarget.get(), firstTarget);
        // The players stand from 0 to spread on x, so their centre is at half the spread.
        const rs::Vec3 centre(st.n > 1 ? st.spread / 2 : 0, 0, 0);
        // The correction of -3 is subtracted on all three axes, and only with more than one
        // player: two players 20 apart have their centre at (10, 0, 0) and the target at (13, 3,
        // 3).
        const rs::Vec3 want = st.n == 1 ? centre : centre + rs::Vec3(3);
        EXPECT_NEAR(glm::length(firstTarget->transform().position() - want), 0, 1e-4f);
        // There are four bounds whatever the number of players, including one.
        EXPECT_EQ(s.cam->cameraBounds.size(), 4u);
    }
}

// ---- played flows ---------------------------------------------------------------------------

struct Couch {
    // Declared before e for the same reason as in CamScene: the reference needs a finished engine
    // holder.
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    // The settings are an asset and not part of a scene, so a choice made in one scene is still
    // there in the next. The menu writes TypeSelected for the selection screen this way, and some
    // tests set it by hand before a load.
    game::KvPlayerSettings& settings() {
        return *e.scenes().assetAs<game::KvPlayerSettings>("td_player_settings");
    }
    // A failed ASSERT here leaves this function only, not the test that called it, so callers
    // check what they look up afterwards.
    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(e.scenes().loadNow(scene, &error)) << error;
        te.frames(1);
    }
    // Down for one frame and up for one frame. Without the frame after the release, two taps of
    // the same key in a row would reach the game as one long press, and the second menu step would
    // be lost.
    void tap(rs::Key k) {
        e.input().pressKey(k);
        te.frames(1);
        e.input().releaseKey(k);
        te.frames(1);
    }
    // Runs frames until a requested scene load has happened.
    void settle() { te.frames(2); }
    std::string text(const std::string& path) {
        rs::Entity* en = e.find(path);
        auto* t = en ? en->getComponent<rs::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

// Follows one choice through four scenes: the title, the menu, the selection and the match. Player
// 2 stays out on purpose, so that player index, screen slot and player number all differ for
// player 3 (2, 1 and 3).
TEST(CouchTest, TitleMenuAndSelectionLeadTwoPlayersIntoADeathMatchWithTheirCharacters) {
    Couch c;
    c.load("TD_Title");
    c.tap(rs::Key::Return);
    c.settle();
    ASSERT_EQ(c.e.scenes().activeName(), "TD_Menu");
    auto* menu = c.e.findObjectOfType<game::KvMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actualMenus.size(), 6u);
    EXPECT_EQ(menu->menuSelected, 0);
    // Two single steps down from entry 0 reach entry 2, the death match.
    c.tap(rs::Key::S);
    c.tap(rs::Key::S);
    EXPECT_EQ(menu->menuSelected, 2);
    c.tap(rs::Key::E);
    c.settle();
    ASSERT_EQ(c.e.scenes().activeName(), "TD_Select");
    EXPECT_EQ(c.settings().TypeSelected, game::KvPlayerSettings::DeathMatch);

    auto* sel = c.e.findObjectOfType<game::KvPlayerSelection>();
    ASSERT_NE(sel, nullptr);
    c.tap(rs::Key::Return);           // player 1 joins
    c.tap(rs::joystickButton(3, 7));  // player 3 joins, leaving 2 out
    EXPECT_EQ(sel->playerCount, 2);
    // The count has to reach the settings, since the selection screen is gone once the match
    // loads.
    EXPECT_EQ(c.settings().finalPlayerCount, 2);
    c.tap(rs::Key::D);  // player 1 browses to the next character
    // Indexed by player and not by slot: player 3 is at index 2 even though only two have joined.
    EXPECT_EQ(sel->actualPlayerSelected[0], 1);
    EXPECT_EQ(sel->actualPlayerSelected[2], 0);
    // The second press must not be counted as another player being ready. If it were, two ready
    // for two joined would start the match without player 3.
    c.tap(rs::Key::E);  // player 1 ready, twice: still one ready
    c.tap(rs::Key::E);
    EXPECT_EQ(sel->playerReadyCount, 1);
    EXPECT_EQ(c.e.scenes().activeName(), "TD_Select");
    c.tap(rs::joystickButton(3, 1));  // player 3 ready ("Use3")
    c.settle();
    ASSERT_EQ(c.e.scenes().activeName(), "TD_DeathMatch");

    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    // Indexed by player, giving the screen slot, with -1 for those who did not join: player 3 has
    // slot 1.
    EXPECT_EQ(setup->slotOfPlayer, (std::vector<int>{0, -1, 1, -1}));
    ASSERT_NE(setup->playerEntity(0), nullptr);
    EXPECT_EQ(setup->playerEntity(1), nullptr);
    ASSERT_NE(setup->playerEntity(2), nullptr);
    // Player 1 browsed one step to character 1, the Scout; player 3 kept character 0, the Soldier.
    EXPECT_EQ(setup->playersInventorys[0]->characterName, "Scout");
    EXPECT_EQ(setup->playersInventorys[2]->characterName, "Soldier");
    EXPECT_EQ(setup->playersInventorys[2]->screenSlot, 1);
    // playerNmb counts from 1, while the arrays and the slots count from 0.
    EXPECT_EQ(setup->playersControllers[2]->playerNmb, 3);
    // Player 3 stands on the second spawn point, and its read-out is the second.
    EXPECT_NEAR(glm::length(setup->playersInventorys[2]->transform().position() -
                            c.e.find("SpawnPoints/P2")->transform().position()),
                0, 0.5f);
    EXPECT_EQ(c.text("MatchHUD/PlayerFrags/P1"), "P1 00");
    // The read-out is chosen by slot but labelled by player, so the second one, named P2, shows
    // P3.
    EXPECT_EQ(c.text("MatchHUD/PlayerFrags/P2"), "P3 00");
    // One shared camera over both.
    rs::Entity* shared = c.e.find("GameSetup/MutiplayerCamera");
    ASSERT_NE(shared, nullptr);
    // The camera is given the two who joined, without empty places for players 2 and 4.
    EXPECT_EQ(shared->getComponent<game::KvTopDownMutiplayerCam>()->playersGO.size(), 2u);
}

TEST(CouchTest, ADeathMatchIsPlayedToTenFragsAndTheWinnerBannerShows) {
    Couch c;
    c.load("TD_DeathMatch");
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    // The match scene is loaded directly, so no selection was made and two players come from the
    // scene's own setup.
    ASSERT_EQ(setup->joinedCount, 2);
    // find passes over switched-off entities, so null stands for hidden here. The banner has to be
    // looked up again once it shows.
    rs::Entity* banner = c.e.find("MatchHUD/WinText");
    EXPECT_EQ(banner, nullptr) << "the banner waits hidden";
    // Kills player 2 once and brings it back. The victim is fetched on each call, so no pointer is
    // kept across a respawn. It cannot be used for the deciding kill, because it ends by pressing
    // start and expecting a living player.
    auto killPlayer2 = [&](int killerTeam) {
        game::KvTopDownCharInventory* victim = setup->playersInventorys[1].get();
        ASSERT_NE(victim, nullptr);
        // The team must be told before the damage: the damage message holds only an amount, so at
        // the moment of death the frag goes by the last team received.
        victim->entity().sendMessage(game::msg::PlayerTeam, killerTeam);
        victim->entity().sendMessage(game::msg::ApplyDamage, 100000);
        c.te.frames(1);
        EXPECT_FALSE(setup->playerAlive(1));
        c.tap(rs::joystickButton(2, 7));  // back at a random spawn point
        ASSERT_TRUE(setup->playerAlive(1));
    };
    const int p1 = setup->playersInventorys[0]->team;
    const int p2 = setup->playersInventorys[1]->team;
    killPlayer2(1);    // a soldier's shot: no frag
    killPlayer2(~p2);  // player 2's own grenade: one down
    // The soldier's kill changed nothing and the grenade took one from player 2, so player 1 still
    // needs the full ten.
    EXPECT_EQ(setup->playersFrags, (std::vector<int>{0, -1, 0, 0}));
    // Nine frags leave player 1 one short, so the match must still be running after the loop.
    for (int k = 0; k < 9; ++k) killPlayer2(p1);
    EXPECT_EQ(c.text("MatchHUD/PlayerFrags/P1"), "P1 09");
    EXPECT_EQ(setup->stage, KvGameSetup::inGame);
    // The tenth kill is written out without the start press of killPlayer2, because pressing start
    // after the end opens a new match and would hide the banner before it is checked.
    game::KvTopDownCharInventory* victim = setup->playersInventorys[1].get();
    victim->entity().sendMessage(game::msg::PlayerTeam, p1);
    victim->entity().sendMessage(game::msg::ApplyDamage, 100000);
    c.te.frames(1);
    EXPECT_EQ(setup->stage, KvGameSetup::EndedMatch);
    banner = c.e.find("MatchHUD/WinText");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(c.text("MatchHUD/WinText"), "Player 1 Wins");
    EXPECT_EQ(banner->getComponent<rs::Text>()->color, c.settings().playerColor[0]);
    // Start after the end begins a new match from nothing.
    c.tap(rs::Key::Return);
    EXPECT_EQ(setup->stage, KvGameSetup::inGame);
    // Player 2's -1 is cleared as well, not just the winner's ten.
    EXPECT_EQ(setup->playersFrags, (std::vector<int>{0, 0, 0, 0}));
}

// Each player's weapon panel as laid out on screen.
std::vector<rs::PixelRect> hudPanels(KvGameSetup& setup, int players) {
    // A player whose bar, panel or rectangle is missing adds no entry. The list then comes out
    // short, and the caller's size check reports it.
    std::vector<rs::PixelRect> out;
    for (int i = 0; i < players; ++i) {
        game::KvTopDownCharInventory* inv = setup.playersInventorys[static_cast<size_t>(i)].get();
        rs::Entity* bar = inv ? inv->HUDWeaponBulletsBar.get() : nullptr;
        // The panel is reached as the parent of the bullets bar, so moving that bar to another
        // parent in the HUD changes what is measured.
        rs::Transform* panel = bar ? bar->transform().parent() : nullptr;
        auto* rect = panel ? panel->entity().getComponent<rs::RectTransform>() : nullptr;
        if (rect) out.push_back(rect->screenRect());
    }
    return out;
}

// The comparisons are strict, so panels that merely touch do not overlap: with one from 0 to 100
// and the next starting at 100, 100 < 100 is false.
bool overlap(const rs::PixelRect& a, const rs::PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The players' HUD panels sit side by side (shared screen) or one in each quarter (split screen),
// never on top of each other.
TEST(CouchTest, EveryPlayersHudPanelHasAPlaceOfItsOwn) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split screen" : "shared screen");
        Couch c;
        c.load("TD_DeathMatch");
        auto* setup = c.e.findObjectOfType<KvGameSetup>();
        ASSERT_NE(setup, nullptr);
        const int players = split ? 4 : 2;
        // The shared-screen case uses the two-player match the scene starts with. The split case
        // needs a new match, and the flag has to be set first because the cameras and panels are
        // arranged when the match is made.
        if (split) {
            setup->useSplitScreen = true;
            setup->NewMultiplayerMatch(4);
        }
        c.te.frames(2);
        const std::vector<rs::PixelRect> panels = hudPanels(*setup, players);
        ASSERT_EQ(panels.size(), static_cast<size_t>(players));
        // Compares each pair once, starting b after a, so a panel is not tested against itself.
        // Four panels make six pairs.
        for (size_t a = 0; a < panels.size(); ++a)
            for (size_t b = a + 1; b < panels.size(); ++b)
                EXPECT_FALSE(overlap(panels[a], panels[b])) << "panels " << a << " and " << b;
    }
}

TEST(CouchTest, FourPlayersInSplitScreenEachGetTheirQuarterAndTheSharedCameraWaits) {
    Couch c;
    c.load("TD_DeathMatch");
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    // Set before the new match, which reads it when it gives out the cameras.
    setup->useSplitScreen = true;
    setup->NewMultiplayerMatch(4);
    c.te.frames(1);
    ASSERT_EQ(setup->joinedCount, 4);
    std::vector<rs::Vec4> rects;
    for (int i = 0; i < 4; ++i) {
        game::KvTopDownCharController* ctrl = setup->playersControllers[static_cast<size_t>(i)].get();
        ASSERT_NE(ctrl, nullptr);
        game::KvTopDownCamera* rig = ctrl->CamScript.get();
        ASSERT_NE(rig, nullptr);
        EXPECT_TRUE(rig->entity().activeInHierarchy());
        rects.push_back(rig->rigCamera()->rect);
        rs::Vec4 want;
        // The expected rectangle comes from the same function the setup offers, so this checks
        // that player i's camera really received slot i. The numbers themselves are checked in the
        // viewport table of the first test.
        ASSERT_TRUE(KvGameSetup::SplitViewport(4, i, want));
        EXPECT_EQ(rects.back(), want);
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) EXPECT_NE(rects[a], rects[b]);
    rs::Entity* shared = c.e.find("GameSetup/MutiplayerCamera");
    // Null means switched off here, as find does not return inactive entities.
    EXPECT_EQ(shared, nullptr) << "the shared camera is switched off";
}

}  // namespace

namespace {

// Lives, respawn place and the end of the try are checked on one run. The order of the deaths
// matters: first one player falls and returns, then both are down at once.
TEST(CouchTest, ACoopPlayerWhoFallsComesBackBesideATeamMateAndOnlyATeamWipeEndsTheTry) {
    Couch c;
    c.load("TD_Arena");
    // With the enemies switched off they cannot kill a player between the scripted deaths, which
    // would upset the count of lives.
    for (auto* ai : c.e.findObjectsOfType<game::KvEnemyAI>()) ai->entity().setActive(false);
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    // The mode is changed before the match is made, so that the new match starts under the coop
    // rules.
    setup->mode = KvGameSetup::Coop;
    setup->NewMultiplayerMatch(2);
    c.te.frames(1);
    ASSERT_TRUE(setup->playerAlive(0));
    ASSERT_TRUE(setup->playerAlive(1));
    // Read after the new match has started, so the later comparison needs no fixed number of
    // lives.
    const int lives = setup->livesPerPlayer[1];
    auto kill = [&](int i) {
        setup->playersInventorys[static_cast<size_t>(i)]->entity().sendMessage(game::msg::ApplyDamage,
                                                                               100000);
        c.te.frames(1);
    };
    kill(1);
    EXPECT_FALSE(setup->playerAlive(1));
    EXPECT_EQ(setup->actualGameOverUI.get(), nullptr) << "player 1 still stands";
    c.tap(rs::joystickButton(2, 7));
    ASSERT_TRUE(setup->playerAlive(1));
    EXPECT_EQ(setup->livesPerPlayer[1], lives - 1);
    // The team mate has not moved, so being within 2 units shows that the player came back beside
    // it and not at some spawn point.
    EXPECT_LT(glm::length(setup->playersInventorys[1]->transform().position() -
                          setup->playersInventorys[0]->transform().position()),
              2.0f);
    // Player 2 is alive again, so this death alone must not end the try. The next one leaves
    // nobody standing.
    kill(0);
    EXPECT_EQ(setup->actualGameOverUI.get(), nullptr);
    kill(1);
    ASSERT_NE(setup->actualGameOverUI.get(), nullptr);
    EXPECT_TRUE(setup->actualGameOverUI->activeInHierarchy());
    rs::Transform* title = setup->actualGameOverUI->transform().find("Canvas/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->entity().getComponent<rs::Text>()->text, "YOU DIED");
}

}  // namespace

namespace {

// ---- shakes ---------------------------------------------------------------------------------

struct Rigs {
    std::vector<game::KvTopDownCamera*> cams;  // each player's rig, then the shared camera (or null)
    // Clears both kinds of shake, so that a following check sees only what the next event caused.
    void calm() {
        for (game::KvTopDownCamera* c : cams)
            if (c) c->isShaking = c->isExpShaking = false;
    }
    // A null camera counts as not shaken and still keeps its place, so the result can be compared
    // by position: player 1, player 2, shared.
    std::vector<bool> blasted() const {
        std::vector<bool> out;
        for (game::KvTopDownCamera* c : cams) out.push_back(c && c->isExpShaking);
        return out;
    }
    std::vector<bool> shot() const {
        std::vector<bool> out;
        for (game::KvTopDownCamera* c : cams) out.push_back(c && c->isShaking);
        return out;
    }
};

// A two-player death match, split or under the shared camera, with the rigs settled on their
// players.
Rigs twoPlayerRigs(Couch& c, bool split) {
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    setup->useSplitScreen = split;
    setup->NewMultiplayerMatch(2);
    // The rigs need time to reach their players. A blast is judged by what each camera sees, so
    // testing while they still travel would give other results.
    c.te.seconds(1.5);
    Rigs r;
    for (int i = 0; i < 2; ++i)
        r.cams.push_back(setup->playersControllers[static_cast<size_t>(i)]->CamScript.get());
    // May be null in split screen, which blasted() and shot() accept. Under the shared camera it
    // is required, as checked next.
    r.cams.push_back(setup->actualCameraScript.get());
    if (!split) {
        EXPECT_NE(r.cams.back(), nullptr);
    }
    r.calm();
    return r;
}

TEST(CouchTest, ABlastShakesEveryCameraThatSeesItAndAShotOnlyTheShootersOwn) {
    using V = std::vector<bool>;
    // Each mode gets its own engine and scene, so no shake or camera carries over from the other.
    for (bool split : {true, false}) {
        SCOPED_TRACE(split ? "split screen" : "shared camera");
        Couch c;
        c.load("TD_DeathMatch");
        Rigs rigs = twoPlayerRigs(c, split);
        auto* setup = c.e.findObjectOfType<KvGameSetup>();
        // Taken after the rigs have settled, so these are the places the cameras are looking at.
        const rs::Vec3 p1 = setup->playerEntity(0)->transform().position();
        const rs::Vec3 p2 = setup->playerEntity(1)->transform().position();
        // Split screen: each player's quarter sees its own player only; the shared camera sees
        // both. Nobody sees a blast far off the arena.
        struct Case {
            rs::Vec3 at;
            V shaken;
        };
        // Under the shared camera the players' own rigs are expected to stay still, so one blast
        // moves one camera and not three.
        const Case cases[] = {
            {p1, split ? V{true, false, false} : V{false, false, true}},
            {p2, split ? V{false, true, false} : V{false, false, true}},
            {{400, 0, 400}, V{false, false, false}},
        };
        for (const Case& k : cases) {
            rigs.calm();
            game::kv::ShakeCamerasThatSee(c.e, k.at, 3, 0.5f);
            EXPECT_EQ(rigs.blasted(), k.shaken) << k.at.x << ", " << k.at.z;
        }
        // A real grenade going off beside player 2 goes through the same rule.
        rigs.calm();
        rs::Entity* grenade = c.e.scenes().instantiateTemplate("td/grenade");
        ASSERT_NE(grenade, nullptr);
        grenade->transform().setPosition(p2 + rs::Vec3(1.5f, 0.3f, 0));
        // Without speed it stays beside player 2, so the blast happens where only player 2's
        // quarter sees it.
        grenade->getComponent<game::KvBullet>()->BulletSpeed = 0;  // dropped, not thrown
        // Long enough for the grenade to go off by itself, and short enough for the shake flag to
        // be still set when it is read.
        c.te.seconds(3.1);
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would split the macro's arguments.
        EXPECT_EQ(rigs.blasted(), split ? (V{false, true, false}) : (V{false, false, true}));
        // Player 1's shot shakes the camera player 1 is seen through.
        rigs.calm();
        game::KvWeapon* gun = setup->playersInventorys[0]->activeWeapon();
        ASSERT_NE(gun, nullptr);
        // Fires the weapon directly, so the result does not depend on input or aim.
        gun->Shoot();
        EXPECT_EQ(rigs.shot(), split ? (V{true, false, false}) : (V{false, false, true}));
    }
    // With both players side by side, both quarters see the blast.
    Couch c;
    c.load("TD_DeathMatch");
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    setup->useSplitScreen = true;
    setup->NewMultiplayerMatch(2);
    c.te.frames(1);
    const rs::Vec3 p1 = setup->playerEntity(0)->transform().position();
    setup->playerEntity(1)->transform().setPosition(p1 + rs::Vec3(1.5f, 0, 0));
    // Player 2 was moved by hand, so its rig needs this time to follow before its quarter shows
    // player 1's place.
    c.te.seconds(2);
    Rigs rigs = {
        {setup->playersControllers[0]->CamScript.get(), setup->playersControllers[1]->CamScript.get()}};
    rigs.calm();
    game::kv::ShakeCamerasThatSee(c.e, p1, 3, 0.5f);
    EXPECT_EQ(rigs.blasted(), (V{true, true}));
}

// ---- team death match, colours, mouse and pads -------------------------------------------------

// The torso's drawn colour: the first of the character's recoloured meshes.
rs::Color torsoColor(const game::KvTopDownCharInventory& inv) {
    // The fallback of -1 in each channel matches no colour the tests expect, so a character
    // without meshes fails the comparison instead of reading a missing element.
    return inv.MeshRenderers.empty() || !inv.MeshRenderers[0] ? rs::Color{-1, -1, -1, -1}
                                                              : inv.MeshRenderers[0]->drawnMaterial().color();
}

TEST(CouchTest, TwoPlayersPickTeamDeathMatchFromTheMenuAndPlayItToTheTeamBanner) {
    Couch c;
    c.load("TD_Menu");
    auto* menu = c.e.findObjectOfType<game::KvMainMenu>();
    ASSERT_NE(menu, nullptr);
    // The highlight wraps around: one step up from 0 gives 5.
    c.tap(rs::Key::W);  // up from the first entry: the last, the sixth
    EXPECT_EQ(menu->menuSelected, 5);
    c.tap(rs::Key::E);
    c.settle();
    ASSERT_EQ(c.e.scenes().activeName(), "TD_Select");
    EXPECT_EQ(c.settings().TypeSelected, game::KvPlayerSettings::TeamDeathMatch);
    c.tap(rs::Key::Return);
    c.tap(rs::joystickButton(2, 7));
    c.tap(rs::Key::E);
    c.tap(rs::joystickButton(2, 1));
    c.settle();
    ASSERT_EQ(c.e.scenes().activeName(), "TD_TeamDeathMatch");

    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->joinedCount, 2);
    const int red = setup->playersInventorys[0]->team;
    const int blue = setup->playersInventorys[1]->team;
    // Two players are split one to a side, so the team numbers are base + 1 and base + 2, and
    // their colours are entries 0 and 1 of teamColor.
    EXPECT_EQ(red, KvGameSetup::kPlayerTeamBase + 1);
    EXPECT_EQ(blue, KvGameSetup::kPlayerTeamBase + 2);
    // Each side wears its team's colour.
    EXPECT_EQ(torsoColor(*setup->playersInventorys[0]), c.settings().teamColor[0]);
    EXPECT_EQ(torsoColor(*setup->playersInventorys[1]), c.settings().teamColor[1]);
    EXPECT_EQ(c.text("MatchHUD/TeamFrags/Red"), "00");

    // Like killPlayer2 of the death match, but it returns once the match has ended, before the
    // start press that would open a new one. That lets the same helper deliver the winning kill.
    auto killBlue = [&](int killerTeam) {
        game::KvTopDownCharInventory* victim = setup->playersInventorys[1].get();
        ASSERT_NE(victim, nullptr);
        victim->entity().sendMessage(game::msg::PlayerTeam, killerTeam);
        victim->entity().sendMessage(game::msg::ApplyDamage, 100000);
        c.te.frames(1);
        if (setup->stage != KvGameSetup::inGame) return;
        c.tap(rs::joystickButton(2, 7));
        ASSERT_TRUE(setup->playerAlive(1));
    };
    killBlue(~blue);  // blue's own grenade costs blue one
    EXPECT_EQ(setup->teamFrags, (std::vector<int>{0, -1}));
    // Starts at 1 and so makes fragsToWin - 1 kills, leaving red one short. Blue's own grenade
    // gave red nothing.
    for (int k = 1; k < setup->fragsToWin; ++k) killBlue(red);
    // The read-out pads to two digits, as "00" above shows, and to_string does not, so this
    // comparison needs fragsToWin to be at least 11.
    EXPECT_EQ(c.text("MatchHUD/TeamFrags/Red"), std::to_string(setup->fragsToWin - 1));
    EXPECT_EQ(setup->stage, KvGameSetup::inGame);
    EXPECT_EQ(c.e.find("MatchHUD/WinText"), nullptr);
    killBlue(red);
    EXPECT_EQ(setup->stage, KvGameSetup::EndedMatch);
    rs::Entity* banner = c.e.find("MatchHUD/WinText");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(c.text("MatchHUD/WinText"), "RED TEAM WINS");
    EXPECT_EQ(banner->getComponent<rs::Text>()->color, c.settings().teamColor[0]);
}

TEST(CouchTest, SelectionPreviewsWearTheirPlayersColourExceptInSinglePlayer) {
    const rs::Key starts[] = {rs::Key::Return, rs::joystickButton(2, 7), rs::joystickButton(3, 7),
                              rs::joystickButton(4, 7)};
    for (auto mode : {game::KvPlayerSettings::DeathMatch, game::KvPlayerSettings::SinglePlayer}) {
        SCOPED_TRACE(mode);
        Couch c;
        // Must come before the load, because the selection screen takes its mode from the
        // settings.
        c.settings().TypeSelected = mode;
        c.load("TD_Select");
        auto* sel = c.e.findObjectOfType<game::KvPlayerSelection>();
        ASSERT_NE(sel, nullptr);
        for (rs::Key k : starts) c.tap(k);
        // All four press start in both modes; in single player only the first is let in.
        const int joined = mode == game::KvPlayerSettings::SinglePlayer ? 1 : 4;
        ASSERT_EQ(sel->playerCount, joined);
        for (int x = 0; x < joined; ++x) {
            rs::Entity* preview = sel->actualPlayerPrefabs[static_cast<size_t>(x)].get();
            ASSERT_NE(preview, nullptr);
            const auto* inv = preview->getComponent<game::KvTopDownCharInventory>();
            ASSERT_NE(inv, nullptr);
            // In single player the preview must keep the colour of its own material. With more
            // players the same mesh is drawn in the player's colour instead.
            const rs::Color own{0.2f, 0.32f, 0.55f, 1};  // the soldier's uniform
            EXPECT_EQ(torsoColor(*inv), joined == 1 ? own : c.settings().playerColor[static_cast<size_t>(x)])
                << "spot " << x + 1;
        }
        if (joined > 1) {
            // Browsing shows the next character in the same colour.
            c.tap(rs::Key::D);
            // Fetched again after browsing, because the step puts another character's preview in
            // this place.
            const auto* inv = sel->actualPlayerPrefabs[0]->getComponent<game::KvTopDownCharInventory>();
            EXPECT_EQ(inv->characterName, "Scout");
            EXPECT_EQ(torsoColor(*inv), c.settings().playerColor[0]);
        }
    }
}

TEST(CouchTest, TheMouseOverAnEntryHighlightsItWithoutTheAnimationAndAClickLoadsIt) {
    Couch c;
    c.load("TD_Menu");
    auto* menu = c.e.findObjectOfType<game::KvMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actualMenus.size(), 6u);
    c.te.frames(1);
    // Screen rectangles and mouse positions share one coordinate system here, so the centre can be
    // passed straight to EntryAt and to the mouse.
    auto centreOf = [&](int i) {
        const rs::PixelRect r =
            menu->actualMenus[static_cast<size_t>(i)]->getComponent<rs::RectTransform>()->screenRect();
        return rs::Vec2(r.x + r.width / 2, r.y + r.height / 2);
    };
    EXPECT_EQ(menu->EntryAt({5, 5}), -1);  // the screen's corner holds no entry
    for (int i = 0; i < 6; ++i) EXPECT_EQ(menu->EntryAt(centreOf(i)), i);
    c.e.input().moveMouseTo(centreOf(3));
    c.te.frames(2);
    EXPECT_EQ(menu->menuSelected, 3);
    EXPECT_FALSE(menu->actualMenus[3]->getComponent<game::KvTitleID>()->animate);
    // A resting pointer leaves the keys their say.
    c.tap(rs::Key::S);
    // The pointer still lies on entry 3 but has not moved, so the key's step from 3 to 4 must
    // last.
    EXPECT_EQ(menu->menuSelected, 4);
    // Four pixels are enough: the highlight is taken back by movement, not by reaching a different
    // entry.
    c.e.input().moveMouseTo(centreOf(3) + rs::Vec2(4, 0));
    c.te.frames(1);
    EXPECT_EQ(menu->menuSelected, 3);
    c.tap(rs::Key::Mouse0);
    c.settle();
    EXPECT_EQ(c.e.scenes().activeName(), "TD_Select");
    // The click must load the entry under the pointer, 3, and not 4, which the key had chosen
    // before.
    EXPECT_EQ(c.settings().TypeSelected, game::KvPlayerSettings::Survival);
}

// The main menu listens to pad 1 alone, while the selection screen gives each pad to its own
// player. Pad 3 moves nothing in either place, as player 3 has not joined.
TEST(CouchTest, OnlyPadOnesStickMovesPlayerOnesMenuHighlightAndBrowsing) {
    struct Case {
        int pad;
        int p1Moves, p2Moves;  // highlight or character steps for player 1, character steps for player 2
    };
    const Case cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 0, 0}};
    // Pushes the stick fully and lets it return to the middle, with a frame for each, so that one
    // push is one step and the next push starts from rest.
    auto push = [](Couch& c, int pad, int axis) {
        c.e.input().setJoystickAxis(pad, axis, 1);
        c.te.frames(1);
        c.e.input().setJoystickAxis(pad, axis, 0);
        c.te.frames(1);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << k.pad);
        Couch c;
        c.load("TD_Menu");
        auto* menu = c.e.findObjectOfType<game::KvMainMenu>();
        ASSERT_NE(menu, nullptr);
        push(c, k.pad, 1);  // the left stick down
        EXPECT_EQ(menu->menuSelected, k.p1Moves);
        // Set by hand, since this test leaves the menu without choosing an entry. Two players can
        // join only in a mode for several.
        c.settings().TypeSelected = game::KvPlayerSettings::DeathMatch;
        c.load("TD_Select");
        auto* sel = c.e.findObjectOfType<game::KvPlayerSelection>();
        c.tap(rs::Key::Return);
        c.tap(rs::joystickButton(2, 7));
        ASSERT_EQ(sel->playerCount, 2);
        push(c, k.pad, 0);  // the left stick right
        EXPECT_EQ(sel->actualPlayerSelected[0], k.p1Moves);
        EXPECT_EQ(sel->actualPlayerSelected[1], k.p2Moves);
    }
}

// Player 1 of a two-player death match and the camera it is seen through: its own rig in split
// screen, the shared camera otherwise.
void playerOneAndView(Couch& c, bool split, game::KvTopDownCharController*& p1, rs::Camera*& view) {
    auto* setup = c.e.findObjectOfType<KvGameSetup>();
    p1 = setup->playersControllers[0].get();
    // The shared camera's script and the camera itself may sit on different entities, so the
    // camera is searched for from the script's entity downwards.
    view = split ? p1->CamScript->rigCamera()
                 : setup->actualCameraScript->entity().getComponentInChildren<rs::Camera>();
}

TEST(CouchTest, PlayerOnesMouseAimsThroughTheCameraThePlayerIsSeenThrough) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split screen" : "shared camera");
        Couch c;
        c.load("TD_DeathMatch");
        twoPlayerRigs(c, split);
        game::KvTopDownCharController* p1 = nullptr;
        rs::Camera* view = nullptr;
        playerOneAndView(c, split, p1, view);
        ASSERT_NE(view, nullptr);
        const rs::Vec3 target = p1->transform().position() + rs::Vec3(3, 0, 2);
        // Goes the opposite way to the game: a ground point is projected to the screen, the mouse
        // is put there, and the aim has to come back to the same point. That works only if the
        // game aims through this same camera.
        const rs::Vec3 screen = view->worldToScreenPoint(target);
        c.e.input().moveMouseTo({screen.x, screen.y});
        c.te.frames(2);
        ASSERT_FALSE(p1->JoystickEnabled) << "the mouse took over the aim";
        const rs::Vec3 aim = p1->AimTargetVisual->transform().position();
        // Only x and z are compared; the height of the aim marker is left open.
        EXPECT_NEAR(aim.x, target.x, 0.3f);
        EXPECT_NEAR(aim.z, target.z, 0.3f);
    }
}

// The keys move player 1 along the screen of the camera it is seen through, W up and D right, in
// split screen and under the shared camera (whose rig is turned against its view). The screen's
// up on the ground is where the camera's forward and up lean; its right is the camera's right.
TEST(CouchTest, TheKeysMovePlayerOneAlongTheScreenItIsSeenOn) {
    // Drops the height and scales to length 1, so that the dot product further down is the cosine
    // of the angle between two ground directions. The input must have some ground part, or there
    // is no length to divide by.
    auto flat = [](rs::Vec3 v) { return glm::normalize(rs::Vec2(v.x, v.z)); };
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split screen" : "shared camera");
        Couch c;
        c.load("TD_DeathMatch");
        twoPlayerRigs(c, split);
        game::KvTopDownCharController* p1 = nullptr;
        rs::Camera* view = nullptr;
        playerOneAndView(c, split, p1, view);
        ASSERT_NE(view, nullptr);
        const rs::Transform& eye = view->transform();
        for (rs::Key k : {rs::Key::W, rs::Key::D}) {
            SCOPED_TRACE(k == rs::Key::W ? "W" : "D");
            const rs::Vec3 from = p1->transform().position();
            c.e.input().pressKey(k);
            c.te.seconds(0.8);
            c.e.input().releaseKey(k);
            // Lets the player come to rest, so that what remains of W's movement does not tilt the
            // direction measured for D.
            c.te.seconds(0.5);
            const rs::Vec3 moved = p1->transform().position() - from;
            ASSERT_GT(glm::length(moved), 1.0f);
            // Neither axis is enough alone: looking straight down, forward has no ground part, and
            // looking level, up has none. At 60 degrees down they give 0.5 and about 0.87 the same
            // way, so the sum is well defined for both views.
            const rs::Vec2 want = k == rs::Key::W ? flat(eye.forward() + eye.up()) : flat(eye.right());
            // Allows 10 degrees to either side, as cos 10 is about 0.985. A movement along the
            // axes of a rig turned further than that against its view would fail.
            EXPECT_GT(glm::dot(flat(moved), want), std::cos(10.0f * rs::math::kDegToRad))
                << "moved " << moved.x << ", " << moved.z << ", the screen's way " << want.x << ", "
                << want.y;
        }
    }
}

}  // namespace
