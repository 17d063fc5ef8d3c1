// A stored settings file: the input is settings.json in the data folder, read the way the engine
// reads it at start-up; the level, its shop and the menu then read and change the stored values.
// One engine serves every input (the level's templates and sounds stay cached): the data folder
// is emptied, the file reopened and the world emptied before each.
#include <filesystem>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const std::string dataDir = rsfuzz::tempDir("data");
    static rs::Engine& engine = rsfuzz::keepForRun(rsfuzz::makeEngine({ROTORSIEGE_CONTENT_DIR, dataDir}));
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path(), ec);
    const std::string file = dataDir + "/settings.json";
    rsfuzz::writeFile(file, data, size);
    engine.settings().deleteAll();
    engine.settings().open(dataDir, &engine.log());
    // A damaged file was set aside and play starts from the defaults, which the seeds cover.
    if (!fs::exists(file)) return 0;
    rsfuzz::clearWorld(engine);
    if (!rsfuzz::loadScene(engine, "Game")) return 0;
    rsfuzz::runFrames(engine, 30);
    engine.scenes().load("Shop");
    rsfuzz::runFrames(engine, 15);
    engine.scenes().load("Menu");
    rsfuzz::runFrames(engine, 5);
    engine.settings().flush();
    return 0;
}
