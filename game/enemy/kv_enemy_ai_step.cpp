// KvEnemyAI: the frame step. Every frame the enemy decides its state from what it perceives
// (SetState), acts on it (ApplyState) and keeps its body upright (ApplyRotation); movement,
// waypoints and the attack cadence live here too.
#include <algorithm>
#include <cmath>

#include "game/common/random_ranges.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_waypoints_route.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"

namespace game {

namespace {

float distance(const rs::Vec3& a, const rs::Vec3& b) {
    return glm::length(a - b);
}

// Degrees between two directions seen from above: a body that only turns about the vertical can
// face a target above or below it only this way. A target straight overhead counts as faced.
float horizontalAngle(rs::Vec3 a, rs::Vec3 b) {
    // With the heights dropped, a target 4 units ahead and 3 up gives 0 degrees, where the full 3D
    // angle would be about 37 and would fail an attackAngle of 5.
    a.y = 0;
    b.y = 0;
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    // Rounding can push the quotient of two parallel vectors just past 1, where acos returns NaN.
    // NaN fails every comparison, so the callers' ">= attackAngle" test would let the attack
    // through.
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * rs::math::kRadToDeg;
}

}  // namespace

float KvEnemyAI::deltaTime() const {
    return engine().time().deltaTime();
}

float KvEnemyAI::now() const {
    return static_cast<float>(engine().time().time());
}

// The order matters: SetState refreshes the sensor position, target and distances that ApplyState
// reads, and ApplyRotation straightens the tilt ApplyState may have added. Temperature damage
// comes after both, so a body it kills has already acted this frame. stopPlaying freezes the whole
// step, including the hit flash and the temperature.
void KvEnemyAI::update() {
    if (stopPlaying) return;
    UpdateRenderers();
    UpdateInput();
    SetState();
    ApplyState();
    ApplyRotation();
    ApplyTemperature();
    SetDebug();
}

void KvEnemyAI::SetState() {
    const rs::Transform& self = transform();
    // Death overrides everything else and is reasserted each frame. The body is removed only when
    // destroyDeadBody is set, once its timer has run down.
    if (Health <= 0 || dead) {
        actualState = Dead;
        if (destroyDeadBody) {
            destroyDeadBodyTimer -= deltaTime();
            if (destroyDeadBodyTimer <= 0) engine().destroy(entity());
        }
        return;
    }
    // Set before any target search, because GetClosestPlayer and the sight test measure from this
    // point. Both sensor references must be present; otherwise the point is 1.6 above the enemy's
    // own position.
    const rs::Entity* sensor = actualSensorTrans.get();
    actualSensorPos = eyesAndEarTransform && sensor ? sensor->transform().position()
                                                    : self.position() + rs::Vec3(0, kAimHeight, 0);
    // A walker skips perception entirely and reuses playerActualDistance for its tower. A vanished
    // tower gives 0, which ApplyState reads as close enough, so the walker stops at the end of its
    // path and does not attack.
    if (towerDefenseAI) {
        actualState = TowerDefensePath;
        const rs::Entity* tower = towerDefenseTarget.get();
        playerActualDistance = tower ? distance(actualSensorPos, aimPointOf(*tower)) : 0;
        return;
    }
    if (friendlyAI) {
        // With no candidates GetClosestPlayer sets Patrol; the missing target then turns that into
        // FriendlyFollow below. The friend's distance is measured again afterwards because
        // GetClosestFriends uses the stored value as the bound a nearer friend must beat.
        GetClosestPlayer();
        GetClosestFriends();
        if (const rs::Entity* f = closestFriend.get())
            closestFriendDistance = distance(self.position(), f->transform().position());
        if (!playerTransform) {
            actualState = FriendlyFollow;
            return;
        }
    } else {
        if (actualAlarmedTimer > 0) actualAlarmedTimer -= deltaTime();
        if (play.empty() || Health <= 0 || doNotAttackPlayer) return;
        // The search compares candidates with the distance stored last frame, and the chosen
        // target is measured again afterwards. If the target moves from 12 to 15 away, a rival at
        // 13 is not taken this frame (13 is not below 12) but is on the next, against 15.
        GetClosestPlayer();
        if (const rs::Entity* target = playerTransform.get())
            playerActualDistance = distance(actualSensorPos, aimPointOf(*target));
        else
            dropLostTarget();
        // A running alarm returns before the sight test, so the CheckingSound case does that test
        // itself. A successful sight ray zeroes the alarm, which lets the following frame go past
        // this point.
        if (actualAlarmedTimer > 0) {
            actualState = CheckingSound;
            return;
        }
        if (playerActualDistance > awarnessDistance) {
            actualState = Patrol;
            return;
        }
    }
    CheckPlayerVisibility(lookAngle);
    // playerIsVisible keeps its value between two rays. When it is false the target is forgotten
    // and the bound set to 999, so the next search starts afresh. ApplyState runs with no target
    // this frame, which is why its combat cases test for one.
    if (!playerIsVisible) {
        playerTransform = nullptr;
        playerActualDistance = 999;
    }
}

void KvEnemyAI::ApplyState() {
    const rs::Entity* target = playerTransform.get();
    switch (actualState) {
        case Patrol: {
            if (standInPlace) {
                StopMovement();
                return;
            }
            // Without a route there is nowhere to go: stand, or root motion would keep marching
            // the body along wherever the last chase pointed it.
            if (waypoints.empty()) {
                StopMovement();
                return;
            }
            rs::NavMeshAgent* a = agent.get();
            // Without an agent the distance is 0, which counts as having arrived.
            const float d = a ? a->remainingDistance() : 0;
            if (!waiting) {
                // The walk slows on approach: normalSpeed from 2 units out, aimingSpeed between 2
                // and 1, and below 1 the point counts as reached.
                if (d >= 1) {
                    MoveForward(d >= 2 ? normalSpeed : aimingSpeed, finalGoal);
                    return;
                }
                if (waitTimer >= actualTimeToWait) {
                    // Arrived with nothing (left) to wait: a wait of 0 moves on at once.
                    ChangeWaytpoint();
                    return;
                }
                // From here the pause runs on waitTimer alone, whatever the remaining distance.
                // Only ChangeWaytpoint clears the flag and the timer, so a pause cut short by a
                // chase carries on when the enemy returns to Patrol.
                waiting = true;
            }
            StopMovement();
            if (waitTimer < actualTimeToWait)
                waitTimer += deltaTime();
            else
                ChangeWaytpoint();
            return;
        }
        case Wander:
            StopMovement();
            return;
        case ChasingPlayer:
            if (!target) return;
            if (standInPlace)
                StopMovement();
            else
                MoveForward(chasingSpeed, target->transform().position());
            return;
        case AimingPlayer:
            if (!target) return;
            if (standInPlace)
                StopMovement();
            else
                MoveForward(aimingSpeed, target->transform().position());
            // Turning comes before attacking, since AttackPlayer measures the angle against the
            // direction the body faces after this step.
            LookToTarget(target->transform().position());
            AttackPlayer();
            return;
        case Attacking:
            if (!target) {
                // The raised bound lets the search accept any candidate nearer than 999. The
                // attack itself waits for a later frame, as this one returns without a target.
                playerActualDistance = 999;
                GetClosestPlayer();
                return;
            }
            LookToTarget(target->transform().position());
            AttackPlayer();
            StopMovement();
            return;
        case CheckingSound:
            if (!standInPlace && distance(transform().position(), lastNoisePos) >= 2)
                MoveForward(normalSpeed, lastNoisePos);
            else
                StopMovement();
            // A sighting here can replace CheckingSound with a chase or an attack, though SetState
            // puts the state back next frame unless a ray has cleared the alarm.
            CheckPlayerVisibility(lookAngle);
            return;
        case Dead:
            StopMovement();
            return;
        case TowerDefensePath: {
            const int n = static_cast<int>(waypoints.size());
            rs::NavMeshAgent* a = agent.get();
            // The walker heads for each point until it is within 1.5 units. At the last point
            // ChangeWaytpoint sets pathEnded and leaves the index there, which opens the tower
            // branch. An empty route enters neither branch.
            if (n > 0 && !pathEnded) {
                towerDefenseStage = 0;
                if (a && a->remainingDistance() >= 1.5f)
                    MoveForward(normalSpeed, finalGoal);
                else
                    ChangeWaytpoint();
            } else if (pathEnded && actualWaypoint == n - 1) {
                const rs::Entity* tower = towerDefenseTarget.get();
                // With an attackDistance of 8 the walker closes in to 6.4 before it stops. Zeroing
                // attackPos while it moves makes StopMovement record a new spot to hold at the
                // next halt.
                if (playerActualDistance > 0.8f * attackDistance) {
                    towerDefenseStage = 1;
                    attackPos = rs::Vec3(0);
                    if (tower) MoveForward(normalSpeed, tower->transform().position());
                } else {
                    towerDefenseStage = 2;
                    StopMovement();
                    if (tower) {
                        LookToTarget(tower->transform().position());
                        AttackTower();
                    }
                }
            }
            return;
        }
        case FriendlyFollow: {
            if (rs::Animator* anim = enemyAnimator.get(); anim && anim->getBool(kAiming))
                anim->setBool(kAiming, false);
            const rs::Entity* f = closestFriend.get();
            if (!standInPlace && closestFriendDistance >= 4 && f)
                MoveForward(normalSpeed, f->transform().position());
            else
                StopMovement();
            // SetState has already tested sight if there was a target; the ray interval keeps this
            // second test from casting again straight away.
            CheckPlayerVisibility(lookAngle);
            return;
        }
    }
}

void KvEnemyAI::ApplyRotation() {
    rs::Transform& t = transform();
    const rs::Vec3 e = t.localEulerAngles();
    // LookToTarget turns along the full direction, height included, so a target on another floor
    // tips the body. Pitch and roll are removed here in the same frame, leaving only the heading.
    if (e.x != 0 || e.z != 0) t.setLocalEulerAngles({0, e.y, 0});
    // A nearly frozen body, below 0.05, must not be turned by its agent either.
    if (rs::NavMeshAgent* a = agent.get()) a->setUpdateRotation(!(useTemperature && temperature < 0.05f));
}

// ---- movement ------------------------------------------------------------------------------

void KvEnemyAI::MoveForward(float speed, rs::Vec3 goal) {
    // With root motion the speed only feeds the animator, and onAnimatorMove turns the resulting
    // motion into agent velocity. Without it the agent's own speed is set and the animator merely
    // follows.
    rs::NavMeshAgent* a = agent.get();
    if (a) a->setDestination(goal);
    rs::Animator* anim = enemyAnimator.get();
    const float dt = deltaTime();
    if (useRootmotion) {
        if (anim) {
            anim->setFloat(kSpeed, speed, 0.4f, dt);
            if (useTemperature && temperature <= 1)
                anim->setFloat(kTemperature, std::clamp(temperature, 0.0f, onFireSpeedFactor));
        }
        return;
    }
    if (!useTemperature) {
        if (a) a->setSpeed(speed + 0.8f);
        if (anim) anim->setFloat(kSpeed, speed, 0.25f, dt);
        return;
    }
    if (temperature <= 1) {
        // Cold slows the agent in proportion, down to a standstill at 0, while the animator's
        // speed never drops below half. At temperature 0.25 and speed 0.75 the agent gets 1.55 *
        // 0.25, about 0.39, and the animator 0.375.
        if (a) a->setSpeed((speed + 0.8f) * rs::math::clamp01(temperature));
        if (anim) anim->setFloat(kSpeed, speed * std::clamp(temperature, 0.5f, 1.0f), 0.25f, dt);
    }
    if (anim) anim->setFloat(kTemperature, rs::math::clamp01(temperature));
}

// Zeroes the velocity but keeps the agent's path. Without an agent, as after a death, neither body
// nor animator is touched.
void KvEnemyAI::StopMovement() {
    rs::NavMeshAgent* a = agent.get();
    if (!a) return;
    rs::Animator* anim = enemyAnimator.get();
    // A zero attackPos means that no spot is held yet, so the first halt records the current
    // position and later calls restore it.
    if (towerDefenseAI) {
        // A walker attacking its tower holds that exact spot, even when pushed.
        if (attackPos == rs::Vec3(0)) attackPos = transform().position();
        transform().setPosition(attackPos);
        a->setVelocity(rs::Vec3(0));
        if (anim) anim->setFloat(kSpeed, 0);
        return;
    }
    a->setVelocity(rs::Vec3(0));
    if (anim) anim->setFloat(kSpeed, 0, 0.5f, deltaTime());
}

void KvEnemyAI::LookToTarget(rs::Vec3 target) {
    rs::Transform& t = transform();
    const rs::Vec3 dir = target - t.position();
    if (glm::dot(dir, dir) < 1e-10f) return;
    // This is the share of the remaining turn made per call: 0.15 at neutral temperature, 0.075 at
    // 0.5, and none at 0. Heat above 1 does not speed it up.
    const float f = rotationSpeed * rs::math::clamp01(temperature);
    t.setRotation(glm::slerp(t.rotation(), rs::math::lookRotation(dir), f));
}

void KvEnemyAI::onAnimatorMove() {
    rs::NavMeshAgent* a = agent.get();
    rs::Animator* anim = enemyAnimator.get();
    if (!a || !useRootmotion || !anim) return;
    // Paused time gives a step of 0: there is no motion to turn into a speed.
    const float dt = deltaTime();
    if (!(dt > 0)) return;
    // Displacement over time gives the agent's velocity: 0.03 units in a 0.02 second frame is 1.5
    // per second.
    a->setVelocity(anim->deltaPosition() / dt);
}

// ---- waypoints -----------------------------------------------------------------------------

void KvEnemyAI::SetWaypoints() {
    if (const KvWaypointsRoute* route = waypointRoute.get()) {
        // The list is copied, so later changes to the route are not seen until this runs again.
        waypoints = route->waypoints;
        timeToWait = route->timeToWait;
    } else if (actualState == Patrol) {
        actualState = FriendlyFollow;
    }
}

void KvEnemyAI::SetTimeToWait() {
    // A timeToWait of 3 gives a pause between 0.75 and 5.25 seconds; the spread stays below the
    // base, so the result cannot turn negative.
    actualTimeToWait = timeToWait + RandomRange(engine().random(), -0.75f * timeToWait, 0.75f * timeToWait);
}

void KvEnemyAI::SetRandomPosVar(rs::Vec3 goal) {
    rs::Random& r = engine().random();
    const float a = RandomRange(r, -randomWaypointAccuracy, randomWaypointAccuracy);
    const float b = RandomRange(r, -randomWaypointAccuracy, randomWaypointAccuracy);
    // The offset covers a square around the goal and leaves its height alone.
    finalGoal = goal + rs::Vec3(a, 0, b);
}

void KvEnemyAI::SetWaypoint(rs::Vec3 Pos) {
    SetRandomPosVar(Pos);
    if (rs::NavMeshAgent* a = agent.get()) a->setDestination(finalGoal);
}

void KvEnemyAI::ChangeWaytpoint() {
    waiting = false;
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return;
    int& i = actualWaypoint;
    if (towerDefenseAI) {
        if (i < n - 1)
            ++i;
        else
            pathEnded = true;
    } else if (!waypointPingPong) {
        // The loop wraps from the last point to the first: with three points 0, 1, 2, 0.
        i = i < n - 1 ? i + 1 : 0;
    } else if (n < 2) {
        // Back and forth over a single point: stay on it.
        i = 0;
    } else if (!inverseDirection) {
        if (i < n - 1) {
            ++i;
        } else {
            // The turn and the first step back happen together, so the end point is not visited
            // twice: with three points 0, 1, 2, 1, 0, 1.
            inverseDirection = true;
            --i;
        }
    } else if (i > 0) {
        --i;
    } else {
        inverseDirection = false;
        i = 1;
    }
    // Keeps the index valid if the list has become shorter: index 5 stepping back to 4 in a list
    // of three becomes 2.
    i = std::clamp(i, 0, n - 1);
    waitTimer = 0;
    SetTimeToWait();
    // If the point's entity is gone, the index and the wait still advance but the old goal stays.
    if (const rs::Entity* p = waypoints[static_cast<size_t>(i)].get()) SetWaypoint(p->transform().position());
}

void KvEnemyAI::GetCLoserWaypoint() {
    if (waypoints.empty()) return;
    // Straight-line distance: the route's points are on the enemy's own floor.
    const rs::Vec3 here = transform().position();
    float bound = 999;
    int taken = -1;
    for (size_t i = 0; i < waypoints.size(); ++i)
        if (const rs::Entity* p = waypoints[i].get()) {
            const float d = distance(here, p->transform().position());
            // On a tie the later point wins. Points farther than 999 are never taken; if none
            // qualifies, the first point becomes the goal.
            if (d <= bound) {
                bound = d;
                taken = static_cast<int>(i);
            }
        }
    if (taken >= 0) {
        actualWaypoint = taken;
        // Steps on from the nearest point instead of walking to it: on a looping route with point
        // 2 nearest, the first goal is point 3.
        ChangeWaytpoint();
    } else if (const rs::Entity* first = waypoints.front().get()) {
        SetWaypoint(first->transform().position());
    }
}

// ---- attacks -------------------------------------------------------------------------------

void KvEnemyAI::AttackPlayer() {
    const rs::Entity* target = playerTransform.get();
    if (!target) return;
    const rs::Vec3 aim = aimPointOf(*target) - actualSensorPos;
    if (horizontalAngle(aim, transform().forward()) >= attackAngle) return;
    if (rs::Animator* anim = enemyAnimator.get()) {
        // A pending alarm trigger would otherwise still play once the fight has begun. This
        // happens before the weapon and cadence checks, so facing the target is enough.
        anim->resetTrigger(kAlert);
        anim->setTrigger(kCancelAlert);
    }
    KvWeapon* w = weapon.get();
    if (!w || doNotAttackPlayer) return;
    if (now() < LastFireTimer + FireRate) return;
    // The interval is spent on the attempt, even if canAttack then blocks it. With a FireRate of
    // 1, an attempt at 10.0 allows the next at 11.0.
    LastFireTimer = now();
    if (w->Type == KvWeapon::Melee)
        UseMeleeWeapon();
    else
        ShootWeapon();
}

// Uses the same angle and shares the cadence timer with AttackPlayer, but ignores
// doNotAttackPlayer and leaves the alert triggers alone.
void KvEnemyAI::AttackTower() {
    const rs::Entity* tower = towerDefenseTarget.get();
    if (!tower) return;
    const rs::Vec3 aim = aimPointOf(*tower) - actualSensorPos;
    if (horizontalAngle(aim, transform().forward()) >= attackAngle) return;
    KvWeapon* w = weapon.get();
    if (!w) return;
    if (now() < LastFireTimer + FireRate) return;
    LastFireTimer = now();
    if (w->Type == KvWeapon::Melee)
        UseMeleeWeapon();
    else
        ShootWeapon();
}

void KvEnemyAI::ShootWeapon() {
    KvWeapon* w = weapon.get();
    if (!canAttack || !w) return;
    if (rs::Entity* target = playerTransform.get()) w->AIEnemyTarget = target;
    w->Shoot();
    // The magazine is checked after the shot. If it is empty the reload starts at once and the
    // shoot animation is not triggered; a reload in progress triggers neither.
    if (w->Reloading) return;
    if (w->ActualBullets <= 0)
        w->Reload();
    else if (rs::Animator* anim = enemyAnimator.get())
        anim->setTrigger(kShoot);
}

// Starts only the animation; the blow itself is dealt by MeleeEvent.
void KvEnemyAI::UseMeleeWeapon() {
    KvWeapon* w = weapon.get();
    if (!canAttack || !w) return;
    if (rs::Entity* target = playerTransform.get()) w->AIEnemyTarget = target;
    // A designer count of 0 still means the one melee animation.
    const int options = std::max(1, meleeAttacksOptions);
    int attack = 0;
    if (chooseRandomMeleeAttack) {
        attack = RandomRange(engine().random(), 0, options);
    } else {
        // Taken in turn, three options give 0, 1, 2, 0. The clamp covers a stored index outside
        // the current count.
        attack = std::clamp(actualMeleeAttack, 0, options - 1);
        actualMeleeAttack = attack + 1 < options ? attack + 1 : 0;
    }
    if (rs::Animator* anim = enemyAnimator.get()) {
        anim->setTrigger(kMeleeAttack);
        anim->setInteger(kMeleeType, attack);
    }
}

void KvEnemyAI::MeleeEvent() {
    KvWeapon* w = weapon.get();
    // The victim is read at the moment of the blow, so a target lost during the swing is not
    // struck.
    rs::Entity* victim = towerDefenseAI ? towerDefenseTarget.get() : playerTransform.get();
    if (!w || !victim) return;
    w->AIAttackMelee(victim->transform().position(), victim);
}

// Undoes what ApplyDamage switches off on a hit: the arm IK, and canAttack for a melee fighter.
// Until one of these setters runs, such a fighter cannot strike.
void KvEnemyAI::CanAttack() {
    canAttack = true;
    EnableArmIK(true);
}

// Changes only the permission to attack and, unlike CanAttack, leaves the arm IK as it is.
void KvEnemyAI::SetCanAttack(bool set) {
    canAttack = set;
}

void KvEnemyAI::EndMelee() {}

void KvEnemyAI::RandomHitAnim() {}

}  // namespace game
