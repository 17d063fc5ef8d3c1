// A scene file: the input replaces the "Game" scene, which is loaded the way the executable loads
// its first scene and played for half a second. One engine serves every input: the world is
// emptied before each load, while the caches of the shipped templates and sounds stay warm.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rsfuzz::ContentOverlay content({"scenes/Game.json"});
    static rs::Engine& engine = rsfuzz::keepForRun(rsfuzz::makeEngine({content.dir()}));
    content.write("scenes/Game.json", data, size);
    rsfuzz::clearWorld(engine);
    if (!rsfuzz::loadScene(engine, "Game")) return 0;
    rsfuzz::runFrames(engine, 30);
    return 0;
}
