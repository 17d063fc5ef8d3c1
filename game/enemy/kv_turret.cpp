/*
 * Takes a turret from trigger contacts to shots. Enter and exit events keep playerGO and
 * targetsInRange; while that flag is set, update scans the list, which settles actualState and
 * actualTargetPos, and in the same frame turns the mount and counts down to the next shot. A shot
 * sets animate and rewinds animationTimer, from which lateUpdate slides the gun. The gun itself is
 * made in start, which needs both a mount and a weapon template.
 */
#include "game/enemy/kv_turret.h"

#include <algorithm>
#include <span>

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/common/teams.h"
#include "game/kitweapons/kv_shots.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(KvTurret, "KvTurret") {
    t.field("isActive", &KvTurret::isActive);
    t.field("actualState", &KvTurret::actualState);
    t.field("awarnessDistance", &KvTurret::awarnessDistance);
    t.field("rotationSpeed", &KvTurret::rotationSpeed);
    t.field("rotationLimit", &KvTurret::rotationLimit);
    t.field("timeLimit", &KvTurret::timeLimit);
    t.field("actualTimeLimit", &KvTurret::actualTimeLimit);
    t.field("initialRot", &KvTurret::initialRot);
    t.field("attackPlayers", &KvTurret::attackPlayers);
    t.field("attackEnemies", &KvTurret::attackEnemies);
    t.field("weaponSlot", &KvTurret::weaponSlot);
    t.field("weapon", &KvTurret::weapon);
    t.field("Target", &KvTurret::Target);
    t.field("weaponComp", &KvTurret::weaponComp);
    t.field("weaponGO", &KvTurret::weaponGO);
    t.field("overrideWeaponStats", &KvTurret::overrideWeaponStats);
    t.field("bulletDamage", &KvTurret::bulletDamage);
    t.field("bulletSpeed", &KvTurret::bulletSpeed);
    t.field("bulletAccel", &KvTurret::bulletAccel);
    t.field("fireRate", &KvTurret::fireRate);
    t.field("clipSize", &KvTurret::clipSize);
    t.field("reloadTime", &KvTurret::reloadTime);
    t.field("useAnimation", &KvTurret::useAnimation);
    t.field("animate", &KvTurret::animate);
    t.field("shootingMovement", &KvTurret::shootingMovement);
    t.field("movementFactor", &KvTurret::movementFactor);
    t.field("animationSpeed", &KvTurret::animationSpeed);
    t.field("animationTimer", &KvTurret::animationTimer);
    t.field("shootTimer", &KvTurret::shootTimer);
    t.field("actualTimer", &KvTurret::actualTimer);
    t.field("showArea", &KvTurret::showArea);
    t.field("areaMesh", &KvTurret::areaMesh);
    t.field("applyColors", &KvTurret::applyColors);
    t.field("attackEverythingColor", &KvTurret::attackEverythingColor);
    t.field("attackEnemiesColor", &KvTurret::attackEnemiesColor);
    t.field("attackPlayerColor", &KvTurret::attackPlayerColor);
    t.field("playerGO", &KvTurret::playerGO);
    t.field("targetsInRange", &KvTurret::targetsInRange);
    t.field("actualTargetPos", &KvTurret::actualTargetPos);
    t.field("enemyDead", &KvTurret::enemyDead);
    t.field("DebugOn", &KvTurret::DebugOn);
    t.field("AreaMesh", &KvTurret::AreaMesh);
    t.message(msg::ChangeState, &KvTurret::ChangeState);
}

namespace {

// Linear interpolation of rotations by t in [0, 1], along the shorter way round.
rs::Quat lerpRotation(const rs::Quat& a, rs::Quat b, float t) {
    t = rs::math::clamp01(t);
    // A rotation and its negation are the same rotation, so a negative dot product means b is
    // written the long way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

}  // namespace

int KvTurret::WeaponTeam(int weaponsOwn) const {
    // A gun that belonged to either side would spare that side, so one that attacks both belongs
    // to neither. With both flags off the weapon keeps the team it came with.
    if (attackPlayers && attackEnemies) return teams::Neither;
    if (attackPlayers) return teams::Enemies;
    if (attackEnemies) return teams::Players;
    return weaponsOwn;
}

void KvTurret::start() {
    rs::Engine& e = engine();
    // Empties playerGO together with the part records kept beside it, so entries written by scene
    // data do not count as being inside.
    occupants_.Clear(playerGO);
    rs::Entity* mount = weaponSlot.get();
    rs::Entity* proto = weapon.get();
    if (mount && proto) {
        rs::Transform& m = mount->transform();
        rs::Entity& gun = e.instantiate(*proto, m.position(), m.rotation(), mount);
        weaponGO = &gun;
        KvWeapon* w = gun.getComponent<KvWeapon>();
        weaponComp = w;
        if (w) {
            w->Player = &entity();
            w->AIEnemyTarget = Target;
            w->AIWeapon = true;
            w->turretWeapon = true;
            w->team = WeaponTeam(w->team);
        }
        // The mount's rotation at this moment becomes the rest pose, replacing a value loaded from
        // scene data.
        initialRot = m.rotation();
        if (auto* sphere = getComponent<rs::SphereCollider>()) sphere->setRadius(awarnessDistance);
        if (overrideWeaponStats) OverrideWeaponParameters();
        // Read after the override, so shootTimer follows fireRate when the stats are overridden.
        // The countdown starts full: the first shot waits out a whole interval of chasing.
        if (w) actualTimer = shootTimer = w->FireRate;
    }
    if (areaMesh) SetAreaVisuals(showArea);
}

void KvTurret::OverrideWeaponParameters() {
    KvWeapon* w = weaponComp.get();
    if (!w) return;
    w->FireRate = fireRate;
    w->BulletDamage = bulletDamage;
    w->BulletSpeed = bulletSpeed;
    w->BulletAccel = bulletAccel;
    w->Bullets = clipSize;
    w->ReloadTime = reloadTime;
}

void KvTurret::SetAreaVisuals(bool active) {
    rs::Renderer* r = areaMesh.get();
    if (!r) return;
    // Twice the reach, since scale is a width and reach a radius: a distance of 10 gives 20.
    r->transform().setLocalScale(rs::Vec3(2 * awarnessDistance));
    rs::Material& m = r->material();
    // Half of rotationLimit, 30 for the default 60. The cone test in scan uses kConeShare instead,
    // which gives 32.4.
    m.setFloat("_Angle", 0.5f * rotationLimit);
    r->setEnabled(active);
    if (!applyColors) return;
    if (attackPlayers && attackEnemies)
        m.setColor("_BaseColor", attackEverythingColor);
    else if (attackPlayers)
        m.setColor("_BaseColor", attackPlayerColor);
    else if (attackEnemies)
        m.setColor("_BaseColor", attackEnemiesColor);
}

// Decides both who is listed on entering the trigger and whose body counts as a clear line of
// fire.
bool KvTurret::wanted(const rs::Entity& e) const {
    return (attackPlayers && e.compareTag(tags::Player)) || (attackEnemies && e.compareTag(tags::Enemy));
}

void KvTurret::onTriggerEnter(rs::Collider& other) {
    if (!isActive) return;
    rs::Entity& e = other.entity();
    if (!wanted(e)) return;
    occupants_.Enter(playerGO, e);
    targetsInRange = true;
}

void KvTurret::onTriggerExit(rs::Collider& other) {
    if (!isActive) return;
    occupants_.Leave(playerGO, other.entity());
    // Leave drops a character only with its last collider, so the list, not the event itself,
    // tells whether anyone is still near.
    if (playerGO.empty()) {
        targetsInRange = false;
        if (actualState == ChasingTarget) actualState = Idle;
    }
}

// Drops the current target only for the moment: the next scan chases again if a candidate still
// passes. States other than ChasingTarget are left alone.
void KvTurret::ChangeState() {
    if (actualState == ChasingTarget) actualState = Idle;
}

rs::Entity* KvTurret::lineOfFire(const rs::Vec3& from, const rs::Vec3& dir) {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!world) return nullptr;
    // The noise sphere round a player and every other trigger is no wall, and the turret's own
    // housing and gun do not block its shots.
    rs::QueryFilter filter;
    filter.triggers = rs::QueryTriggers::Ignore;
    // Asks for all hits because the turret's own colliders may lie on the ray and have to be
    // stepped over. The ray has no length limit, so the result can also be something behind the
    // aim point.
    const int n = world->raycastAll(from, dir, std::span<rs::RaycastHit>(rayHits_), rs::kInfinity, filter);
    const rs::Transform& self = transform();
    for (int i = 0; i < n; ++i) {
        rs::Entity* hit = rayHits_[static_cast<size_t>(i)].entity();
        if (hit && !hit->transform().isChildOf(self)) return hit;
    }
    return nullptr;
}

void KvTurret::scan() {
    // Candidates that died or were removed inside the sphere never report leaving it.
    occupants_.PruneGone(playerGO, [](rs::Entity&) {});
    // Clearing targetsInRange stops the scans until someone enters again.
    if (playerGO.empty()) {
        targetsInRange = false;
        if (actualState == ChasingTarget) actualState = Idle;
        return;
    }
    // Relies on update having returned already when there is no mount.
    const rs::Vec3 from = weaponSlot->transform().position();
    // The turret's own forward, not the mount's, so the cone stays put while the gun swings.
    const rs::Vec3 forward = transform().forward();
    // Every candidate is weighed, and the nearest one that passes every test wins, whatever its
    // place in the list: those in the cone and in reach are tried nearest first, so the line of
    // fire is usually cast once.
    candidates_.clear();
    for (size_t i = 0; i < playerGO.size(); ++i) {
        // Something tagged like a fighter but without a fighter's parts has no life to read: it
        // is no target.
        if (!occupants_.IsFighter(playerGO, i)) continue;
        // Needs no null check, because PruneGone has just removed the entries whose entity is
        // gone.
        rs::Entity& c = *playerGO[i];
        const rs::Vec3 aim = c.transform().position() + rs::Vec3(0, kAimHeight, 0) - from;
        if (kv::AngleBetween(forward, aim) >= kConeShare * rotationLimit) continue;
        const float d = glm::length(aim);
        // Measured from the mount to the raised aim point, so someone inside the sphere can still
        // be out of reach: 9.95 away on the level and 1.6 up is about 10.08, beyond 10.
        if (d >= awarnessDistance) continue;
        candidates_.push_back({d, i});
    }
    // Stable, so candidates at equal distance keep their list order and the choice does not depend
    // on the sort.
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    rs::Entity* chosen = nullptr;
    for (const Candidate& k : candidates_) {
        rs::Entity& c = *playerGO[k.index];
        enemyDead = false;
        const rs::Vec3 aimPoint = c.transform().position() + rs::Vec3(0, kAimHeight, 0);
        rs::Entity* hit = lineOfFire(from, aimPoint - from);
        // The hit need not be the candidate itself: anyone the turret attacks may stand in front,
        // while a wall or a spared character rules the candidate out.
        if (!hit || !wanted(*hit)) continue;
        chosen = &c;
        actualTargetPos = aimPoint;
        break;
    }
    if (chosen) {
        // The weapon was handed this marker in start. It goes to the target's position without the
        // aim height; the mount turns to actualTargetPos, which includes it.
        if (rs::Entity* marker = Target.get())
            marker->transform().setPosition(chosen->transform().position());
        actualState = ChasingTarget;
    } else if (actualState == ChasingTarget) {
        actualState = Idle;
    }
}

void KvTurret::update() {
    const float dt = engine().time().deltaTime();
    // A timeLimit of 0 means no limit. The count runs with or without a target and is not reset
    // here, so a turret switched on again after running out stops at its next update.
    if (timeLimit > 0 && isActive) {
        actualTimeLimit += dt;
        if (actualTimeLimit >= timeLimit) isActive = false;
    }
    rs::Entity* mount = weaponSlot.get();
    if (!mount || !isActive) return;
    if (targetsInRange) scan();
    rs::Transform& m = mount->transform();
    if (actualState == ChasingTarget) {
        const rs::Quat before = m.rotation();
        // lookAt snaps the mount to the full aim, which is read back as the goal and blended from
        // the old rotation. At rotationSpeed 1 and a 0.02 s frame the mount covers 2% of the
        // remaining turn, so it slows as it closes in.
        m.lookAt(actualTargetPos);
        m.setRotation(lerpRotation(before, m.rotation(), rotationSpeed * dt));
        KvWeapon* w = weaponComp.get();
        // Counts only while chasing and fires on the frame after it drops below zero. From 0.5
        // with 0.125 s frames, five frames reach -0.125 and the sixth shoots.
        if (actualTimer < 0) {
            actualTimer = shootTimer;
            if (w) {
                w->Shoot();
                // Checked after Shoot, so a weapon that is reloading by then shows no recoil, and
                // one still playing is cut off.
                animate = !w->Reloading;
                if (animate) animationTimer = 0;
            }
        } else {
            actualTimer -= dt;
        }
        // Keeps only the turn about the vertical axis, or the raised aim point would leave the
        // mount tilted. It comes after the shot, so Shoot still runs with the tilt in place.
        m.setEulerAngles(rs::Vec3(0, m.eulerAngles().y, 0));
    } else if (actualState == Idle) {
        // Idle alone swings back, by 8% of the remaining turn in a 0.02 s frame; in the Shooting
        // and Dead states the mount holds still.
        m.setRotation(lerpRotation(m.rotation(), initialRot, 4 * dt));
    }
}

void KvTurret::lateUpdate() {
    rs::Entity* gun = weaponGO.get();
    if (!gun || !animate || !useAnimation) return;
    rs::Transform& t = gun->transform();
    rs::Vec3 p = t.localPosition();
    // Replaces the gun's local z rather than adding to it, so the curve has to carry the rest
    // position too. It is read before the timer advances, so a recoil starts at the curve's time
    // 0.
    p.z = shootingMovement.evaluate(animationTimer) * movementFactor;
    t.setLocalPosition(p);
    animationTimer += engine().time().deltaTime() * animationSpeed;
    // The limit is in curve time: at an animationSpeed of 4 the recoil lasts about half a second.
    if (animationTimer > 2) animate = false;
}

}  // namespace game
