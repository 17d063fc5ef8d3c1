// A data asset: the input replaces the sky material "sky_storm", reached the way the game reaches
// it (the storm template's sky changer and a renderer that names it), then drawn as the skybox.
// Assets are kept for an engine's life, so each input gets a fresh engine.
#include "fuzz/fuzz_support.h"
#include "platform/rendering/rendering.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const rsfuzz::ContentOverlay content = [] {
        rsfuzz::ContentOverlay c({"assets/sky_storm.json", "scenes/FuzzAsset.json"});
        c.write("scenes/FuzzAsset.json", R"({"entities": [
            {"name": "Camera", "position": [0, 1, -5], "components": [{"type": "Camera"}]},
            {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
            {"name": "Lens", "components": [{"type": "MeshRenderer", "mesh": "Sphere",
              "material": "asset:sky_storm", "floats": {"_Rotation": 5}, "colors": {"_Color": [1, 0, 0, 1]}}]},
            {"template": "sky/storm"}]})");
        return c;
    }();
    content.write("assets/sky_storm.json", data, size);
    auto engine = rsfuzz::makeEngine({content.dir()});
    if (!engine || !rsfuzz::loadScene(*engine, "FuzzAsset")) return 0;
    rsfuzz::runFrames(*engine, 5);
    if (auto* sky = engine->scenes().assetAs<rs::Material>("sky_storm"))
        if (auto* render = rs::renderSystem(*engine)) render->setSkybox(sky);
    rsfuzz::runFrames(*engine, 10);
    return 0;
}
