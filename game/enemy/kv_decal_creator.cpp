/*
 * Casts one ray when the component starts and, if it hits, places a single copy of DecalMesh
 * there. Direction and Offset are used as world vectors, so turning this entity changes the
 * decal's rotation but not where it lands.
 */
#include "game/enemy/kv_decal_creator.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(KvDecalCreator, "KvDecalCreator") {
    t.field("DecalMesh", &KvDecalCreator::DecalMesh);
    t.field("Direction", &KvDecalCreator::Direction);
    t.field("Offset", &KvDecalCreator::Offset);
    t.field("RandomRotation", &KvDecalCreator::RandomRotation);
    t.field("RandomScale", &KvDecalCreator::RandomScale);
}

void KvDecalCreator::start() {
    rs::Entity* decal = DecalMesh.get();
    if (!decal) return;
    rs::Engine& e = engine();
    // Drawn before the ray is cast, so even a miss uses up a number from the engine's shared
    // generator.
    const float r = RandomRange(e.random(), -RandomRotation, RandomRotation);
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    if (!world) return;
    // Triggers are volumes, not surfaces: a mark must land on what is really there.
    rs::QueryFilter filter;
    filter.triggers = rs::QueryTriggers::Ignore;
    rs::RaycastHit hit;
    if (!world->raycast(transform().position(), Direction, hit, rs::kInfinity, filter)) return;
    const rs::Vec3 euler = transform().eulerAngles() + rs::Vec3(0, r, 0);
    rs::Entity& made = e.instantiate(*decal, hit.point + Offset, rs::math::fromEuler(euler));
    const float s = RandomRange(e.random(), 0.0f, RandomScale);
    // The growth is added, not multiplied: a scale of 1 ends between 1 and 2 at RandomScale 1, and
    // one of 0.1 between 0.1 and 1.1.
    made.transform().setLocalScale(made.transform().localScale() + rs::Vec3(s));
    if (rs::Entity* surface = hit.entity()) made.transform().setParent(&surface->transform(), true);
}

}  // namespace game
