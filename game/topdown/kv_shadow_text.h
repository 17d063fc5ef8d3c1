#pragma once
// A drop shadow for a UI text: copies the source text's string every frame and shows exactly
// while the source entity's own active flag is set (whatever its parents are doing).
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/ui/ui.h"

namespace game {

class KvShadowText : public rs::Component {
public:
    rs::Ref<rs::Entity> text;
    rs::Ref<rs::Text> textComponent;

    void start() override;
    void update() override;
};

}  // namespace game
