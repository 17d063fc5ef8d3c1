// KvEnemyAI: the type table, the first-frame set-up, the weapon, footsteps, the stop operation and
// the debug label. The frame step is in kv_enemy_ai_step.cpp, perception in
// kv_enemy_ai_perception.cpp, damage in kv_enemy_ai_damage.cpp.
#include <cmath>

#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "game/common/teams.h"
#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ik.h"
#include "game/enemy/kv_character_ragdoll.h"
#include "game/enemy/kv_enemy_ai.h"
#include "game/enemy/kv_waypoints_route.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(KvEnemyAI, "KvEnemyAI") {
    t.field("type", &KvEnemyAI::type);
    t.field("Health", &KvEnemyAI::Health);
    t.field("dead", &KvEnemyAI::dead);
    t.field("useTemperature", &KvEnemyAI::useTemperature);
    t.field("temperature", &KvEnemyAI::temperature);
    t.field("temperatureThreshold", &KvEnemyAI::temperatureThreshold);
    t.field("temperatureDamage", &KvEnemyAI::temperatureDamage);
    t.field("onFireSpeedFactor", &KvEnemyAI::onFireSpeedFactor);
    t.field("tempTimer", &KvEnemyAI::tempTimer);
    t.field("actualState", &KvEnemyAI::actualState);
    t.field("stopPlaying", &KvEnemyAI::stopPlaying);
    t.field("chasingSpeed", &KvEnemyAI::chasingSpeed);
    t.field("normalSpeed", &KvEnemyAI::normalSpeed);
    t.field("aimingSpeed", &KvEnemyAI::aimingSpeed);
    t.field("stopIfGetHit", &KvEnemyAI::stopIfGetHit);
    t.field("rotationSpeed", &KvEnemyAI::rotationSpeed);
    t.field("randomWaypointAccuracy", &KvEnemyAI::randomWaypointAccuracy);
    t.field("useRootmotion", &KvEnemyAI::useRootmotion);
    t.field("standInPlace", &KvEnemyAI::standInPlace);
    t.field("lockRotation", &KvEnemyAI::lockRotation);
    t.field("lockedRotDir", &KvEnemyAI::lockedRotDir);
    t.field("canAttack", &KvEnemyAI::canAttack);
    t.field("team", &KvEnemyAI::team);
    t.field("friendlyAI", &KvEnemyAI::friendlyAI);
    t.field("friends", &KvEnemyAI::friends);
    t.field("closestFriend", &KvEnemyAI::closestFriend);
    t.field("closestFriendDistance", &KvEnemyAI::closestFriendDistance);
    t.field("awarnessDistance", &KvEnemyAI::awarnessDistance);
    t.field("aimingDistance", &KvEnemyAI::aimingDistance);
    t.field("attackDistance", &KvEnemyAI::attackDistance);
    t.field("playerActualDistance", &KvEnemyAI::playerActualDistance);
    t.field("lookAngle", &KvEnemyAI::lookAngle);
    t.field("eyesAndEarTransform", &KvEnemyAI::eyesAndEarTransform);
    t.field("actualSensorTrans", &KvEnemyAI::actualSensorTrans);
    t.field("actualSensorPos", &KvEnemyAI::actualSensorPos);
    t.field("enemyAnimator", &KvEnemyAI::enemyAnimator);
    t.field("playerIsVisible", &KvEnemyAI::playerIsVisible);
    t.field("playerLastTimeSeen", &KvEnemyAI::playerLastTimeSeen);
    t.field("forgetPlayerTimer", &KvEnemyAI::forgetPlayerTimer);
    t.field("actualforgetPlayerTimer", &KvEnemyAI::actualforgetPlayerTimer);
    t.field("lastNoisePos", &KvEnemyAI::lastNoisePos);
    t.field("alarmedTimer", &KvEnemyAI::alarmedTimer);
    t.field("actualAlarmedTimer", &KvEnemyAI::actualAlarmedTimer);
    t.field("newtAlarm", &KvEnemyAI::newtAlarm);
    t.field("lookForPlayer", &KvEnemyAI::lookForPlayer);
    t.field("waypointRoute", &KvEnemyAI::waypointRoute);
    t.field("actualWaypoint", &KvEnemyAI::actualWaypoint);
    t.field("waypoints", &KvEnemyAI::waypoints);
    t.field("waypointPingPong", &KvEnemyAI::waypointPingPong);
    t.field("inverseDirection", &KvEnemyAI::inverseDirection);
    t.field("waiting", &KvEnemyAI::waiting);
    t.field("timeToWait", &KvEnemyAI::timeToWait);
    t.field("actualTimeToWait", &KvEnemyAI::actualTimeToWait);
    t.field("waitTimer", &KvEnemyAI::waitTimer);
    t.field("finalGoal", &KvEnemyAI::finalGoal);
    t.field("towerDefenseAI", &KvEnemyAI::towerDefenseAI);
    t.field("towerDefenseTarget", &KvEnemyAI::towerDefenseTarget);
    t.field("towerDefenseStage", &KvEnemyAI::towerDefenseStage);
    t.field("pathEnded", &KvEnemyAI::pathEnded);
    t.field("attackPos", &KvEnemyAI::attackPos);
    t.field("useArmIK", &KvEnemyAI::useArmIK);
    t.field("WeaponGrip", &KvEnemyAI::WeaponGrip);
    t.field("AssignedWeapon", &KvEnemyAI::AssignedWeapon);
    t.field("weapon", &KvEnemyAI::weapon);
    t.field("LastFireTimer", &KvEnemyAI::LastFireTimer);
    t.field("FireRate", &KvEnemyAI::FireRate);
    t.field("attackAngle", &KvEnemyAI::attackAngle);
    t.field("meleeAttacksOptions", &KvEnemyAI::meleeAttacksOptions);
    t.field("actualMeleeAttack", &KvEnemyAI::actualMeleeAttack);
    t.field("chooseRandomMeleeAttack", &KvEnemyAI::chooseRandomMeleeAttack);
    t.field("play", &KvEnemyAI::play);
    t.field("playerTransform", &KvEnemyAI::playerTransform);
    t.field("hitAnimsMaxTypes", &KvEnemyAI::hitAnimsMaxTypes);
    t.field("spawnFX", &KvEnemyAI::spawnFX);
    t.field("damageVFX", &KvEnemyAI::damageVFX);
    t.field("explosionFX", &KvEnemyAI::explosionFX);
    t.field("destroyOnDead", &KvEnemyAI::destroyOnDead);
    t.field("MeshRenderers", &KvEnemyAI::MeshRenderers);
    t.field("LastHitPos", &KvEnemyAI::LastHitPos);
    t.field("Damaged", &KvEnemyAI::Damaged);
    t.field("DamagedTimer", &KvEnemyAI::DamagedTimer);
    t.field("destroyDeadBody", &KvEnemyAI::destroyDeadBody);
    t.field("destroyDeadBodyTimer", &KvEnemyAI::destroyDeadBodyTimer);
    t.field("BurnAndFrozenVFXParent", &KvEnemyAI::BurnAndFrozenVFXParent);
    t.field("frozenVFX", &KvEnemyAI::frozenVFX);
    t.field("burningVFX", &KvEnemyAI::burningVFX);
    t.field("actualFrozenVFX", &KvEnemyAI::actualFrozenVFX);
    t.field("actualBurningVFX", &KvEnemyAI::actualBurningVFX);
    t.field("damageSplatVFX", &KvEnemyAI::damageSplatVFX);
    t.field("actualSplatVFX", &KvEnemyAI::actualSplatVFX);
    t.field("deathVFX", &KvEnemyAI::deathVFX);
    t.field("deathVFXHeightOffset", &KvEnemyAI::deathVFXHeightOffset);
    t.field("actualDeathVFX", &KvEnemyAI::actualDeathVFX);
    t.field("useExplosiveDeath", &KvEnemyAI::useExplosiveDeath);
    t.field("explosiveDeath", &KvEnemyAI::explosiveDeath);
    t.field("damageThreshold", &KvEnemyAI::damageThreshold);
    t.field("explosiveDeathVFX", &KvEnemyAI::explosiveDeathVFX);
    t.field("actualExplosiveDeathVFX", &KvEnemyAI::actualExplosiveDeathVFX);
    t.field("useRagdollDeath", &KvEnemyAI::useRagdollDeath);
    t.field("ragdollForceFactor", &KvEnemyAI::ragdollForceFactor);
    t.field("ragdollForce", &KvEnemyAI::ragdollForce);
    t.field("FootStepsRate", &KvEnemyAI::FootStepsRate);
    t.field("generalFootStepsVolume", &KvEnemyAI::generalFootStepsVolume);
    t.field("Footsteps", &KvEnemyAI::Footsteps);
    t.field("LastFootStepTime", &KvEnemyAI::LastFootStepTime);
    t.field("Audio", &KvEnemyAI::Audio);
    t.field("agent", &KvEnemyAI::agent);
    t.field("doNotAttackPlayer", &KvEnemyAI::doNotAttackPlayer);
    t.field("DebugOn", &KvEnemyAI::DebugOn);
    t.field("DebugText", &KvEnemyAI::DebugText);
    t.field("CharacterIKController", &KvEnemyAI::CharacterIKController);
    t.field("ArmIKTarget", &KvEnemyAI::ArmIKTarget);
    t.field("hearingDistance", &KvEnemyAI::hearingDistance);
    t.field("AreaMesh", &KvEnemyAI::AreaMesh);
    t.field("TargetArrow", &KvEnemyAI::TargetArrow);
    // Besides arriving as a message, this is called directly: by the enemy's own start(), and by
    // other enemies that start later when this one is tagged AIPlayer.
    t.message(msg::FindPlayers, &KvEnemyAI::FindPlayers);
    t.message(msg::BulletPos, &KvEnemyAI::BulletPos);
    t.message(msg::ApplyTempMod, &KvEnemyAI::ApplyTempMod);
    t.message(msg::ApplyDamage, &KvEnemyAI::ApplyDamage);
    t.message(msg::ApplyDamageNoVFX, &KvEnemyAI::ApplyDamageNoVFX);
    // Animation events.
    t.message(msg::FootStep, &KvEnemyAI::FootStep);
    t.message(msg::MeleeEvent, &KvEnemyAI::MeleeEvent);
    t.message(msg::CanAttack, &KvEnemyAI::CanAttack);
    t.message(msg::SetCanAttack, &KvEnemyAI::SetCanAttack);
    t.message(msg::EndMelee, &KvEnemyAI::EndMelee);
    t.message(msg::RandomHitAnim, &KvEnemyAI::RandomHitAnim);
}

namespace {

// Depth first, the children before the grandchildren of each branch.
rs::Entity* findInChildren(rs::Entity& root, const std::string& name) {
    for (rs::Transform* c : root.transform().children()) {
        if (c->entity().name() == name) return &c->entity();
        // A whole branch is searched before the next sibling, so a match deep in the first branch
        // wins over a direct child further along. The root's own name is never compared.
        if (rs::Entity* deeper = findInChildren(c->entity(), name)) return deeper;
    }
    return nullptr;
}

}  // namespace

rs::Entity& KvEnemyAI::bloodParent() {
    // One shared parent for the bodies and pools kept ready by every enemy of the scene.
    rs::Engine& e = engine();
    // The first enemy that needs the parent creates it and the later ones find it by name, so the
    // name is what ties them together.
    if (rs::Entity* found = e.find(kVFXBloodParent)) return *found;
    return e.createEntity(kVFXBloodParent);
}

// Makes a copy at the enemy's place and returns it unparented; the caller parents it and hides it
// if needed. Null means that no effect was assigned, and callers then skip their step.
rs::Entity* KvEnemyAI::prepareEffect(const rs::Ref<rs::Entity>& effect) {
    rs::Entity* proto = effect.get();
    if (!proto) return nullptr;
    const rs::Transform& self = transform();
    return &engine().instantiate(*proto, self.position(), self.rotation());
}

// The order of the steps matters. The team and the target must be settled before the weapon is
// made, because the weapon copies both, and the waypoints must be set before the first goal is
// read from them.
void KvEnemyAI::start() {
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    // 1. The debug label stays hidden until asked for.
    if (rs::TextMesh* label = DebugText.get(); label && !DebugOn) label->setEnabled(false);
    // 2-3.
    SetWaypoints();
    agent = getComponent<rs::NavMeshAgent>();
    // 4.
    if (rs::Entity* fx = spawnFX.get()) e.instantiate(*fx, self.position(), rs::math::kIdentity);
    // 5. The agent turns the body; physics must not.
    if (auto* rb = getComponent<rs::Rigidbody>()) rb->setFreezeRotation(true);
    // 6-7.
    actualSensorTrans = eyesAndEarTransform ? eyesAndEarTransform : rs::Ref<rs::Entity>(&entity());
    // Needs no null check: without an eyes transform the sensor is the enemy's own entity.
    actualSensorPos = actualSensorTrans->transform().position();
    actualforgetPlayerTimer = forgetPlayerTimer;
    // 8.
    SetTimeToWait();
    // 9-10.
    Audio = getComponent<rs::AudioSource>();
    // Must run before InstantiateWeapon, which copies team into the weapon once. The tag also puts
    // this fighter among those told about each enemy that starts later.
    if (friendlyAI) {
        entity().setTag(tags::AIPlayer);
        team = teams::Players;
    }
    // 11-13.
    FindPlayers();
    // An Animator on the entity itself replaces the assigned one; without it the assigned one,
    // perhaps on a child, stays in use.
    if (auto* own = getComponent<rs::Animator>()) enemyAnimator = own;
    if (!waypoints.empty())
        if (rs::Entity* first = waypoints.front().get()) finalGoal = first->transform().position();
    // 14-15.
    InstantiateWeapon();
    // Tower defence enemies skip this look around and also the choice of a nearby waypoint at the
    // end of start().
    if (lookForPlayer && !towerDefenseAI) CheckPlayerVisibility(360);
    // 16. The root-motion step moves the agent instead of the animator moving the body.
    if (useRootmotion)
        if (rs::Animator* a = enemyAnimator.get()) a->takeRootMotion(*this);
    // 17. After the weapon, so the ragdoll finds it among the children.
    entity().addComponent<KvCharacterRagdoll>();
    // 18.
    if (useExplosiveDeath && explosiveDeathVFX)
        if (rs::Entity* body = prepareEffect(explosiveDeathVFX)) {
            // Made now and kept inactive, so the death itself need not create it. It hangs under
            // the shared parent and not under the enemy, so it does not move along with it.
            actualExplosiveDeathVFX = body;
            body->setActive(false);
            body->transform().setParent(&bloodParent().transform(), true);
        }
    // 19.
    if (rs::Entity* splat = prepareEffect(damageSplatVFX)) {
        splat->transform().setPosition(self.position());
        splat->transform().setParent(&self, true);
        // Stays null when the effect carries no KvBloodSplatter, so users of the reference have to
        // allow for that.
        actualSplatVFX = splat->getComponent<KvBloodSplatter>();
    }
    // 20-21. Whether they show is the temperature update's business.
    auto attachTemperatureEffect = [&](const rs::Ref<rs::Entity>& effect, rs::Ref<rs::Entity>& out) {
        rs::Entity* fx = prepareEffect(effect);
        if (!fx) return;
        out = fx;
        fx->transform().setPosition(self.position());
        fx->transform().setParent(&self, true);
        // The last setParent wins: the effect ends up under the dedicated parent if there is one,
        // and otherwise stays directly under the enemy.
        if (rs::Entity* parent = BurnAndFrozenVFXParent.get())
            fx->transform().setParent(&parent->transform(), true);
    };
    attachTemperatureEffect(frozenVFX, actualFrozenVFX);
    attachTemperatureEffect(burningVFX, actualBurningVFX);
    // 22.
    if (rs::Entity* pool = prepareEffect(deathVFX)) {
        // Kept ready in the same way as the explosive body: inactive and under the shared parent.
        actualDeathVFX = pool;
        pool->setActive(false);
        pool->transform().setParent(&bloodParent().transform(), true);
    }
    // 23-24.
    if (rs::NavMeshAgent* a = agent.get()) a->setEnabled(true);
    if (!towerDefenseAI) GetCLoserWaypoint();
    // 25. Friendly fighters learn of the new enemy.
    for (rs::Entity* friendly : e.findAllWithTag(tags::AIPlayer))
        if (auto* ai = friendly->getComponent<KvEnemyAI>()) ai->FindPlayers();
}

void KvEnemyAI::InstantiateWeapon() {
    rs::Entity* proto = AssignedWeapon.get();
    rs::Entity* grip = WeaponGrip.get();
    // Without a weapon or a grip the whole method is skipped, arm IK included, and FireRate and
    // aimingDistance keep their own values.
    if (!proto || !grip) return;
    rs::Entity& made =
        engine().instantiate(*proto, grip->transform().position(), grip->transform().rotation(), grip);
    // Replaces the rotation given to instantiate: relative to the grip, the weapon is turned 90
    // degrees about x.
    made.transform().setLocalRotation(rs::math::fromEuler({90, 0, 0}));
    KvWeapon* w = made.getComponent<KvWeapon>();
    // Null when the prefab has no KvWeapon. The arm IK part below still runs then, since it only
    // needs the spawned entity.
    weapon = w;
    if (w) {
        w->Player = &entity();
        // A copy taken at this moment; changing the enemy's team later does not reach the weapon
        // through this code.
        w->team = team;
        w->AIWeapon = true;
        if (rs::Renderer* laser = w->LaserSight.get()) laser->setEnabled(false);
        // For a melee weapon the strike radius and the aiming distance both become attackDistance.
        // With attackDistance 2 and aimingDistance 8, the enemy ends up with an aimingDistance of
        // 2.
        if (w->Type == KvWeapon::Melee) {
            w->MeleeRadius = attackDistance;
            aimingDistance = attackDistance;
        }
        // The weapon's rate replaces whatever was set on the enemy.
        FireRate = w->FireRate;
        // Only works if a target is already known, which is why start() calls FindPlayers before
        // this method.
        if (rs::Entity* target = playerTransform.get()) w->AIEnemyTarget = target;
    }
    if (!useArmIK) return;
    if (rs::Entity* ik = findInChildren(made, kArmIK)) {
        ArmIKTarget = ik;
        // An existing controller is reused, so repeated calls do not stack up components.
        auto* controller = getComponent<KvCharacterIK>();
        if (!controller) controller = entity().addComponent<KvCharacterIK>();
        CharacterIKController = controller;
        controller->leftHandTarget = ik;
        // Has to follow the assignment of CharacterIKController, because EnableArmIK goes through
        // that reference and does nothing while it is null.
        EnableArmIK(true);
    } else if (CharacterIKController) {
        // This weapon offers no hand target, so IK left running by an earlier one is switched off.
        EnableArmIK(false);
    }
}

void KvEnemyAI::EnableArmIK(bool active) {
    // With useArmIK off the call changes nothing in either direction: it does not switch a running
    // controller off.
    if (KvCharacterIK* ik = CharacterIKController.get(); ik && useArmIK) ik->ikActive = active;
}

void KvEnemyAI::FootStep() {
    if (Footsteps.empty()) return;
    const float now = static_cast<float>(engine().time().time());
    // Drops steps that come too close together. With the last one at 10.0 and a rate of 0.25, an
    // event at 10.125 is ignored and one at 10.25 plays, as the comparison is strict.
    if (now < LastFootStepTime + FootStepsRate) return;
    const size_t n = Footsteps.size();
    // A single clip is taken directly, without drawing a random number. Otherwise the result is
    // used as an index, so RandomRange has to stay below n.
    const size_t pick =
        n > 1 ? static_cast<size_t>(RandomRange(engine().random(), 0, static_cast<int>(n))) : 0;
    // Speed scales the loudness: 0.5 with a general volume of 0.6 plays at 0.3. Without an
    // animator the speed counts as 0 and so does the volume.
    const float speed = enemyAnimator ? enemyAnimator->getFloat(kSpeed) : 0.0f;
    if (rs::AudioSource* a = Audio.get()) a->playOneShot(Footsteps[pick], speed * generalFootStepsVolume);
    // Stamped even when there is no audio source, so the rate limit holds regardless.
    LastFootStepTime = now;
}

// Halts the enemy on three sides: the AI through stopPlaying and the state, the animator by
// zeroing speed and aiming, and the agent by dropping its velocity and path. Each of these keeps
// its own state, so stopping one would leave the others going.
void KvEnemyAI::StopAllActivities() {
    engine().log().info("Stop Moving");
    stopPlaying = true;
    actualState = Wander;
    if (rs::Animator* a = enemyAnimator.get()) {
        a->setFloat(kSpeed, 0);
        a->setBool(kAiming, false);
    }
    play.clear();
    // Freezing the frame step alone would leave the agent on its path with its last velocity.
    if (rs::NavMeshAgent* a = agent.get()) {
        a->setVelocity(rs::Vec3(0));
        a->resetPath();
    }
}

void KvEnemyAI::UpdateInput() {
    // Reacts to the release of the key, so holding it down toggles once and not every frame.
    if (engine().input().getKeyUp(rs::Key::F1)) SwitchDebug();
}

void KvEnemyAI::SwitchDebug() {
    // The flag flips even without a label; SetDebug tests both before it builds any text.
    DebugOn = !DebugOn;
    if (rs::TextMesh* label = DebugText.get()) label->setEnabled(DebugOn);
}

namespace {
const char* stateName(KvEnemyAI::AIState s) {
    switch (s) {
        case KvEnemyAI::Patrol:
            return "Patrol";
        case KvEnemyAI::Wander:
            return "Wander";
        case KvEnemyAI::ChasingPlayer:
            return "ChasingPlayer";
        case KvEnemyAI::AimingPlayer:
            return "AimingPlayer";
        case KvEnemyAI::Attacking:
            return "Attacking";
        case KvEnemyAI::CheckingSound:
            return "CheckingSound";
        case KvEnemyAI::Dead:
            return "Dead";
        case KvEnemyAI::TowerDefensePath:
            return "TowerDefensePath";
        case KvEnemyAI::FriendlyFollow:
            return "FriendlyFollow";
    }
    // Reached only by a value outside the enumerators, which is possible because actualState is
    // also a registered field. With no default case, compilers can warn when a new state is left
    // out above.
    return "?";
}
// Whole numbers, halves to even.
long rounded(float v) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4, where lround would give 3 and
    // 4.
    return std::lrint(v);
}
rs::Color times(rs::Color c, float k) {
    // Alpha is scaled too and nothing is clamped: green times 3 becomes {0, 3, 0, 3}.
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

void KvEnemyAI::SetDebug() {
    rs::TextMesh* label = DebugText.get();
    // Building the text costs several allocations, so it is skipped while the label is hidden.
    if (!DebugOn || !label) return;
    std::string text = fmt::format("{}\nAlarmed= {}\nForgetPlayer= {}", stateName(actualState),
                                   rounded(actualAlarmedTimer), rounded(actualforgetPlayerTimer));
    // Friendly fighters get extra lines: distance, name and attack permission when they have a
    // target, and otherwise the distance to the closest friend, which is printed unrounded.
    if (friendlyAI) {
        if (rs::Entity* target = playerTransform.get())
            text += fmt::format("\nEnemyDistance= {}\nactualEnemy= {}\nCanAttack= {}",
                                rounded(playerActualDistance), target->name(), canAttack ? "True" : "False");
        else
            text += fmt::format("\nFriendDistance= {}", closestFriendDistance);
    }
    label->text = std::move(text);
    const rs::Color white{1, 1, 1, 1}, green{0, 1, 0, 1}, yellow{1, 0.92f, 0.016f, 1}, red{1, 0, 0, 1},
        cyan{0, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    // Wander and TowerDefensePath have no colour of their own and fall through to the default,
    // which leaves the label's current colour alone.
    switch (actualState) {
        case Patrol:
        case FriendlyFollow:
            label->color = white;
            break;
        case ChasingPlayer:
            label->color = times(green, 3);
            break;
        case AimingPlayer:
            label->color = times(yellow, 2);
            break;
        case Attacking:
            label->color = times(red, 2);
            break;
        case CheckingSound:
            label->color = cyan;
            break;
        case Dead:
            label->color = grey;
            break;
        default:
            break;
    }
}

void KvEnemyAI::lateUpdate() {
    // Written again on every late update, so turning done earlier in the frame does not last.
    // lockedRotDir holds Euler angles for the world rotation, not one relative to a parent.
    if (lockRotation) transform().setRotation(rs::math::fromEuler(lockedRotDir));
}

}  // namespace game
