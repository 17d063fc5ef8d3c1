#pragma once
// A first-person bullet: lives a fixed time, and on a hit spawns the impact effect for the surface
// it struck and knocks over practice targets or sets off explosive props.
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace game {

class BulletScript : public rs::Component {
public:
    float destroyAfter = 0;
    bool destroyOnImpact = false;
    float minDestroyTime = 0;
    float maxDestroyTime = 0;
    std::vector<rs::Ref<rs::Entity>> bloodImpactPrefabs;
    std::vector<rs::Ref<rs::Entity>> metalImpactPrefabs;
    std::vector<rs::Ref<rs::Entity>> dirtImpactPrefabs;
    std::vector<rs::Ref<rs::Entity>> concreteImpactPrefabs;

    void start() override;
    void onCollisionEnter(const rs::Collision& collision) override;

private:
    rs::Routine DestroyAfter();
    rs::Routine DestroyTimer();
    // Copies a random entry of `prefabs` (none when empty) at the given pose.
    void SpawnImpact(const std::vector<rs::Ref<rs::Entity>>& prefabs, const rs::Vec3& position,
                     const rs::Quat& rotation);
};

}  // namespace game
