// KvGameSetup: the type table, the first frame, spawning, lives and deaths, the game over and the
// end of a level. The survival waves are in kv_game_setup_survival.cpp.
#include "game/topdown/kv_game_setup.h"

#include <algorithm>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/kitweapons/kv_weapon_list.h"
#include "game/topdown/kv_level_settings.h"
#include "game/topdown/kv_player_info.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_camera.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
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
    // The spawners, the waves, the objectives and the shared camera register their fields with
    // their classes (kv_game_setup_survival.cpp and the couch modes).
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

template <class T>
T* at(const std::vector<rs::Ref<T>>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

rs::Entity* KvGameSetup::playerEntity(int index) const {
    return at(actualPlayerPrefabs, index);
}

bool KvGameSetup::playerAlive(int index) const {
    const KvTopDownCharInventory* inv = at(playersInventorys, index);
    return inv && !inv->isDead;
}

// ---- first frame ----------------------------------------------------------------------------

void KvGameSetup::start() {
    rs::Engine& e = engine();
    // 1.
    const KvPlayerSettings* chosen = playersSettings.get();
    if (playerSettings && chosen && !chosen->selectedCharacters.empty()) {
        playersPrefabs = chosen->selectedCharacters;
        actualPlayerCount = chosen->finalPlayerCount;
    }
    if (mode == TeamDeathMatch) actualPlayerCount = kMaxPlayers;
    // 2.
    actualPlayerPrefabs.assign(kMaxPlayers, nullptr);
    playersControllers.assign(kMaxPlayers, nullptr);
    playersInventorys.assign(kMaxPlayers, nullptr);
    spawnPointFull.assign(playersSpawnPos.size(), false);
    // 3. The pickups and item spawners take the settings when they come with their subsystem.
    if (chosen) {
        weaponNames.clear();
        if (const KvWeaponList* list = weaponList.get())
            for (const rs::Ref<rs::Entity>& w : list->weapons)
                if (const rs::Entity* proto = w.get())
                    if (const KvWeapon* kv = proto->getComponent<KvWeapon>())
                        weaponNames.push_back(kv->WeaponName);
        pickups.clear();
        for (rs::Entity* p : e.findAllWithTag(tags::Pickup)) pickups.emplace_back(p);
    }
    std::vector<std::string> starts(std::begin(kStartButtons), std::end(kStartButtons));
    for (const std::string& name : KvUtils::MissingInputs(e.input(), starts))
        e.log().error("{}: no input named \"{}\"; it reads 0", entity().path(), name);
    // 4.
    playerReachedEndZone.assign(kMaxPlayers, false);
    if (const KvLevelSettings* ls = levelSettings.get()) actualLevel = ls->actualLevel;
    StartGame();
}

void KvGameSetup::StartGame() {
    rs::Engine& e = engine();
    const KvPlayerSettings* ps = playerSettings.get();
    // 1.
    useLives = ps && ps->useLives;
    playersDeathPos.assign(kMaxPlayers, rs::Vec3(0));
    livesPerPlayer.assign(kMaxPlayers, 0);
    for (int i = 0; i < kMaxPlayers; ++i) {
        if (rs::Entity* spawn = at(playersSpawnPos, i))
            playersDeathPos[static_cast<size_t>(i)] = spawn->transform().position();
        const int lives = ps ? ps->livesPerPlayer : 0;
        livesPerPlayer[static_cast<size_t>(i)] = lives < 0 ? 99999 : lives;
    }
    // 2.
    playersFrags.assign(kMaxPlayers, 0);
    teamFrags.assign(2, 0);
    stage = inGame;
    // 3. Without a selection every player's entry counts as joined for a single player.
    const KvPlayerSettings* chosen = playersSettings.get();
    const int count = std::max(0, actualPlayerCount);
    if (playersPrefabs.size() >= static_cast<size_t>(count) &&
        playersSpawnPos.size() >= static_cast<size_t>(count))
        for (int i = 0; i < kMaxPlayers; ++i) {
            const bool joined = chosen && static_cast<size_t>(i) < chosen->playersInGame.size()
                                    ? static_cast<bool>(chosen->playersInGame[static_cast<size_t>(i)])
                                    : (i < count);
            if (joined) SpawnPlayer(i, false);
        }
    // 4.
    if (mode == Coop || mode == DeathMatch || mode == TeamDeathMatch || mode == Survival) {
        if (rs::Entity* text = playerWinsText.get()) text->setActive(false);
        CreateCamera();
    }
    // 5.
    if (mode == DeathMatch || mode == TeamDeathMatch) {
        UpdateFragHUD();
        OrganizeFragHUD();
    } else if (mode == Survival) {
        StartSurvivalMode();
    }
    // 6.
    if (rs::Entity* first = playerEntity(0)) e.log().info("player 1: {}", first->path());
    // 7.
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    if (info && info->loadPrevSettings) {
        if (rs::Entity* first = playerEntity(0)) first->transform().setPosition(info->lastPlayerPosition);
        if (useLives) livesPerPlayer[0] = info->lives;
        if (rs::Entity* over = actualGameOverUI.get()) {
            over->setActive(false);
            e.log().info("Turning Off GameOver UI");
        }
    }
}

// ---- spawning -------------------------------------------------------------------------------

void KvGameSetup::SpawnPlayer(int i, bool randomPos) {
    rs::Engine& e = engine();
    if (i < 0 || i >= kMaxPlayers || playersSpawnPos.empty()) return;
    rs::Entity* proto = at(playersPrefabs, i);
    if (!proto) return;
    // 1.
    int c = std::min(i, static_cast<int>(playersSpawnPos.size()) - 1);
    if (randomPos) {
        const int n = static_cast<int>(playersSpawnPos.size());
        c = e.random().range(0, n);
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
        const rs::Entity* own = at(playersSpawnPos, i);
        const rs::Vec3 death = playersDeathPos[static_cast<size_t>(i)];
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
    actualPlayerPrefabs[static_cast<size_t>(i)] = &made;
    playersControllers[static_cast<size_t>(i)] = ctrl;
    playersInventorys[static_cast<size_t>(i)] = inv;
    if (ctrl) ctrl->playerNmb = i + 1;
    if (inv) inv->SetSplitScreen(useSplitScreen, actualPlayerCount);
    // 4.
    if (mode == TeamDeathMatch || mode == DeathMatch) {
        if (inv) inv->team = mode == TeamDeathMatch ? (i < 2 ? 1 : 2) : i;
        if (ctrl) ctrl->JoystickEnabled = true;
    }
    // 5. The recolouring comes with the couch modes.
    // 6.
    if (mode == SinglePlayer || !ctrl) return;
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
    static const float kViews[3][4][4] = {
        {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}, {}, {}},
        {{0.25f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {}},
        {{0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}},
    };
    if (actualPlayerCount >= 2 && actualPlayerCount <= 4 && i < actualPlayerCount) {
        const float* r = kViews[actualPlayerCount - 2][i];
        SetCamSplitScreen(*view, r[0], r[1], r[2], r[3]);
    }
}

void KvGameSetup::SetCamSplitScreen(rs::Camera& camera, float x, float y, float width, float height) {
    camera.rect = {x, y, width, height};
}

void KvGameSetup::PlayerSpawned() {
    SetPlayersForCamera();
}

void KvGameSetup::DestroyPlayer(int index) {
    if (rs::Entity* p = playerEntity(index)) engine().destroy(*p);
}

// ---- every frame ----------------------------------------------------------------------------

void KvGameSetup::update() {
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    // 1. Testers' keys.
    if (in.getKeyDown(rs::Key::F5)) NewMultiplayerMatch(1);
    if (in.getKeyDown(rs::Key::F6)) NewMultiplayerMatch(2);
    if (in.getKeyDown(rs::Key::F7)) NewMultiplayerMatch(3);
    if (in.getKeyDown(rs::Key::F8)) NewMultiplayerMatch(4);
    if (in.getKeyDown(rs::Key::F4)) {
        useSplitScreen = !useSplitScreen;
        NewMultiplayerMatch(actualPlayerCount);
    }
    // 2.
    if ((mode == SinglePlayer || mode == Coop) && actualPlayerCount >= 1 &&
        in.getButtonDown(kStartButtons[0])) {
        if (stage == levelComplete) {
            LevelDone();
        } else if (stage == EndedMatch) {
            NewMultiplayerMatch(1);
        } else if (playerEntity(0) && !playerAlive(0)) {
            DestroyPlayer(0);
            if (useLives && livesPerPlayer[0] > 0)
                RestartLvlFromLastObjective(0);
            else
                e.log().info("Player can´t respawn, you must restart the game using F5");
        }
    }
    // 3. The couch modes' respawns come with those modes.
    // 4.
    spawnPointFull.resize(playersSpawnPos.size(), false);
    // 5.
    if (mode == Survival) UpdateSurvivalGame();
}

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
    if (mode == Coop || mode == DeathMatch || mode == TeamDeathMatch || mode == Survival)
        SetPlayersForCamera();
    const int i = playerNmb - 1;
    if (i < 0 || i >= kMaxPlayers) return;
    if (KvTopDownCharInventory* inv = at(playersInventorys, i))
        playersDeathPos[static_cast<size_t>(i)] = inv->transform().position();
    const KvPlayerSettings* ps = playerSettings.get();
    if ((mode == SinglePlayer || mode == Coop) && useLives && livesPerPlayer[static_cast<size_t>(i)] > 0 &&
        ps && ps->livesPerPlayer >= 0)
        GameOver();
}

void KvGameSetup::GameOver() {
    rs::Engine& e = engine();
    if (rs::Entity* over = actualGameOverUI.get())
        over->setActive(true);
    else if (rs::Entity* proto = GameOverUI.get())
        actualGameOverUI = &e.instantiate(*proto, rs::Vec3(0), rs::math::kIdentity);
    e.log().info("You Lose");
    CallEnemiesToStop();
    for (const rs::Ref<KvTopDownCharController>& ref : playersControllers) {
        KvTopDownCharController* c = ref.get();
        if (!c) continue;
        if (KvPlayerInfo* info = KvPlayerInfo::player1.get()) {
            info->loadPrevSettings = true;
            if (useLives && !livesPerPlayer.empty()) info->lives = livesPerPlayer[0] - 1;
        }
        c->StopMoving("GameOver");
    }
}

void KvGameSetup::CallEnemiesToStop() {
    for (KvEnemyAI* ai : engine().findObjectsOfType<KvEnemyAI>()) ai->StopAllActivities();
}

void KvGameSetup::PlayerReachedEndZone(int playerNmb) {
    if (stage == levelComplete) return;
    const int i = playerNmb - 1;
    if (i < 0 || i >= kMaxPlayers || !playerEntity(i)) return;
    playerReachedEndZone[static_cast<size_t>(i)] = true;
    engine().log().info("player is here {}", playerNmb);
    const int arrived =
        static_cast<int>(std::count(playerReachedEndZone.begin(), playerReachedEndZone.end(), true));
    if (arrived >= actualPlayerCount) SetLevelComplete();
}

void KvGameSetup::SetLevelComplete() {
    if (rs::Entity* proto = LevelCompleteUI.get())
        engine().instantiate(*proto, rs::Vec3(0), rs::math::kIdentity);
    CallEnemiesToStop();
    stage = levelComplete;
}

void KvGameSetup::LevelDone() {
    engine().log().info("Level Complete - Loading Next Level");
    if (mode == SinglePlayer)
        for (const rs::Ref<KvTopDownCharController>& c : playersControllers)
            if (KvTopDownCharController* ctrl = c.get()) ctrl->SavePlayerInfo();
    LoadNextLevel();
}

void KvGameSetup::LoadNextLevel() {
    KvLevelSettings* ls = levelSettings.get();
    if (!ls) return;
    ls->actualLevel = actualLevel + 1;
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
    if (list && next < list->size()) engine().scenes().load((*list)[next]);
}

void KvGameSetup::RestartLvlFromLastObjective(int) {
    rs::SceneManager& scenes = engine().scenes();
    const int index = scenes.activeIndex();
    if (index >= 0)
        scenes.load(index);
    else
        scenes.load(scenes.activeName());
}

void KvGameSetup::UpdateLastPlayerPosObjective(int playerIndex) {
    KvPlayerInfo* info = KvPlayerInfo::player1.get();
    if (KvTopDownCharController* c = at(playersControllers, playerIndex); c && info)
        info->lastPlayerPosition = c->transform().position();
}

// ---- cameras and frags of the couch modes ----------------------------------------------------

void KvGameSetup::SetPlayersForCamera() {
    playersForCamera.clear();
    for (int i = 0; i < kMaxPlayers; ++i)
        if (playerAlive(i))
            if (KvTopDownCharInventory* inv = at(playersInventorys, i))
                playersForCamera.emplace_back(&inv->entity());
}

rs::Vec3 KvGameSetup::GetCameraCenter() const {
    rs::Vec3 sum(0);
    for (int i = 0; i < kMaxPlayers; ++i)
        if (const rs::Entity* p = playerEntity(i)) sum += p->transform().position();
    return actualPlayerCount > 0 ? sum / static_cast<float>(actualPlayerCount) : sum;
}

// The shared camera, the frag counts and the winner banners come with the couch modes; a single
// player has none of them.
void KvGameSetup::CreateCamera() {
    SetPlayersForCamera();
}
void KvGameSetup::NewFrag(int) {}
void KvGameSetup::SetPlayerWin(int) {}
void KvGameSetup::SetTeamWin(int) {}
void KvGameSetup::UpdateFragHUD() {}
void KvGameSetup::OrganizeFragHUD() {}

}  // namespace game
