/*
 * Keeps one running health for a prop and ends the prop when that runs out. Direct hits, passive
 * damage and temperature ticks each subtract from ActualHealth, and the one that brings it to 0 or
 * below calls DestroyActor, which raises Destroyed first so that later damage is ignored. Direct
 * hits also start a flash and resize the health bar; update() then fades the flash and keeps the
 * temperature looks in step. DestroyActor may end in blast(), whose damage messages can run the
 * same sequence on neighbouring props.
 */
#include "game/enemy/kv_destroyable_actor.h"

#include <algorithm>
#include <span>
#include <vector>

#include "game/common/approx.h"
#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/common/teams.h"
#include "game/kitweapons/kv_camera_shaker.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvDestroyableActor, "KvDestroyableActor") {
    t.field("Health", &KvDestroyableActor::Health);
    t.field("Destroyable", &KvDestroyableActor::Destroyable);
    t.field("ActualHealth", &KvDestroyableActor::ActualHealth);
    t.field("Destroyed", &KvDestroyableActor::Destroyed);
    t.field("useTemperature", &KvDestroyableActor::useTemperature);
    t.field("temperature", &KvDestroyableActor::temperature);
    t.field("temperatureThreshold", &KvDestroyableActor::temperatureThreshold);
    t.field("temperatureDamage", &KvDestroyableActor::temperatureDamage);
    t.field("onFireSpeedFactor", &KvDestroyableActor::onFireSpeedFactor);
    t.field("tempTimer", &KvDestroyableActor::tempTimer);
    t.field("shakeFactor", &KvDestroyableActor::shakeFactor);
    t.field("shakeDuration", &KvDestroyableActor::shakeDuration);
    t.field("DestroyFX", &KvDestroyableActor::DestroyFX);
    t.field("DestroyFXOffset", &KvDestroyableActor::DestroyFXOffset);
    t.field("playerCamera", &KvDestroyableActor::playerCamera);
    t.field("frozenVFX", &KvDestroyableActor::frozenVFX);
    t.field("burningVFX", &KvDestroyableActor::burningVFX);
    t.field("actualFrozenVFX", &KvDestroyableActor::actualFrozenVFX);
    t.field("actualBurningVFX", &KvDestroyableActor::actualBurningVFX);
    t.field("RadialDamage", &KvDestroyableActor::RadialDamage);
    t.field("DamageRadius", &KvDestroyableActor::DamageRadius);
    t.field("Damage", &KvDestroyableActor::Damage);
    t.field("Damaged", &KvDestroyableActor::Damaged);
    t.field("DamagedTimer", &KvDestroyableActor::DamagedTimer);
    t.field("team", &KvDestroyableActor::team);
    t.field("ShowHealthBar", &KvDestroyableActor::ShowHealthBar);
    t.field("HealthBar", &KvDestroyableActor::HealthBar);
    t.field("HealthBarColor", &KvDestroyableActor::HealthBarColor);
    t.field("HealthBarParent", &KvDestroyableActor::HealthBarParent);
    t.field("AreaRing", &KvDestroyableActor::AreaRing);
    // blast() on another prop reaches this one through this entry, by message and not by a direct
    // call.
    t.message(msg::ApplyDamage, &KvDestroyableActor::ApplyDamage);
    t.message(msg::ApplyTempMod, &KvDestroyableActor::ApplyTempMod);
    t.message(msg::ApplyDamagePassive, &KvDestroyableActor::ApplyDamagePassive);
    t.message(msg::ActivateHealthBar, &KvDestroyableActor::ActivateHealthBar);
}

void KvDestroyableActor::start() {
    rs::Engine& e = engine();
    // The running value is refilled from Health, so an ActualHealth set beforehand has no effect.
    ActualHealth = Health;
    playerCamera = kv::FindPlayerCamera(e, false);
    if (rs::Entity* bar = HealthBar.get()) {
        if (rs::Transform* p = bar->transform().parent()) HealthBarParent = &p->entity();
        bar->setActive(ShowHealthBar);
    }
    if (!useTemperature) return;
    const rs::Transform& self = transform();
    auto attach = [&](const rs::Ref<rs::Entity>& effect, rs::Ref<rs::Entity>& out) {
        rs::Entity* proto = effect.get();
        if (!proto) return;
        // Both copies are made here whatever the temperature is; ApplyTemperature decides which of
        // them shows.
        rs::Entity& fx = e.instantiate(*proto, self.position(), self.rotation());
        fx.transform().setParent(&entity().transform(), true);
        out = &fx;
    };
    attach(frozenVFX, actualFrozenVFX);
    attach(burningVFX, actualBurningVFX);
}

void KvDestroyableActor::setOwnFloat(const char* property, float value) {
    rs::Renderer* r = getComponent<rs::Renderer>();
    // The property is looked up on the drawn material first, so material() is not even asked for
    // when the shader has nothing to receive the value.
    if (r && r->drawnMaterial().hasProperty(property)) r->material().setFloat(property, value);
}

void KvDestroyableActor::update() {
    if (Damaged) {
        // Each frame takes off a share of what is left: at 0.02 s a frame the share is 0.2, giving
        // 1, 0.8, 0.64 and so on. Such a fade only creeps towards 0, so the check below has to end
        // it.
        DamagedTimer = rs::math::lerp(DamagedTimer, 0, engine().time().deltaTime() * 10);
        if (Approximately(DamagedTimer, 0)) {
            DamagedTimer = 0;
            Damaged = false;
        }
        // Still inside the branch, so the frame that ends the flash also writes the final 0 to the
        // material.
        setOwnFloat("_DamageFX", DamagedTimer);
    }
    if (useTemperature) ApplyTemperature();
}

void KvDestroyableActor::ApplyTempMod(float temperatureMod) {
    temperature = ChangedTemperature(temperature, temperatureMod, temperatureThreshold);
}

void KvDestroyableActor::ApplyTemperature() {
    if (TemperatureTickDue(temperature, tempTimer, engine().time().deltaTime())) applyTemperatureDamage();
    // NaN equals nothing, so the first pass always writes. At 1.5 the mixes become 0 frozen and
    // 0.5 burning, at 0.25 they become 0.75 and 0, and at 1 both are 0.
    if (!(mixedTemperature_ == temperature)) {
        mixedTemperature_ = temperature;
        setOwnFloat("_FrozenMix", rs::math::clamp01(1 - temperature));
        setOwnFloat("_BurningMix", rs::math::clamp01(temperature - 1));
    }
    // Checked every time and not only when the temperature changes, but setActive is called only
    // on a mismatch. At exactly 1 both effects are off.
    if (rs::Entity* fx = actualFrozenVFX.get(); fx && fx->activeSelf() != (temperature < 1))
        fx->setActive(temperature < 1);
    if (rs::Entity* fx = actualBurningVFX.get(); fx && fx->activeSelf() != (temperature > 1))
        fx->setActive(temperature > 1);
}

void KvDestroyableActor::applyTemperatureDamage() {
    // 1 is the neutral temperature; both the cold and the hot side cost the same
    // temperatureDamage.
    if (Destroyed || temperature == 1) return;
    ActualHealth -= temperatureDamage;
    if (ActualHealth <= 0) DestroyActor();
}

// Lowers health without the flash or the bar update of ApplyDamage, and does not ask Destroyable.
void KvDestroyableActor::ApplyDamagePassive(int damage) {
    if (Destroyed) return;
    ActualHealth -= damage;
    if (ActualHealth <= 0) DestroyActor();
}

float KvDestroyableActor::healthBarScale(int health) const {
    // In floats: an integer share is 0 after the first hit. A prop without health shows an
    // empty bar rather than dividing by zero, and overkill never turns the bar inside out.
    if (Health <= 0) return 0;
    // With Health 100, 35 left gives 0.35, and -20 after an overkill gives 0.
    return rs::math::clamp01(static_cast<float>(health) / static_cast<float>(Health));
}

void KvDestroyableActor::ApplyDamage(int damage) {
    // A destroyed prop can still be sent damage, for instance by a neighbour's blast, and must not
    // go up twice.
    if (!Destroyable || Destroyed) return;
    Damaged = true;
    DamagedTimer = 1;
    ActualHealth -= damage;
    if (rs::Entity* bar = HealthBar.get())
        bar->transform().setLocalScale(rs::Vec3(healthBarScale(ActualHealth), 0.6f, 1));
    if (ActualHealth <= 0) DestroyActor();
}

void KvDestroyableActor::ActivateHealthBar(bool active) {
    rs::Entity* bar = HealthBar.get();
    if (!bar) return;
    if (auto* image = bar->getComponent<rs::Image>()) image->color = HealthBarColor;
    rs::Entity* holder = HealthBarParent.get();
    // A bar hung straight under the prop is shown and hidden by itself: hiding its parent would
    // hide the prop.
    if (!holder || holder == &entity()) holder = bar;
    // When the bar has a separate holder, only the holder is switched; the bar's own active flag
    // stays as start() set it from ShowHealthBar.
    holder->setActive(active);
}

void KvDestroyableActor::shakeCameras(const rs::Vec3& at) {
    // Every camera that has the blast in view (each player's in split screen, or the shared one),
    // and the player camera when it has no view of its own to ask.
    kv::ShakeCamerasThatSee(engine(), at, shakeFactor, shakeDuration, kv::ShakeKind::Blast,
                            playerCamera.get());
}

void KvDestroyableActor::blast(const rs::Vec3& centre) {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!world) return;
    rs::QueryFilter filter;
    filter.layerMask = rs::kAllLayers;
    filter.triggers = rs::QueryTriggers::Ignore;
    // The hits go into a fixed buffer of 64, and n says how many entries are valid this time. The
    // buffer belongs to this prop, so a neighbour's blast started from the loop below fills its
    // own.
    const int n = world->overlapSphere(centre, DamageRadius, std::span<rs::Collider*>(blastHits_), filter);
    // Each entity is hit once, however many colliders it has in the sphere. The list is taken
    // before anything is hit: a neighbour that goes up removes its own colliders at once.
    std::vector<rs::Ref<rs::Entity>> victims;
    for (int i = 0; i < n; ++i) {
        rs::Entity& e = blastHits_[static_cast<size_t>(i)]->entity();
        if (!e.compareTag(tags::Player) && !e.compareTag(tags::Enemy) && !e.compareTag(tags::Destroyable))
            continue;
        if (std::none_of(victims.begin(), victims.end(),
                         [&](const rs::Ref<rs::Entity>& v) { return v.get() == &e; }))
            victims.emplace_back(&e);
    }
    for (const rs::Ref<rs::Entity>& ref : victims) {
        rs::Entity* e = ref.get();
        // An earlier victim's reaction may have removed this one since the list was made.
        if (!e) continue;
        // The blast is nobody's shot: a character it kills is not a frag for whoever hit it last.
        e->sendMessage(msg::PlayerTeam, teams::Neither);
        // Distance plays no part: everyone in the sphere takes the full amount. With Damage 50, a
        // neighbour with Health 100 survives one blast and goes up at the second.
        e->sendMessage(msg::ApplyDamage, Damage);
    }
}

void KvDestroyableActor::DestroyActor() {
    rs::Engine& e = engine();
    // Set before any message or blast goes out, so damage that comes back to this prop during the
    // calls below is turned away.
    Destroyed = true;
    entity().sendMessageUpwards(msg::ActorDestroyed);
    const rs::Vec3 centre = transform().position() + DestroyFXOffset;
    if (rs::Entity* fx = DestroyFX.get()) e.instantiate(*fx, centre, rs::math::kIdentity);
    shakeCameras(centre);
    // The lines after this still read the entity's components, so they rely on destroy() not
    // removing them on the spot, unlike destroyImmediate().
    e.destroy(entity());
    if (!RadialDamage) return;
    // The blast must not find the prop itself.
    if (auto* rb = getComponent<rs::Rigidbody>()) e.destroyImmediate(*rb);
    for (rs::Collider* c : entity().getComponents<rs::Collider>()) e.destroyImmediate(*c);
    blast(centre);
}

}  // namespace game
