// The character carousel: layout around the stored choice, dragging with a touch or the mouse,
// snapping to the nearest character, buying, selecting and the 200-coin video.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/common/settings_keys.h"
#include "game/menus/character_manager.h"
#include "game/menus/coin_manager.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "platform/settings/settings.h"
#include "shop_fixture.h"

namespace {

using game::Character;
using game::CharacterScroller;
using shoptest::ShopTest;

// Drives the shop as a player would: a test stores settings, opens the scene, then drags with
// simulated input or sends a button's message by name, and reads back positions, labels and stored
// values. Settings are written before the scene is opened because the opening layout depends on
// them. The drag tests run once with the mouse and once with touch, and let a frame pass after
// each input so the carousel can react. The video test adds the fake Java side, whose results take
// effect only on a later frame.
float x(const rs::Ref<rs::Entity>& e) {
    return e->transform().position().x;
}

TEST_F(ShopTest, TheStoredChoiceIsCentredAndClampedIntoTheList) {
    struct Case {
        int stored;
        int centred;
    };
    // Characters stand 3 units apart around the chosen one. With 2 stored they are at -6, -3, 0
    // and 3; with 99 the choice clamps to 3 and the first stands at -9; with -3 it clamps to 0.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{99, 3}, Case{-3, 0}}) {
        SCOPED_TRACE(c.stored);
        e.settings().setInt(game::keys::CurrentCharacter, c.stored);
        open("Shop");
        CharacterScroller& s = carousel();
        ASSERT_EQ(s.listCharacter.size(), 4u);
        EXPECT_EQ(centred().characterSequenceNumber, c.centred);
        for (int i = 0; i < 4; ++i) {
            const rs::Entity& ch = *s.listCharacter[static_cast<size_t>(i)];
            EXPECT_EQ(ch.getComponent<Character>()->characterSequenceNumber, i);
            EXPECT_FLOAT_EQ(ch.transform().position().x, 3.0f * static_cast<float>(i - c.centred));
            // Compares addresses: each character must hang under the carousel's own transform, not
            // an equal one.
            EXPECT_TRUE(ch.transform().parent() == &s.transform());
        }
        EXPECT_FLOAT_EQ(s.currentCharacter->transform().position().z, 2.0f);
        EXPECT_FLOAT_EQ(s.currentCharacter->transform().localScale().x, 1.5f);
    }
}

// The level plays the character the shop shows as chosen, for any stored value: an out-of-range
// "Player" clamps the same way in both, instead of starting a level with no character.
TEST_F(ShopTest, TheLevelPlaysTheCharacterTheShopCentresForAnyStoredValue) {
    // 3 is the last valid index and 4 the first invalid one. The two integer limits would expose
    // arithmetic done on the value before it is clamped.
    for (int stored : {0, 2, 3, 4, 99, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(stored);
        e.settings().setInt(game::keys::CurrentCharacter, stored);
        // Both keys get the same number, so the shop and the level start from one value whichever
        // key each of them reads.
        e.settings().setInt(game::keys::Player, stored);
        open("Shop");
        const int shown = centred().characterSequenceNumber;
        open("Game");
        // Checking all four paths proves that exactly one character is present, not just that the
        // expected one is.
        for (int i = 0; i < 4; ++i) {
            const std::string path = "Players/P" + std::to_string(i);
            EXPECT_EQ(e.find(path) != nullptr, i == shown) << path;
        }
    }
}

TEST_F(ShopTest, ScaleAndDepthFollowTheDistanceToTheCentre) {
    open("Shop");
    CharacterScroller& s = carousel();
    rs::Entity& ch = *s.listCharacter[1];
    struct Case {
        float x, scale, z;
    };
    // Both values fall evenly with distance up to 1.5 units and then stay put. At 0.75, halfway,
    // the scale is 1.25 between 1.5 and 1, and the depth is 1 between 2 and 0. At -4 they are the
    // same as at 1.5, and the sign does not matter.
    for (const Case& c : {Case{0, 1.5f, 2}, Case{0.75f, 1.25f, 1}, Case{-0.75f, 1.25f, 1}, Case{1.5f, 1, 0},
                          Case{-4, 1, 0}}) {
        SCOPED_TRACE(c.x);
        // Going back to the origin keeps one case's movement out of the next, so the final x
        // equals the case's own offset.
        ch.transform().setPosition({0, 0, 0});
        s.moveAndScale(ch, {c.x, 0, 0});
        EXPECT_FLOAT_EQ(ch.transform().localScale().y, c.scale);
        EXPECT_FLOAT_EQ(ch.transform().position().z, c.z);
        EXPECT_FLOAT_EQ(ch.transform().position().x, c.x);
    }
}

TEST_F(ShopTest, OnATieTheEarlierCharacterIsNearest) {
    open("Shop");
    CharacterScroller& s = carousel();
    // Characters 1 and 2 are both 1.5 from the centre and the other two are far off, so only the
    // tie rule decides. A search that replaced its best on an equal distance would return
    // character 2.
    s.listCharacter[1]->transform().setPosition({-1.5f, 0, 0});
    s.listCharacter[2]->transform().setPosition({1.5f, 0, 0});
    s.listCharacter[0]->transform().setPosition({-7, 0, 0});
    s.listCharacter[3]->transform().setPosition({7, 0, 0});
    EXPECT_EQ(s.nearestToCenter(), s.listCharacter[1].get());
}

// Drags with the mouse or a finger, one position per frame, then lets go.
class DragTest : public ShopTest, public ::testing::WithParamInterface<bool> {
protected:
    // False is the mouse and true is touch, matching the names given where the suite is
    // instantiated.
    bool touch() const { return GetParam(); }
    // With the mouse the cursor is moved before the button goes down, so the drag starts at p and
    // not at the cursor's previous place.
    void press(rs::Vec2 p) {
        if (touch())
            e.input().touchDown(0, p);
        else
            e.input().moveMouseTo(p), e.input().pressKey(rs::Key::Mouse0);
        // The press gets a frame of its own, so the carousel has a starting point before the first
        // move arrives.
        te.frames(1);
    }
    void moveTo(rs::Vec2 p) {
        if (touch())
            e.input().touchMove(0, p);
        else
            e.input().moveMouseTo(p);
        te.frames(1);
    }
    // The pointer is put at p before the button is let go. Tests pass the last dragged position,
    // so the release itself adds no movement.
    void release(rs::Vec2 p) {
        if (touch())
            e.input().touchUp(0, p);
        else
            e.input().moveMouseTo(p), e.input().releaseKey(rs::Key::Mouse0);
        te.frames(1);
    }
    void settle() {
        // The limit of 120 frames keeps a glide that never ends from hanging the test.
        for (int i = 0; i < 120 && carousel().snapping(); ++i) te.frames(1);
        // A fatal check inside a helper leaves only the helper, so the calling test still runs its
        // remaining checks after this one fails.
        ASSERT_FALSE(carousel().snapping());
    }
};

TEST_P(DragTest, ReleaseSnapsTheNearestCharacterToTheCentre) {
    open("Shop");
    CharacterScroller& s = carousel();
    press({600, 300});
    // Ten steps of 8 pixels make 80 in all, or about two units. Character 1 moves from 3 to about
    // 1 and character 0 from 0 to about -2, so character 1 is the nearer.
    for (int i = 1; i <= 10; ++i) moveTo({600.0f - 8.0f * static_cast<float>(i), 300});
    // The characters follow the finger: about two units to the left, so "Cheap" is nearest.
    EXPECT_NEAR(x(s.listCharacter[0]), -2.0f, 0.1f);
    EXPECT_FALSE(s.isCurrentCharacterRotating) << "the turn stops while the carousel is dragged";
    release({520, 300});
    EXPECT_TRUE(s.snapping());
    settle();
    EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[1].get());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(x(s.listCharacter[static_cast<size_t>(i)]), 3.0f * static_cast<float>(i - 1), 1e-4f);
    EXPECT_NEAR(s.currentCharacter->transform().position().z, 2.0f, 1e-4f);
    EXPECT_NEAR(s.currentCharacter->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(s.isCurrentCharacterRotating);
    // The angle is compared with an earlier reading because the turn resumed at some point during
    // the glide. Six frames at 30 degrees a second give 3 degrees, that is, a tenth of a second.
    const float before = s.currentCharacter->transform().eulerAngles().y;
    te.frames(6);
    EXPECT_NEAR(s.currentCharacter->transform().eulerAngles().y - before, 3.0f, 0.01f)
        << "30 degrees a second";
}

TEST_P(DragTest, SmallMovesAddUpUntilTheyPassTheThreshold) {
    open("Shop");
    CharacterScroller& s = carousel();
    press({600, 300});
    // One step of 4 pixels is below the threshold, and so is the next one taken alone. Only their
    // sum of 8 passes it, so the distance has to be measured from the press or added up, not taken
    // frame by frame.
    moveTo({604, 300});
    EXPECT_FALSE(s.hasMoved);
    EXPECT_FLOAT_EQ(x(s.listCharacter[0]), 0);
    moveTo({608, 300});
    EXPECT_TRUE(s.hasMoved);
    EXPECT_GT(x(s.listCharacter[0]), 0) << "a drag to the right moves the characters right";
}

TEST_P(DragTest, AMostlyVerticalDragOrATapLeavesTheCarouselAlone) {
    open("Shop");
    CharacterScroller& s = carousel();
    rs::Entity* centred = s.currentCharacter.get();
    press({600, 300});
    moveTo({800, 340});
    moveTo({1100, 340});
    release({1100, 340});
    EXPECT_FALSE(s.hasMoved);
    EXPECT_FALSE(s.snapping());
    EXPECT_FLOAT_EQ(x(s.listCharacter[0]), 0);

    // Now press and release at one point with no move between: the same character must stay
    // centred and its button must still be shown.
    press({600, 300});
    release({600, 300});
    EXPECT_EQ(s.currentCharacter.get(), centred);
    EXPECT_FALSE(s.snapping());
    EXPECT_TRUE(shown("UI/Select"));
}

TEST_P(DragTest, ANewDragTakesOverFromAGlideInProgress) {
    open("Shop");
    CharacterScroller& s = carousel();
    press({600, 300});
    for (int i = 1; i <= 10; ++i) moveTo({600.0f - 8.0f * static_cast<float>(i), 300});
    release({520, 300});
    ASSERT_TRUE(s.snapping());
    // Grab it again at once and pull the other way, past the first character.
    press({520, 300});
    // Fourteen steps of 8 pixels are 112, about 2.8 units at the rate of the first drag. The glide
    // had carried character 0 to somewhere between -2 and -3, so it ends near the centre and is
    // the nearest wherever it was caught.
    for (int i = 1; i <= 14; ++i) moveTo({520.0f + 8.0f * static_cast<float>(i), 300});
    release({632, 300});
    settle();
    // The extra frames give a leftover of the first glide time to pull the characters away again,
    // which the positions below would show.
    te.frames(30);
    EXPECT_EQ(s.currentCharacter.get(), s.listCharacter[0].get());
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(x(s.listCharacter[static_cast<size_t>(i)]), 3.0f * static_cast<float>(i), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, DragTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Touch" : "Mouse"; });

TEST_F(ShopTest, ButtonsAndPriceFitTheCentredCharacter) {
    struct Case {
        int centred, coins;
        bool price, select, unlock, lock;
    };
    // The rows on either side of a price of 300 show that an exact balance is enough and that one
    // coin less swaps the unlock button for the lock. The price stays visible in both, while the
    // free character shows neither price nor lock.
    const Case cases[] = {
        {0, 0, false, true, false, false},   // free
        {1, 300, true, false, true, false},  // affordable
        {1, 299, true, false, false, true},  // one coin short
        {2, 5000, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.centred << ", coins " << c.coins);
        e.settings().setInt(game::keys::CurrentCharacter, c.centred);
        e.settings().setInt(game::keys::Coins, c.coins);
        open("Shop");
        te.frames(1);
        EXPECT_EQ(text("UI/Coins"), "$" + std::to_string(c.coins));
        EXPECT_EQ(shown("UI/Price"), c.price);
        EXPECT_EQ(shown("UI/PriceIcon"), c.price);
        if (c.price) {
            EXPECT_EQ(text("UI/Price"), std::to_string(centred().price));
        }
        EXPECT_EQ(shown("UI/Select"), c.select);
        EXPECT_EQ(shown("UI/Unlock"), c.unlock);
        EXPECT_EQ(shown("UI/Lock"), c.lock);
    }
}

TEST_F(ShopTest, BuyingWithEnoughCoinsUnlocksAndStoresAtOnce) {
    e.settings().setInt(game::keys::CurrentCharacter, 1);
    e.settings().setInt(game::keys::Coins, 300);
    open("Shop");
    // The reference is used again after the purchase, which is possible because buying does not
    // reload the scene.
    Character& cheap = centred();
    EXPECT_EQ(cheap.carID, "CHEAP (CLONE)");
    EXPECT_FALSE(cheap.IsUnlocked());
    EXPECT_EQ(cheap.entity().getComponentInChildren<rs::MeshRenderer>()->drawnMaterial().color().r, 0)
        << "locked characters are dark";
    send("Carousel", "UnlockButton");
    EXPECT_TRUE(cheap.IsUnlocked());
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 0);
    EXPECT_TRUE(shown("UI/Select"));
    EXPECT_FALSE(shown("UI/Unlock"));
    EXPECT_FLOAT_EQ(cheap.entity().getComponentInChildren<rs::MeshRenderer>()->drawnMaterial().color().b,
                    0.8f)
        << "a bought character shows its own colours";
    rs::Settings onDisk;  // the purchase, price and key, is on disk before anything else happens
    // A second Settings object reads the same directory, so it sees what was saved and not the
    // engine's values in memory.
    ASSERT_TRUE(onDisk.open(dataDir, nullptr));
    EXPECT_EQ(onDisk.getInt("CHEAP (CLONE)"), 1);
    // The balance is rightly 0 here, so the default of -1 is needed to tell a stored zero from a
    // missing key.
    EXPECT_EQ(onDisk.getInt(game::keys::Coins, -1), 0);
    // Buying again costs nothing.
    send("Carousel", "UnlockButton");
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 0);
}

TEST_F(ShopTest, BuyingWithTooFewCoinsChangesNothing) {
    e.settings().setInt(game::keys::CurrentCharacter, 2);
    e.settings().setInt(game::keys::Coins, 899);
    open("Shop");
    // The purchase is refused both when asked of the character directly and when it comes through
    // the button's message.
    EXPECT_FALSE(centred().Unlock());
    send("Carousel", "UnlockButton");
    EXPECT_FALSE(centred().IsUnlocked());
    // A refused purchase must not leave the key behind, not even with a value of 0.
    EXPECT_FALSE(e.settings().hasKey("DEAR (CLONE)"));
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 899);
    EXPECT_TRUE(shown("UI/Lock"));
    EXPECT_FALSE(shown("UI/Select"));
}

TEST_F(ShopTest, SelectingStoresBothKeysAndTheLevelPlaysThatCharacter) {
    e.settings().setInt(game::keys::CurrentCharacter, 2);
    // The key alone makes the character owned, so the test needs no coins and no purchase first.
    e.settings().setInt("DEAR (CLONE)", 1);
    open("Shop");
    send("Carousel", "SelectButton");
    EXPECT_EQ(e.settings().getInt(game::keys::Player), 2);
    EXPECT_EQ(e.settings().getInt(game::keys::CurrentCharacter), 2);
    rs::Settings onDisk;
    ASSERT_TRUE(onDisk.open(dataDir, nullptr));
    EXPECT_EQ(onDisk.getInt(game::keys::Player), 2);
    EXPECT_EQ(onDisk.getInt(game::keys::CurrentCharacter), 2);
    // The two waits bracket the change of scene: still in the shop at 0.9 seconds, in the menu by
    // 1.1.
    te.seconds(0.9);
    EXPECT_EQ(e.scenes().activeName(), "Shop");
    te.seconds(0.2);
    EXPECT_EQ(e.scenes().activeName(), "Menu");

    open("Game");
    EXPECT_EQ(e.find("Players/P1"), nullptr);
    EXPECT_NE(e.find("Players/P2"), nullptr);
}

TEST_F(ShopTest, TheVideoGrantsTwoHundredCoinsOnlyWhenWatched) {
    e.settings().setInt(game::keys::CurrentCharacter, 1);
    // The centred character costs 300, so 150 coins are too few, and the 200 from one video bring
    // the balance to 350, which is enough.
    e.settings().setInt(game::keys::Coins, 150);
    open("Shop");
    // Off Android the video fails at once and grants nothing.
    send("Carousel", "addMoeny");
    // Two frames pass so that a grant queued for the main thread would have arrived before the
    // balance is read.
    te.frames(2);
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 150);

    // From here on the installed fake reports Android, so requests reach its call list and wait
    // for a result.
    bridgetest::ScopedFakeBridge java;
    // These are all the ad states but SUCC. Each goes through a fresh request, and none may change
    // the balance.
    for (int result : {game::QN::ERROR, game::QN::SHOW, game::QN::CLOSE, game::QN::CLICK}) {
        java->calls.clear();
        send("Carousel", "addMoeny");
        ASSERT_EQ(java->calls.size(), 1u);
        EXPECT_EQ(java->calls[0].method, "showVideo");
        java->calls[0].proxy->invoke("onResult", result);
        te.frames(1);
        EXPECT_EQ(e.settings().getInt(game::keys::Coins), 150) << "result " << result;
    }
    // A short drag that snaps back to the same character: the buttons now only change with the
    // balance.
    e.input().moveMouseTo({600, 300});
    e.input().pressKey(rs::Key::Mouse0);
    te.frames(1);
    e.input().moveMouseTo({620, 300});
    te.frames(1);
    e.input().releaseKey(rs::Key::Mouse0);
    te.frames(60);
    // With the current and last character equal, a change of character can no longer be what
    // refreshes the buttons below.
    ASSERT_EQ(carousel().currentCharacter.get(), carousel().lastCurrentCharacter.get());
    EXPECT_TRUE(shown("UI/Lock"));
    java->calls.clear();
    send("Carousel", "addMoeny");
    java->calls[0].proxy->invoke("onResult", game::QN::SUCC);
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 150) << "the result waits for the main thread";
    // This frame hands over the result and adds the coins. The label and buttons are read one
    // frame later, when they have caught up with the new balance.
    te.frames(1);
    EXPECT_EQ(e.settings().getInt(game::keys::Coins), 350);
    te.frames(1);
    EXPECT_EQ(text("UI/Coins"), "$350");
    EXPECT_TRUE(shown("UI/Unlock")) << "the new coins make the centred character affordable";
    EXPECT_FALSE(shown("UI/Lock"));
}

// Keys already in players' settings are the copies' names in upper case. If the copy-naming
// rule or a shipped character's name changed, every bought character would be locked again.
TEST(UnlockKeys, ShippedCharactersKeepTheirKeys) {
    // The key is made in two steps, the copy's name and then its upper case, and each is pinned
    // separately so that a failure shows which one changed.
    EXPECT_EQ(rs::Engine::cloneName("Striker"), "Striker (Clone)");
    EXPECT_EQ(Character::unlockKeyFor("Striker (Clone)"), "STRIKER (CLONE)");
    rstest::TestEngine te;
    rs::Engine& e = te.engine();
    const char* keys[] = {"ROOKIE (CLONE)", "STRIKER (CLONE)", "BRUTE (CLONE)",
                          "GHOST (CLONE)",  "HUNTER (CLONE)",  "ROCKETEER (CLONE)"};
    // The keys are written before the shop loads, as they would be for a returning player.
    for (const char* key : keys) e.settings().setInt(key, 1);
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("Shop", &error)) << error;
    te.frames(1);
    auto& s = *e.find("Carousel")->getComponent<CharacterScroller>();
    // Stops here on a different count, since the loop below indexes the list by the number of
    // keys.
    ASSERT_EQ(s.listCharacter.size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) {
        Character& c = *s.listCharacter[i]->getComponent<Character>();
        EXPECT_EQ(c.carID, keys[i]);
        EXPECT_TRUE(c.IsUnlocked()) << keys[i];
    }
    // This test does not use the shop fixture, so it empties the static queue itself for the tests
    // that follow.
    game::MainThreadResults::clear();
}

}  // namespace
