// KvGameSetup: the type table, the first frame, spawning, lives and deaths, the game over and the
// end of a level. The survival waves are in kv_game_setup_survival.cpp.
#include "game/topdown/kv_game_setup.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_enemy_spawner.h"
#include "game/enemy/kv_survival_waves_setup.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_objectives_manager.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_camera.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_top_down_mutiplayer_cam.h"
#include "game/topdown/kv_utils.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/rendering/rendering.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvGameSetup, "KvGameSetup") {
    using G = KvGameSetup;
    t.field("mode", &G::mode);
    t.field("actualPlayerCount", &G::actualPlayerCount);
    t.field("playersPrefabs", &G::playersPrefabs);
    t.field("actualPlayerPrefabs", &G::actualPlayerPrefabs);
    t.field("playersControllers", &G::playersControllers);
    t.field("playersInventorys", &G::playersInventorys);
    t.field("playersForCamera", &G::playersForCamera);
    t.field("playersSpawnPos", &G::playersSpawnPos);
    t.field("spawnPointFull", &G::spawnPointFull);
    // Two separate references with nearly the same name: start() takes the chosen characters and
    // player count from playersSettings, while StartGame() and SpawnPlayer() read lives and
    // colours from playerSettings. A scene has to set both.
    t.field("playersSettings", &G::playersSettings);
    t.field("levelSettings", &G::levelSettings);
    t.field("weaponList", &G::weaponList);
    t.field("weaponNames", &G::weaponNames);
    t.field("stage", &G::stage);
    t.field("actualLevel", &G::actualLevel);
    t.field("pickups", &G::pickups);
    t.field("playersDeathPos", &G::playersDeathPos);
    t.field("useLives", &G::useLives);
    t.field("livesPerPlayer", &G::livesPerPlayer);
    t.field("playerReachedEndZone", &G::playerReachedEndZone);
    t.field("LevelCompleteUI", &G::LevelCompleteUI);
    t.field("GameOverUI", &G::GameOverUI);
    t.field("actualGameOverUI", &G::actualGameOverUI);
    t.field("fragsToWin", &G::fragsToWin);
    t.field("fragCounter", &G::fragCounter);
    t.field("playersFrags", &G::playersFrags);
    t.field("playerWinsText", &G::playerWinsText);
    t.field("playerSettings", &G::playerSettings);
    t.field("teamfragCounter", &G::teamfragCounter);
    t.field("teamFrags", &G::teamFrags);
    t.field("survivalStage", &G::survivalStage);
    t.field("survivalSetup", &G::survivalSetup);
    t.field("enemySpawners", &G::enemySpawners);
    t.field("actualWave", &G::actualWave);
    t.field("actualWaveHUD", &G::actualWaveHUD);
    t.field("waveEnemiesSpawned", &G::waveEnemiesSpawned);
    t.field("waveEnemiesDeath", &G::waveEnemiesDeath);
    t.field("totalEnemiesSpawned", &G::totalEnemiesSpawned);
    t.field("displayTimer", &G::displayTimer);
    t.field("HUDSurvivalTimer", &G::HUDSurvivalTimer);
    t.field("HUDSurvivalActualWave", &G::HUDSurvivalActualWave);
    t.field("survivalTimer", &G::survivalTimer);
    t.field("interWavesTimer", &G::interWavesTimer);
    t.field("actualWaveTimer", &G::actualWaveTimer);
    t.field("waveSpawnTimer", &G::waveSpawnTimer);
    t.field("timeBetweenSpawn", &G::timeBetweenSpawn);
    t.field("useSplitScreen", &G::useSplitScreen);
    t.field("useSingleScreenCameraLimits", &G::useSingleScreenCameraLimits);
    t.field("multiplayerCam", &G::multiplayerCam);
    t.field("targetHeightVariation", &G::targetHeightVariation);
    t.field("targetHeightDistanceFactor", &G::targetHeightDistanceFactor);
    t.field("targetHeightCorrection", &G::targetHeightCorrection);
    t.field("actualCameraScript", &G::actualCameraScript);
    t.field("debugKeys", &G::debugKeys);
    t.field("menuScene", &G::menuScene);
    t.field("towerDefenseHUD", &G::towerDefenseHUD);
    // The integer payloads differ. PlayerDied and PlayerReachedEndZone carry a player number from
    // 1 and subtract one to get the index, while UpdateLastPlayerPosObjective takes the 0-based
    // index as it is.
    t.message(msg::PlayerDied, &G::PlayerDied);
    t.message(msg::NewFrag, &G::NewFrag);
    t.message(msg::EnemyDead, &G::EnemyDead);
    t.message(msg::PlayerReachedEndZone, &G::PlayerReachedEndZone);
    t.message(msg::UpdateLastPlayerPosObjective, &G::UpdateLastPlayerPosObjective);
    t.message(msg::GameOver, &G::GameOver);
}

namespace {

constexpr const char* kStartButtons[KvGameSetup::kMaxPlayers] = {"Player1Start", "Player2Start",
                                                                 "Player3Start", "Player4Start"};

// Gives null both for an index outside the list and for an empty reference, so callers can pass a
// slot or player index unchecked and test only the result.
template <class T>
T* at(const std::vector<rs::Ref<T>>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)].get() : nullptr;
}
// The same, for a member function with a local named `at`.
template <class T>
T* at_(const std::vector<rs::Ref<T>>& v, int i) {
    return at(v, i);
}

}  // namespace

rs::Entity* KvGameSetup::playerEntity(int index) const {
    return at(actualPlayerPrefabs, index);
}

// A player without an inventory counts as not alive, so a seat that never spawned and a body
// already removed give the same answer as a dead character.
bool KvGameSetup::playerAlive(int index) const {
    const KvTopDownCharInventory* inv = at(playersInventorys, index);
    return inv && !inv->isDead;
}

// ---- first frame ----------------------------------------------------------------------------

void KvGameSetup::start() {
    rs::Engine& e = engine();
    // 1.
    const KvPlayerSettings* chosen = playersSettings.get();
    // The selection's own asset is the one read (a scene may name a second one for colours).
    if (chosen && selectionMade()) {
        playersPrefabs = chosen->selectedCharacters;
        actualPlayerCount = chosen->finalPlayerCount;
    }
    // Team death match without a selection fills all four places; a selection made beforehand
    // keeps its own count from the block above.
    if (mode == TeamDeathMatch && !selectionMade()) actualPlayerCount = kMaxPlayers;
    // 2.
    actualPlayerPrefabs.assign(kMaxPlayers, nullptr);
    // These lists must have their full size before StartGame(), because SpawnPlayer() writes to
    // them by player index without a bounds check.
    playersControllers.assign(kMaxPlayers, nullptr);
    playersInventorys.assign(kMaxPlayers, nullptr);
    spawnPointFull.assign(playersSpawnPos.size(), false);
    // 3.
    if (chosen) {
        // Built before SetupPickups(), which hands the names on. Empty entries and entities
        // without a KvWeapon are skipped, so a name's position equals its position in the weapon
        // list only when nothing before it was skipped.
        weaponNames.clear();
        if (const KvWeaponList* list = weaponList.get())
            for (const rs::Ref<rs::Entity>& w : list->weapons)
                if (const rs::Entity* proto = w.get())
                    if (const KvWeapon* kv = proto->getComponent<KvWeapon>())
                        weaponNames.push_back(kv->WeaponName);
        SetupPickups();
    }
    std::vector<std::string> starts(std::begin(kStartButtons), std::end(kStartButtons));
    for (const std::string& name : KvUtils::MissingInputs(e.input(), starts))
        e.log().error("{}: no input named \"{}\"; it reads 0", entity().path(), name);
    // 4.
    playerReachedEndZone.assign(kMaxPlayers, false);
    // A copy of the shared level number. LoadNextLevel() counts on from this copy and writes the
    // result back to the shared settings.
    if (const KvLevelSettings* ls = levelSettings.get()) actualLevel = ls->actualLevel;
    StartGame();
}

void KvGameSetup::StartGame() {
    rs::Engine& e = engine();
    const KvPlayerSettings* ps = playerSettings.get();
    // Comes first: the death positions, the spawn loop and SpawnPlayer() all ask slotOf() who is
    // in the match, and a player with a negative slot is passed over.
    assignSlots();
    // 1. Death positions start at each joined player's own spawn point (the slot's, bounded by
    // the spawn points there are).
    useLives = ps && ps->useLives;
    playersDeathPos.assign(kMaxPlayers, rs::Vec3(0));
    livesPerPlayer.assign(kMaxPlayers, 0);
    for (int i = 0; i < kMaxPlayers; ++i) {
        const int slot = slotOf(i);
        if (slot >= 0 && !playersSpawnPos.empty())
            if (rs::Entity* spawn =
                    at(playersSpawnPos, std::min(slot, static_cast<int>(playersSpawnPos.size()) - 1)))
                playersDeathPos[static_cast<size_t>(i)] = spawn->transform().position();
        const int lives = ps ? ps->livesPerPlayer : 0;
        // A negative setting stands for practically endless lives: -1 becomes 99999, while 0 stays
        // 0 and 3 stays 3.
        livesPerPlayer[static_cast<size_t>(i)] = lives < 0 ? 99999 : lives;
    }
    // 2.
    playersFrags.assign(kMaxPlayers, 0);
    teamFrags.assign(2, 0);
    stage = inGame;
    // 3.
    if (!playersSpawnPos.empty())
        for (int i = 0; i < kMaxPlayers; ++i)
            if (slotOf(i) >= 0) SpawnPlayer(i, false);
    // 4. Tower defence shares one camera too.
    if (mode != SinglePlayer) {
        if (rs::Entity* text = playerWinsText.get()) text->setActive(false);
        // Runs after the spawn loop, so the characters already exist when the shared camera is
        // made.
        CreateCamera();
    }
    // 5.
    if (mode == DeathMatch || mode == TeamDeathMatch) {
        UpdateFragHUD();
        OrganizeFragHUD();
    } else if (mode == Survival) {
        StartSurvivalMode();
    } else if (mode == TowerDefense) {
        StartTowerDefense();
    }
    // 6.
    if (rs::Entity* first = playerEntity(0)) e.log().info("player 1: {}", first->path());
    // 7. The record of a lost try is read once, then cleared.
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    // -1 tells StartObjectives() to begin the chain normally. It is read here, before the flag is
    // cleared below, because the chain is started only at the end of this method.
    const int resumeAt = info && info->loadPrevSettings ? info->lastObjectiveActive : -1;
    if (info && info->loadPrevSettings) {
        info->loadPrevSettings = false;
        // These overrides have to follow the spawn and the filling of livesPerPlayer above, or the
        // defaults would replace them. Only the first player is moved and given the stored lives:
        // a record of 2 replaces a setting of 3.
        if (rs::Entity* first = playerEntity(0)) first->transform().setPosition(info->lastPlayerPosition);
        if (useLives) livesPerPlayer[0] = info->lives;
        if (rs::Entity* over = actualGameOverUI.get()) {
            over->setActive(false);
            e.log().info("Turning Off GameOver UI");
        }
    }
    // 5 and 7: the chain starts once its resume index is known.
    if (mode == SinglePlayer) StartObjectives(resumeAt);
}

// ---- spawning -------------------------------------------------------------------------------

void KvGameSetup::SpawnPlayer(int i, bool randomPos) {
    rs::Engine& e = engine();
    if (i < 0 || i >= kMaxPlayers || playersSpawnPos.empty()) return;
    // The index i is the player's identity and the slot its place among those playing. With
    // players 0 and 2 in the match, player 2 has slot 1: it takes the second spawn point and
    // viewport, but its references stay at index 2 and its number is 3. A slot past the last spawn
    // point shares the last one.
    const int slot = slotOf(i);
    if (slot < 0) return;
    // Without a character of its own a player takes the first template.
    rs::Entity* proto = at(playersPrefabs, i);
    if (!proto) proto = at(playersPrefabs, 0);
    if (!proto) return;
    // 1. The players in the match fill the spawn points from the first, whoever joined.
    int c = std::min(slot, static_cast<int>(playersSpawnPos.size()) - 1);
    if (randomPos) {
        const int n = static_cast<int>(playersSpawnPos.size());
        c = e.random().range(0, n);
        // Draws again up to 12 times while the drawn point is marked full, then takes whatever
        // came last, so a crowded map still spawns the player, possibly on an occupied point. The
        // size test covers a point that has no flag.
        for (int tries = 0; tries < 12 && c < static_cast<int>(spawnPointFull.size()) &&
                            spawnPointFull[static_cast<size_t>(c)];
             ++tries)
            c = e.random().range(0, n);
    }
    rs::Entity* spawn = at(playersSpawnPos, c);
    if (!spawn) return;
    // 2.
    rs::Vec3 pos = spawn->transform().position();
    if (useLives) {
        const rs::Entity* own =
            at(playersSpawnPos, std::min(slot, static_cast<int>(playersSpawnPos.size()) - 1));
        const rs::Vec3 death = playersDeathPos[static_cast<size_t>(i)];
        // StartGame() sets the death position to this same spawn point, so the two are equal on a
        // first spawn and the player starts there. After PlayerDied() has stored another place
        // they differ, and that place wins, even over a random point drawn above.
        if (own && death != own->transform().position()) {
            e.log().info("respawn at the death position ({}, {}, {}) instead of ({}, {}, {})", death.x,
                         death.y, death.z, pos.x, pos.y, pos.z);
            pos = death;
        }
    }
    // 3.
    rs::Entity& made = e.instantiate(*proto, pos, spawn->transform().rotation(), &entity());
    KvTopDownCharController* ctrl = made.getComponentInChildren<KvTopDownCharController>(true);
    KvTopDownCharInventory* inv = made.getComponentInChildren<KvTopDownCharInventory>(true);
    // The three references share the index i and are replaced together; playerAlive(),
    // playerEntity() and the camera and score code rely on them describing the same character.
    actualPlayerPrefabs[static_cast<size_t>(i)] = &made;
    playersControllers[static_cast<size_t>(i)] = ctrl;
    playersInventorys[static_cast<size_t>(i)] = inv;
    // The character sends this number back in its messages, and the handlers subtract one to find
    // its index again.
    if (ctrl) ctrl->playerNmb = i + 1;
    if (inv) inv->SetSplitScreen(useSplitScreen, joinedCount, slot);
    // 4.
    if (mode == TeamDeathMatch || mode == DeathMatch) {
        if (inv) inv->team = TeamOf(mode, slot, joinedCount);
        if (ctrl) ctrl->JoystickEnabled = true;
    }
    // 5. Colours by the player's number (teams by the team); tower defence keeps the characters' own.
    if (inv && mode != TowerDefense) {
        using I = KvTopDownCharInventory;
        // Turns the team number back into a colour index: 101 gives 0 and 102 gives 1. The value
        // is used only in team death match; the other modes pass the player's index.
        const int team = inv->team - kPlayerTeamBase - 1;
        const int scheme = mode == SinglePlayer     ? I::SinglePlayerColors
                           : mode == DeathMatch     ? I::PerPlayerColors
                           : mode == TeamDeathMatch ? I::TeamColors
                                                    : I::CoopColors;
        inv->SetPlayerColors(scheme, mode == TeamDeathMatch ? team : i, playerSettings.get());
    }
    // 6.
    if (mode == SinglePlayer || !ctrl) return;
    // With one shared view, the character's own camera and its full-screen damage overlay are
    // switched off, since the overlay would cover everybody's picture. In split screen the camera
    // stays on and gets its part of the screen.
    KvTopDownCamera* cam = ctrl->CamScript.get();
    if (!useSplitScreen) {
        if (cam) cam->entity().setActive(false);
        if (inv)
            if (rs::Entity* overlay = inv->HUDDamageFullScreen.get()) overlay->setActive(false);
        return;
    }
    if (!cam) return;
    cam->entity().setActive(true);
    rs::Camera* view = cam->rigCamera();
    if (!view) return;
    rs::Vec4 r;
    // When the player count has no layout for this slot, the camera keeps the viewport it came
    // with.
    if (SplitViewport(joinedCount, slot, r)) SetCamSplitScreen(*view, r.x, r.y, r.z, r.w);
}

void KvGameSetup::SetCamSplitScreen(rs::Camera& camera, float x, float y, float width, float height) {
    camera.rect = {x, y, width, height};
}

// Destroys only the character's entity. The controller and inventory entries stay in their lists
// until SpawnPlayer() overwrites them.
void KvGameSetup::DestroyPlayer(int index) {
    if (rs::Entity* p = playerEntity(index)) engine().destroy(*p);
}

// ---- every frame ----------------------------------------------------------------------------

void KvGameSetup::update() {
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    // 1. Testers' keys.
    if (debugKeys) {
        const rs::Key keys[] = {rs::Key::F5, rs::Key::F6, rs::Key::F7, rs::Key::F8};
        for (int n = 1; n <= 4; ++n)
            if (in.getKeyDown(keys[n - 1])) {
                // Set before the new match begins, because StartGame() works out the slots from
                // it. F5 to F8 ask for 1 to 4 players.
                forceOwnPlayerCount_ = true;
                NewMultiplayerMatch(n);
            }
        if (in.getKeyDown(rs::Key::F4)) {
            // The match is rebuilt after the switch because SpawnPlayer() sets up cameras and HUD
            // for split screen only while it makes a character.
            useSplitScreen = !useSplitScreen;
            NewMultiplayerMatch(actualPlayerCount);
        }
    }
    // 2.
    // Co-op: a fallen player comes back beside a living team mate on its own Start (a life
    // each, with lives); only a team wipe ends the try.
    const bool teamAlive = anyPlayerAlive();
    // teamAlive is taken once, before any respawn. A wiped-out team therefore cannot come back
    // here, and the game-over branch below judges the same state in this frame.
    if (mode == Coop && stage == inGame && teamAlive)
        for (int k = 0; k < kMaxPlayers; ++k)
            if (slotOf(k) >= 0 && !playerAlive(k) && in.getButtonDown(kStartButtons[k])) RespawnBesideTeam(k);
    if ((mode == SinglePlayer || mode == Coop) && actualPlayerCount >= 1 &&
        in.getButtonDown(kStartButtons[0])) {
        if (stage == levelComplete) {
            LevelDone();
        } else if (stage == EndedMatch) {
            NewMultiplayerMatch(1);
        } else if (!teamAlive && slotOf(0) >= 0) {
            // The game-over screen's continue (with a life left) or restart.
            DestroyPlayer(0);
            // Both branches reload the scene, and the record decides what follows. Left as
            // GameOver() wrote it, StartGame() restores position, lives and objective; with
            // loadPrevSettings cleared, the level begins from its start.
            if (useLives && livesPerPlayer[0] > 0) {
                RestartLvlFromLastObjective(0);
            } else {
                if (KvPlayerInfo* info = KvPlayerInfo::player1.get()) info->loadPrevSettings = false;
                e.log().info("no lives left: the level starts again");
                RestartLvlFromLastObjective(0);
            }
        }
    }
    // The end screens' way back to the menu.
    if (stage != inGame || (mode != DeathMatch && mode != TeamDeathMatch && !teamAlive))
        if (in.getKeyDown(rs::Key::Escape) && !menuScene.empty()) e.scenes().load(menuScene);
    // Survival and tower defence: once the match is decided, Start plays the map again.
    if ((mode == Survival || mode == TowerDefense) && stage == EndedMatch)
        for (int k = 0; k < kMaxPlayers; ++k)
            if (slotOf(k) >= 0 && in.getButtonDown(kStartButtons[k])) {
                RestartLvlFromLastObjective(0);
                // One reload is enough, even if several players press Start in the same frame.
                break;
            }
    // 3. A fallen fighter (or defender) comes back at a random spawn point on its own Start.
    if (mode == DeathMatch || mode == TeamDeathMatch || (mode == TowerDefense && stage == inGame))
        for (int k = 0; k < kMaxPlayers; ++k) {
            if (slotOf(k) < 0 || !in.getButtonDown(kStartButtons[k])) continue;
            if (stage == EndedMatch) {
                NewMultiplayerMatch(actualPlayerCount);
                // The loop must stop here: StartGame() has just put the stage back to inGame and
                // made new characters, so another Start pressed in this frame would be judged
                // against the new match.
                break;
            }
            // A body blown apart is gone already.
            if (!playerAlive(k)) {
                // The old body goes first, because SpawnPlayer() overwrites the only reference
                // this component uses to destroy it. The random pick then uses the full flags
                // copied at the end of the previous frame, as RefreshSpawnPoints() runs after this
                // loop.
                DestroyPlayer(k);
                SpawnPlayer(k, true);
                PlayerSpawned();
            }
        }
    // 4.
    RefreshSpawnPoints();
    // 5.
    if (mode == Survival) UpdateSurvivalGame();
    if (mode == TowerDefense) UpdateTowerDefense();
}

// Starts over inside the loaded scene, unlike RestartLvlFromLastObjective(), which reloads it.
// Characters and their HUDs therefore have to be taken down by hand before StartGame() makes new
// ones.
void KvGameSetup::NewMultiplayerMatch(int playerCount) {
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (rs::Entity* p = playerEntity(i)) engine().destroy(*p);
        if (KvTopDownCharInventory* inv = at(playersInventorys, i)) inv->DestroyHUD();
    }
    actualPlayerCount = mode == TeamDeathMatch ? kMaxPlayers : playerCount;
    StartGame();
}

// ---- deaths, game over and the end of a level -----------------------------------------------

void KvGameSetup::PlayerDied(int playerNmb) {
    if (mode != SinglePlayer) handPlayersToCamera();
    // The checks below read isDead through playerAlive(), so a character must be marked dead
    // before it sends this message; otherwise the last death would not end the try.
    const int i = playerNmb - 1;
    if (i < 0 || i >= kMaxPlayers) return;
    if (KvTopDownCharInventory* inv = at(playersInventorys, i))
        playersDeathPos[static_cast<size_t>(i)] = inv->transform().position();
    // Every death that leaves nobody standing ends the try with the game-over screen, lives or
    // not (a co-op team plays on while one of them stands).
    if ((mode == SinglePlayer || mode == Coop) && !anyPlayerAlive()) GameOver();
    if (mode == Survival && KvSurvivalWaves::AllDead(survivalPlayers())) {
        // The flow is closed first and then mirrored into the public fields. Setting the stage to
        // EndedMatch is what lets update() accept Start for another round.
        waves.EndMatch();
        copySurvivalState();
        stage = EndedMatch;
        ShowEndScreen("WAVE " + std::to_string(waves.WaveNumber()) + " REACHED",
                      "Time " + waves.ClockText() + "   Enter or Start: play again   Esc: menu");
    }
}

std::vector<rs::Ref<rs::Entity>> KvGameSetup::survivalPlayers() const {
    std::vector<rs::Ref<rs::Entity>> out;
    // Empty references are left out, so the result can be shorter than the player list and its
    // positions are not player indexes.
    for (const rs::Ref<KvTopDownCharInventory>& inv : playersInventorys)
        if (KvTopDownCharInventory* p = inv.get()) out.emplace_back(&p->entity());
    return out;
}

void KvGameSetup::GameOver() {
    rs::Engine& e = engine();
    // The count still includes the life just lost. With 3 lives the hint says 2 left and the
    // record gets 2. livesPerPlayer itself is not reduced, so a second call does not take another
    // life.
    const bool canContinue = useLives && !livesPerPlayer.empty() && livesPerPlayer[0] > 1;
    ShowEndScreen("YOU DIED", canContinue
                                  ? "Enter or Start: continue (" + std::to_string(livesPerPlayer[0] - 1) +
                                        " lives left)   Esc: menu"
                                  : "Enter or Start: restart the level   Esc: menu");
    e.log().info("You Lose");
    CallEnemiesToStop();
    for (const rs::Ref<KvTopDownCharController>& ref : playersControllers) {
        KvTopDownCharController* c = ref.get();
        if (!c) continue;
        if (KvPlayerInfo* info = KvPlayerInfo::player1.get()) {
            info->loadPrevSettings = true;
            // A negative objective index is stored as 0, because StartGame() uses -1 to mean that
            // there is nothing to resume.
            if (const KvObjectivesManager* m = objectivesManager.get())
                info->lastObjectiveActive = std::max(0, m->actualObjective);
            if (useLives && !livesPerPlayer.empty()) info->lives = livesPerPlayer[0] - 1;
        }
        c->StopMoving("GameOver");
    }
}

void KvGameSetup::ShowEndScreen(const std::string& title, const std::string& hint) {
    rs::Engine& e = engine();
    // The screen is instantiated once and switched on again afterwards, so repeated endings do not
    // stack copies. Without an instance or a template nothing is shown, and a template without the
    // title or hint node simply leaves that line out.
    if (rs::Entity* over = actualGameOverUI.get())
        over->setActive(true);
    else if (rs::Entity* proto = GameOverUI.get())
        actualGameOverUI = &e.instantiate(*proto, rs::Vec3(0), rs::math::kIdentity);
    rs::Entity* over = actualGameOverUI.get();
    if (!over) return;
    if (rs::Transform* t = over->transform().find("Canvas/Title"))
        if (auto* text = t->entity().getComponent<rs::Text>()) text->text = title;
    if (rs::Transform* t = over->transform().find("Canvas/Hint"))
        if (auto* text = t->entity().getComponent<rs::Text>()) text->text = hint;
}

bool KvGameSetup::anyPlayerAlive() const {
    for (int i = 0; i < kMaxPlayers; ++i)
        if (slotOf(i) >= 0 && playerAlive(i)) return true;
    return false;
}

void KvGameSetup::RespawnBesideTeam(int k) {
    if (useLives) {
        // The life is paid before a team mate is looked for. That holds because update() calls
        // this only for a fallen player while somebody in the team is alive, so the search has
        // someone to find.
        if (livesPerPlayer[static_cast<size_t>(k)] <= 0) return;
        livesPerPlayer[static_cast<size_t>(k)] -= 1;
    }
    rs::Vec3 at(0);
    bool found = false;
    for (int i = 0; i < kMaxPlayers && !found; ++i)
        if (i != k && slotOf(i) >= 0 && playerAlive(i))
            if (KvTopDownCharInventory* inv = at_(playersInventorys, i)) {
                at = inv->transform().position() + rs::Vec3(1.2f, 0, 0);
                found = true;
            }
    if (!found) return;
    DestroyPlayer(k);
    const bool lives = useLives;
    useLives = false;  // placed by hand below, not at the death position
    SpawnPlayer(k, false);
    useLives = lives;
    if (rs::Entity* p = playerEntity(k))
        if (KvTopDownCharInventory* inv = at_(playersInventorys, k)) {
            // The inventory may sit on a child, away from the root. With the mate at x = 4 the
            // target is 5.2; if the body is 0.5 from the root, the root goes to 4.7 and the body
            // lands on 5.2.
            const rs::Vec3 offset = inv->transform().position() - p->transform().position();
            p->transform().setPosition(at - offset);
        }
    PlayerSpawned();
}

void KvGameSetup::CallEnemiesToStop() {
    for (KvEnemyAI* ai : engine().findObjectsOfType<KvEnemyAI>()) ai->StopAllActivities();
    // Stopping the living enemies is not enough, as an enabled spawner could still add new ones.
    for (KvEnemySpawner* s : engine().findObjectsOfType<KvEnemySpawner>()) s->SpawnerEnabled = false;
}

void KvGameSetup::PlayerReachedEndZone(int playerNmb) {
    if (stage == levelComplete) return;
    const int i = playerNmb - 1;
    // An arrival before the objectives are clear is dropped, not stored. The zone reports again on
    // each physics step, so a player who waits inside is counted once they are clear.
    if (ObjectivesPending()) return;
    if (i < 0 || i >= kMaxPlayers || !playerEntity(i)) return;
    playerReachedEndZone[static_cast<size_t>(i)] = true;
    engine().log().info("player is here {}", playerNmb);
    // Only those standing are waited for: a fallen team mate does not hold the level open.
    int living = 0, arrived = 0;
    for (int k = 0; k < kMaxPlayers; ++k)
        if (slotOf(k) >= 0 && playerAlive(k)) {
            // With three players in the match and one of them dead, living is 2 and two arrivals
            // finish the level. An arrival flag counts only while its player is alive.
            ++living;
            if (playerReachedEndZone[static_cast<size_t>(k)]) ++arrived;
        }
    if (living > 0 && arrived >= living) SetLevelComplete();
}

void KvGameSetup::SetLevelComplete() {
    if (rs::Entity* proto = LevelCompleteUI.get())
        engine().instantiate(*proto, rs::Vec3(0), rs::math::kIdentity);
    CallEnemiesToStop();
    // From here on PlayerReachedEndZone() returns at once, so the completion screen is made only
    // once, and the first player's Start leads to LevelDone() in single player and co-op.
    stage = levelComplete;
}

void KvGameSetup::LevelDone() {
    engine().log().info("Level Complete - Loading Next Level");
    if (mode == SinglePlayer)
        for (const rs::Ref<KvTopDownCharController>& c : playersControllers)
            if (KvTopDownCharController* ctrl = c.get()) ctrl->SavePlayerInfo();
    // The next level is a fresh start: a loss in this one must not move its player or resume its
    // chain.
    if (KvPlayerInfo* info = KvPlayerInfo::player1.get()) {
        info->loadPrevSettings = false;
        info->lastObjectiveActive = 0;
    }
    LoadNextLevel();
}

void KvGameSetup::LoadNextLevel() {
    KvLevelSettings* ls = levelSettings.get();
    if (!ls) return;
    // Counts from this component's own copy, so a second call before the load gives the same
    // number instead of skipping a level. The next scene reads it in start().
    ls->actualLevel = actualLevel + 1;
    // Stays null for team death match, which has no level list here; then neither a level nor the
    // menu is loaded.
    const std::vector<std::string>* list = nullptr;
    switch (mode) {
        case SinglePlayer:
            list = &ls->availableSinglePlayerLevels;
            break;
        case Coop:
            list = &ls->availableCoopLevels;
            break;
        case DeathMatch:
            list = &ls->availableMultiplayerLevels;
            break;
        case Survival:
            list = &ls->availableSurvivalLevels;
            break;
        case TowerDefense:
            list = &ls->availableTowerDefenseLevels;
            break;
        case TeamDeathMatch:
            break;
    }
    const size_t next = static_cast<size_t>(ls->actualLevel);
    // With three levels the valid indexes are 0 to 2. Finishing level 2 gives 3, which fails this
    // test and leads to the menu.
    if (list && next < list->size()) {
        engine().scenes().load((*list)[next]);
    } else if (list && !menuScene.empty()) {
        // The last level of the mode is done: back to the menu, not a screen that waits forever.
        engine().log().info("the last level of the list is done: back to {}", menuScene);
        // Back to the first entry, so the next run does not start past the end of the list.
        ls->actualLevel = 0;
        engine().scenes().load(menuScene);
    }
}

// The player index is ignored and the whole scene is reloaded. Where play resumes depends on the
// KvPlayerInfo record that StartGame() reads afterwards. A scene without a valid index is loaded
// by name.
void KvGameSetup::RestartLvlFromLastObjective(int) {
    rs::SceneManager& scenes = engine().scenes();
    const int index = scenes.activeIndex();
    if (index >= 0)
        scenes.load(index);
    else
        scenes.load(scenes.activeName());
}

// There is one record, whichever player is passed in, and StartGame() applies the stored position
// to the first player after a lost try.
void KvGameSetup::UpdateLastPlayerPosObjective(int playerIndex) {
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    if (KvTopDownCharController* c = at(playersControllers, playerIndex); c && info)
        info->lastPlayerPosition = c->transform().position();
}

}  // namespace game
