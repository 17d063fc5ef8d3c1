#pragma once
// A flat picture that always turns to face the main camera (mirrored, so it reads correctly once
// turned around).
#include "platform/core/component.h"

namespace game {

class LookAtCamera : public rs::Component {
public:
    void start() override;
    void update() override;
};

}  // namespace game
