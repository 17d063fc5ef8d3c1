#pragma once
// Removes its entity once DestroyTime has passed (strictly), optionally fading a material on the
// way and leaving an effect behind. Pooled entities are deactivated instead, and their effect is
// made up front so that removal allocates nothing. A disabled timer waits until someone enables
// it (a dead pod's body, a weapon a ragdoll drops).
#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvDestroyTimer : public rs::Component {
public:
    bool UseObjectPooling = false;
    rs::Ref<rs::Entity> ActualDestroyFX;
    float DestroyTime = 1;
    rs::Ref<rs::Entity> DestroyFX;
    rs::Ref<rs::Entity> DestroyFXPos;
    float Timer = 0;
    bool Fade = false;
    rs::Ref<rs::Renderer> FadeMaterial;
    rs::AnimationCurve FadeCurve;

    // Counts from zero every time it runs again: a pooled entity that comes back keeps its timer,
    // and without this it would vanish the moment it reappears.
    void onEnable() override;
    void start() override;
    void update() override;
    void DestroyThis();
};

}  // namespace game
