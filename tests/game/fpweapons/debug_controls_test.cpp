// The test and debug controls of the "Game" scene (the gun's time-scale keys and readout, the sky
// panel) are there in a tester's run and absent from a player's, whose screen shows only the
// play HUD.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

std::set<std::string> textsOnScreen(rs::Engine& e) {
    rs::ScreenDrawList list;
    rs::uiSystem(e)->buildDrawList(list);
    std::set<std::string> out;
    for (const rs::ScreenItem& item : list.items)
        if (item.kind == rs::ScreenItem::Text) out.insert(item.text);
    return out;
}

TEST(DebugControls, OnlyATestersRunHasTheTimeScaleKeysTheReadoutAndTheSkyPanel) {
    for (const bool debug : {false, true}) {
        rstest::TestEngineOptions o;
        o.debug = debug;
        rstest::TestEngine te(o);
        std::string error;
        ASSERT_TRUE(te->scenes().loadNow("Game", &error)) << error;
        te.frames(2);
        const std::set<std::string> texts = textsOnScreen(te.engine());
        for (const char* play : {"LIVES", "FIRE", "PISTOL", "+$0"})
            EXPECT_TRUE(texts.count(play)) << play << ", debug " << debug;
        for (const char* tester : {"1.0", "SKY", "SPIN", "Storm"})
            EXPECT_EQ(texts.count(tester), debug ? 1u : 0u) << tester << ", debug " << debug;
        rs::Entity* sky = te->find("StormSky");
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(sky->transform().find("SettingsPanel"), nullptr);
        EXPECT_EQ(sky->transform().find("SettingsPanel")->entity().activeSelf(), debug);

        // Each key sets its scale in a tester's run; a player's keys leave time alone.
        const struct {
            rs::Key key;
            float scale;
        } keys[] = {{rs::Key::Alpha2, 0.5f},
                    {rs::Key::Alpha3, 0.25f},
                    {rs::Key::Alpha4, 0.1f},
                    {rs::Key::Alpha5, 0},
                    {rs::Key::Alpha1, 1}};
        for (const auto& k : keys) {
            te->input().pressKey(k.key);
            te.frames(1);
            te->input().releaseKey(k.key);
            te.frames(1);
            EXPECT_FLOAT_EQ(te->time().timeScale(), debug ? k.scale : 1.0f) << "debug " << debug;
        }
    }
}

}  // namespace
