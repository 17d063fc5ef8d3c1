// The three persistent managers keep their first instance through every scene change, and the
// shipped shop screen holds together: every character, every button bound to a receiver.
#include <gtest/gtest.h>

#include <set>

#include "game/menus/character_manager.h"
#include "game/menus/coin_manager.h"
#include "game/menus/sound_manager.h"
#include "shop_fixture.h"

namespace {

using game::CharacterManager;
using game::Tovek::CoinManager;
using game::Tovek::SoundManager;
using shoptest::ShopTest;

// The raw pointers taken after the first load are the yardstick. Each scene brings its own set of
// managers, so every open() creates a second set, which must be gone, with the addresses
// unchanged, after the one frame open() runs. The list ends with Shop twice, so reloading the
// active scene is covered too.
TEST_F(ShopTest, TheFirstManagersSurviveEveryLoadAndLaterCopiesRemoveThemselves) {
    open("Menu");
    CharacterManager* characters = CharacterManager::Instance.get();
    CoinManager* wallet = CoinManager::Instance.get();
    SoundManager* sounds = SoundManager::Instance.get();
    ASSERT_TRUE(characters && wallet && sounds);
    sounds->coin.clip = rs::loadAudioClip(e, "music_loop");  // long enough to span every load
    sounds->PlaySound(sounds->coin);
    sounds->ToggleMute();
    for (const char* scene : {"Shop", "Game", "Menu", "Shop", "Shop"}) {
        SCOPED_TRACE(scene);
        open(scene);
        EXPECT_EQ(CharacterManager::Instance.get(), characters);
        EXPECT_EQ(CoinManager::Instance.get(), wallet);
        EXPECT_EQ(SoundManager::Instance.get(), sounds);
        EXPECT_EQ(e.findObjectsOfType<CharacterManager>(true).size(), 1u);
        EXPECT_EQ(e.findObjectsOfType<CoinManager>(true).size(), 1u);
        EXPECT_EQ(e.findObjectsOfType<SoundManager>(true).size(), 1u);
    }
    // The count falls back after a set share of the clip's length, and the five loads take one
    // frame each, so it must still be 1.
    EXPECT_EQ(sounds->coin.simultaneousPlayCount, 1) << "the survivor keeps its play counts";
    EXPECT_TRUE(sounds->audioSource->mute);
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 0u);
}

// The inner block destroys the engine before the last checks. The instances are static, so one
// left set would carry over into the next test.
TEST(PersistentManagers, AnEndedEngineLeavesNoInstanceBehind) {
    {
        rstest::TestEngine te;
        te.loadScene(R"({"entities": [{"template": "persistent_managers"}]})");
        te.frames(1);
        EXPECT_TRUE(CharacterManager::Instance && CoinManager::Instance && SoundManager::Instance);
    }
    EXPECT_FALSE(CharacterManager::Instance);
    EXPECT_FALSE(CoinManager::Instance);
    EXPECT_FALSE(SoundManager::Instance);
}

TEST(ShippedShop, EveryCharacterIsDistinctAndOneIsFree) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Shop", &error)) << error;
    te.frames(2);
    auto& carousel = *e.find("Carousel")->getComponent<game::CharacterScroller>();
    ASSERT_GE(carousel.listCharacter.size(), 6u);
    EXPECT_EQ(carousel.listCharacter.size(), CharacterManager::Instance->characters.size());
    int free = 0;
    std::set<std::string> guns, looks;
    for (const rs::Ref<rs::Entity>& ch : carousel.listCharacter) {
        auto& c = *ch->getComponent<game::Character>();
        free += c.isFree ? 1 : 0;
        EXPECT_TRUE(c.isFree || c.price > 0) << c.carID;
        guns.insert(c.gun);
        // Each renderer appends its mesh name and colour, so two characters built alike give the
        // same string and share one entry in the set. With seven characters of which two are
        // alike, looks would hold six and the size check below would fail.
        std::string look;  // the parts' meshes and colours, as the prototype has them
        for (rs::MeshRenderer* r : ch->getComponentsInChildren<rs::MeshRenderer>(true)) {
            rs::Color col = r->colors.values.at("_Color");
            look += r->mesh.name + std::to_string(col.r) + std::to_string(col.g) + std::to_string(col.b);
        }
        looks.insert(look);
    }
    EXPECT_EQ(free, 1);
    // Comparing sets asks for each of the six guns at least once and for no other. Further
    // characters may share a gun.
    EXPECT_EQ(guns,
              (std::set<std::string>{"automatic", "handgun", "shotgun", "sniper", "boltsniper", "rocket"}));
    EXPECT_EQ(looks.size(), carousel.listCharacter.size());
    // A plain TEST has no fixture teardown, so it drops leftover results itself.
    game::MainThreadResults::clear();
}

TEST(ShippedShop, EveryButtonReachesItsReceiver) {
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Shop", &error)) << error;
    te.frames(1);
    ASSERT_NE(e.find("Main Camera"), nullptr);
    ASSERT_NE(e.findObjectOfType<rs::EventSystem>(), nullptr);
    int pressed = 0;
    for (rs::Button* b : e.findObjectsOfType<rs::Button>(true)) {
        // Sending the message really runs the bound method, and no frame passes between presses.
        // Work that a handler puts off gets its turn in the frame after the loop, before errors
        // are counted.
        for (const rs::UiCallback& call : b->onClick) {
            ASSERT_TRUE(call.target) << b->entity().path();
            EXPECT_TRUE(call.target->sendMessage(rs::MessageId(call.method)))
                << b->entity().path() << " " << call.method;
            ++pressed;
        }
    }
    EXPECT_GE(pressed, 12);  // back, select, unlock, video, six packs, two toggles
    te.frames(1);
    EXPECT_EQ(e.log().count(rs::LogLevel::Error), 0u);
    game::MainThreadResults::clear();
}

}  // namespace
