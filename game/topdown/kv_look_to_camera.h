#pragma once
// A billboard: the entity takes the main camera's rotation every frame (labels over characters).
#include "platform/core/component.h"

namespace game {

class KvLookToCamera : public rs::Component {
public:
    void update() override;
};

}  // namespace game
