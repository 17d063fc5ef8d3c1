// Every screen laid out on the shapes the game ships to: wide phones (20:9, 19.5:9), the 16:9
// sizes and a 4:3 tablet. What a player needs to read or touch must be on screen inside a safe
// margin (rounded corners, cut-outs), must not cover anything else the player needs, and its text
// must fit its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "game/common/settings_keys.h"
#include "game/nativebridge/fake_java_bridge.h"
#include "game/nativebridge/main_thread_results.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {
    {"20:9 phone", 2400, 1080}, {"19.5:9 phone", 2340, 1080}, {"16:9 full HD", 1920, 1080},
    {"16:9 HD", 1280, 720},     {"4:3 tablet", 2048, 1536},
};

// Kept clear on every edge: 4% of the screen's height (43 px on a 1080-pixel phone), room for
// rounded corners and the status and navigation bars' gesture areas.
float safeMargin(const Shape& s) {
    return 0.04f * static_cast<float>(s.height);
}

// The elements a player needs on each screen, by path from the screen's canvas. Each must be
// there and active; "?" marks one of a set of which exactly one shows (the shop's buy, select
// and locked buttons share a place).
struct Screen {
    const char* scene;
    const char* canvas;
    std::vector<const char*> elements;
};
const Screen kScreens[] = {
    {"Menu",
     "Canvas",
     {"Title", "Level", "Coins", "Play", "Hint", "Shop", "Share", "Privacy", "MoreGames", "Email"}},
    {"GameWin", "Canvas", {"Title", "Level", "Coins", "Restart", "Menu", "Shop"}},
    {"GameOver", "Canvas", {"Title", "Level", "Coins", "Restart", "Menu", "Shop"}},
    {"Shop",
     "Canvas",
     {"Back", "Title", "Wallet", "Wallet/Coins", "SoundToggles/SoundButton", "SoundToggles/MusicButton",
      "CoinPacks/Header", "CoinPacks/Pack50", "CoinPacks/Pack100", "CoinPacks/Pack150", "CoinPacks/Pack250",
      "CoinPacks/PackBonus", "CoinPacks/PackVip", "CoinPacks/Hint", "FreeCoins", "Price", "?Select",
      "?Unlock", "?Locked"}},
    {"Game", "HUD", {"Level", "LivesLabel", "Lives", "Coins", "Crosshair", "FireButton"}},
};
// The gun's own HUD in "Game", under the active character.
const std::vector<const char*> kGunHud = {"WeaponName", "Ammo", "TotalAmmo", "?AimButton"};
constexpr int kCharacters = 6;

struct Placed {
    std::string path;
    rs::PixelRect rect;
    const rs::Entity* entity;
};

bool overlap(const rs::PixelRect& a, const rs::PixelRect& b) {
    // A shared edge is no overlap; a pixel inside both is.
    return a.x + 0.5f < b.x + b.width && b.x + 0.5f < a.x + a.width && a.y + 0.5f < b.y + b.height &&
           b.y + 0.5f < a.y + a.height;
}

bool isAncestor(const rs::Entity* a, const rs::Entity* b) {
    for (const rs::Transform* p = b->transform().parent(); p; p = p->parent())
        if (&p->entity() == a) return true;
    return false;
}

std::string describe(const rs::PixelRect& r) {
    std::ostringstream o;
    o << "[" << r.x << ", " << r.y << " " << r.width << "x" << r.height << "]";
    return o.str();
}

class ScreenShapes : public ::testing::Test {
protected:
    bridgetest::ScopedFakeBridge java;  // laid out as on a phone: the Android-only entries show
    std::unique_ptr<rstest::TestEngine> te;

    void SetUp() override {
        java->intAnswer = 2;  // the channel that shows the more-games entry
        java->stringAnswer = "rotorsiege.support@example.com";
    }
    void TearDown() override { game::MainThreadResults::clear(); }

    rs::Engine& open(const char* scene, int character) {
        te = std::make_unique<rstest::TestEngine>();
        te->engine().settings().setInt(game::keys::Player, character);
        te->engine().settings().setInt(game::keys::CurrentCharacter, character);
        te->engine().settings().setInt(game::keys::Coins, 2147483647);  // the widest coin label
        te->engine().settings().setInt(game::keys::Level, 99999);
        std::string error;
        EXPECT_TRUE(te->engine().scenes().loadNow(scene, &error)) << error;
        te->frames(3);
        return te->engine();
    }
    // The screen turned to another shape: the next frame lays it out anew.
    void reshape(const Shape& shape) {
        te->engine().setScreenSize(shape.width, shape.height);
        te->frames(1);
    }

    // Finds the screen's elements under `root`, checking presence and the choice sets.
    void collect(rs::Entity& root, const std::vector<const char*>& names, std::vector<Placed>& out) {
        int choices = 0, shownChoices = 0;
        for (const char* n : names) {
            const bool choice = n[0] == '?';
            const std::string path = root.name() + "/" + (choice ? n + 1 : n);
            rs::Entity* e = te->engine().find(path);
            choices += choice;
            if (!e) {
                if (!choice) ADD_FAILURE() << path << " is not on screen";
                continue;
            }
            shownChoices += choice;
            auto* rt = e->getComponent<rs::RectTransform>();
            if (!rt) {
                ADD_FAILURE() << path << " has no rect";
                continue;
            }
            out.push_back({path, rt->screenRect(), e});
        }
        if (choices > 1) {
            EXPECT_EQ(shownChoices, 1) << "one of the buttons sharing a place shows";
        }
    }

    void check(const Shape& shape, const std::vector<Placed>& placed) {
        const float m = safeMargin(shape), w = static_cast<float>(shape.width),
                    h = static_cast<float>(shape.height);
        auto* render = te->engine().module<rs::RenderSystem>();
        ASSERT_NE(render, nullptr);
        for (const Placed& p : placed) {
            const rs::PixelRect& r = p.rect;
            EXPECT_TRUE(r.x >= m && r.y >= m && r.x + r.width <= w - m && r.y + r.height <= h - m)
                << p.path << " " << describe(r) << " leaves the safe area (margin " << m << ")";
            EXPECT_GT(r.width, 0) << p.path;
            EXPECT_GT(r.height, 0) << p.path;
            // Its own text and its labels' texts fit their boxes, line by line.
            std::vector<const rs::Entity*> withText{p.entity};
            for (const rs::Transform* c : p.entity->transform().children()) withText.push_back(&c->entity());
            for (const rs::Entity* t : withText) {
                const rs::Text* text = t->getComponent<rs::Text>();
                auto* rt = t->getComponent<rs::RectTransform>();
                if (!text || !rt || text->text.empty() || !t->activeInHierarchy()) continue;
                auto* canvas = p.entity->getComponentInParent<rs::Canvas>();
                const float px = static_cast<float>(text->fontSize) * (canvas ? canvas->scaleFactor() : 1);
                const rs::PixelRect& box = rt->screenRect();
                std::istringstream lines(text->text);
                int count = 0;
                for (std::string line; std::getline(lines, line); ++count)
                    EXPECT_LE(render->backend().measureText(line, px), box.width + 1)
                        << p.path << ": \"" << line << "\" is wider than its box " << describe(box);
                EXPECT_LE(px * static_cast<float>(count) * text->lineSpacing, box.height + 1)
                    << p.path << ": \"" << text->text << "\" is taller than its box " << describe(box);
            }
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Placed &a = placed[i], &b = placed[j];
                if (isAncestor(a.entity, b.entity) || isAncestor(b.entity, a.entity)) continue;
                EXPECT_FALSE(overlap(a.rect, b.rect))
                    << a.path << " " << describe(a.rect) << " overlaps " << b.path << " " << describe(b.rect);
            }
    }
};

TEST_F(ScreenShapes, MenusResultsAndShopFitEveryShape) {
    for (const Screen& screen : kScreens) {
        if (std::string(screen.scene) == "Game") continue;
        rs::Engine& e = open(screen.scene, 0);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + " " + screen.scene);
            reshape(shape);
            rs::Entity* canvas = e.find(screen.canvas);
            ASSERT_NE(canvas, nullptr);
            std::vector<Placed> placed;
            collect(*canvas, screen.elements, placed);
            check(shape, placed);
        }
    }
}

// The level's HUD with every character's gun: the HUD's own elements and the gun's texts and
// aim button together.
TEST_F(ScreenShapes, TheLevelHudFitsEveryShapeWithEveryCharacter) {
    const Screen& hud = kScreens[std::size(kScreens) - 1];
    for (int character = 0; character < kCharacters; ++character) {
        rs::Engine& e = open("Game", character);
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + " character " + std::to_string(character));
            reshape(shape);
            rs::Entity* canvas = e.find(hud.canvas);
            ASSERT_NE(canvas, nullptr);
            std::vector<Placed> placed;
            collect(*canvas, hud.elements, placed);
            std::vector<rs::Entity*> gunHuds;
            e.forEachEntity([&](rs::Entity& x) {
                if (x.name() == "GunHUD" && x.activeInHierarchy()) gunHuds.push_back(&x);
            });
            ASSERT_EQ(gunHuds.size(), 1u) << "the active character's gun shows its HUD";
            for (const char* n : kGunHud) {
                const bool optional = n[0] == '?';
                const std::string name = optional ? n + 1 : n;
                rs::Entity* found = nullptr;
                for (rs::Transform* c : gunHuds[0]->transform().children())
                    if (c->entity().name() == name && c->entity().activeInHierarchy()) found = &c->entity();
                if (!found) {
                    if (!optional) ADD_FAILURE() << "the gun HUD has no " << name;
                    continue;
                }
                placed.push_back(
                    {"GunHUD/" + name, found->getComponent<rs::RectTransform>()->screenRect(), found});
            }
            check(shape, placed);
        }
    }
}

}  // namespace
