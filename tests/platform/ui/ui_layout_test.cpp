// The rectangle tree: anchors, pivot, size, position, scale, canvas scaling and draw order.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

// rect is the inside of the RectTransform object. extra follows that object in the components
// array and so starts with a comma, while children is a comma-separated list without brackets.
// With no children the key is left out.
std::string element(const std::string& name, const std::string& rect, const std::string& extra = "",
                    const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", )" + rect + "}" + extra +
           "]" + (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// canvasFields is placed inside the Canvas component, so it needs a leading comma. children is the
// bare content of the canvas's child array.
std::string canvasScene(const std::string& children, const std::string& canvasFields = "") {
    return R"({"entities": [{"name": "EventSystem", "components": [{"type": "EventSystem"}]},
               {"name": "Canvas", "components": [{"type": "Canvas")" +
           canvasFields + R"(}], "children": [)" + children + "]}]}";
}

// rect holds the child's RectTransform fields as scene text. want is the result in screen pixels,
// with x and y at the lower-left corner.
struct RectCase {
    const char* rect;
    rs::PixelRect want;
};

class RectLayout : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayout, ChildRectangleFollowsItsParent) {
    rstest::TestEngine t;
    t->setScreenSize(800, 600);
    // The parent is 400 x 200 with its bottom-left corner at (100, 100).
    t.loadScene(canvasScene(element("Parent", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                              "anchoredPosition": [100, 100], "sizeDelta": [400, 200])",
                                    "", element("Child", GetParam().rect))));
    // Lays out directly, so the rectangle can be read without running a frame.
    rs::uiSystem(t.engine())->layout();
    rs::PixelRect r = t->find("Canvas/Parent/Child")->getComponent<rs::RectTransform>()->screenRect();
    const rs::PixelRect& w = GetParam().want;
    EXPECT_FLOAT_EQ(r.x, w.x);
    EXPECT_FLOAT_EQ(r.y, w.y);
    EXPECT_FLOAT_EQ(r.width, w.width);
    EXPECT_FLOAT_EQ(r.height, w.height);
}

// The parent spans (100, 100) to (500, 300). The centred box starts at (300, 200) less half its
// size: (275, 190). The stretched one is 400 - 20 by 200 - 20, and its centred pivot splits the
// difference into 10 on each side. The corner box has its top right at (500 - 5, 300 - 5) = (495,
// 295), and taking off 30 x 10 gives (465, 285). The half-width anchors alone span 200 x 200, to
// which a zero sizeDelta adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        // Centred 50 x 20 box.
        RectCase{R"("sizeDelta": [50, 20])", {275, 190, 50, 20}},
        // Stretched over the parent with a 10-unit inset.
        RectCase{R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20])",
                 {110, 110, 380, 180}},
        // Top-right corner, pivot at its own top right, moved in by (-5, -5).
        RectCase{R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-5, -5],
                    "sizeDelta": [30, 10])",
                 {465, 285, 30, 10}},
        // The left half, full height.
        RectCase{R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0])",
                 {100, 100, 200, 200}}));

TEST(UiLayout, LocalScaleScalesAboutThePivotAndCanvasesScaleWithTheScreen) {
    rstest::TestEngine t;
    t->setScreenSize(1600, 900);
    // The 1600 x 900 screen is twice the reference size in both directions, so the canvas factor
    // is 2 whichever side is matched.
    t.loadScene(canvasScene(R"({"name": "Box", "scale": [2, 2, 1], "components": [{"type": "RectTransform",
                                "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 50]}]})",
                            R"(, "referenceResolution": [800, 450])"));
    auto* canvas = t->find("Canvas")->getComponent<rs::Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    rs::uiSystem(t.engine())->layout();
    rs::PixelRect r = t->find("Canvas/Box")->getComponent<rs::RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(r.width, 400);  // 100 units x canvas 2 x local 2
    EXPECT_FLOAT_EQ(r.height, 200);
    // The pivot is the lower-left corner, so that corner stays put while the box grows. Growing
    // about the centre would move the left edge to -100.
    EXPECT_FLOAT_EQ(r.x, 0);
    // Matching only the width on a taller screen.
    canvas->matchWidthOrHeight = 0;
    // The width now equals the reference 800 and the height is twice 450. Matching the width alone
    // gives 1, where the height would give 2.
    t->setScreenSize(800, 900);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
}

TEST(UiLayout, TopmostIsTheLastDrawnAndInactiveOrNonTargetElementsAreSkipped) {
    rstest::TestEngine t;
    t->setScreenSize(800, 600);
    std::string full = R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";
    std::string image = R"(, {"type": "Image"})";
    // "Top" is listed first but has sorting order 5, so the test tells canvas order from order in
    // the file. Within "Canvas", children lie over their parent and later siblings over earlier
    // ones.
    t.loadScene(R"({"entities": [
        {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [)" +
                element("Overlay", R"("sizeDelta": [100, 100])", image) + R"(]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
                element("Back", full, image,
                        element("Child", R"("sizeDelta": [300, 300])", image) + "," +
                            element("Label", R"("sizeDelta": [200, 200])",
                                    R"(, {"type": "Text", "raycastTarget": false})")) +
                "," +
                element("Later",
                        R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [50, 50])",
                        image) +
                "]}]}");
    rs::UiSystem& ui = *rs::uiSystem(t.engine());
    ui.layout();
    struct Case {
        rs::Vec2 at;
        const char* want;
    };
    // "Overlay" covers 350..450 by 250..350 and "Child" 250..550 by 150..450, so (400, 420) is
    // above the first and still inside the second. "Later" fills the corner up to (50, 50) over
    // "Back", which alone reaches (700, 580).
    for (const Case& c : {Case{{400, 300}, "Overlay"}, Case{{400, 420}, "Child"}, Case{{10, 10}, "Later"},
                          Case{{700, 580}, "Back"}}) {
        rs::Entity* hit = ui.hitTest(c.at);
        // A miss ends the test here, before hit is dereferenced, and names the element that was
        // expected.
        ASSERT_NE(hit, nullptr) << c.want;
        EXPECT_EQ(hit->name(), c.want);
    }
    // With "Top" inactive, the centre lies in both "Child" and the label drawn after it.
    t->find("Top")->setActive(false);
    ui.layout();
    EXPECT_EQ(ui.hitTest({400, 300})->name(), "Child");  // the label takes no pointers
}

TEST(UiLayout, HeadlessDrawListHoldsTextsImagesAndFills) {
    rstest::TestEngine t;
    t->setScreenSize(800, 600);
    t.loadScene(canvasScene(
        element("Bar", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 20])",
                R"(, {"type": "Image", "imageType": "Filled", "fillAmount": 0.25, "color": [0, 1, 0, 1]})") +
        "," +
        element("Level", R"("sizeDelta": [300, 60])",
                R"(, {"type": "Text", "text": "关卡 1", "fontSize": 40})")));
    // The draw list is read after a whole frame, not after layout() alone as in the tests above.
    t.frames(1);
    const auto& items = rs::uiSystem(t.engine())->drawList().items;
    ASSERT_EQ(items.size(), 2u);
    // A quarter of the 200-pixel bar is 50 pixels. The texture range is cut to the same quarter,
    // so the picture is cropped rather than squeezed.
    EXPECT_FLOAT_EQ(items[0].rect.width, 50);
    EXPECT_FLOAT_EQ(items[0].uv.z, 0.25f);
    EXPECT_EQ(items[1].kind, rs::ScreenItem::Text);
    EXPECT_EQ(items[1].text, "关卡 1");
    // The canvas sets no reference resolution, so 40 units of font size come out as 40 pixels.
    EXPECT_FLOAT_EQ(items[1].fontPixels, 40);
}

TEST(UiLayout, RadialFillSweepsFromItsOrigin) {
    rstest::TestEngine t;
    t->setScreenSize(800, 600);
    t.loadScene(canvasScene(element("Dial", R"("sizeDelta": [100, 100])",
                                    R"(, {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360",
                                          "fillOrigin": 2, "fillAmount": 0.5})")));
    t.frames(1);
    const rs::ScreenItem& it = rs::uiSystem(t.engine())->drawList().items.at(0);
    // The checks below read polygon, so an item of another kind has to end the test first. The
    // dial covers 350..450 by 250..350 around (400, 300).
    ASSERT_EQ(it.kind, rs::ScreenItem::Polygon);
    // From the top, clockwise half a turn: starts at the top edge, ends at the bottom edge.
    EXPECT_NEAR(it.polygon[1].y, 350, 1e-3f);
    EXPECT_NEAR(it.polygon.back().y, 250, 1e-3f);
    // Both sweep directions would start at the top and end at the bottom. Keeping x at 400 or more
    // is what proves the clockwise one. Point 0 is left out of the check.
    for (size_t i = 1; i < it.polygon.size(); ++i) EXPECT_GE(it.polygon[i].x, 400 - 1e-3f);  // the right half
}

}  // namespace
