#pragma once
// A throw-away content folder for tests: the project's input map and layers, a build list of the
// scenes given, and whatever scenes, templates and assets a test writes into it.
#include <string>
#include <vector>

namespace rstest {

class TempContent {
public:
    explicit TempContent(const std::vector<std::string>& buildList = {});
    const std::string& dir() const { return dir_; }
    // Writes content/<relative path>, creating folders.
    void write(const std::string& relativePath, const std::string& text) const;
    void scene(const std::string& name, const std::string& json) const {
        write("scenes/" + name + ".json", json);
    }
    void templ(const std::string& name, const std::string& json) const {
        write("templates/" + name + ".json", json);
    }

private:
    std::string dir_;
};

}  // namespace rstest
