#pragma once
// The one component per top-down scene that runs a match: it spawns the player characters at
// spawn points under its own entity (so their "PlayerDied" and "NewFrag" reach it), counts lives,
// death positions and frags, runs the survival waves through the spawners parented under it (so
// their enemies' "EnemyDead" reaches it), decides the end of a level, shows the game-over and
// level-complete screens and loads the next level or reloads this one.
//
// The match is configured by the shared player settings (who plays which character, lives,
// colours), the level settings (the scene lists per mode) and `mode`, a scene value.
#include <string>
#include <vector>

#include "game/enemy/kv_survival_waves.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace rs {
class Camera;
}

namespace game {

class KvTopDownCharController;
class KvTopDownCharInventory;
class KvTopDownMutiplayerCam;
class KvPlayerSettings;
class KvLevelSettings;
class KvWeaponList;
class KvObjectivesManager;
class KvSurvivalWavesSetup;
class KvEnemySpawner;

class KvGameSetup : public rs::Component {
public:
    enum GameMode : int {
        SinglePlayer = 0,
        Coop = 1,
        DeathMatch = 2,
        TeamDeathMatch = 3,
        TowerDefense = 4,
        Survival = 5
    };
    enum GameStage : int { inGame = 0, EndedMatch = 1, levelComplete = 2 };
    // Scoped: its EndedMatch would clash with the match stage's.
    enum class SurvivalStage : int { Start = 0, InWave = 1, WaitingWave = 2, EndedMatch = 3 };

    // Transforms are held as the entities that own them; UI texts as their entities.
    GameMode mode = Coop;
    int actualPlayerCount = 4;
    std::vector<rs::Ref<rs::Entity>> playersPrefabs;  // templates
    std::vector<rs::Ref<rs::Entity>> actualPlayerPrefabs;
    std::vector<rs::Ref<KvTopDownCharController>> playersControllers;
    std::vector<rs::Ref<KvTopDownCharInventory>> playersInventorys;
    std::vector<rs::Ref<rs::Entity>> playersForCamera;
    std::vector<rs::Ref<rs::Entity>> playersSpawnPos;
    std::vector<bool> spawnPointFull;
    rs::Ref<KvPlayerSettings> playersSettings;
    rs::Ref<KvLevelSettings> levelSettings;
    rs::Ref<KvWeaponList> weaponList;
    rs::Ref<KvObjectivesManager> objectivesManager;
    std::vector<std::string> weaponNames;
    GameStage stage = inGame;
    int actualLevel = 0;
    std::vector<rs::Ref<rs::Entity>> pickups;
    std::vector<rs::Vec3> playersDeathPos;
    bool useLives = false;
    std::vector<int> livesPerPlayer;
    std::vector<bool> playerReachedEndZone;
    rs::Ref<rs::Entity> LevelCompleteUI;  // template
    rs::Ref<rs::Entity> GameOverUI;       // template
    rs::Ref<rs::Entity> actualGameOverUI;
    int fragsToWin = 10;
    std::vector<rs::Ref<rs::Entity>> fragCounter;
    std::vector<int> playersFrags;
    rs::Ref<rs::Entity> playerWinsText;
    rs::Ref<KvPlayerSettings> playerSettings;
    std::vector<rs::Ref<rs::Entity>> teamfragCounter;
    std::vector<int> teamFrags;
    SurvivalStage survivalStage = SurvivalStage::Start;
    rs::Ref<KvSurvivalWavesSetup> survivalSetup;
    std::vector<rs::Ref<KvEnemySpawner>> enemySpawners;
    int actualWave = -1;
    int actualWaveHUD = 0;
    int waveEnemiesSpawned = 0;
    int waveEnemiesDeath = 0;
    int totalEnemiesSpawned = 0;
    bool displayTimer = true;
    rs::Ref<rs::Entity> HUDSurvivalTimer;
    rs::Ref<rs::Entity> HUDSurvivalActualWave;
    float survivalTimer = 0;
    float interWavesTimer = 0;
    float actualWaveTimer = 0;
    float waveSpawnTimer = 0;
    float timeBetweenSpawn = 0;
    bool useSplitScreen = false;
    bool useSingleScreenCameraLimits = false;
    rs::Ref<rs::Entity> multiplayerCam;  // template
    rs::Vec2 targetHeightVariation{8, 50};
    float targetHeightDistanceFactor = 1;
    float targetHeightCorrection = -3;
    rs::Ref<KvTopDownMutiplayerCam> actualCameraScript;
    // The survival flow; the survival fields above mirror it after every step.
    KvSurvivalWaves waves;

    void start() override;
    void update() override;

    // ---- named messages ----
    void PlayerDied(int playerNmb);
    void NewFrag(int team);
    void EnemyDead();
    void PlayerReachedEndZone(int playerNmb);
    void UpdateLastPlayerPosObjective(int playerIndex);
    void GameOver();

    // ---- the match ----
    void NewMultiplayerMatch(int playerCount);
    void StartGame();
    void SpawnPlayer(int index, bool randomPos);
    void PlayerSpawned();
    void DestroyPlayer(int index);
    void LevelDone();
    void LoadNextLevel();
    void RestartLvlFromLastObjective(int playerIndex);
    void SetLevelComplete();
    void CallEnemiesToStop();

    // ---- cameras ----
    void CreateCamera();
    void SetPlayersForCamera();
    rs::Vec3 GetCameraCenter() const;
    static void SetCamSplitScreen(rs::Camera& camera, float x, float y, float width, float height);

    // ---- frags ----
    void SetPlayerWin(int player);
    void SetTeamWin(int team);
    void UpdateFragHUD();
    void OrganizeFragHUD();

    // ---- survival waves ----
    void StartSurvivalMode();
    void UpdateSurvivalGame();
    void SetSurvivalWave();
    void InterWaveSetup();
    void SetSurvivalStage(SurvivalStage next);
    void copySurvivalState();
    // Shows the game-over screen with its two lines.
    void ShowEndScreen(const std::string& title, const std::string& hint);
    bool anyPlayerAlive() const;
    // Co-op: player `k` (0-based) comes back beside the first living team mate.
    void RespawnBesideTeam(int k);
    void assignSlots();
    void handPlayersToCamera();
    void showWinner(const std::string& text, int colorIndex, bool team);
    // The test keys' new matches play the scene's own count, whatever was selected.
    bool forceOwnPlayerCount_ = false;
    // The characters of the players in the survival match, for the every-player-dead check.
    std::vector<rs::Ref<rs::Entity>> survivalPlayers() const;

    // Test keys (F4 to F8: new matches, split screen) answer only with this on.
    bool debugKeys = false;
    // Where Escape on an end screen goes.
    std::string menuScene = "TD_Menu";
    // Per player (0-based): its place on screen among the players in the match, -1 when out.
    std::vector<int> slotOfPlayer;
    int joinedCount = 0;

    // Player characters' teams start here, apart from soldiers, turrets and props (0 to 3).
    static constexpr int kPlayerTeamBase = 100;
    struct FragResult {
        enum Kind { None, PlayerScores, PlayerLoses, TeamScores, TeamLoses } kind = None;
        int index = -1;  // the player (0 to 3) or team (0 red, 1 blue)
    };
    // What a "NewFrag" with `team` does in mode `m`.
    static FragResult FragOf(GameMode m, int team);
    // The team of the player in screen slot `slot` of `players`; 0 outside the fighting modes.
    static int TeamOf(GameMode m, int slot, int players);
    // The split-screen viewport of slot `slot` of `players` (x, y, width, height); false when
    // the count has no layout for that slot.
    static bool SplitViewport(int players, int slot, rs::Vec4& out);
    // The players (0-based) in a match, in order: those set in `inGame` or, when it is empty,
    // the first `count`; at most `cap`. (`flags` as playersInGame.)
    static std::vector<int> JoinedPlayers(const std::vector<bool>& flags, int count, int cap);
    static int MaxPlayersOf(GameMode m);
    int slotOf(int index) const;
    bool selectionMade() const;

    // ---- tower defence (kv_game_setup_defence.cpp) ----
    // The walkers come from `enemySpawners` on the spawners' own timers and walk their routes to
    // the spawners' target. The defenders lose as soon as one walker stands at its target (the
    // spot it attacks from) or the target is gone, and win once every spawner's walkers are all
    // spawned and dead. `towerDefenseHUD` (a UI text) says so while the match runs.
    rs::Ref<rs::Entity> towerDefenseHUD;
    enum class DefenceOutcome { Playing, Held, Lost, TargetGone };
    struct DefenceCount {
        int walkersLeft = 0;      // still to spawn or alive
        bool atTarget = false;    // a living walker is attacking the target
        bool targetGone = false;  // a spawner's target was set and is destroyed
        bool spendable = false;   // every spawner has a finite count
    };
    static DefenceOutcome DefenceOutcomeOf(const DefenceCount& c);
    DefenceCount CountWalkers() const;
    void StartTowerDefense();
    void UpdateTowerDefense();

    // ---- the level flow (kv_game_setup_level.cpp) ----
    // Hands the shared settings and the weapon names to every pickup and item spawner.
    void SetupPickups();
    // Single player: takes the objective chain on this entity, resumes it at objective
    // `resumeAt` after a loss (-1: from its start), then starts it.
    void StartObjectives(int resumeAt);
    // Copies each spawn point's `isFull`.
    void RefreshSpawnPoints();
    // The objective chain holds the level open: a manager is running and not yet clear.
    bool ObjectivesPending() const;

    // True when player `index` (0-based) has a live, not dead character.
    bool playerAlive(int index) const;
    // The live character entity of player `index` (0-based), or null.
    rs::Entity* playerEntity(int index) const;

    static constexpr int kMaxPlayers = 4;
};

}  // namespace game
