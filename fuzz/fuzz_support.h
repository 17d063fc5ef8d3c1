#pragma once
// Shared pieces of the fuzz targets: a content folder that is the shipped content with some files
// replaced by the fuzzer's input, a data folder, and a headless engine set up the way the
// executable sets itself up (build list, input map, layers, every module with null backends).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace rsfuzz {

// A fresh empty folder under the system's temporary folder, removed when the process ends.
std::string tempDir(const std::string& prefix);

// Writes a whole file (aborts when it cannot: the fuzz run itself is broken then).
void writeFile(const std::string& path, const uint8_t* data, size_t size);

// The shipped content folder mirrored into a temporary folder through symbolic links, except the
// files named in `replaced` (paths relative to the content folder): those the target writes
// itself, for each input. Folders on the way to a replaced file are real folders.
class ContentOverlay {
public:
    explicit ContentOverlay(const std::vector<std::string>& replaced);
    const std::string& dir() const { return dir_; }
    // Writes content/<relative path>.
    void write(const std::string& relativePath, const uint8_t* data, size_t size) const;
    void write(const std::string& relativePath, const std::string& text) const;

private:
    std::string dir_;
};

struct EngineSetup {
    std::string contentDir = ROTORSIEGE_CONTENT_DIR;
    std::string dataDir;  // empty: settings in memory
    uint64_t seed = 1;
};

// A quiet headless engine that has read the project (build list, input map, layers) and has every
// module installed. Returns null when the project cannot be read (a bad input map, for one),
// which is a refused input, not a crash.
std::unique_ptr<rs::Engine> makeEngine(const EngineSetup& setup);

// Loads a scene the way the executable loads its first one. With RSFUZZ_VERBOSE set in the
// environment a refused input prints the loader's line (to check that seeds get past the loader).
bool loadScene(rs::Engine& engine, const std::string& name);

// Keeps an engine for the whole run. It is never ended: at exit the process-wide objects its
// components reach (the Java bridge, made on first use) may already be gone, which the real
// executable, whose engine ends inside main, never sees.
rs::Engine& keepForRun(std::unique_ptr<rs::Engine> engine);

// Runs `n` frames of 1/60 s, the headless executable's frame time, then lets a scene switch the
// game asked for in the last of them happen, so no request crosses into the next input.
void runFrames(rs::Engine& engine, int n);

// Destroys every entity, persistent ones included, so an engine kept across inputs (to keep its
// template and sound caches, which the inputs do not change) starts each input from an empty world.
void clearWorld(rs::Engine& engine);

}  // namespace rsfuzz
