/*
 * While switched on, writes an angle to the current sky material every frame, whichever sky is up
 * at that moment.
 */
#include "game/fpweapons/skybox_rotator.h"

#include "game/common/messages.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(SkyboxRotator, "SkyboxRotator") {
    t.field("RotationPerSecond", &SkyboxRotator::RotationPerSecond);
    t.field("_rotate", &SkyboxRotator::_rotate);
    t.message(msg::ToggleSkyboxRotation, &SkyboxRotator::ToggleSkyboxRotation);
}

// The angle comes from total time, not summed steps: 90 seconds at 2 per second gives 180.
void SkyboxRotator::update() {
    if (!_rotate) return;
    rs::RenderSystem* render = rs::renderSystem(engine());
    if (rs::Material* sky = render ? render->skybox() : nullptr)
        sky->setFloat("_Rotation", static_cast<float>(engine().time().time()) * RotationPerSecond);
}

}  // namespace game
