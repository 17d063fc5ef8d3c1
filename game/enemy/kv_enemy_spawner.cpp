/*
 * Creates soldiers from templates and keeps the books on them until they die. Each frame update()
 * advances a delay and then a timer, and a full timer runs SpawnEnemy(), which sends every chosen
 * template through Create(). SurvivalSpawnEnemy() uses the same Create() but bypasses the timer
 * and its limits. Living soldiers are remembered in one of two lists, own or survival, and
 * EnemyDead() searches those lists to decide which set of counters a death belongs to.
 */
#include "game/enemy/kv_enemy_spawner.h"

#include <algorithm>
#include <cmath>

#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_waypoints_route.h"
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

namespace game {

RS_COMPONENT(KvEnemySpawner, "KvEnemySpawner") {
    t.field("Enemy", &KvEnemySpawner::Enemy);
    t.field("actualEnemy", &KvEnemySpawner::actualEnemy);
    t.field("EnemyParent", &KvEnemySpawner::EnemyParent);
    t.field("EnemyPatrolRoute", &KvEnemySpawner::EnemyPatrolRoute);
    t.field("startInRandomWaypoint", &KvEnemySpawner::startInRandomWaypoint);
    t.field("SearchPlayerAfterSpawn", &KvEnemySpawner::SearchPlayerAfterSpawn);
    t.field("towerDefenseAI", &KvEnemySpawner::towerDefenseAI);
    t.field("towerDefenseTarget", &KvEnemySpawner::towerDefenseTarget);
    t.field("SpawnerRadius", &KvEnemySpawner::SpawnerRadius);
    t.field("spawnInCircle", &KvEnemySpawner::spawnInCircle);
    t.field("SpawnPerCycle", &KvEnemySpawner::SpawnPerCycle);
    t.field("waveCount", &KvEnemySpawner::waveCount);
    t.field("actualWaveCount", &KvEnemySpawner::actualWaveCount);
    t.field("MaxCount", &KvEnemySpawner::MaxCount);
    t.field("SpawnerEnabled", &KvEnemySpawner::SpawnerEnabled);
    t.field("SpawnRate", &KvEnemySpawner::SpawnRate);
    t.field("SpawnRateAcceleration", &KvEnemySpawner::SpawnRateAcceleration);
    t.field("SpawnStartDelay", &KvEnemySpawner::SpawnStartDelay);
    t.field("SpawnTimer", &KvEnemySpawner::SpawnTimer);
    t.field("TotalSpawned", &KvEnemySpawner::TotalSpawned);
    t.field("TotalSpawnedDead", &KvEnemySpawner::TotalSpawnedDead);
    t.field("survivalSpawned", &KvEnemySpawner::survivalSpawned);
    t.field("survivalDead", &KvEnemySpawner::survivalDead);
    t.field("AreaMesh", &KvEnemySpawner::AreaMesh);
    t.field("IconMesh", &KvEnemySpawner::IconMesh);
    // The soldiers' death message arrives through this binding; EnemyDead() has no other caller
    // here, so without it no death would be counted.
    t.message(msg::EnemyDead, &KvEnemySpawner::EnemyDead);
}

// Returns the entity that soldiers are created under, making it on first need or again if the old
// one is gone. A spawner "Gate" whose first template is "Guard" gets a child named
// "Gate-Guard_ROOT"; with no template the middle part is empty. The child sits under the spawner,
// so messages sent upwards from soldiers pass through it.
rs::Entity& KvEnemySpawner::parent() {
    if (rs::Entity* p = EnemyParent.get()) return *p;
    const rs::Entity* first = Enemy.empty() ? nullptr : Enemy.front().get();
    const std::string name = entity().name() + "-" + (first ? first->name() : std::string()) + "_ROOT";
    rs::Entity& p = engine().createEntity(name, &entity());
    p.transform().setPositionAndRotation(transform().position(), transform().rotation());
    EnemyParent = &p;
    return p;
}

void KvEnemySpawner::start() {
    // Remembered now because an empty reference later cannot tell a target that was destroyed from
    // one that was never set; TargetLost() needs the difference.
    hadTarget_ = static_cast<bool>(towerDefenseTarget);
    parent();
}

KvWaypointsRoute* KvEnemySpawner::route() const {
    // A route without points is no route: there is nothing to walk or to start on.
    KvWaypointsRoute* r = EnemyPatrolRoute.get();
    return r && !r->waypoints.empty() ? r : nullptr;
}

void KvEnemySpawner::update() {
    // With MaxCount at 0 this returns on the first test, so the timer never spawns. The start
    // delay does not run down while the spawner is disabled either.
    if (TotalSpawned >= MaxCount || !SpawnerEnabled) return;
    const float dt = engine().time().deltaTime();
    if (SpawnStartDelay > 0) {
        SpawnStartDelay -= dt;
        // The frame that uses up the delay also ends here; SpawnTimer starts counting on the next
        // one.
        return;
    }
    SpawnTimer += dt;
    if (SpawnTimer >= SpawnRate) SpawnEnemy();
}

void KvEnemySpawner::SetRandomEnemy() {
    // The upper bound is exclusive, so three templates give 0, 1 or 2, each a valid index into
    // Enemy.
    actualEnemy = RandomRange(engine().random(), 0, static_cast<int>(Enemy.size()));
}

// Picks a point on the rim of the circle, not inside it, at the height of the center. Angle 0 lies
// along +z and 90 degrees along +x: with radius 2, 90 degrees gives center.x + 2 and an unchanged
// z.
rs::Vec3 KvEnemySpawner::RandomCircle(rs::Vec3 center, float radius) {
    const float angle = RandomValue(engine().random()) * 360.0f * rs::math::kDegToRad;
    return {center.x + radius * std::sin(angle), center.y, center.z + radius * std::cos(angle)};
}

rs::Entity* KvEnemySpawner::Create(rs::Entity& proto, int number) {
    rs::Engine& e = engine();
    rs::Random& random = e.random();
    const rs::Vec3 centre = transform().position();
    rs::Vec3 at;
    rs::Quat facing = transform().rotation();
    if (spawnInCircle) {
        at = RandomCircle(centre, SpawnerRadius);
        // Turns the soldier toward the middle of the circle. With a radius near 0 there is no
        // direction to look in, so the spawner's own rotation stays.
        if (glm::length(centre - at) > 1e-5f) facing = rs::math::lookRotation(centre - at);
    } else {
        const float a = RandomRange(random, -SpawnerRadius, SpawnerRadius);
        const float b = RandomRange(random, -SpawnerRadius, SpawnerRadius);
        // Without the circle the point falls anywhere in a square with sides of twice
        // SpawnerRadius, raised by 0.1.
        at = centre + rs::Vec3(a, 0.1f, b);
    }
    KvWaypointsRoute* r = route();
    // A waypoint replaces only the position; the facing worked out above is kept. With four points
    // the index is 0, 1 or 2, and an entry that is gone leaves the first position in force.
    if (r && startInRandomWaypoint) {
        // Never the last point: the soldier starts walking toward the one after it.
        const int n = static_cast<int>(r->waypoints.size());
        if (rs::Entity* wp = r->waypoints[static_cast<size_t>(RandomRange(random, 0, n - 1))].get())
            at = wp->transform().position();
    }
    // Made where it stands, so its agent joins the surface there and not at the origin.
    rs::Entity& made = e.instantiate(proto, at, facing, &parent());
    made.setName(proto.name() + "_" + std::to_string(number));
    if (auto* ai = made.getComponent<KvEnemyAI>()) {
        if (r) ai->waypointRoute = r;
        // Its own first frame looks for the players; the flag makes it look round at once.
        if (SearchPlayerAfterSpawn) ai->lookForPlayer = true;
        if (towerDefenseAI) {
            ai->towerDefenseAI = true;
            // Without a living target the soldier keeps whatever target its template came with.
            if (towerDefenseTarget) ai->towerDefenseTarget = towerDefenseTarget;
        }
        // Called last, once the route and the tower-defence settings are in place on the soldier.
        ai->SetWaypoints();
    }
    // An active agent that did not land on the walkable surface is placed again by its own warp().
    if (auto* agent = made.getComponent<rs::NavMeshAgent>();
        agent && agent->isActiveAndEnabled() && !agent->isOnNavMesh())
        agent->warp(at);
    return &made;
}

// Runs one cycle of the own timer. The wave limit is read before the cycle starts, and
// actualWaveCount falls again in EnemyDead(), which makes room for later cycles.
void KvEnemySpawner::SpawnEnemy() {
    if (!Enemy.empty() && actualWaveCount < waveCount && SpawnPerCycle >= 1) {
        for (int i = 0; i < SpawnPerCycle; ++i) {
            if (Enemy.size() == 1)
                actualEnemy = 0;
            else
                SetRandomEnemy();
            rs::Entity* proto = Enemy[static_cast<size_t>(actualEnemy)].get();
            // An empty template slot uses up its turn in the cycle but raises no counter.
            if (!proto) continue;
            if (rs::Entity* made = Create(*proto, TotalSpawned)) own_.emplace_back(made);
            TotalSpawned += 1;
            actualWaveCount += 1;
        }
    }
    // Done even when the cycle made nothing, for instance while the wave is full. The timer
    // restarts from 0, dropping any overshoot, and the interval shrinks: a rate of 2 with an
    // acceleration of 0.1 gives 1.9, then 1.8.
    SpawnTimer = 0;
    SpawnRate -= SpawnRateAcceleration;
}

// Works while SpawnerEnabled is false, which is how the survival waves use it, and leaves
// TotalSpawned and actualWaveCount alone.
rs::Entity* KvEnemySpawner::SurvivalSpawnEnemy(rs::Entity* enemyToSpawn) {
    if (!enemyToSpawn) return nullptr;
    rs::Entity* made = Create(*enemyToSpawn, TotalSpawned);
    if (!made) return nullptr;
    survival_.emplace_back(made);
    survivalSpawned += 1;
    engine().sendMessageToAll(engine().findAllWithTag(tags::AIPlayer), msg::FindPlayers);
    return made;
}

void KvEnemySpawner::EnemyDead() {
    // The message names nobody: the one that is dying is the soldier of ours whose health ran
    // out and that was not counted yet.
    auto dying = [](const rs::Ref<rs::Entity>& ref) {
        const rs::Entity* e = ref.get();
        const KvEnemyAI* ai = e ? e->getComponent<KvEnemyAI>() : nullptr;
        return ai && (ai->Health <= 0 || ai->dead || ai->actualState == KvEnemyAI::Dead);
    };
    // Drops references whose entity is gone, then removes the first dying soldier and reports
    // whether there was one. Removing it keeps the next message from counting the same soldier
    // twice.
    auto take = [&](std::vector<rs::Ref<rs::Entity>>& list) {
        std::erase_if(list, [](const rs::Ref<rs::Entity>& r) { return !r; });
        const auto it = std::find_if(list.begin(), list.end(), dying);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    };
    // Survival soldiers are tried first and return early, so their deaths cannot bring the spawner
    // closer to completion.
    if (take(survival_)) {
        survivalDead += 1;
        return;
    }
    // The result is ignored on purpose of the count below: a death that matches no listed soldier
    // still counts for the own timer.
    take(own_);
    TotalSpawnedDead += 1;
    actualWaveCount -= 1;
    // At least as many as MaxCount, once: soldiers placed under the spawner by hand die here too.
    if (!completed_ && MaxCount > 0 && TotalSpawnedDead >= MaxCount) {
        // Set before the message goes out, so it is sent once. With MaxCount 10 the tenth death
        // sends it and an eleventh does not.
        completed_ = true;
        SpawnerEnabled = false;
        entity().sendMessageUpwards(msg::SpawnerCompleted);
    }
}

}  // namespace game
