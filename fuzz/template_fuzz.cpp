// A template file: the input is the template "fuzz", placed by a scene the way scenes place
// templates and copied once more at run time the way spawners copy theirs. Prototypes are kept
// for an engine's life, so each input gets a fresh engine.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rsfuzz::ContentOverlay content = [] {
        rsfuzz::ContentOverlay c({"templates/fuzz.json", "scenes/FuzzTemplate.json"});
        c.write("scenes/FuzzTemplate.json", R"({"entities": [
            {"name": "Camera", "position": [0, 2, -8], "components": [{"type": "Camera"}]},
            {"template": "fuzz"}]})");
        return c;
    }();
    content.write("templates/fuzz.json", data, size);
    auto engine = rsfuzz::makeEngine({content.dir()});
    if (!engine || !rsfuzz::loadScene(*engine, "FuzzTemplate")) return 0;
    rsfuzz::runFrames(*engine, 10);
    engine->scenes().instantiateTemplate("fuzz");
    rsfuzz::runFrames(*engine, 20);
    return 0;
}
