// An input tape: the input is a recording opened for replay the way `--replay` opens it (seed and
// first scene from the header), replayed on a fresh engine for at most ten seconds. The engine
// matches a tape's frames by the engine's own frame count, so every tape needs a new engine.
#include "fuzz/fuzz_support.h"
#include "platform/input/input_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string tapeFile = rsfuzz::tempDir("tape") + "/run.tape";
    rsfuzz::writeFile(tapeFile, data, size);
    std::string error;
    std::unique_ptr<rs::InputTape> tape = rs::InputTape::openReplay(tapeFile, &error);
    if (!tape) return 0;
    rsfuzz::EngineSetup setup;
    setup.seed = tape->header().seed;
    auto engine = rsfuzz::makeEngine(setup);
    if (!engine) return 0;
    std::string scene = tape->header().scene;
    if (scene.empty()) scene = engine->scenes().buildList().front();
    if (!rsfuzz::loadScene(*engine, scene)) return 0;
    engine->setInputTape(tape.get());
    for (int frame = 0; frame < 600 && !tape->finished(); ++frame) rsfuzz::runFrames(*engine, 1);
    return 0;
}
