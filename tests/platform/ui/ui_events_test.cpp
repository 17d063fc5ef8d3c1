// Pointer routing: the topmost element gets down, up and click with the pointer id and screen
// position; the click needs the release over the element that was pressed. Buttons and
// drop-downs call the methods bound to them in scene data.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/test_engine.h"

namespace {

// One entry for each handler call. The word in what is later joined by sequence(), so a test can
// compare the whole order of events as one string; position tells the press point from the release
// point.
struct Recorded {
    std::string what;
    int pointer;
    rs::Vec2 position;
};

// A game-side component listening to pointer events, as the touch controls do.
class PointerProbe : public rs::Component, public rs::PointerHandler {
public:
    // Entries are added in call order and the probe does not clear them, so a second gesture in
    // the same test extends the list from the first.
    std::vector<Recorded> events;
    int loads = 0;
    // No drop-down index is negative, so -1 means that ChooseLevel has not been called yet.
    int lastLevel = -1;
    void onPointerDown(const rs::PointerEvent& e) override {
        events.push_back({"down", e.pointerId, e.position});
    }
    void onPointerUp(const rs::PointerEvent& e) override {
        events.push_back({"up", e.pointerId, e.position});
    }
    void onPointerClick(const rs::PointerEvent& e) override {
        events.push_back({"click", e.pointerId, e.position});
    }
    void LoadLevel() { ++loads; }
    void ChooseLevel(int level) { lastLevel = level; }
};

// The quoted type name and the two message ids are what scene text refers to. Renaming one here
// without changing the "type" and "method" strings in the scenes below breaks the link between
// them.
RS_COMPONENT(PointerProbe, "UiTestPointerProbe") {
    t.message(rs::MessageId{"LoadLevel"}, &PointerProbe::LoadLevel);
    t.message(rs::MessageId{"ChooseLevel"}, &PointerProbe::ChooseLevel);
}

// Two 100 x 100 squares, "A" at (100, 100) and "B" at (300, 100); "A" holds a probe and a label
// child that takes no pointers; a "Menu" entity receives the bindings.
std::string scene(const std::string& extraElements = "", bool eventSystem = true) {
    // With anchors and pivot at zero, anchoredPosition is the lower-left corner: x = 100 gives a
    // square over 100..200 on both axes. comps lands inside the components array after the Image
    // and kids lands after that array, so non-empty text for either must bring its own leading
    // comma.
    auto square = [](const std::string& name, int x, const std::string& comps, const std::string& kids) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) + R"(, 100], "sizeDelta": [100, 100]}, {"type": "Image"})" + comps + "]" +
               kids + "}";
    };
    // The label is stretched over all of "A", so a press at (150, 150) lies on both. Turning
    // raycastTarget off leaves "A" as the element to be hit.
    std::string label = R"(, "children": [{"name": "Label", "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Text", "text": "A", "raycastTarget": false}]}])";
    // The EventSystem entry carries its own trailing comma, which keeps the array valid when it is
    // left out. extraElements follows "B" directly, so it has to start with a comma, and it
    // becomes a later sibling of both squares.
    return std::string(R"({"entities": [)") +
           (eventSystem ? R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]},)" : "") +
           R"({"name": "Menu", "components": [{"type": "UiTestPointerProbe"}]},
              {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           square("A", 100, R"(, {"type": "UiTestPointerProbe"})", label) + "," +
           square("B", 300, R"(, {"type": "UiTestPointerProbe"})", "") + extraElements + "]}]}";
}

// Both lookups are dereferenced at once, so path must name an entity that carries a probe: "Menu",
// "Canvas/A" or "Canvas/B" in the plain scene.
PointerProbe& probe(rstest::TestEngine& t, const char* path) {
    return *t->find(path)->getComponent<PointerProbe>();
}

// Puts a space before each word but the first, so three events give "down up click" and a probe
// that heard nothing gives "".
std::string sequence(const PointerProbe& p) {
    std::string s;
    for (const Recorded& r : p.events) s += (s.empty() ? "" : " ") + r.what;
    return s;
}

TEST(UiEvents, TouchOnTheTopmostElementGivesDownUpClickWithIdAndPosition) {
    rstest::TestEngine t;
    t.loadScene(scene());
    t->input().touchDown(3, {150, 150});
    // The press gets a frame of its own before the finger moves and lifts. The new point (160,
    // 170) is still inside "A", so a click is due.
    t.frames(1);
    t->input().touchMove(3, {160, 170});
    t->input().touchUp(3, {160, 170});
    t.frames(1);
    const PointerProbe& a = probe(t, "Canvas/A");
    // This has to stop the test on a mismatch, since events[2] below exists only if all three
    // events arrived.
    ASSERT_EQ(sequence(a), "down up click");
    EXPECT_EQ(a.events[0].pointer, 3);
    EXPECT_EQ(a.events[0].position, rs::Vec2(150, 150));
    // The click carries the point of release, not the point of the press.
    EXPECT_EQ(a.events[2].position, rs::Vec2(160, 170));
    EXPECT_TRUE(probe(t, "Canvas/B").events.empty());
}

TEST(UiEvents, TheClickNeedsTheReleaseOverThePressedElement) {
    struct Case {
        rs::Vec2 release;
        const char* onA;
        const char* onB;
    };
    // "A" covers 100..200 on both axes. (190, 190) is another point of it, (350, 150) lies on "B"
    // and (10, 10) on neither. In the second case "B" must stay silent: the up goes to the element
    // that was pressed.
    for (const Case& c : {Case{{190, 190}, "down up click", ""}, Case{{350, 150}, "down up", ""},
                          Case{{10, 10}, "down up", ""}}) {
        // Each case needs a new engine because the probes keep their events.
        rstest::TestEngine t;
        t.loadScene(scene());
        t->input().moveMouseTo({150, 150});
        t->input().pressKey(rs::Key::Mouse0);
        t.frames(1);
        t->input().moveMouseTo(c.release);
        t->input().releaseKey(rs::Key::Mouse0);
        t.frames(1);
        EXPECT_EQ(sequence(probe(t, "Canvas/A")), c.onA);
        EXPECT_EQ(sequence(probe(t, "Canvas/B")), c.onB);
        EXPECT_EQ(probe(t, "Canvas/A").events.back().pointer, -1);  // the mouse
    }
}

TEST(UiEvents, FingersAreTrackedApart) {
    rstest::TestEngine t;
    t.loadScene(scene());
    t->input().touchDown(0, {150, 150});
    t->input().touchDown(1, {350, 150});
    t.frames(1);
    // Finger 1 lifts while finger 0 still holds "A". If both shared one pressed element, "A" would
    // get an up here or "B" would miss its click.
    t->input().touchUp(1, {350, 150});
    t.frames(1);
    EXPECT_EQ(sequence(probe(t, "Canvas/A")), "down");
    EXPECT_EQ(sequence(probe(t, "Canvas/B")), "down up click");
    // Finger 0 must still know what it pressed after the other finger has gone, or this release
    // would bring no click.
    t->input().touchUp(0, {150, 150});
    t.frames(1);
    EXPECT_EQ(sequence(probe(t, "Canvas/A")), "down up click");
}

TEST(UiEvents, WithoutAnEventSystemNothingIsRoutedAndOneLineSaysWhy) {
    rstest::TestEngine t;
    t.loadScene(scene("", false));
    // Two taps are made so that a warning written for each touch would be counted more than once
    // below.
    for (int i = 0; i < 2; ++i) {
        t->input().touchDown(0, {150, 150});
        t.frames(1);
        t->input().touchUp(0, {150, 150});
        t.frames(1);
    }
    EXPECT_TRUE(probe(t, "Canvas/A").events.empty());
    EXPECT_EQ(t->log().count(rs::LogLevel::Warning), 1u);
}

// At the default x the button covers 500..600 by 100..150, so taps at (520, 120) land on it.
// bindings is a complete JSON array. fields is placed just before the brace that closes the Button
// object.
std::string button(const std::string& bindings, int x = 500, const std::string& fields = "") {
    return R"(, {"name": "Play", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [)" +
           std::to_string(x) + R"(, 100], "sizeDelta": [100, 50]},
        {"type": "Image"}, {"type": "Button", "onClick": )" +
           bindings + fields + "}]}";
}

// Pressing and releasing at one point meets the click rule. The frame after the release lets the
// result be checked as soon as this returns.
void tap(rstest::TestEngine& t, rs::Vec2 p) {
    t->input().touchDown(0, p);
    t.frames(1);
    t->input().touchUp(0, p);
    t.frames(1);
}

TEST(UiButtons, ClickCallsTheBoundMethodsByName) {
    rstest::TestEngine t;
    t.loadScene(scene(button(R"([{"target": "Menu", "method": "LoadLevel"},
                                 {"target": "Menu", "method": "ChooseLevel", "arg": 4}])")));
    auto* b = t->find("Canvas/Play")->getComponent<rs::Button>();
    t->input().touchDown(0, {520, 120});
    t.frames(1);
    EXPECT_TRUE(b->isPressed());
    // A bound method waits for the click, so the press alone must not run it.
    EXPECT_EQ(probe(t, "Menu").loads, 0);
    t->input().touchUp(0, {520, 120});
    t.frames(1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(probe(t, "Menu").loads, 1);
    EXPECT_EQ(probe(t, "Menu").lastLevel, 4);
    int fromCode = 0;
    // The listener counts apart from the scene bindings. Its final 1 against two loads shows that
    // it ran for the last tap only and that the tap on the disabled button skipped it too.
    b->addListener([&] { ++fromCode; });
    b->interactable = false;
    tap(t, {520, 120});
    EXPECT_EQ(probe(t, "Menu").loads, 1);
    b->interactable = true;
    tap(t, {520, 120});
    EXPECT_EQ(probe(t, "Menu").loads, 2);
    EXPECT_EQ(fromCode, 1);
}

TEST(UiButtons, ABindingThatReachesNoReceiverLogsOneError) {
    rstest::TestEngine t;
    // "Menu" exists and only the method is unknown, unlike the missing target in the next test,
    // which has to fail the load.
    t.loadScene(scene(button(R"([{"target": "Menu", "method": "NoSuchMethod"}])")));
    tap(t, {520, 120});
    EXPECT_EQ(t->log().count(rs::LogLevel::Error), 1u);
    EXPECT_TRUE(t->log().contains("NoSuchMethod"));
}

TEST(UiButtons, BadBindingsAreLoadErrorsNamingThePlace) {
    struct Case {
        const char* bindings;
        const char* message;
    };
    for (const Case& c :
         {Case{R"([{"target": "Nobody", "method": "LoadLevel"}])", "no entity at \"Nobody\""},
          Case{R"([{"target": "Menu"}])", "needs a \"method\""},
          Case{R"([{"target": "Menu", "method": "LoadLevel", "when": 1}])", "no key \"when\""}}) {
        rstest::TestEngine t;
        std::string error;
        // Loads through the scene manager directly because failure is the expected result and its
        // text is needed. That text must name the field, onClick, as well as the cause.
        EXPECT_FALSE(t->scenes().loadFromText("Bad", scene(button(c.bindings)), &error));
        EXPECT_NE(error.find("onClick"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(UiButtons, BindingsFollowTemplateCopies) {
    rstest::TestEngine t;
    // The extra text closes the Button object and opens a probe component, whose closing brace is
    // the one button() adds.
    t.loadScene(scene(button(R"([{"target": "Canvas/Play", "method": "LoadLevel"}])", 500,
                             R"(}, {"type": "UiTestPointerProbe")")));
    rs::Entity& copy = t->instantiate(*t->find("Canvas/Play"), t->find("Canvas"));
    auto* b = copy.getComponent<rs::Button>();
    // The binding named the button's own entity. In the copy it must point to the copy, or a click
    // there would act on the original.
    EXPECT_EQ(b->onClick.at(0).target.get(), &copy);
}

// The control covers 500..660 by 300..330. The binding has no "arg", so ChooseLevel is given the
// selected index.
std::string dropdown() {
    return R"(, {"name": "Sky", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [500, 300], "sizeDelta": [160, 30]}, {"type": "Image"},
        {"type": "Dropdown", "options": ["Day", "Dusk", "Night"], "itemHeight": 30,
         "onValueChanged": [{"target": "Menu", "method": "ChooseLevel"}]}]})";
}

TEST(UiDropdown, TapOpensTheListAndARowSelectsAndReportsItsIndex) {
    rstest::TestEngine t;
    t.loadScene(scene(dropdown()));
    auto* d = t->find("Canvas/Sky")->getComponent<rs::Dropdown>();
    tap(t, {520, 310});
    ASSERT_TRUE(d->expanded());
    ASSERT_EQ(d->itemRects().size(), 3u);
    // Rows of 30 hang from the control's lower edge at 300, so their y values are 270, 240 and
    // 210. The tap at y = 225 falls in 210..240, which is index 2.
    EXPECT_FLOAT_EQ(d->itemRects()[2].y, 210);  // rows below the control
    tap(t, {520, 225});                         // "Night"
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(d->selectedText(), "Night");
    EXPECT_EQ(probe(t, "Menu").lastLevel, 2);
}

TEST(UiDropdown, ATapOutsideClosesWithoutReachingWhatIsBelow) {
    rstest::TestEngine t;
    t.loadScene(scene(dropdown()));
    auto* d = t->find("Canvas/Sky")->getComponent<rs::Dropdown>();
    tap(t, {520, 310});
    ASSERT_TRUE(d->expanded());
    // The tap that closes the list is used up by it: "A" hears nothing, the value stays 0 and no
    // change is reported.
    tap(t, {150, 150});  // over "A"
    EXPECT_FALSE(d->expanded());
    EXPECT_TRUE(probe(t, "Canvas/A").events.empty());
    EXPECT_EQ(d->value, 0);
    EXPECT_EQ(probe(t, "Menu").lastLevel, -1);
    d->setValue(1);
    EXPECT_EQ(probe(t, "Menu").lastLevel, 1);
    // The value becomes 2 without a call to the binding, so the probe still holds the 1 from
    // setValue().
    d->setValueWithoutNotify(2);
    EXPECT_EQ(probe(t, "Menu").lastLevel, 1);
}

}  // namespace
