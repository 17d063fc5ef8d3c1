#pragma once
// An explosive barrel: once set off it bursts after a short random fuse, leaving a wreck, pushing
// bodies and setting off the barrels, targets and gas tanks around it.
#include "platform/core/component.h"

namespace game {

class ExplosiveBarrelScript : public rs::Component {
public:
    float randomTime = 0;
    bool routineStarted = false;
    bool explode = false;
    rs::Ref<rs::Entity> explosionPrefab;
    rs::Ref<rs::Entity> destroyedBarrelPrefab;
    float minTime = 0.05f;
    float maxTime = 0.25f;
    float explosionRadius = 12.5f;
    float explosionForce = 4000;

    void update() override;

private:
    rs::Routine Explode();
};

}  // namespace game
