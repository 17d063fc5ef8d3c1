// A stored settings file, read and written back without an engine around it (many more inputs a
// second than the whole-game target settings_fuzz): whatever a file holds, reading it never
// fails in a way the sanitizers see, and a file that is kept (not set aside as damaged) survives
// a write and a second read unchanged, so a value is never altered by being stored.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/core/log.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const std::string dataDir = rsfuzz::tempDir("settings");
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir)) fs::remove_all(e.path(), ec);
    const std::string file = dataDir + "/settings.json";
    rsfuzz::writeFile(file, data, size);
    rs::Log log;
    log.setEcho(false);
    rs::Settings first;
    first.open(dataDir, &log);
    if (!fs::exists(file)) return 0;  // set aside as damaged: play starts from the defaults
    for (const auto& [key, value] : first.values()) {
        (void)first.getInt(key, -1);
        (void)first.getFloat(key, -1);
        (void)first.getString(key, "-");
    }
    // The game's own writes go through the same file.
    first.setInt("Level", first.getInt("Level", 0));
    if (!first.flush()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
    rs::Log log2;
    log2.setEcho(false);
    rs::Settings second;
    second.open(dataDir, &log2);
    if (second.values() != first.values()) {
        std::fprintf(stderr, "fuzz: the stored settings changed on a write and a read\n");
        std::abort();
    }
    return 0;
}
