#pragma once
// Drops a decal (a scorch mark, a footprint of an effect) onto the surface below it on its first
// frame, turned and grown at random, and parented to what it landed on so it moves with it.
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvDecalCreator : public rs::Component {
public:
    rs::Ref<rs::Entity> DecalMesh;
    rs::Vec3 Direction{0, -1, 0};
    rs::Vec3 Offset{0, 0.05f, 0};
    float RandomRotation = 180;  // degrees about the vertical
    float RandomScale = 1;

    void start() override;
};

}  // namespace game
