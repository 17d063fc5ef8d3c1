// The top-down helpers: per-player input names, the timer text, and the small HUD and scene
// components.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "game/topdown/kv_copy_position.h"
#include "game/topdown/kv_hud_lerp_bar.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_shadow_text.h"
#include "game/topdown/kv_utils.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

using game::KvUtils;
using Json = nlohmann::json;

TEST(KvUtils, TimerTextIsMinutesAndSecondsOfAtLeastTwoDigits) {
    const struct {
        float seconds;
        const char* text;
    } rows[] = {{0, "00:00"},      {59.99f, "00:59"},        {60, "01:00"},
                {125.7f, "02:05"}, {3599.5f, "59:59"},       {6000, "100:00"},
                {-3, "00:00"},     {std::nanf(""), "00:00"}, {-INFINITY, "00:00"}};
    for (const auto& r : rows) EXPECT_EQ(KvUtils::floatToTimerString(r.seconds), r.text) << r.seconds;
    // A huge time still gives one text, not an overflow.
    EXPECT_FALSE(KvUtils::floatToTimerString(1e30f).empty());
}

// Player one gets the plain names. From player two on, the number is put after the whole name. The
// caller's own list matters only when there are no settings.
TEST(KvUtils, EachPlayerGetsACopyOfTheNamesWithItsNumberFromPlayerTwoOn) {
    game::KvPlayerSettings settings;
    const std::vector<std::string> mine = {"Mine"};
    // The caller's list holds one name and the settings hold 17, so equality with playerCtrlMap
    // proves which of the two was copied.
    std::vector<std::string> one = KvUtils::SetMultiplayerInputs(1, &settings, mine);
    EXPECT_EQ(one, settings.playerCtrlMap);
    one[0] = "Broken";
    EXPECT_EQ(settings.playerCtrlMap[0], "Horizontal") << "the shared asset is never written";
    const std::vector<std::string> two = KvUtils::SetMultiplayerInputs(2, &settings, mine);
    // An ASSERT stops the test here on a wrong size, because front() and back() on an empty vector
    // are undefined.
    ASSERT_EQ(two.size(), 17u);
    EXPECT_EQ(two.front(), "Horizontal2");
    EXPECT_EQ(two.back(), "Mouse ScrollWheel2");
    // This call follows the one for player two. Had that one written its suffix into the settings,
    // the name here would be FireTrigger23.
    EXPECT_EQ(KvUtils::SetMultiplayerInputs(3, &settings, {})[4], "FireTrigger3");
    // A caller list shorter than the settings' is no trouble; no settings leaves it as it is.
    EXPECT_EQ(KvUtils::SetMultiplayerInputs(4, &settings, {}).size(), 17u);
    // Without settings the list comes back unnumbered even for player two: "Mine", not "Mine2".
    EXPECT_EQ(KvUtils::SetMultiplayerInputs(2, nullptr, mine), mine);
}

// MissingInputs returns the names the input map lacks, so an empty result is a pass. The check
// after the loop shows that it does report an unknown name and leaves out a known one.
TEST(KvUtils, EveryNameATopDownPlayerReadsIsInTheInputMap) {
    rstest::TestEngine te;
    game::KvPlayerSettings settings;
    for (int player = 1; player <= 4; ++player) {
        EXPECT_TRUE(
            KvUtils::MissingInputs(te->input(), KvUtils::SetMultiplayerInputs(player, &settings, {})).empty())
            << "player " << player;
        // The start button carries its number in the middle, and player one has it too
        // (Player1Start). It does not fit the suffix pattern of SetMultiplayerInputs, so it is
        // checked apart.
        EXPECT_TRUE(te->input().hasAxis("Player" + std::to_string(player) + "Start"));
    }
    EXPECT_EQ(KvUtils::MissingInputs(te->input(), {"Horizontal", "NoSuchName"}),
              std::vector<std::string>{"NoSuchName"});
}

// Builds the JSON of one UI entity. The component list is taken by value, so adding the
// RectTransform leaves the caller's list alone.
Json ui(const std::string& name, Json comps, Json children = Json::array(), bool active = true) {
    // The list must be a JSON array, even when it is empty: inserting into a null value throws.
    comps.insert(comps.begin(), Json::object({{"type", "RectTransform"}}));
    return {{"name", name}, {"active", active}, {"components", comps}, {"children", children}};
}

// Source is active itself but sits under an inactive parent, which tells its own flag apart from
// its state in the hierarchy. The "text" of KvShadowText is the path to the source, not a string
// to show.
TEST(HudHelpers, ShadowTextFollowsItsSourcesOwnFlagAndStringAndMarkersStayOnTheFloor) {
    rstest::TestEngine te;
    Json entities = Json::array(
        {{{"name", "Canvas"},
          {"components", Json::array({{{"type", "Canvas"}}})},
          {"children",
           Json::array(
               {ui("Hidden", Json::array(),
                   Json::array({ui("Source", Json::array({{{"type", "Text"}, {"text", "12"}}}))}), false),
                ui("Shadow", Json::array({{{"type", "Text"}},
                                          {{"type", "KvShadowText"}, {"text", "Canvas/Hidden/Source"}}})),
                ui("Bar", Json::array()),
                ui("Trail",
                   Json::array(
                       {{{"type", "KvHUDLerpBar"}, {"ReferenceGO", "Canvas/Bar"}, {"Speed", 2}}}))})}},
         {{"name", "Hero"}, {"position", {3, 1.5, -2}}},
         {{"name", "Marker"},
          {"components",
           Json::array({{{"type", "KvCopyPosition"}, {"targetObject", "Hero"}, {"floorOffset", 0.05}}})}},
         {{"name", "Loose"},
          {"position", {1, 7, 1}},
          {"components", Json::array({{{"type", "KvCopyPosition"}}})}}});
    te.loadScene(Json{{"entities", entities}}.dump());
    rs::Engine& e = te.engine();
    // The reference is shrunk before the first frame, so the trailing bar's first step already has
    // a gap of 0.5 to close.
    e.find("Canvas/Bar")->transform().setLocalScale({0.5f, 1, 1});
    te.frames(1);
    rs::Entity* shadow = e.find("Canvas/Shadow");
    auto* text = shadow->getComponent<rs::Text>();
    // The source's own flag is set, its parent hidden: the shadow shows.
    EXPECT_TRUE(text->enabled());
    // The shadow's Text was given no string in the scene, so "12" can only have come from Source.
    EXPECT_EQ(text->text, "12");
    // The marker takes x and z from Hero, but its height is the offset alone: 0.05, not 1.5 +
    // 0.05.
    EXPECT_EQ(e.find("Marker")->transform().position(), rs::Vec3(3, 0.05f, -2));
    // With no target and no offset set, x and z stay as placed and only the height drops, from 7
    // to 0.
    EXPECT_EQ(e.find("Loose")->transform().position(), rs::Vec3(1, 0, 1));
    // The trailing bar starts full and eases to the reference.
    const float first = e.find("Canvas/Trail")->transform().localScale().x;
    // One step closes gap x Speed x frame time: 0.5 x 2 / 60 is about 0.0167, which leaves about
    // 0.9833.
    EXPECT_NEAR(first, 1 - 0.5f * 2.0f / 60, 1e-4f);
    te.seconds(4);
    // Each frame leaves 58/60 of the gap. After about 240 frames some 0.00015 of it remains, well
    // inside the tolerance.
    EXPECT_NEAR(e.find("Canvas/Trail")->transform().localScale().x, 0.5f, 1e-3f);
}

}  // namespace

namespace {

TEST(HudHelpers, ColourAnimatorsRunOnTheGameClockAndTheBillboardNeedsACamera) {
    rstest::TestEngine te;
    // With linear tangents between (0, 0) and (1, 1) the curve's value equals the time during the
    // first second, so the expected colours can be read straight off the clock.
    Json curve = {{"keys", Json::array({Json::array({0, 0}), Json::array({1, 1})})}, {"tangents", "linear"}};
    Json entities = Json::array(
        {{{"name", "Canvas"},
          {"components", Json::array({{{"type", "Canvas"}}})},
          {"children",
           Json::array(
               {ui("Early", Json::array({{{"type", "Image"}, {"color", {1, 1, 1, 1}}},
                                         {{"type", "KvHUDAnimateImageColor"}, {"colorCurve", curve}}})),
                ui("Late",
                   Json::array({{{"type", "Text"}, {"color", {1, 1, 1, 1}}},
                                {{"type", "KvHUDAnimateTextColor"}, {"colorCurve", curve}}}),
                   Json::array(), false)})}},
         {{"name", "Sign"},
          {"rotation", {0, 30, 0}},
          {"components",
           Json::array({{{"type", "KvLookToCamera"}}, {{"type", "KvAutoRotate"}, {"Speed", 2}}})}}});
    te.loadScene(Json{{"entities", entities}}.dump());
    rs::Engine& e = te.engine();
    te.seconds(0.5);
    rs::Entity* late = nullptr;
    // The walk reaches Late while it is still inactive. The ASSERT below guards the pointer before
    // it is used.
    e.forEachEntity([&](rs::Entity& x) {
        if (x.name() == "Late") late = &x;
    });
    ASSERT_NE(late, nullptr);
    late->setActive(true);
    // Late's animator needs one frame after it is switched on before its colour can be compared.
    te.frames(1);
    // Both are half-way to black: the curve runs on the game clock, whenever each started.
    const rs::Color early = e.find("Canvas/Early")->getComponent<rs::Image>()->color;
    const rs::Color lateColor = late->getComponent<rs::Text>()->color;
    EXPECT_NEAR(early.r, 1 - static_cast<float>(e.time().time()), 1e-3f);
    // Were the curve timed from activation, Late would still be almost white here while Early is
    // near 0.48.
    EXPECT_NEAR(early.r, lateColor.r, 1e-6f);
    // No main camera: the billboard leaves the rotation to the spinner (2 x 1 degree a second).
    const float yaw = e.find("Sign")->transform().eulerAngles().y;
    // At about 0.517 seconds the expected yaw is 30 + 2 x 0.517, roughly 31.03 degrees.
    EXPECT_NEAR(yaw, 30 + 2 * static_cast<float>(e.time().time()), 0.05f);
}

}  // namespace
