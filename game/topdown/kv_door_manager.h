#pragma once
// A sliding door: its panels slide open while a character, an enemy or a friendly soldier stands
// in its trigger. A locked door (`IsActive` false) stays shut, shows its locked colour (a key
// colour once a key-locked device names one) and carves the navigation surface so soldiers plan
// around it. A device toggles the lock with "SetActive".
//
// Everyone admitted who stands inside is tracked as a set, pruned of the dead and the removed: the
// door opens when the first comes in and closes when the last is gone, with one slide sound each.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvDoorManager : public rs::Component {
public:
    bool IsActive = true;
    std::vector<rs::Ref<rs::Entity>> TargetGameObjects;
    float DoorX = 1.0f;
    float DoorSpeed = 2.0f;
    bool AffectCharacters = true;
    bool AffectBullets = false;
    bool AffectEnemys = true;
    bool AffectFriendlyAI = true;
    bool Action = false;
    rs::AudioClipRef DoorSlideSFX;
    rs::Ref<rs::AudioSource> Audio;
    std::vector<rs::Ref<rs::Renderer>> DoorPanels;
    int materialSlot = 0;
    std::vector<rs::Ref<rs::Light>> PanelLights;
    rs::Color ActiveColor{0, 1, 0, 1};
    rs::Color InactiveColor{0, 0.25f, 0, 0.25f};
    rs::Color ActualColor{0, 1, 0, 1};
    rs::Color LightActualColor{0, 1, 0, 1};
    rs::Color LightActiveColor{0, 1, 0, 1};
    rs::Color LightInactiveColor{0, 0.25f, 0, 1};
    rs::Color LightLockedColor{1, 0, 0, 1};

    void start() override;
    void update() override;
    // The first step inside reports an entry, the later ones a stay: both count as standing inside.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;

    void SetActive();
    void SetKeyColors(int key);
    void ResetActiveColor();
    void SetPanelColors();
    void SetNavigationCarve();

    // Admitted characters standing in the trigger now.
    int occupants() const { return static_cast<int>(inside_.size()); }

private:
    bool admits(const rs::Entity& e) const;
    void prune();
    void setOpen(bool open);
    std::vector<rs::Ref<rs::Entity>> inside_;
};

}  // namespace game
