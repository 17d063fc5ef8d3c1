// A phone's whole loop with fingers alone, on a 20:9 phone screen: the menu's Play, a level where
// one finger looks while another fires and a third holds the scope, the level played to its end,
// the shop from the result screen (swipe to the next character, buy it, select it), back to the
// menu and into a level with the new character. The run is recorded, and the tape must hold
// touches and nothing else: no key, no mouse, no controller.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "game/common/settings_keys.h"
#include "game/controls/fixed_touch_field.h"
#include "game/fpweapons/gun_script_base.h"
#include "game/level/autoplay_bot.h"
#include "game/menus/character.h"
#include "game/menus/character_scroller.h"
#include "game/nativebridge/main_thread_results.h"
#include "platform/core/engine.h"
#include "platform/input/input_tape.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

constexpr int kWidth = 2400, kHeight = 1080;
constexpr float kDt = 1.0f / 30.0f;
constexpr int kLook = 0, kTap = 1, kScope = 2;

class TouchOnlyPlay : public ::testing::Test {
protected:
    std::string dir = rstest::tempDir("touch-only");
    std::unique_ptr<rstest::TestEngine> te;
    std::unique_ptr<rs::InputTape> tape;

    void TearDown() override { game::MainThreadResults::clear(); }
    rs::Engine& e() { return te->engine(); }
    const std::string& scene() { return e().scenes().activeName(); }

    rs::Vec2 centre(const char* path) {
        rs::Entity* x = e().find(path);
        EXPECT_NE(x, nullptr) << path << " is not on screen in " << scene();
        if (!x) return {0, 0};
        const rs::PixelRect& r = x->getComponent<rs::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // A tap: down, a frame, up at the same place, a frame.
    void tap(const char* path) {
        const rs::Vec2 p = centre(path);
        e().input().touchDown(kTap, p);
        te->frames(1, kDt);
        e().input().touchUp(kTap, p);
        te->frames(1, kDt);
    }
    // Frames until the scene is `name` (a load happens at the end of a frame), at most `seconds`.
    bool waitFor(const std::string& name, float seconds = 2) {
        for (float t = 0; t < seconds && scene() != name; t += kDt) te->frames(1, kDt);
        return scene() == name;
    }
    game::GunScriptBase* gun() { return e().findObjectOfType<game::GunScriptBase>(); }
    float lookYaw() {
        rs::Entity* cam = nullptr;
        if (rs::Camera* c = rs::Camera::main(e())) cam = &c->entity();
        return cam ? cam->transform().eulerAngles().y : 0.f;
    }
    game::Character* centred() {
        auto* carousel = e().findObjectOfType<game::CharacterScroller>();
        rs::Entity* c = carousel ? carousel->currentCharacter.get() : nullptr;
        return c ? c->getComponent<game::Character>() : nullptr;
    }
};

TEST_F(TouchOnlyPlay, MenuLevelShopAndBackWithFingersAlone) {
    te = std::make_unique<rstest::TestEngine>(rstest::TestEngineOptions{.dataDir = dir});
    e().setScreenSize(kWidth, kHeight);
    // A player who owns the scoped rifle and has saved for the bolt-action one.
    rs::Settings& s = e().settings();
    s.setInt(game::keys::Player, 3);
    s.setInt(game::keys::CurrentCharacter, 3);
    s.setInt("GHOST (CLONE)", 1);
    s.setInt(game::keys::Coins, 1300);
    std::string error;
    rs::InputTape::Header header;
    header.scene = "Menu";
    tape = rs::InputTape::startRecording(dir + "/run.tape", header, &error);
    ASSERT_TRUE(tape) << error;
    e().setInputTape(tape.get());
    ASSERT_TRUE(e().scenes().loadNow("Menu", &error)) << error;
    te->frames(2, kDt);

    // Menu: Play.
    tap("Canvas/Play");
    ASSERT_TRUE(waitFor("Game"));
    te->frames(10, kDt);
    ASSERT_NE(gun(), nullptr);

    // Look: one finger drags over the look field.
    const float yaw = lookYaw();
    rs::Vec2 look = centre("HUD/CameraLook");
    e().input().touchDown(kLook, look);
    te->frames(1, kDt);
    for (int i = 0; i < 10; ++i) {
        look.x += 12;
        e().input().touchMove(kLook, look);
        te->frames(1, kDt);
    }
    const float turned = std::fmod(lookYaw() - yaw + 540.0f, 360.0f) - 180.0f;
    EXPECT_GT(std::abs(turned), 2.0f) << "the drag turned the view";

    // Fire with a second finger while the first stays on the look field.
    const int ammo = gun()->currentAmmo;
    const rs::Vec2 fire = centre("HUD/FireButton");
    e().input().touchDown(kTap, fire);
    te->frames(6, kDt);
    e().input().touchUp(kTap, fire);
    te->frames(2, kDt);
    EXPECT_LT(gun()->currentAmmo, ammo) << "the fire button fired";

    // Aim down the scope with a third finger, held.
    te->frames(30, kDt);  // the shot's bolt and recoil settle first
    rs::Entity* aim = nullptr;
    e().forEachEntity([&](rs::Entity& x) {
        if (x.name() == "AimButton" && x.activeInHierarchy()) aim = &x;
    });
    ASSERT_NE(aim, nullptr) << "the scoped rifle shows its aim button";
    const rs::PixelRect& ar = aim->getComponent<rs::RectTransform>()->screenRect();
    const rs::Vec2 scope{ar.x + ar.width / 2, ar.y + ar.height / 2};
    e().input().touchDown(kScope, scope);
    te->frames(10, kDt);
    EXPECT_TRUE(gun()->isAiming) << "holding the aim button aims";
    e().input().touchUp(kScope, scope);
    te->frames(10, kDt);
    EXPECT_FALSE(gun()->isAiming) << "letting go stops aiming";
    e().input().touchUp(kLook, look);
    te->frames(1, kDt);

    // The rest of the level: the bot's fingers (it presses no key in this mode).
    rs::Entity& botEntity = e().createEntity("Autoplay");
    e().dontDestroyOnLoad(botEntity);
    botEntity.addComponent<game::AutoplayBot>()->touchOnly = true;
    for (float t = 0; t < 90 && scene() == "Game"; t += kDt) te->frames(1, kDt);
    const std::string result = scene();
    ASSERT_TRUE(result == "GameWin" || result == "GameOver") << "the level ended: " << result;
    e().destroyImmediate(botEntity);
    te->frames(2, kDt);

    // The result screen's Shop.
    tap("Canvas/Shop");
    ASSERT_TRUE(waitFor("Shop"));
    te->frames(5, kDt);
    ASSERT_NE(centred(), nullptr);
    EXPECT_EQ(centred()->entity().name(), "Ghost (Clone)") << "the shop opens on the selected character";
    const int coins = s.getInt(game::keys::Coins, 0);

    // Browse: swipe right to left to bring the next character to the centre.
    rs::Vec2 swipe{kWidth * 0.7f, kHeight * 0.5f};
    e().input().touchDown(kLook, swipe);
    te->frames(1, kDt);
    for (int i = 0; i < 6; ++i) {
        swipe.x -= 24;
        e().input().touchMove(kLook, swipe);
        te->frames(1, kDt);
    }
    e().input().touchUp(kLook, swipe);
    te->frames(60, kDt);  // the carousel glides and snaps
    ASSERT_NE(centred(), nullptr);
    EXPECT_EQ(centred()->entity().name(), "Hunter (Clone)") << "the swipe moved on by one";
    EXPECT_NE(e().find("Canvas/Unlock"), nullptr) << "enough coins: the buy button shows";

    // Buy, then select.
    tap("Canvas/Unlock");
    te->frames(2, kDt);
    EXPECT_EQ(s.getInt(game::keys::Coins, 0), coins - centred()->price) << "the price was paid";
    EXPECT_EQ(s.getInt("HUNTER (CLONE)", 0), 1) << "the character is owned";
    ASSERT_NE(e().find("Canvas/Select"), nullptr) << "an owned character can be selected";
    tap("Canvas/Select");
    te->frames(2, kDt);
    EXPECT_EQ(s.getInt(game::keys::Player, -1), 4);

    // Back to the menu, and into a level with the new character's gun.
    tap("Canvas/Back");
    ASSERT_TRUE(waitFor("Menu"));
    te->frames(2, kDt);
    tap("Canvas/Play");
    ASSERT_TRUE(waitFor("Game"));
    te->frames(5, kDt);
    ASSERT_NE(gun(), nullptr);
    bool boltRifle = false;
    for (const rs::Transform* t = &gun()->transform(); t; t = t->parent())
        boltRifle = boltRifle || t->entity().name().find("hunter") != std::string::npos;
    EXPECT_TRUE(boltRifle) << "the level gives the bought character";

    // The tape: touches only, and at times more than one finger at once.
    e().setInputTape(nullptr);
    tape.reset();
    std::ifstream in(dir + "/run.tape");
    std::string line;
    std::getline(in, line);  // the header
    std::set<int> down, kinds;
    size_t most = 0, events = 0;
    while (std::getline(in, line)) {
        const nlohmann::json frame = nlohmann::json::parse(line);
        for (const auto& ev : frame.at("e")) {
            const int type = ev.at(0).get<int>(), finger = ev.at(1).get<int>();
            kinds.insert(type);
            ++events;
            if (type == rs::InputEvent::TouchDown) down.insert(finger);
            if (type == rs::InputEvent::TouchUp || type == rs::InputEvent::TouchCancel) down.erase(finger);
            most = std::max(most, down.size());
        }
    }
    EXPECT_GT(events, 100u);
    for (int k : kinds)
        EXPECT_TRUE(k >= rs::InputEvent::TouchDown && k <= rs::InputEvent::TouchCancel)
            << "the run used an input that is no touch: event type " << k;
    EXPECT_GE(most, 2u) << "the look finger stayed down while another fired";
    EXPECT_EQ(e().log().count(rs::LogLevel::Error), 0u);
}

}  // namespace
