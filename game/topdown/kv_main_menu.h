#pragma once
// The top-down main menu: one text entry per mode, made from a template entry and stacked
// downwards, highlighted with the vertical axis or the mouse and confirmed with "Use" or "Fire",
// which stores the chosen mode in the shared player settings and loads the entry's scene. The
// mouse picks an entry on a screen canvas by its laid-out rectangle, one standing in the world by
// a ray to its collider. Each entry's KvTitleID plays its scale curve when it is highlighted.
#include <string>
#include <vector>

#include "platform/animation/curve.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace rs {
class Camera;
}

namespace game {

class KvPlayerSettings;

class KvTitleID : public rs::Component {
public:
    int menuID = 0;
    rs::AnimationCurve scaleCurve;
    float animationSpeed = 1;
    bool animate = false;
    float timer = 0;
    rs::Vec3 initialScale{1};

    void StartAnim();
    void start() override;
    void update() override;

private:
    bool scaleRead_ = false;
};

class KvMainMenu : public rs::Component {
public:
    rs::Ref<KvPlayerSettings> playersSettings;
    std::vector<std::string> levelsToLoad;
    std::vector<std::string> menus;
    std::vector<rs::Ref<rs::Entity>> actualMenus;
    float menusOffset = 100;
    rs::Ref<rs::Entity> menuText;
    int menuSelected = 0;
    std::vector<std::string> playerCtrlMap;
    bool m_isAxisInUse = false;
    rs::Ref<rs::Camera> menuCamera;

    KvMainMenu();
    void start() override;
    void update() override;
    void ChangeSelection(int value);
    void ChangeSelectionMouse(int index);
    // Stores the highlighted mode and loads its scene; false when the entry has no scene.
    bool Confirm();
    // The entry under a screen point (bottom-left origin, pixels), or -1.
    int EntryAt(rs::Vec2 screen);

    // The stick must pass this to move the highlight once, and come back inside kRearm before it
    // moves it again, so a stick that rests a little off centre still re-arms.
    static constexpr float kPush = 0.5f;
    static constexpr float kRearm = 0.25f;

private:
    void highlight(int index, bool animate);
    // The index of the entry `e` is or lies in, or -1.
    int entryIndexOf(const rs::Entity* e) const;
    rs::Vec2 lastMouse_{0};
};

}  // namespace game
