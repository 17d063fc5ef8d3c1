#pragma once
// A floor marker: follows a target's position after everything moved, and with moveToFloor keeps
// its height at floorOffset (so it slides on the floor under a jumping or rolling character).
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class KvCopyPosition : public rs::Component {
public:
    rs::Ref<rs::Entity> targetObject;
    bool moveToFloor = true;
    float floorOffset = 0;

    void lateUpdate() override;
};

}  // namespace game
