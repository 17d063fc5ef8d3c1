/*
 * Builds a small content folder on disk in a fresh temporary directory, which the constructor
 * fills and tests then extend through write().
 */
#include "support/temp_content.h"

#include <filesystem>
#include <fstream>

#include "platform/core/data.h"
#include "support/test_engine.h"

namespace rstest {
namespace fs = std::filesystem;

TempContent::TempContent(const std::vector<std::string>& buildList) : dir_(tempDir("content")) {
    const fs::path project = ROTORSIEGE_CONTENT_DIR;
    // Copies, so a test can overwrite them without changing the project's files.
    for (const char* f : {"input.json", "layers.json"}) fs::copy_file(project / f, fs::path(dir_) / f);
    // Animators and sounds are shared read-only data: link them instead of copying.
    for (const char* folder : {"animators", "animations", "sounds"})
        if (fs::exists(project / folder))
            fs::create_directory_symlink(project / folder, fs::path(dir_) / folder);
    rs::DataWriter list;
    list.beginObject().key("scenes").beginList();
    for (const std::string& s : buildList) list.value(s);
    write("scenes/build.json", list.endList().endObject().text());
    // Every listed scene gets an empty file; a later write to the same path replaces it.
    for (const std::string& s : buildList) write("scenes/" + s + ".json", R"({"entities": []})");
}

void TempContent::write(const std::string& relativePath, const std::string& text) const {
    fs::path p = fs::path(dir_) / relativePath;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace rstest
