/*
 * Builds a vertical list of text entries from one template, moves a highlight over it and loads
 * the scene of the confirmed entry. start() makes the entries, and update() reads the axis, then
 * the mouse, then the confirm buttons, so a confirmation in the same frame uses the new highlight.
 * Both kinds of movement end in highlight(), which changes menuSelected. That index links
 * actualMenus, levelsToLoad and the game mode numbers, so their orders must agree. KvTitleID marks
 * an entry for picking and scales it.
 */
#include "game/topdown/kv_main_menu.h"

#include <cmath>

#include "game/common/tags.h"
#include "game/topdown/kv_player_settings.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace game {

RS_COMPONENT(KvTitleID, "KvTitleID") {
    t.field("menuID", &KvTitleID::menuID);
    t.field("scaleCurve", &KvTitleID::scaleCurve);
    t.field("animationSpeed", &KvTitleID::animationSpeed);
    t.field("animate", &KvTitleID::animate);
    t.field("timer", &KvTitleID::timer);
}

RS_COMPONENT(KvMainMenu, "KvMainMenu") {
    t.field("playersSettings", &KvMainMenu::playersSettings);
    t.field("levelsToLoad", &KvMainMenu::levelsToLoad);
    t.field("menus", &KvMainMenu::menus);
    t.field("actualMenus", &KvMainMenu::actualMenus);
    t.field("menusOffset", &KvMainMenu::menusOffset);
    t.field("menuText", &KvMainMenu::menuText);
    t.field("menuSelected", &KvMainMenu::menuSelected);
    t.field("playerCtrlMap", &KvMainMenu::playerCtrlMap);
    t.field("menuCamera", &KvMainMenu::menuCamera);
}

void KvTitleID::StartAnim() {
    animate = true;
    timer = 0;
}

// Guarded because update() calls it too: the resting scale is read once, before the animation has
// changed it, and later frames multiply that value rather than their own result.
void KvTitleID::start() {
    if (!scaleRead_) initialScale = transform().localScale();
    scaleRead_ = true;
}

void KvTitleID::update() {
    if (!animate) return;
    if (!scaleRead_) start();
    // With animationSpeed 2, a timer of 0.5 s samples the curve at 1.0.
    timer += engine().time().deltaTime();
    // An empty curve keeps the entry at its own size.
    const float k = scaleCurve.length() ? scaleCurve.evaluate(timer * animationSpeed) : 1.0f;
    transform().setLocalScale(initialScale * k);
}

// A control map exists from construction; start() replaces it only when player settings are
// assigned.
KvMainMenu::KvMainMenu() : playerCtrlMap(KvPlayerSettings::defaultCtrlMap()) {}

namespace {

void colour(rs::Entity* e, const rs::Color& c) {
    if (e)
        if (auto* t = e->getComponent<rs::Text>()) t->color = c;
}

}  // namespace

void KvMainMenu::start() {
    rs::Engine& e = engine();
    const KvPlayerSettings* s = playersSettings.get();
    if (s) playerCtrlMap = s->playerCtrlMap;
    rs::Entity* proto = menuText.get();
    actualMenus.clear();
    if (menus.empty() || !proto) return;
    rs::Transform* parent = proto->transform().parent();
    for (size_t i = 0; i < menus.size(); ++i) {
        rs::Entity& entry = e.instantiate(*proto, parent ? &parent->entity() : nullptr);
        // An entry on a canvas is placed by its anchored position (the layout ignores the
        // transform's), one in the world by its local position.
        const float down = menusOffset * static_cast<float>(i);
        if (auto* rect = entry.getComponent<rs::RectTransform>()) {
            rect->anchoredPosition.y -= down;
        } else {
            const rs::Vec3 p = proto->transform().localPosition();
            entry.transform().setLocalPosition({p.x, p.y - down, p.z});
        }
        entry.transform().setLocalScale(proto->transform().localScale());
        entry.setName(menus[i] + "_GameObj");
        if (auto* t = entry.getComponent<rs::Text>()) {
            t->text = menus[i];
            if (s) t->color = s->UnselectedTextColor;
        }
        KvTitleID* id = entry.getComponent<KvTitleID>();
        if (!id) id = entry.addComponent<KvTitleID>();
        // The position in actualMenus, which entryIndexOf() checks when it turns a picked entity
        // back into an index.
        id->menuID = static_cast<int>(i);
        actualMenus.emplace_back(&entry);
    }
    proto->setActive(false);
    // Taken now so that the pointer's resting place does not count as movement in the first
    // update().
    lastMouse_ = e.input().mousePosition();
    ChangeSelection(0);
}

void KvMainMenu::highlight(int index, bool animate) {
    const KvPlayerSettings* s = playersSettings.get();
    const int n = static_cast<int>(actualMenus.size());
    if (n == 0) return;
    // The old entry loses its colour before menuSelected changes, as the index is the only record
    // of it.
    if (menuSelected >= 0 && menuSelected < n && s)
        colour(actualMenus[static_cast<size_t>(menuSelected)].get(), s->UnselectedTextColor);
    // Wraps at both ends, the added n making up for C++ giving a negative remainder: with 4
    // entries, -1 becomes (-1 + 4) % 4 = 3 and 4 becomes 0.
    menuSelected = ((index % n) + n) % n;
    rs::Entity* entry = actualMenus[static_cast<size_t>(menuSelected)].get();
    if (s) colour(entry, s->SelectedTextColor);
    if (animate && entry)
        if (auto* id = entry->getComponent<KvTitleID>()) id->StartAnim();
}

void KvMainMenu::ChangeSelection(int value) {
    // Just the sign counts, one step per call; zero goes to the first entry, which is how start()
    // sets the initial highlight.
    const int next = value > 0 ? menuSelected + 1 : value < 0 ? menuSelected - 1 : 0;
    highlight(next, true);
}

void KvMainMenu::ChangeSelectionMouse(int index) {
    if (index >= 0 && index < static_cast<int>(actualMenus.size()) && index != menuSelected)
        highlight(index, false);
}

bool KvMainMenu::Confirm() {
    rs::Engine& e = engine();
    // Checks the index and the scene name before anything is stored, so a refused confirmation
    // leaves TypeSelected as it was.
    if (menuSelected < 0 || static_cast<size_t>(menuSelected) >= levelsToLoad.size() ||
        levelsToLoad[static_cast<size_t>(menuSelected)].empty()) {
        e.log().error("{}: menu entry {} has no scene to load", entity().path(), menuSelected);
        return false;
    }
    // Entries past TeamDeathMatch load their scene but leave the stored mode alone.
    if (KvPlayerSettings* s = playersSettings.get())
        if (menuSelected >= 0 && menuSelected <= KvPlayerSettings::TeamDeathMatch)
            s->TypeSelected = static_cast<KvPlayerSettings::GameMode>(menuSelected);
    e.log().info("selected {}", menuSelected);
    e.scenes().load(levelsToLoad[static_cast<size_t>(menuSelected)]);
    return true;
}

int KvMainMenu::entryIndexOf(const rs::Entity* e) const {
    // Climbs from the hit entity to the nearest KvTitleID, so a hit on a child counts for its
    // entry. The comparison with actualMenus turns away titles that belong to another menu.
    for (; e; e = e->transform().parent() ? &e->transform().parent()->entity() : nullptr)
        if (const auto* id = e->getComponent<KvTitleID>()) {
            const int i = id->menuID;
            const bool ours = i >= 0 && static_cast<size_t>(i) < actualMenus.size() &&
                              actualMenus[static_cast<size_t>(i)].get() == e;
            return ours ? i : -1;
        }
    return -1;
}

int KvMainMenu::EntryAt(rs::Vec2 screen) {
    rs::Engine& e = engine();
    // Entries on a screen canvas are picked by their laid-out rectangles...
    if (rs::UiSystem* ui = rs::uiSystem(e))
        if (const int i = entryIndexOf(ui->hitTest(screen)); i >= 0) return i;
    // ... entries standing in the world by a ray from the menu camera to a collider tagged
    // "Canvas".
    rs::Camera* cam = menuCamera.get();
    // Also reached when the UI hit is not one of these entries.
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    if (!cam || !world) return -1;
    const rs::CameraRay ray = cam->screenPointToRay(screen);
    rs::RaycastHit hit;
    if (!world->raycast(ray.origin, ray.direction, hit, 1000.0f)) return -1;
    rs::Entity* ent = hit.entity();
    return ent && ent->compareTag(tags::Canvas) ? entryIndexOf(ent) : -1;
}

void KvMainMenu::update() {
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    // The conditional makes a temporary string, which the const reference keeps alive to the end
    // of the function.
    const std::string& vertical = playerCtrlMap.size() > 1 ? playerCtrlMap[1] : std::string("Vertical");
    const float v = in.getAxisRaw(vertical);
    // With one push to 0.6 the highlight moves once; 0.3 still counts as held, and 0.2 arms the
    // axis again. Positive values move up the list.
    if (!m_isAxisInUse && std::fabs(v) >= kPush) {
        e.log().info("Changing menu");
        ChangeSelection(v > 0 ? -1 : 1);
        m_isAxisInUse = true;
    } else if (m_isAxisInUse && std::fabs(v) < kRearm) {
        m_isAxisInUse = false;
    }
    // The mouse picks only when it moves: a pointer left resting on an entry must not take back
    // every move of the keys or the stick.
    const rs::Vec2 mouse = in.mousePosition();
    if (mouse != lastMouse_) {
        lastMouse_ = mouse;
        const int picked = EntryAt(mouse);
        if (picked >= 0) ChangeSelectionMouse(picked);
    }
    // A press of this frame only: a button still held from the scene before does not confirm.
    const std::string& use = playerCtrlMap.size() > 11 ? playerCtrlMap[11] : std::string("Use");
    const std::string& fire = playerCtrlMap.size() > 15 ? playerCtrlMap[15] : std::string("Fire");
    if (in.getButtonDown(use) || in.getButtonDown(fire)) Confirm();
}

}  // namespace game
