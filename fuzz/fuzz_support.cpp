/*
 * Gives a fuzz target its files on disk and an engine to run them in. A target makes a temporary
 * folder or a content overlay once, writes each input into it, then builds an engine over it,
 * loads a scene and runs frames. Bad input comes back as null or false, while a failure of the
 * setup itself aborts. The temporary folders share one list, which an exit handler empties from
 * the disk.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/module.h"

namespace fs = std::filesystem;

namespace rsfuzz {

namespace {

std::vector<fs::path>& foldersToRemove() {
    static std::vector<fs::path> folders;
    return folders;
}

// Errors go into a code that is ignored, so one folder that cannot be removed does not stop the
// rest. Links are removed without being followed, which leaves the shipped content alone.
void removeFolders() {
    std::error_code ec;
    for (const fs::path& p : foldersToRemove()) fs::remove_all(p, ec);
}

// Mirrors `from` into `to`: entries on the way to a replaced file are recreated, the rest linked.
void mirror(const fs::path& from, const fs::path& to, const fs::path& rel,
            const std::vector<fs::path>& replaced) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        const fs::path relEntry = rel / name;
        bool isReplaced = false, onTheWay = false;
        for (const fs::path& r : replaced) {
            if (r == relEntry) isReplaced = true;
            // An entry is on the way when its whole path is a proper prefix of a replaced one:
            // "scenes" is for "scenes/Game.json", while "scenes/Game.json" itself is not.
            auto [end, it] = std::mismatch(relEntry.begin(), relEntry.end(), r.begin(), r.end());
            if (end == relEntry.end() && it != r.end()) onTheWay = true;
        }
        // No link is left here, so a later write creates a real file.
        if (isReplaced) continue;
        if (onTheWay && entry.is_directory())
            mirror(entry.path(), to / name, relEntry, replaced);
        else
            fs::create_symlink(fs::absolute(entry.path()), to / name);
    }
}

}  // namespace

std::string tempDir(const std::string& prefix) {
    fs::path base = fs::temp_directory_path();
    for (int i = 0;; ++i) {
        fs::path p =
            base / ("rotorsiege-fuzz-" + prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(i));
        // True only if the folder was newly made; a name already taken moves on to the next
        // number.
        if (fs::create_directories(p)) {
            // Registered once, after the list has been constructed, so at exit the handler runs
            // before the list is destroyed.
            if (foldersToRemove().empty()) std::atexit(removeFolders);
            foldersToRemove().push_back(p);
            return p.string();
        }
    }
}

ContentOverlay::ContentOverlay(const std::vector<std::string>& replaced) {
    dir_ = tempDir("content");
    std::vector<fs::path> paths(replaced.begin(), replaced.end());
    mirror(ROTORSIEGE_CONTENT_DIR, dir_, {}, paths);
    // Folders that hold only replaced files may not exist in the shipped content.
    for (const fs::path& p : paths) fs::create_directories(fs::path(dir_) / p.parent_path());
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// The path must be one named to the constructor: opening a linked file would follow the link and
// overwrite the shipped one.
void ContentOverlay::write(const std::string& relativePath, const uint8_t* data, size_t size) const {
    writeFile((fs::path(dir_) / relativePath).string(), data, size);
}

void ContentOverlay::write(const std::string& relativePath, const std::string& text) const {
    write(relativePath, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::unique_ptr<rs::Engine> makeEngine(const EngineSetup& setup) {
    rs::EngineConfig config;
    config.contentDir = setup.contentDir;
    config.dataDir = setup.dataDir;
    config.seed = setup.seed;
    config.echoLog = false;
    auto engine = std::make_unique<rs::Engine>(config);
    std::string error;
    // The project is read before the modules are installed, so a refused one returns early.
    if (!engine->scenes().loadProject(&error)) {
        if (std::getenv("RSFUZZ_VERBOSE")) std::fprintf(stderr, "fuzz: refused: %s\n", error.c_str());
        return nullptr;
    }
    rs::installModules(*engine, rs::ModuleOptions{});
    return engine;
}

bool loadScene(rs::Engine& engine, const std::string& name) {
    std::string error;
    if (engine.scenes().loadNow(name, &error)) return true;
    if (std::getenv("RSFUZZ_VERBOSE")) std::fprintf(stderr, "fuzz: refused: %s\n", error.c_str());
    return false;
}

rs::Engine& keepForRun(std::unique_ptr<rs::Engine> engine) {
    if (!engine) {
        std::fprintf(stderr, "fuzz: the shipped project does not load\n");
        std::abort();
    }
    // Reachable from this static until exit, so the leak checker does not count it.
    static std::vector<rs::Engine*>* kept = new std::vector<rs::Engine*>;
    kept->push_back(engine.release());
    return *kept->back();
}

void runFrames(rs::Engine& engine, int n) {
    for (int i = 0; i < n && !engine.quitRequested(); ++i) engine.frame(1.0f / 60.0f);
    // At most two extra frames, so scenes that keep asking for another load cannot hold the run
    // here.
    for (int i = 0; i < 2 && engine.scenes().loadPending(); ++i) engine.frame(1.0f / 60.0f);
}

void clearWorld(rs::Engine& engine) {
    // Iterates over a copy, since destroying a root changes the engine's own set of roots.
    std::vector<rs::Entity*> roots = engine.roots();
    for (rs::Entity* e : roots) engine.destroyImmediate(*e);
}

}  // namespace rsfuzz
