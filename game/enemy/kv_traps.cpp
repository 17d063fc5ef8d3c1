#include "game/enemy/kv_traps.h"

#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/common/teams.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(KvTraps, "KvTraps") {
    t.field("TrapType", &KvTraps::TrapType);
    t.field("isActive", &KvTraps::isActive);
    t.field("affectPlayers", &KvTraps::affectPlayers);
    t.field("affectEnemys", &KvTraps::affectEnemys);
    t.field("damageTimer", &KvTraps::damageTimer);
    t.field("playerGO", &KvTraps::playerGO);
    t.field("enemiesGO", &KvTraps::enemiesGO);
    t.field("damageOn", &KvTraps::damageOn);
    t.field("movSpeedFactor", &KvTraps::movSpeedFactor);
    t.field("damage", &KvTraps::damage);
    t.field("damageByNSeconds", &KvTraps::damageByNSeconds);
    t.field("useTargetTransform", &KvTraps::useTargetTransform);
    t.field("vfxTransform", &KvTraps::vfxTransform);
    t.field("vfxPosOffset", &KvTraps::vfxPosOffset);
    t.field("vfxPrefab", &KvTraps::vfxPrefab);
    t.field("vfxInstance", &KvTraps::vfxInstance);
}

void KvTraps::start() {
    players_.Clear(playerGO);
    enemies_.Clear(enemiesGO);
    // The first tick comes 0.1 s after the ticks start.
    damageTimer = damageByNSeconds - 0.1f;
    if (rs::Entity* fx = vfxPrefab.get()) {
        rs::Entity& made = engine().instantiate(*fx, transform().position(), rs::math::kIdentity);
        made.setActive(false);
        vfxInstance = &made;
    }
}

void KvTraps::ApplySpeed(rs::Entity& target, float speedFactor) {
    if (movSpeedFactor != 1) target.sendMessage(msg::SetNewSpeed, speedFactor);
}

void KvTraps::onTriggerEnter(rs::Collider& other) {
    if (!isActive) return;
    rs::Entity& e = other.entity();
    if (affectPlayers && e.compareTag(tags::Player)) {
        if (players_.Enter(playerGO, e)) ApplySpeed(e, movSpeedFactor);
    } else if (affectEnemys && e.compareTag(tags::Enemy)) {
        if (enemies_.Enter(enemiesGO, e)) ApplySpeed(e, movSpeedFactor);
    } else {
        return;
    }
    damageOn = true;
}

void KvTraps::onTriggerExit(rs::Collider& other) {
    // Someone the trap listed always leaves it, even when the trap was switched off meanwhile:
    // otherwise a slowed player would stay slow.
    rs::Entity& e = other.entity();
    if (players_.Leave(playerGO, e) || enemies_.Leave(enemiesGO, e)) ApplySpeed(e, 1);
    refreshTicks();
}

void KvTraps::refreshTicks() {
    // The ticks run while anyone affected is inside; the timer keeps its count meanwhile.
    damageOn = !playerGO.empty() || !enemiesGO.empty();
}

void KvTraps::prune() {
    auto restore = [this](rs::Entity& e) { ApplySpeed(e, 1); };
    players_.PruneGone(playerGO, restore);
    enemies_.PruneGone(enemiesGO, restore);
    refreshTicks();
}

void KvTraps::update() {
    if (!damageOn) return;
    prune();
    if (!damageOn) return;
    damageTimer += engine().time().deltaTime();
    if (damageTimer >= damageByNSeconds) {
        damageTimer = 0;
        ApplyDamage();
    }
}

void KvTraps::ApplyDamage() {
    // Copies: a victim's death may reach back into the trap (its speed restored, a chain of
    // blasts), and the walk must still hit everyone who was inside once.
    std::vector<rs::Ref<rs::Entity>> victims = playerGO;
    victims.insert(victims.end(), enemiesGO.begin(), enemiesGO.end());
    for (const rs::Ref<rs::Entity>& ref : victims) {
        rs::Entity* e = ref.get();
        if (!e) continue;
        // A trap is nobody's shot: a character it kills is no frag for whoever hit it last.
        e->sendMessage(msg::PlayerTeam, teams::Neither);
        e->sendMessage(msg::ApplyDamage, damage);
        if (vfxPrefab) PlayVFX(*e);
    }
    if (TrapType == Explosive) {
        if (rs::Collider* c = getComponent<rs::Collider>()) c->setEnabled(false);
        damageOn = false;
        entity().setActive(false);
    }
}

void KvTraps::PlayVFX(rs::Entity& TargetPos) {
    rs::Entity* fx = vfxInstance.get();
    if (!fx) return;
    if (useTargetTransform) {
        fx->transform().setPosition(TargetPos.transform().position());
    } else if (rs::Entity* at = vfxTransform.get()) {
        fx->transform().setPositionAndRotation(at->transform().position() + vfxPosOffset,
                                               at->transform().rotation());
    }
    fx->setActive(true);
    for (rs::ParticleSystem* p : fx->getComponentsInChildren<rs::ParticleSystem>()) p->play(false);
}

void KvTraps::onDisable() {
    // Switched off with people inside (an explosive trap that went off, a level script): they get
    // their speed back, and a trap switched on again hears them enter afresh.
    std::vector<rs::Ref<rs::Entity>> inside = playerGO;
    inside.insert(inside.end(), enemiesGO.begin(), enemiesGO.end());
    players_.Clear(playerGO);
    enemies_.Clear(enemiesGO);
    damageOn = false;
    for (const rs::Ref<rs::Entity>& ref : inside)
        if (rs::Entity* e = ref.get()) ApplySpeed(*e, 1);
}

}  // namespace game
