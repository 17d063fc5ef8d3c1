#pragma once
// Spins its entity about its own axes: Direction degrees per second per unit of Speed.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class KvAutoRotate : public rs::Component {
public:
    float Speed = 1;
    rs::Vec3 Direction{0, 1, 0};

    void update() override;
};

}  // namespace game
