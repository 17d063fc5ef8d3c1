// KvGameSetup: the couch modes: who plays on which screen slot, the split-screen viewports, the
// shared camera, frags and the winner banner.
#include <algorithm>
#include <cstdio>

#include "game/topdown/kv_game_setup.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_mutiplayer_cam.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

namespace {

// Gives null for an index outside the list, so callers can pass the -1 of slotOf straight in; an
// empty reference inside the list reads as null too.
template <class T>
T* at(const std::vector<rs::Ref<T>>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)].get() : nullptr;
}

// Does nothing for a null entity or one without a Text, so HUD pieces left out of a scene need no
// check at the call.
void setText(rs::Entity* e, const std::string& s) {
    if (e)
        if (auto* t = e->getComponent<rs::Text>()) t->text = s;
}

// Pads to at least two characters: 7 gives "07", 123 stays "123", and a count of -1 gives "-1".
std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

// ---- who plays where ------------------------------------------------------------------------

int KvGameSetup::MaxPlayersOf(GameMode m) {
    return m == SinglePlayer ? 1 : kMaxPlayers;
}

// One filled entry is enough; missing settings or an empty list count as no selection.
bool KvGameSetup::selectionMade() const {
    const KvPlayerSettings* s = playersSettings.get();
    if (!s) return false;
    return std::any_of(s->selectedCharacters.begin(), s->selectedCharacters.end(),
                       [](const rs::Ref<rs::Entity>& c) { return c.get() != nullptr; });
}

// Lists the joined player indices in ascending order, at most cap of them. With flags {true,
// false, true} and room for both, the result is {0, 2}; a player past the end of the flags has not
// joined. Empty flags mean "take the first count players", so a count of 2 gives {0, 1}.
std::vector<int> KvGameSetup::JoinedPlayers(const std::vector<bool>& flags, int count, int cap) {
    std::vector<int> out;
    for (int i = 0; i < kMaxPlayers && static_cast<int>(out.size()) < cap; ++i) {
        const bool joined = flags.empty()
                                ? i < count
                                : static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
        if (joined) out.push_back(i);
    }
    return out;
}

// Packs the joined players into consecutive screen slots. If players 0 and 2 joined, slotOfPlayer
// holds 0 for player 0, 1 for player 2 and -1 for the others, and joinedCount is 2.
void KvGameSetup::assignSlots() {
    std::vector<bool> joinedFlags;
    // Only a selection made on the selection screen names who joined; a scene started on its own
    // (or by the test keys) plays its own player count from player 1 on.
    if (selectionMade() && !forceOwnPlayerCount_) joinedFlags = playersSettings->playersInGame;
    const std::vector<int> joined = JoinedPlayers(joinedFlags, actualPlayerCount, MaxPlayersOf(mode));
    // Resetting every entry first makes a player who was in an earlier assignment but not in this
    // one read as -1.
    slotOfPlayer.assign(kMaxPlayers, -1);
    for (size_t s = 0; s < joined.size(); ++s)
        slotOfPlayer[static_cast<size_t>(joined[s])] = static_cast<int>(s);
    joinedCount = static_cast<int>(joined.size());
}

int KvGameSetup::slotOf(int index) const {
    return index >= 0 && static_cast<size_t>(index) < slotOfPlayer.size()
               ? slotOfPlayer[static_cast<size_t>(index)]
               : -1;
}

// Each table row serves one player count from 2 to 4 and each entry is x, y, width and height as
// fractions of the screen. With three players, slot 0 gets {0.25, 0.5, 0.5, 0.5}: half the width,
// centred, with the other two side by side in the other half. On a false return out is left as it
// was.
bool KvGameSetup::SplitViewport(int players, int slot, rs::Vec4& out) {
    static const float kViews[3][4][4] = {
        {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, {}, {}},
        {{0.25f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {}},
        {{0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}},
    };
    if (players == 1 && slot == 0) {
        out = {0, 0, 1, 1};
        return true;
    }
    // Keeps both table indices in range, and since slot stays below players, the empty filler
    // entries are never handed out.
    if (players < 2 || players > 4 || slot < 0 || slot >= players) return false;
    const float* r = kViews[players - 2][slot];
    out = {r[0], r[1], r[2], r[3]};
    return true;
}

// In a death match every slot gets a team of its own; in a team match the result is base + 1 or
// base + 2, which FragOf turns back into index 0 or 1. Other modes put everybody on team 0.
int KvGameSetup::TeamOf(GameMode m, int slot, int players) {
    if (m == DeathMatch) return kPlayerTeamBase + slot;
    if (m != TeamDeathMatch) return 0;
    // Four players: the first two against the last two; fewer: the first half (rounded up)
    // against the rest, so two players still face each other.
    const int firstTeam = players >= 4 ? 2 : (players + 1) / 2;
    // With three players firstTeam is (3 + 1) / 2 = 2, so slots 0 and 1 play against slot 2; with
    // two players it is 1.
    return kPlayerTeamBase + (slot < firstTeam ? 1 : 2);
}

// ---- cameras ----------------------------------------------------------------------------------

void KvGameSetup::SetPlayersForCamera() {
    // The list is rebuilt from nothing on each call, so dead players drop out and nobody is listed
    // twice.
    playersForCamera.clear();
    for (int i = 0; i < kMaxPlayers; ++i)
        if (playerAlive(i))
            if (KvTopDownCharInventory* inv = at(playersInventorys, i))
                playersForCamera.emplace_back(&inv->entity());
}

rs::Vec3 KvGameSetup::GetCameraCenter() const {
    // The centre of the living players; with nobody alive, the centre of the spawn points.
    rs::Vec3 sum(0);
    int n = 0;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (playerAlive(i))
            if (const KvTopDownCharInventory* inv = at(playersInventorys, i)) {
                sum += inv->transform().position();
                ++n;
            }
    if (n == 0)
        for (const rs::Ref<rs::Entity>& s : playersSpawnPos)
            if (const rs::Entity* p = s.get()) {
                sum += p->transform().position();
                ++n;
            }
    // With no living player and no spawn point the sum is still zero and is returned as it is,
    // which avoids dividing by zero.
    return n > 0 ? sum / static_cast<float>(n) : sum;
}

// May be called again: an existing shared camera is reused, switched to suit the split-screen
// setting and given the current players and limits. The controllers are told before the
// split-screen return, so they hear of the switch in both layouts.
void KvGameSetup::CreateCamera() {
    SetPlayersForCamera();
    // A split screen draws through the players' own cameras; the shared one waits switched off.
    if (KvTopDownMutiplayerCam* cam = actualCameraScript.get()) cam->entity().setActive(!useSplitScreen);
    // The characters look the shared camera up once; a camera made or switched here is news to them.
    for (const rs::Ref<KvTopDownCharController>& c : playersControllers)
        if (KvTopDownCharController* ctrl = c.get()) ctrl->SharedCameraChanged();
    if (useSplitScreen) return;
    rs::Engine& e = engine();
    // The template is instantiated only while there is no shared camera yet; with no template
    // assigned, the method ends here without one.
    if (!actualCameraScript) {
        rs::Entity* proto = multiplayerCam.get();
        if (!proto) return;
        rs::Entity& made =
            e.instantiate(*proto, GetCameraCenter(), rs::math::fromEuler({0, 45, 0}), &entity());
        made.setName("MutiplayerCamera");
        actualCameraScript = made.getComponentInChildren<KvTopDownMutiplayerCam>(true);
        if (!actualCameraScript) {
            e.log().error("{}: the shared camera template has no KvTopDownMutiplayerCam", entity().path());
            return;
        }
    }
    KvTopDownMutiplayerCam* cam = actualCameraScript.get();
    cam->MultiplayerCam(playersForCamera, actualPlayerCount);
    cam->ResetWalls();
    cam->targetHeightVariation = targetHeightVariation;
    cam->targetHeightDistanceFactor = targetHeightDistanceFactor;
    cam->targetHeightCorrection = targetHeightCorrection;
    cam->useCameraColisions = useSingleScreenCameraLimits;
}

// The player list is refreshed in split screen as well; only the hand-over to the shared camera is
// skipped.
void KvGameSetup::handPlayersToCamera() {
    SetPlayersForCamera();
    if (useSplitScreen) return;
    if (KvTopDownMutiplayerCam* cam = actualCameraScript.get())
        cam->MultiplayerCam(playersForCamera, actualPlayerCount);
}

void KvGameSetup::PlayerSpawned() {
    handPlayersToCamera();
}

// ---- frags ----------------------------------------------------------------------------------

KvGameSetup::FragResult KvGameSetup::FragOf(GameMode m, int team) {
    // Player teams start at kPlayerTeamBase, so soldiers, turrets, props and traps (teams 0 to 3)
    // never read as a player. A negative team is the complement of the killer's own team: a
    // self-kill or a kill by a team mate.
    FragResult r;
    // The complement is used rather than a minus sign because it is negative even for team 0,
    // which becomes -1. Team 5 arrives as -6, and ~-6 is 5 again.
    const bool own = team < 0;
    const int t = own ? ~team : team;
    if (m == DeathMatch) {
        const int index = t - kPlayerTeamBase;
        if (index < 0 || index >= kMaxPlayers) return r;
        r.kind = own ? FragResult::PlayerLoses : FragResult::PlayerScores;
        r.index = index;
    } else if (m == TeamDeathMatch) {
        // The extra 1 undoes the numbering of TeamOf, where the two sides are base + 1 and base +
        // 2, giving 0 and 1 as indices into teamFrags.
        const int index = t - kPlayerTeamBase - 1;
        if (index < 0 || index >= 2) return r;
        r.kind = own ? FragResult::TeamLoses : FragResult::TeamScores;
        r.index = index;
    }
    return r;
}

// Frags count only while the match runs. Winning moves the stage to EndedMatch, so a later kill
// changes neither the score nor the winner. A self-kill or team kill takes a point off and can
// bring the count below zero.
void KvGameSetup::NewFrag(int team) {
    if (stage != inGame) return;
    rs::Engine& e = engine();
    const FragResult r = FragOf(mode, team);
    switch (r.kind) {
        case FragResult::None:
            return;
        case FragResult::PlayerScores:
        case FragResult::PlayerLoses: {
            int& frags = playersFrags[static_cast<size_t>(r.index)];
            if (r.kind == FragResult::PlayerLoses) {
                frags -= 1;
                e.log().info("EnemyTeam Game {}", r.index);
            } else {
                frags += 1;
            }
            // The read-out is refreshed before the win check, so the deciding frag is on screen
            // when the banner appears.
            UpdateFragHUD();
            if (frags >= fragsToWin) SetPlayerWin(r.index);
            return;
        }
        case FragResult::TeamScores:
        case FragResult::TeamLoses: {
            int& frags = teamFrags[static_cast<size_t>(r.index)];
            frags += r.kind == FragResult::TeamLoses ? -1 : 1;
            e.log().info("Frag By {}", r.index);
            UpdateFragHUD();
            if (frags >= fragsToWin) SetTeamWin(r.index);
            return;
        }
    }
}

// The stage changes and the enemies stop before the banner is looked up, so the match ends even in
// a scene without one.
void KvGameSetup::showWinner(const std::string& text, int colorIndex, bool team) {
    stage = EndedMatch;
    CallEnemiesToStop();
    rs::Entity* banner = playerWinsText.get();
    if (!banner) return;
    banner->setActive(true);
    if (auto* t = banner->getComponent<rs::Text>()) {
        t->text = text;
        if (const KvPlayerSettings* ps = playerSettings.get()) {
            // The index is checked against the chosen palette; when it holds no such colour, the
            // text keeps the one it has.
            const std::vector<rs::Color>& colors = team ? ps->teamColor : ps->playerColor;
            if (colorIndex >= 0 && static_cast<size_t>(colorIndex) < colors.size())
                t->color = colors[static_cast<size_t>(colorIndex)];
        }
    }
}

void KvGameSetup::SetPlayerWin(int player) {
    // Players are indexed from 0 but shown from 1, so index 0 reads "Player 1 Wins".
    showWinner("Player " + std::to_string(player + 1) + " Wins", player, false);
}

void KvGameSetup::SetTeamWin(int team) {
    engine().log().info("Wining Team {}", team);
    showWinner(team == 0 ? "RED TEAM WINS" : "BLUE TEAM WINS", team, true);
}

// Writes team totals in a team match and player lines in a death match, and leaves the HUD alone
// in other modes.
void KvGameSetup::UpdateFragHUD() {
    if (mode == TeamDeathMatch) {
        for (int t = 0; t < 2; ++t)
            setText(at(teamfragCounter, t), twoDigits(teamFrags[static_cast<size_t>(t)]));
        return;
    }
    if (mode != DeathMatch) return;
    // The read-outs are laid out by screen slot, so a player who did not join leaves no gap.
    for (int i = 0; i < kMaxPlayers; ++i) {
        const int slot = slotOf(i);
        if (slot < 0) continue;
        // The slot picks the read-out, the player index picks the label and the score: player
        // index 2 in slot 1 with 7 frags puts "P3 07" into the second counter.
        setText(at(fragCounter, slot),
                "P" + std::to_string(i + 1) + " " + twoDigits(playersFrags[static_cast<size_t>(i)]));
    }
}

// Shows the group of counters that fits the mode. Each group is switched through the parent of its
// first counter, so the counters of a group need a common parent for this to reach them all.
void KvGameSetup::OrganizeFragHUD() {
    rs::Entity* players = at(fragCounter, 0);
    rs::Entity* teams = at(teamfragCounter, 0);
    rs::Transform* playersParent = players ? players->transform().parent() : nullptr;
    rs::Transform* teamsParent = teams ? teams->transform().parent() : nullptr;
    const bool teamMatch = mode == TeamDeathMatch;
    if (playersParent) playersParent->entity().setActive(!teamMatch && mode == DeathMatch);
    if (teamsParent) teamsParent->entity().setActive(teamMatch);
    if (teamMatch || mode != DeathMatch) {
        UpdateFragHUD();
        return;
    }
    if (joinedCount <= 1) engine().log().info("Un Solo player");
    const KvPlayerSettings* ps = playerSettings.get();
    // All counters are blanked first, so slots that nobody fills show no leftover text.
    for (int slot = 0; slot < static_cast<int>(fragCounter.size()); ++slot)
        setText(at(fragCounter, slot), "");
    for (int i = 0; i < kMaxPlayers; ++i) {
        const int slot = slotOf(i);
        rs::Entity* counter = at(fragCounter, slot);
        // A player who did not join has slot -1, which at() turns into null.
        if (!counter || joinedCount <= 1) continue;
        if (auto* t = counter->getComponent<rs::Text>()) {
            t->text = "P" + std::to_string(i + 1) + " " + twoDigits(playersFrags[static_cast<size_t>(i)]);
            // The colour follows the player index, not the slot, so a player keeps the same colour
            // whoever else joined.
            if (ps && static_cast<size_t>(i) < ps->playerColor.size())
                t->color = ps->playerColor[static_cast<size_t>(i)];
        }
    }
}

}  // namespace game
