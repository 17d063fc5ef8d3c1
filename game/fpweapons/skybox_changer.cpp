/*
 * Puts up the sky whose position in Skyboxes equals the drop-down's value, so the list must follow
 * the order of the options.
 */
#include "game/fpweapons/skybox_changer.h"

#include "game/common/messages.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(SkyboxChanger, "SkyboxChanger") {
    t.field("Skyboxes", &SkyboxChanger::Skyboxes);
    t.message(msg::ChangeSkybox, &SkyboxChanger::ChangeSkybox);
}

void SkyboxChanger::awake() {
    _dropdown = getComponent<rs::Dropdown>();
}

void SkyboxChanger::ChangeSkybox() {
    rs::Dropdown* dropdown = _dropdown.get();
    rs::RenderSystem* render = rs::renderSystem(engine());
    if (!dropdown || !render) return;
    const int index = dropdown->value;
    // With 3 skyboxes, 0 to 2 pass, while -1 and 3 are logged and change nothing.
    if (index < 0 || index >= static_cast<int>(Skyboxes.size())) {
        // More options than skies is a content fault; keep the sky that is up.
        engine().log().error("{}: SkyboxChanger has no skybox for option {} ({} skyboxes)", entity().path(),
                             index, Skyboxes.size());
        return;
    }
    rs::Material* sky = Skyboxes[static_cast<size_t>(index)].get();
    render->setSkybox(sky);
    // The angle is set on the material itself; a SkyboxRotator that is switched on writes its own
    // angle over it at its next update.
    if (sky) sky->setFloat("_Rotation", 0);
}

}  // namespace game
