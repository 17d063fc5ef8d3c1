#pragma once
// Puts soldiers (KvEnemyAI) into a top-down level: on its own timer, a few per cycle, up to
// MaxCount, with at most waveCount of them alive at once; or one at a time on request from the
// survival waves (SurvivalSpawnEnemy). Each new soldier gets the spawner's route, a
// tower-defence target or an immediate search for the players, and lives under EnemyParent, so
// its "EnemyDead" reaches the spawner (and whoever the spawner hangs under).
//
// Soldiers of the own timer and survival soldiers are counted apart: TotalSpawned,
// actualWaveCount and TotalSpawnedDead are the own timer's; survivalSpawned and survivalDead
// the survival waves'. "SpawnerCompleted" goes up once, when MaxCount of its own have died.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvWaypointsRoute;

class KvEnemySpawner : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> Enemy;  // templates
    int actualEnemy = 0;
    rs::Ref<rs::Entity> EnemyParent;
    rs::Ref<KvWaypointsRoute> EnemyPatrolRoute;
    bool startInRandomWaypoint = false;
    bool SearchPlayerAfterSpawn = false;
    bool towerDefenseAI = false;
    rs::Ref<rs::Entity> towerDefenseTarget;
    float SpawnerRadius = 1;
    bool spawnInCircle = false;
    int SpawnPerCycle = 1;
    int waveCount = 1;
    int actualWaveCount = 0;
    int MaxCount = 0;
    bool SpawnerEnabled = true;
    float SpawnRate = 1;
    float SpawnRateAcceleration = 0;
    float SpawnStartDelay = 0;
    float SpawnTimer = 0;
    int TotalSpawned = 0;
    int TotalSpawnedDead = 0;
    // Survival soldiers, counted apart from the own timer's.
    int survivalSpawned = 0;
    int survivalDead = 0;
    rs::MeshRef AreaMesh, IconMesh;  // for the level designers' tools only

    void start() override;
    void update() override;

    void SpawnEnemy();
    // One soldier of `enemyToSpawn` for the survival waves; null when none could be made.
    rs::Entity* SurvivalSpawnEnemy(rs::Entity* enemyToSpawn);
    void SetRandomEnemy();
    rs::Vec3 RandomCircle(rs::Vec3 center, float radius);
    void EnemyDead();

    // Soldiers of each kind alive now.
    int SurvivalAlive() const { return survivalSpawned - survivalDead; }
    // The own timer's soldiers alive now (some entries may be gone already).
    const std::vector<rs::Ref<rs::Entity>>& OwnSoldiers() const { return own_; }
    // The target was set in the scene and has been destroyed since.
    bool TargetLost() const { return hadTarget_ && !towerDefenseTarget; }

private:
    // Places, names, configures and parents one soldier; counts nothing.
    rs::Entity* Create(rs::Entity& proto, int number);
    // The route handed to soldiers: the designer's, when it has points.
    KvWaypointsRoute* route() const;
    rs::Entity& parent();
    std::vector<rs::Ref<rs::Entity>> own_, survival_;  // soldiers alive, by kind
    bool completed_ = false;
    bool hadTarget_ = false;
};

}  // namespace game
