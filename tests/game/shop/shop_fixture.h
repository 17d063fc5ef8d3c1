/*
 * Builds a throwaway content directory with three scenes and four character templates, and runs an
 * engine on it for each test. The same manager entities are spliced into all three scenes, so
 * every scene change puts the persistent managers to the test. A test opens a scene, sends
 * messages to entities by name as buttons would, and reads back labels, settings or components.
 * The content builder also stands alone, for tests that start their own engine.
 */
#pragma once
// A small shop for the tests: four plain characters (one free) behind the carousel with its
// default settings, the three persistent managers, and a menu and a level that read the choice.
#include <gtest/gtest.h>

#include <string>

#include "game/menus/character.h"
#include "game/menus/character_scroller.h"
#include "game/nativebridge/main_thread_results.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

namespace shoptest {

// This is one JSON object without a trailing comma, because each scene puts it first in its entity
// list and adds the comma itself. The order of the characters gives their index: a stored choice
// of 1 means "Cheap".
inline const char* kManagers = R"(
    {"name": "Managers", "children": [
      {"name": "Characters", "components": [{"type": "CharacterManager", "characters":
        ["template:free", "template:cheap", "template:dear", "template:last"]}]},
      {"name": "Wallet", "components": [{"type": "Tovek.CoinManager", "initialCoins": 0}]},
      {"name": "Sounds", "components": [{"type": "AudioSource", "playOnAwake": false},
        {"type": "Tovek.SoundManager", "tick": "ui_tick"}]}]})";

inline rstest::TempContent makeShopContent() {
    rstest::TempContent c({"Menu", "Game", "Shop"});
    // The name matters beyond display: buying "Cheap" is stored under "CHEAP (CLONE)", which other
    // tests look up, so renaming a template breaks them.
    auto character = [&](const char* file, const char* name, int price, bool free) {
        c.templ(
            file,
            std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Character", "price": )" +
                std::to_string(price) + R"(, "isFree": )" + (free ? "true" : "false") +
                R"(}], "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Capsule",
                          "colors": {"_Color": [0.2, 0.4, 0.8, 1]}}]}]})");
    };
    character("free", "Free", 0, true);
    character("cheap", "Cheap", 300, false);
    character("dear", "Dear", 900, false);
    character("last", "Last", 1200, false);
    c.scene("Shop", std::string(R"({"entities": [)") + kManagers + R"(,
        {"name": "Carousel", "components": [{"type": "CharacterScroller", "totalCoins": "UI/Coins#Text",
          "priceText": "UI/Price#Text", "priceImg": "UI/PriceIcon#Image", "selectButon": "UI/Select#Button",
          "unlockButton": "UI/Unlock#Button", "lockButton": "UI/Lock#Button"}]},
        {"name": "Packs", "components": [{"type": "Coffer.purchaser"}]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
          {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Price", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "PriceIcon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Select", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
          {"name": "Unlock", "components": [{"type": "RectTransform"}, {"type": "Button"}]},
          {"name": "Lock", "components": [{"type": "RectTransform"}, {"type": "Button"}]}]}]})");
    c.scene("Menu", std::string(R"({"entities": [)") + kManagers + R"(, {"name": "Title"}]})");
    // There are four players, one for each character in kManagers, and all start inactive. Keep
    // both lists the same length when adding a character.
    c.scene("Game", std::string(R"({"entities": [)") + kManagers + R"(,
        {"name": "Level", "components": [{"type": "GameManager", "players": ["Players/P0", "Players/P1", "Players/P2", "Players/P3"]}]},
        {"name": "Players", "children": [{"name": "P0", "active": false}, {"name": "P1", "active": false},
                                         {"name": "P2", "active": false}, {"name": "P3", "active": false}]}]})");
    return c;
}

class ShopTest : public ::testing::Test {
protected:
    // The order of these members matters. The engine's options read content and dataDir, so both
    // must be built before te, and e refers into te. Destruction runs in reverse, so the engine
    // ends while its content still exists.
    rstest::TempContent content = makeShopContent();
    std::string dataDir = rstest::tempDir("shop-data");
    rstest::TestEngine te{{.dataDir = dataDir, .contentDir = content.dir()}};
    rs::Engine& e = te.engine();

    void TearDown() override { game::MainThreadResults::clear(); }

    // A failed load ends only this helper, not the calling test, because ASSERT_TRUE just returns
    // from the function it stands in.
    void open(const char* scene) {
        std::string error;
        ASSERT_TRUE(e.scenes().loadNow(scene, &error)) << error;
        te.frames(1);
    }
    game::CharacterScroller& carousel() {
        return *e.find("Carousel")->getComponent<game::CharacterScroller>();
    }
    // Needs the Shop scene open, with a character already centred by the carousel.
    game::Character& centred() { return *carousel().currentCharacter->getComponent<game::Character>(); }
    bool shown(const char* path) { return e.find(path) != nullptr; }
    std::string text(const char* path) { return e.find(path)->getComponent<rs::Text>()->text; }
    void send(const char* entity, const char* method) {
        e.find(entity)->sendMessage(rs::MessageId(method), {}, rs::SendOptions::RequireReceiver);
    }
};

}  // namespace shoptest
