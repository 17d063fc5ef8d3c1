#pragma once
// A bar that trails another bar's size: its scale eases towards the reference's, so a health
// loss shows as a shrinking shadow behind the health bar. It starts full.
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace game {

class KvHUDLerpBar : public rs::Component {
public:
    rs::Ref<rs::Entity> ReferenceGO;
    float Speed = 1;
    rs::Vec3 ActualScale{1, 1, 1};

    void update() override;
};

}  // namespace game
