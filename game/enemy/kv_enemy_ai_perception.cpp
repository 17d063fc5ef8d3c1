// KvEnemyAI: perception. Candidate targets come from tag searches (only in FindPlayers); the
// current target is the nearest candidate; sight is a view cone plus one ray toward the target's
// head, at most ten a second; hearing is a trigger tagged "Noise" touching the enemy.
#include <cmath>

#include "game/common/layers.h"
#include "game/common/tags.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/kitweapons/kv_fighters.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

namespace {

constexpr float kRayInterval = 0.1f;  // seconds between two sight rays
constexpr float kAlarmCooldown = 15;  // seconds from one "Alert" alarm to the next

// What stops a sight ray: level geometry, characters and obstacles. Enemies sit on a layer of
// their own, so they never block each other's view.
constexpr uint32_t kSightMask =
    (1u << layers::SightLevel) | (1u << layers::SightPlayer) | (1u << layers::SightObstacle);

// The direction is strictly less than `angle` degrees off `forward`. Compared as cosines in
// double precision, so a target exactly on the cone's edge is outside on every machine.
bool inCone(const rs::Vec3& dir, const rs::Vec3& forward, float angle) {
    if (angle > 180) return true;
    const double la = glm::length(dir), lb = glm::length(forward);
    if (la < 1e-9 || lb < 1e-9) return true;
    const double c =
        (double(dir.x) * forward.x + double(dir.y) * forward.y + double(dir.z) * forward.z) / (la * lb);
    return c > std::cos(double(angle) * 3.14159265358979323846 / 180.0);
}

}  // namespace

KvEnemyAI::Life KvEnemyAI::lifeOf(const rs::Entity& target) const {
    if (const auto* ai = target.getComponent<KvEnemyAI>()) return ai->dead ? Life::Dead : Life::Alive;
    // A player character's health lives in its inventory; a character tagged "Player" without
    // one is taken as alive, or no soldier would ever aim at it.
    if (std::optional<kv::Fighter> character = kv::CharacterFighter(target))
        return character->dead ? Life::Dead : Life::Alive;
    if (!friendlyAI && target.compareTag(tags::Player)) return Life::Alive;
    return Life::Unknown;
}

void KvEnemyAI::FindPlayers() {
    rs::Engine& e = engine();
    std::vector<rs::Entity*> players = e.findAllWithTag(tags::Player);
    if (friendlyAI) {
        friends.assign(players.begin(), players.end());
        GetClosestFriends();
        std::vector<rs::Entity*> enemies = e.findAllWithTag(tags::Enemy);
        play.assign(enemies.begin(), enemies.end());
    } else {
        play.assign(players.begin(), players.end());
        std::vector<rs::Entity*> friendlies = e.findAllWithTag(tags::AIPlayer);
        for (rs::Entity* f : friendlies)
            if (auto* ai = f->getComponent<KvEnemyAI>(); ai && ai != this) ai->GetClosestPlayer();
        play.insert(play.end(), friendlies.begin(), friendlies.end());
    }
    GetClosestPlayer();
}

void KvEnemyAI::GetClosestPlayer() {
    if (play.empty()) {
        playerTransform = nullptr;
        playerActualDistance = 9999;
        actualState = Patrol;
        return;
    }
    // A target that vanished (destroyed) leaves its last distance behind as the bound, which
    // would turn away every farther candidate for good: without a target the bound is reset.
    if (!playerTransform && playerActualDistance < 999) playerActualDistance = 999;
    for (const rs::Ref<rs::Entity>& ref : play) {
        rs::Entity* candidate = ref.get();
        if (!candidate) continue;
        const float d = glm::length(aimPointOf(*candidate) - actualSensorPos);
        if (d < playerActualDistance) {
            playerTransform = candidate;
            playerActualDistance = d;
        }
    }
}

void KvEnemyAI::GetClosestFriends() {
    const rs::Vec3 here = transform().position();
    for (const rs::Ref<rs::Entity>& ref : friends) {
        rs::Entity* f = ref.get();
        if (!f) continue;
        const float d = glm::length(f->transform().position() - here);
        if (d < closestFriendDistance) {
            closestFriend = f;
            closestFriendDistance = d;
        }
    }
}

void KvEnemyAI::dropLostTarget() {
    playerIsVisible = false;
    if (rs::Animator* anim = enemyAnimator.get()) anim->setBool(kAiming, false);
    if (actualState == ChasingPlayer || actualState == AimingPlayer || actualState == Attacking)
        actualState = actualAlarmedTimer > 0 ? CheckingSound : Patrol;
}

void KvEnemyAI::CheckPlayerVisibility(float actualLookAngle) {
    rs::Entity* target = playerTransform.get();
    if (!target) return;
    rs::Animator* anim = enemyAnimator.get();
    const rs::Vec3 aim = aimPointOf(*target) - actualSensorPos;
    if (!inCone(aim, transform().forward(), actualLookAngle) || doNotAttackPlayer || dead) {
        actualState = actualAlarmedTimer > 0 ? CheckingSound : Patrol;
        if (anim) anim->setBool(kAiming, false);
        return;
    }
    if (now() >= playerLastTimeSeen) {
        PlayerVisibilityRay(aim);
        playerLastTimeSeen = now() + kRayInterval;
    }
    if (!playerIsVisible) return;
    // The ray may have dropped or replaced the target through a callback; re-read it.
    target = playerTransform.get();
    if (!target) return;
    playerActualDistance = glm::length(aimPointOf(*target) - actualSensorPos);
    if (playerActualDistance > aimingDistance) {
        actualState = ChasingPlayer;
        if (anim) anim->setBool(kAiming, false);
        return;
    }
    const bool within = playerActualDistance <= attackDistance;
    const Life life = lifeOf(*target);
    if (!friendlyAI) {
        if (life == Life::Alive) {
            actualState = within ? Attacking : AimingPlayer;
        } else if (life == Life::Dead) {
            FindPlayers();
            actualState = Patrol;
        } else if (!within) {
            actualState = Patrol;
        }
    } else if (life == Life::Alive) {
        actualState = within ? Attacking : AimingPlayer;
    } else {
        FindPlayers();
        actualState = FriendlyFollow;
    }
    if (anim) anim->setBool(kAiming, true);
}

void KvEnemyAI::PlayerVisibilityRay(rs::Vec3 targetDir) {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!world || glm::dot(targetDir, targetDir) < 1e-12f) return;
    rs::QueryFilter filter;
    filter.layerMask = kSightMask;
    // A noise sphere or any other trigger is no wall.
    filter.triggers = rs::QueryTriggers::Ignore;
    rs::RaycastHit hit;
    if (!world->raycast(actualSensorPos, targetDir, hit, awarnessDistance, filter)) return;
    const rs::Entity* seen = hit.entity();
    bool visible = false;
    if (!friendlyAI) {
        visible = seen && (seen->compareTag(tags::Player) || seen->compareTag(tags::AIPlayer));
        if (!visible) actualState = Patrol;
    } else {
        const KvEnemyAI* other =
            seen && seen->compareTag(tags::Enemy) ? seen->getComponentInParent<KvEnemyAI>() : nullptr;
        visible = other && !other->dead;
        if (!visible) actualState = FriendlyFollow;
    }
    if (!visible) {
        playerIsVisible = false;
        return;
    }
    playerIsVisible = true;
    actualAlarmedTimer = 0;
    newtAlarm = 0;
}

void KvEnemyAI::CheckPlayerNoise(rs::Vec3 noisePos) {
    if (doNotAttackPlayer || dead || towerDefenseAI || friendlyAI) return;
    rs::NavMeshAgent* a = agent.get();
    if (!a) return;
    const bool hadPath = a->hasPath();
    const rs::Vec3 before = a->destination();
    SetWaypoint(noisePos);
    thread_local rs::NavMeshPath probe;
    if (a->remainingDistance() == 0 || !a->calculatePath(noisePos, probe)) {
        // Unreachable: the enemy keeps to its route.
        if (hadPath)
            a->setDestination(before);
        else
            a->resetPath();
        return;
    }
    if (newtAlarm == 0 || now() >= newtAlarm + kAlarmCooldown) {
        if (actualState != Patrol) return;
        if (rs::Animator* anim = enemyAnimator.get()) anim->setTrigger(kAlert);
    }
    lastNoisePos = noisePos;
    newtAlarm = now();
    actualAlarmedTimer = alarmedTimer;
    a->setDestination(noisePos);
}

void KvEnemyAI::onTriggerEnter(rs::Collider& other) {
    if (other.entity().compareTag(tags::Noise)) CheckPlayerNoise(other.transform().position());
}

}  // namespace game
