#pragma once
// Small scene utilities of the top-down screens: the title that moves on at any Start button,
// the quit key and a time-scale knob for testers.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"
#include "platform/scene/scene.h"

namespace game {

// The order of the top-down screens, apart from the build list the helicopter game starts from:
// the title is first, the main menu second.
class KvSceneOrder : public rs::DataAsset {
public:
    std::vector<std::string> scenes;
};

// Loads the second scene of its order (the build list's when it has none) on any Start press.
class KVDemoLoad : public rs::Component {
public:
    rs::Ref<KvSceneOrder> sceneOrder;
    void update() override;
};

// Escape quits.
class KvDemoControl : public rs::Component {
public:
    void update() override;
};

class KvDebugTime : public rs::Component {
public:
    float TimeSpeed = 1;
    void update() override;
};

}  // namespace game
