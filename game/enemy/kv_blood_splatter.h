#pragma once
// Blood splatter carried by a character: each Splat casts a few randomized rays from a point
// above and behind the body (the owner turns the splatter toward the hit first) and leaves one
// decal particle where each ray meets level geometry. All decals come from one shared particle
// effect, so a splat creates no entities.
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvBloodSplatter : public rs::Component {
public:
    rs::Ref<rs::Entity> rayDir;     // start point of the rays, made at start
    rs::Ref<rs::Entity> rayTarget;  // aim point of the rays, made at start
    float directionRandom = 5;
    rs::Vec3 finalOrientation{0};
    int splatNumber = 5;
    rs::Ref<rs::ParticleSystem> particles;

    void start() override;
    void Splat();
};

}  // namespace game
