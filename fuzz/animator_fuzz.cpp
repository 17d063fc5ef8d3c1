// An animator controller: the input replaces the guns' controller "gun", loaded when a gun of the
// game wakes; every animator of the scene is then driven through the parameters the game sets.
// Controllers are kept for an engine's life, so each input gets a fresh engine.
#include "fuzz/fuzz_support.h"
#include "platform/animation/animation.h"

namespace {
// The parameters of the shipped controllers (guns, soldiers, the damage overlay), by kind.
const char* const kSwitches[] = {"Aim",     "Aim Scope 1", "Aim Scope 2", "Aim Scope 3",        "Aim Scope 4",
                                 "Holster", "Walk",        "Run",         "Out Of Ammo Slider", "Aiming",
                                 "Dead",    "Death1",      "Armed",       "Reloading",          "Die"};
const char* const kTriggers[] = {"Inspect", "Alert", "CancelAlert", "Shoot",    "MeleeAttack",
                                 "Hit",     "Roll",  "Jump",        "GameOver", "StopUse"};
const char* const kFloats[] = {"Speed", "Temperature", "X", "Y"};
const char* const kInts[] = {"MeleeType", "Type", "Side"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rsfuzz::ContentOverlay content = [] {
        rsfuzz::ContentOverlay c({"animators/gun.json", "scenes/FuzzAnimator.json"});
        c.write("scenes/FuzzAnimator.json", R"({"entities": [
            {"name": "Camera", "position": [0, 1, -3], "components": [{"type": "Camera"}]},
            {"template": "guns/handgun"},
            {"name": "Rig", "components": [{"type": "Animator", "controller": "gun"}],
             "children": [{"name": "Model", "children": [{"name": "Slide"}, {"name": "Magazine"}]},
                          {"name": "ArmL"}, {"name": "ArmR"}]}]})");
        return c;
    }();
    content.write("animators/gun.json", data, size);
    auto engine = rsfuzz::makeEngine({content.dir()});
    if (!engine || !rsfuzz::loadScene(*engine, "FuzzAnimator")) return 0;
    for (int frame = 0; frame < 40; ++frame) {
        for (rs::Animator* a : engine->findObjectsOfType<rs::Animator>()) {
            a->setBool(kSwitches[frame % std::size(kSwitches)], frame % 3 != 0);
            if (frame % 4 == 0) a->setTrigger(kTriggers[(frame / 4) % std::size(kTriggers)]);
            for (const char* f : kFloats) a->setFloat(f, static_cast<float>(frame % 5) - 1.5f);
            for (const char* i : kInts) a->setInteger(i, frame % 4);
        }
        rsfuzz::runFrames(*engine, 1);
    }
    return 0;
}
