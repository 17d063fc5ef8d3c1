/*
 * Places blood decals by casting randomized rays from a helper entity toward a second one and
 * emitting a particle at each accepted hit. start builds both helpers as descendants of this
 * entity, so turning the entity turns the rays; until they exist Splat does nothing. A ray that
 * misses or meets a character is dropped and not retried, so splatNumber is an upper limit.
 */
#include "game/enemy/kv_blood_splatter.h"

#include "game/common/layers.h"
#include "game/common/messages.h"
#include "game/common/random_ranges.h"
#include "game/common/tags.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(KvBloodSplatter, "KvBloodSplatter") {
    t.field("rayDir", &KvBloodSplatter::rayDir);
    t.field("rayTarget", &KvBloodSplatter::rayTarget);
    t.field("directionRandom", &KvBloodSplatter::directionRandom);
    t.field("finalOrientation", &KvBloodSplatter::finalOrientation);
    t.field("splatNumber", &KvBloodSplatter::splatNumber);
    t.field("particles", &KvBloodSplatter::particles);
    t.message(msg::Splat, &KvBloodSplatter::Splat);
}

void KvBloodSplatter::start() {
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    if (auto* p = entity().getComponentInChildren<rs::ParticleSystem>()) {
        particles = p;
        // Wakes the effect up once so the first real splat costs no more than the others.
        p->emit(1);
        p->clear();
    }
    rs::Entity& from = e.createEntity("rayDir", &entity());
    from.transform().setPositionAndRotation(self.position() + self.up() * 1.5f - self.forward() * 0.5f,
                                            self.rotation());
    rayDir = &from;
    rs::Entity& to = e.createEntity("rayTarget", &from);
    // Relative to the entity, the rays start 1.5 up and 0.5 behind, and this aim point lies 1 up
    // and 2.5 behind, so they run backward and slightly down before any scatter.
    to.transform().setPositionAndRotation(
        from.transform().position() - from.transform().forward() * 2.0f - self.up() * 0.5f, self.rotation());
    rayTarget = &to;
}

void KvBloodSplatter::Splat() {
    if (splatNumber <= 0) return;
    rs::Entity* from = rayDir.get();
    rs::Entity* to = rayTarget.get();
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    if (!from || !to || !world) return;
    rs::Random& random = engine().random();
    rs::QueryFilter filter;
    filter.layerMask = (1u << layers::DecalDefault) | (1u << layers::DecalLevel);
    filter.triggers = rs::QueryTriggers::Ignore;
    for (int i = 0; i < splatNumber; ++i) {
        const float a = RandomRange(random, -directionRandom, directionRandom);
        // The vertical scatter only goes down: at directionRandom 5 it spans -20 to 0, against -5
        // to 5 on the other two axes, which favours the floor.
        const float b = RandomRange(random, -4.0f * directionRandom, 0.0f);
        const float c = RandomRange(random, -directionRandom, directionRandom);
        const rs::Vec3 origin = from->transform().position();
        const rs::Vec3 aim = to->transform().position() + rs::Vec3(a, b, c) - origin;
        // Scatter can put the aim point on the origin, and a zero vector cannot be normalized.
        if (glm::dot(aim, aim) < 1e-12f) continue;
        finalOrientation = glm::normalize(aim) * 10.0f;
        rs::RaycastHit hit;
        if (!world->raycast(origin, finalOrientation, hit, 10.0f, filter)) continue;
        const rs::Entity* surface = hit.entity();
        if (!surface || surface->compareTag(tags::Player) || surface->compareTag(tags::Enemy)) continue;
        rs::ParticleSystem* p = particles.get();
        if (!p) continue;
        rs::Transform& pt = p->transform();
        pt.setRotation(rs::math::lookRotation(hit.normal));
        // Forward is now the surface normal, so this lifts the decal off the surface to keep the
        // two from flickering. The random lift below also separates overlapping decals: on a flat
        // floor they end up 0.035 to 0.055 above it.
        pt.setPosition(hit.point + pt.forward() * 0.025f);
        const float lift = RandomRange(random, 0.01f, 0.03f);
        p->emit(pt.position() + rs::Vec3(0, lift, 0), rs::math::fromEuler(pt.eulerAngles()));
    }
}

}  // namespace game
