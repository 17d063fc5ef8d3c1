// Every shot of a first-person gun is a noise the soldiers can hear: the gun sends "MakeNoise"
// with its loudness up to its owner.
#include <gtest/gtest.h>

#include <vector>

#include "game/common/messages.h"
#include "gun_fixture.h"

namespace game {
// Stands in for the owner: writes down every noise it is told of.
class NoiseRecorderTest : public rs::Component {
public:
    std::vector<float> heard;
    void MakeNoise(float loudness) { heard.push_back(loudness); }
};
RS_COMPONENT(NoiseRecorderTest, "NoiseRecorderTest") {
    t.message(game::msg::MakeNoise, &NoiseRecorderTest::MakeNoise);
}
}  // namespace game

namespace {

TEST(GunNoise, EveryShotMakesANoiseOfTheGunsLoudness) {
    struct Case {
        const char* type;
        bool tap;
    };
    for (const Case& c : {Case{"AutomaticGunScriptTAMO", false}, Case{"HandgunScriptTAMO", true}}) {
        gunrig::Rig rig;
        const char* fields =
            c.tap ? R"({"shootingNoise": 17.5})" : R"({"shootingNoise": 17.5, "fireRate": 5})";
        game::GunScriptBase* gun = rig.load(c.type, fields);
        ASSERT_NE(gun, nullptr);
        auto* ears = rig.e.find("Gun")->addComponent<game::NoiseRecorderTest>();
        rig.te.frames(30);
        if (c.tap)
            rig.button().Clicked = true;
        else
            rig.button().Pressed = true;
        rig.te.frames(1);
        rig.button().Pressed = false;
        rig.te.frames(1);
        EXPECT_EQ(ears->heard, std::vector<float>{17.5f}) << c.type;
    }
}

TEST(GunNoise, EachShippedGunSetsItsLoudness) {
    rstest::TestEngine te;
    for (const char* name :
         {"handgun", "automatic", "shotgun", "sniper", "boltsniper", "launcher", "rocket"}) {
        rs::Entity& proto = te->scenes().templatePrototype(std::string("guns/") + name);
        auto* gun = proto.getComponentInChildren<game::GunScriptBase>(true);
        ASSERT_NE(gun, nullptr) << name;
        EXPECT_GE(gun->shootingNoise, 15.0f) << name;
    }
}

}  // namespace
