#pragma once
// One objective of a single-player chain: reach a place, kill a set of enemies, destroy a set of
// actors, collect a set of pickups, or hold a zone for a time. The manager activates it; its
// targets are parented under it while it runs so their named messages sent upwards ("EnemyDead",
// "ActorDestroyed", "CollectablePickup", "ObjComplete") reach it, and go back under the
// objective's parent when it ends (however it ends), so they outlive the switched-off objective.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace game {

class KvObjectivesManager;
class KvEnemySpawner;
class KvEnemyAI;
class KvDestroyableActor;
class KvPickupObject;

class KvObjective : public rs::Component {
public:
    enum objectives : int { Reach = 0, Kill = 1, Destroy = 2, Collect = 3, Wait = 4 };

    std::string missionTitle;
    std::string missionDescription;
    std::string missionCompleteText;
    bool isImportant = true;
    bool objectiveActive = false;
    float timeBeforeStarts = 3;
    objectives ObjectiveType = Reach;
    bool useTimeLimit = false;
    bool reachedTimeLimit = false;
    float timeLimit = 10;
    float actualTimeLimit = 0;
    bool usePlayerCompass = true;
    rs::Ref<KvObjectivesManager> objectivesManager;
    rs::Ref<rs::Entity> reachTarget;
    std::vector<rs::Ref<KvEnemySpawner>> enemySpawners;
    std::vector<rs::Ref<KvEnemyAI>> enemies;
    int enemiesToKill = 0;
    int actualEnemiesKilled = 0;
    std::vector<rs::Ref<KvDestroyableActor>> detroyableTargets;
    int actorsToDestroy = 0;
    int actualActorsDestroyed = 0;
    std::vector<rs::Ref<KvPickupObject>> pickupableObjects;
    int actorsToPickup = 0;
    int actualPickups = 0;
    rs::Ref<rs::Entity> resistZone;
    rs::Color color{1, 1, 1, 1};

    void start() override;
    void update() override;

    void ActivateObjective();
    void ObjComplete(bool isComplete);
    void EnemyDead();
    void ActorDestroyed();
    void CollectablePickup();
    void ActivateCompass();
    // Switches every player's compass off (the objective it pointed for has ended).
    void DeactivateCompass();

private:
    void adopt(rs::Entity& target);
    void releaseTargets();
    void showTime(float seconds);
    rs::Entity* parentForTargets();
};

}  // namespace game
