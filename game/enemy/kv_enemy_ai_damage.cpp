// KvEnemyAI: hits, temperature and death. The frame step already calls UpdateRenderers and
// ApplyTemperature, and the kit's bullets already reach these receivers; what a hit does to the
// enemy is written with the rest of the combat loop.
#include <algorithm>

#include "game/common/random_ranges.h"
#include "game/enemy/kv_enemy_ai.h"
#include "platform/core/engine.h"

namespace game {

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

int KvEnemyAI::HitAnimType() {
    return RandomRange(engine().random(), 0, std::max(1, hitAnimsMaxTypes));
}

}  // namespace game
