#pragma once
// Small helpers shared by the kit's bullets, beams and melee strikes.
#include "platform/core/math.h"
#include "platform/physics/physics.h"

namespace rs {
class Engine;
}

namespace game::kv {

// What the rays of bullets and beams see: every layer a ray sees by default except the bullets'
// own (a ray that met another bullet first would hide the wall behind it), and never triggers (a
// noise sphere or a pickup zone is not something to shoot).
// The layer mask is looked up once per shooter (ShotLayers) and kept.
uint32_t ShotLayers(rs::Engine& engine);
rs::QueryFilter ShotFilter(uint32_t layers, const rs::Collider* exclude = nullptr);

// Angle in degrees between two directions; 0 when either is zero.
float AngleBetween(const rs::Vec3& a, const rs::Vec3& b);

}  // namespace game::kv
