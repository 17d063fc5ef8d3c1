#pragma once
// Sits beside a drop-down of skyboxes: choosing an option puts that sky up, turned back to 0.
#include <vector>

#include "platform/core/component.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"

namespace game {

class SkyboxChanger : public rs::Component {
public:
    std::vector<rs::Ref<rs::Material>> Skyboxes;
    rs::Ref<rs::Dropdown> _dropdown;

    void awake() override;
    // Bound to the drop-down's value change.
    void ChangeSkybox();
};

}  // namespace game
