// An input tape read the way --replay reads it, every recorded frame then handed out as the
// engine asks for them, without an engine around it (many more inputs a second than the whole-run
// target tape_fuzz): no header, frame or event field may reach undefined behaviour.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/input/input_tape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string tapeFile = rsfuzz::tempDir("tape-read") + "/run.tape";
    rsfuzz::writeFile(tapeFile, data, size);
    std::string error;
    std::unique_ptr<rs::InputTape> tape = rs::InputTape::openReplay(tapeFile, &error);
    if (!tape) return 0;
    std::vector<rs::InputEvent> events;
    for (uint64_t frame = 0; frame < 100000 && !tape->finished(); ++frame) {
        float dt = 1.0f / 60.0f;
        events.clear();
        tape->process(frame, dt, events);
    }
    return 0;
}
