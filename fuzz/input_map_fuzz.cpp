// An input map: the input replaces content/input.json, read at start-up with the project; the
// game's controls then read their axes while keys, the mouse, the wheel, touches and four
// controllers move. A map is read once per engine, so each input gets a fresh engine.
#include "fuzz/fuzz_support.h"
#include "platform/input/input.h"

namespace {
const char* const kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                             "Fire1",      "Fire2",    "Fire3",   "Jump",    "Run",
                             "Look",       "Submit",   "Cancel",  ""};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rsfuzz::ContentOverlay content = [] {
        rsfuzz::ContentOverlay c({"input.json", "scenes/FuzzInput.json"});
        c.write("scenes/FuzzInput.json", R"({"entities": [
            {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {"template": "fp/player_rig", "position": [0, 1, 0]},
            {"name": "Walker", "position": [4, 1, 0],
             "components": [{"type": "FPSWalkerEnhanced"}, {"type": "SmoothMouseLook"}]},
            {"template": "guns/handgun"},
            {"name": "Ground", "scale": [40, 1, 40], "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider"}]}]})");
        return c;
    }();
    content.write("input.json", data, size);
    auto engine = rsfuzz::makeEngine({content.dir()});
    if (!engine || !rsfuzz::loadScene(*engine, "FuzzInput")) return 0;
    rs::Input& in = engine->input();
    const int keys = static_cast<int>(rs::Key::Count);
    for (int frame = 0; frame < 40; ++frame) {
        // Every key goes down and up in turn, so every binding the map can name is pressed.
        for (int k = frame * 11; k < (frame + 1) * 11; ++k) in.pressKey(static_cast<rs::Key>(k % keys));
        for (int k = (frame - 1) * 11; k >= 0 && k < frame * 11; ++k)
            in.releaseKey(static_cast<rs::Key>(k % keys));
        const float f = static_cast<float>(frame);
        in.moveMouseBy({f * 3.0f - 40.0f, 25.0f - f});
        in.moveMouseTo({f * 30.0f, f * 17.0f});
        in.push({rs::InputEvent::Scroll, 0, 0, frame % 2 ? 1.0f : -3.0f});
        for (int j = 1; j <= 4; ++j)
            in.setJoystickAxis(j, frame % 16, static_cast<float>(frame % 9) / 4.0f - 1.0f);
        if (frame % 10 == 0) in.touchDown(0, {640, 360});
        if (frame % 10 == 5) in.touchUp(0, {700, 380});
        rsfuzz::runFrames(*engine, 1);
        for (const char* axis : kAxes) {
            (void)in.getAxis(axis);
            (void)in.getAxisRaw(axis);
            (void)in.getButtonDown(axis);
        }
    }
    return 0;
}
