#include "game/enemy/kv_enemy_ai.h"

#include "game/enemy/kv_blood_splatter.h"
#include "game/enemy/kv_character_ik.h"
#include "game/enemy/kv_waypoints_route.h"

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
    t.message("FindPlayers", &KvEnemyAI::FindPlayers);
    t.message("BulletPos", &KvEnemyAI::BulletPos);
    t.message("ApplyTempMod", &KvEnemyAI::ApplyTempMod);
    t.message("ApplyDamage", &KvEnemyAI::ApplyDamage);
    t.message("ApplyDamageNoVFX", &KvEnemyAI::ApplyDamageNoVFX);
    // Animation events.
    t.message("FootStep", &KvEnemyAI::FootStep);
    t.message("MeleeEvent", &KvEnemyAI::MeleeEvent);
    t.message("CanAttack", &KvEnemyAI::CanAttack);
    t.message("SetCanAttack", &KvEnemyAI::SetCanAttack);
    t.message("EndMelee", &KvEnemyAI::EndMelee);
    t.message("RandomHitAnim", &KvEnemyAI::RandomHitAnim);
}

void KvEnemyAI::start() {}
void KvEnemyAI::update() {}
void KvEnemyAI::lateUpdate() {}
void KvEnemyAI::onAnimatorMove() {}
void KvEnemyAI::onTriggerEnter(rs::Collider&) {}

void KvEnemyAI::InstantiateWeapon() {}
void KvEnemyAI::EnableArmIK(bool) {}
void KvEnemyAI::FootStep() {}
void KvEnemyAI::StopAllActivities() {}
void KvEnemyAI::UpdateInput() {}
void KvEnemyAI::SwitchDebug() {}
void KvEnemyAI::SetDebug() {}

void KvEnemyAI::SetState() {}
void KvEnemyAI::ApplyState() {}
void KvEnemyAI::ApplyRotation() {}
void KvEnemyAI::SetWaypoints() {}
void KvEnemyAI::GetCLoserWaypoint() {}
void KvEnemyAI::ChangeWaytpoint() {}
void KvEnemyAI::SetWaypoint(rs::Vec3) {}
void KvEnemyAI::SetRandomPosVar(rs::Vec3) {}
void KvEnemyAI::SetTimeToWait() {}
void KvEnemyAI::MoveForward(float, rs::Vec3) {}
void KvEnemyAI::StopMovement() {}
void KvEnemyAI::LookToTarget(rs::Vec3) {}
void KvEnemyAI::AttackPlayer() {}
void KvEnemyAI::AttackTower() {}
void KvEnemyAI::ShootWeapon() {}
void KvEnemyAI::UseMeleeWeapon() {}
void KvEnemyAI::MeleeEvent() {}
void KvEnemyAI::CanAttack() {}
void KvEnemyAI::SetCanAttack(bool) {}
void KvEnemyAI::EndMelee() {}
void KvEnemyAI::RandomHitAnim() {}

void KvEnemyAI::FindPlayers() {}
void KvEnemyAI::GetClosestPlayer() {}
void KvEnemyAI::GetClosestFriends() {}
void KvEnemyAI::CheckPlayerVisibility(float) {}
void KvEnemyAI::PlayerVisibilityRay(rs::Vec3) {}
void KvEnemyAI::CheckPlayerNoise(rs::Vec3) {}

void KvEnemyAI::BulletPos(rs::Vec3) {}
void KvEnemyAI::ApplyTempMod(float) {}
void KvEnemyAI::ApplyDamage(int) {}
void KvEnemyAI::ApplyDamageNoVFX(int) {}
void KvEnemyAI::ApplyDamagePassive(int) {}
void KvEnemyAI::UpdateRenderers() {}
void KvEnemyAI::ApplyTemperature() {}
void KvEnemyAI::applyTemperatureDamage() {}
void KvEnemyAI::Die(bool) {}
void KvEnemyAI::SoldierDestruction(bool) {}
void KvEnemyAI::PodDestruction(rs::Vec3) {}

}  // namespace game
