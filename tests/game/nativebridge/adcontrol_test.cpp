// The inert ad configuration: its identifiers come from content, and it takes part in nothing.
#include <gtest/gtest.h>

#include "game/nativebridge/adcontrol.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

// Creates the component through its template alone and then reads it back. The identifiers must be
// filled in, yet the type must list no phases and the static instance must stay unset, so having
// the entity in a scene changes nothing else.
TEST(Adcontrol, TheTemplateCarriesTheSampleIdentifiersAndTheComponentStaysInert) {
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"template": "Adcontrol"}]})");
    // Several frames run first, so work done at creation or in an update would already have shown.
    te.frames(3);
    auto* ad = te->findObjectOfType<game::Adcontrol>();
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(ad->AppID.empty());
    EXPECT_FALSE(ad->BannerID.empty());
    EXPECT_FALSE(ad->InterstitialID.empty());
    EXPECT_EQ(ad->VideoAd, ad->InterstitialID) << "the video field uses the interstitial sample unit";
    EXPECT_NE(ad->BannerID, ad->InterstitialID);
    EXPECT_TRUE(ad->type().phases.empty()) << "no per-frame work";
    EXPECT_FALSE(game::Adcontrol::instance) << "its creation does nothing";
}
