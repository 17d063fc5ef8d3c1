// Every kind of file the engine reads answers bad data the same way: one line naming the file
// and the place inside it, never an escaped library error. Syntax errors and numbers outside the
// double range (1e400) name the line and column; wrong types and ranges name the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is closed when the statement ends and can be read by the
// next one.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// A content folder whose project files are valid; each case then breaks one file.
std::string content() {
    std::string dir = rstest::tempDir("data-files");
    write(dir + "/scenes/build.json", R"({"scenes": ["S"]})");
    // The scene name matches both the entry in build.json and the name kScene loads.
    write(dir + "/scenes/S.json", R"({"entities": []})");
    write(dir + "/input.json", R"({"axes": []})");
    write(dir + "/layers.json", R"({"layers": {"8": "Level"}})");
    return dir;
}

// Loads what the case broke the way the engine does and returns the error line.
using Load = std::function<std::string(rs::Engine&)>;

// Adapts loaders that throw DataError to the same string result as those that fill in an error
// argument. Other exception types pass through and fail the test. The callable is copied into the
// returned function, so it may be a temporary.
template <class F>
Load throwing(F f) {
    return [f](rs::Engine& e) -> std::string {
        try {
            f(e);
        } catch (const rs::DataError& err) {
            return err.what();
        }
        // Stands for success. No expected message equals it, so a bad file that loads without
        // complaint shows up as a plain mismatch.
        return "(loaded)";
    };
}

// The returned flag is ignored: the text starts as the success marker and is replaced only when
// the load reports an error.
const Load kScene = [](rs::Engine& e) {
    std::string error = "(loaded)";
    e.scenes().loadNow("S", &error);
    return error;
};
// One project load covers input.json, layers.json and scenes/build.json, which is why the cases
// for all three share it.
const Load kProject = [](rs::Engine& e) {
    std::string error = "(loaded)";
    e.scenes().loadProject(&error);
    return error;
};
// The one-letter names here and below must match the file names in the case table, such as
// templates/T.json.
const Load kTemplate = throwing([](rs::Engine& e) { e.scenes().templatePrototype("T"); });
const Load kAsset = throwing([](rs::Engine& e) { e.scenes().asset("A"); });
const Load kAnimator = throwing([](rs::Engine& e) { rs::loadAnimatorController(e, "C"); });
const Load kClip = throwing([](rs::Engine& e) { rs::loadAnimationClip(e, "K"); });

// One broken file: where it goes, what it holds, which loader meets it and the exact complaint.
struct FileCase {
    const char* file;
    const char* text;
    // Points at one of the constants above, so the rows share loaders instead of copying them.
    const Load* load;
    const char* message;  // what follows "DIR/FILE: "
};

TEST(DataFiles, EachKindNamesTheFileAndThePlace) {
    // Columns count from 1 and point at the first character of the number: in the second row the 1
    // of 1e400 is the 45th character. The line is named only when the text has several. 1e39 fits
    // a double, so it gets past the parser and is refused by the float field, with a path instead
    // of a column.
    const FileCase cases[] = {
        {"scenes/S.json",
         R"({"entities": [{"name": "L", "components": [{"type": "Light", "intensity": "bright"}]}]})",
         &kScene, R"(entities[0].components[0] (Light).intensity: expected a number, got string "bright")"},
        {"scenes/S.json", R"({"entities": [{"name": "L", "position": [0, 1e400, 0]}]})", &kScene,
         "column 45: number out of range: 1e400"},
        {"scenes/S.json", "{\"entities\": [\n  {\"name\": \"L\",\n   \"tag\": 1e999}]}", &kScene,
         "line 3, column 11: number out of range: 1e999"},
        {"templates/T.json", R"({"name": "T", "components": [{"type": "Light", "range": true}]})", &kTemplate,
         "components[0] (Light).range: expected a number, got boolean true"},
        {"templates/T.json", R"({"name": "T", "children": [{"name": "C", "scale": [1, 1, 1e400]}]})",
         &kTemplate, "column 58: number out of range: 1e400"},
        {"assets/A.json", R"({"type": "Material", "floats": {"_Glossiness": "shiny"}})", &kAsset,
         R"(floats._Glossiness: expected a number, got string "shiny")"},
        {"assets/A.json", R"({"type": "Material", "colors": {"_Color": [1, 1, 1, 1e400]}})", &kAsset,
         "column 53: number out of range: 1e400"},
        {"animators/C.json", R"({"layers": [{"states": [{"name": "A", "length": "long"}]}]})", &kAnimator,
         R"(layers[0].states[0].length: expected a number, got string "long")"},
        {"animators/C.json", R"({"layers": [{"states": [{"name": "A", "speed": 1e39}]}]})", &kAnimator,
         "layers[0].states[0].speed: expected a number from -3.4e38 to 3.4e38, got number 1e+39"},
        {"animators/C.json", "1e400", &kAnimator, "column 1: number out of range: 1e400"},
        {"animations/K.json", R"({"length": [2]})", &kClip, "length: expected a number, got [2]"},
        {"input.json", R"({"axes": [{"name": "H", "gravity": "strong"}]})", &kProject,
         R"(axes[0].gravity: expected a number, got string "strong")"},
        {"input.json", R"({"axes": [{"name": "H", "type": "joystick", "axis": 1e10}]})", &kProject,
         "axes[0].axis: expected an integer from 0 to 15, got number 10000000000.0"},
        {"scenes/build.json", "1e400", &kProject, "column 1: number out of range: 1e400"},
        {"scenes/build.json", R"({"scenes": ["S", 3]})", &kProject, "scenes[1]: bad scene name 3"},
        {"layers.json", "1e400", &kProject, "column 1: number out of range: 1e400"},
        {"layers.json", R"({"layers": {"8": 1e400}})", &kProject, "column 18: number out of range: 1e400"},
        {"layers.json", R"({"layers": {"99999999999": "Deep"}})", &kProject,
         R"(layers["99999999999"]: expected 0-31 and a name)"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        // A new valid folder for each case, so the broken file is the only possible source of an
        // error.
        const std::string dir = content();
        write(dir + "/" + c.file, c.text);
        // The project is not loaded at start; otherwise broken project files would be met in the
        // constructor, before the case's own loader could return their error.
        rstest::TestEngine te({.loadProject = false, .installModules = false, .contentDir = dir});
        const std::string error = (*c.load)(te.engine());
        // The whole line is compared, so extra text before or after the message fails too.
        EXPECT_EQ(error, dir + "/" + c.file + ": " + c.message);
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(DataFiles, BadPhysicsSettingsAreOneLoggedLine) {
    // The column of a negative number is that of its minus sign, here the 17th character.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"gravity": [0, "down", 0]})", R"(gravity[1]: expected a number, got string "down")"},
        {R"({"gravity": [0, -1e400, 0]})", "column 17: number out of range: -1e400"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const std::string dir = content();
        write(dir + "/physics.json", text);
        // Modules stay installed, unlike in the table test above, and no load call follows: the
        // physics settings are read while the engine is being set up, so the error is already in
        // the log.
        rstest::TestEngine te({.loadProject = false, .contentDir = dir});
        std::vector<std::string> lines;
        for (const auto& l : te->log().lines())
            if (l.level == rs::LogLevel::Error) lines.push_back(l.text);
        // Must stop the test on failure, since the next line reads the first element.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], dir + "/physics.json: " + message);
    }
}

TEST(DataFiles, AFailedSwitchMidRunKeepsTheRunningScene) {
    const std::string dir = content();
    write(dir + "/scenes/Good.json", R"({"entities": [{"name": "Keep"}]})");
    rstest::TestEngine te({.loadProject = false, .contentDir = dir});
    std::string error;
    ASSERT_TRUE(te->scenes().loadNow("Good", &error)) << error;
    // 41e308 equals 4.1e309, beyond the largest double (about 1.8e308) although its exponent looks
    // acceptable. The last text parses as a double and fails only at the float field.
    for (const char* text :
         {"1e400", "41e308", R"({"entities": [{"name": "X", "position": [0, 0, -1e999]}]})",
          R"({"entities": [{"name": "X", "components": [{"type": "Camera", "fieldOfView": 1e39}]}]})"}) {
        SCOPED_TRACE(text);
        write(dir + "/scenes/Next.json", text);
        // Without this, the message from an earlier round would satisfy the log check below.
        te->log().clear();
        // Only files a request; the switch is attempted while the frames run, so the failure can
        // be seen only in the log and in the scene that stays active.
        te->scenes().load("Next");
        te.frames(2);
        EXPECT_EQ(te->scenes().activeName(), "Good");
        EXPECT_NE(te->find("Keep"), nullptr);
        EXPECT_TRUE(te->log().contains("scene load failed: " + dir + "/scenes/Next.json: "));
    }
}

}  // namespace
