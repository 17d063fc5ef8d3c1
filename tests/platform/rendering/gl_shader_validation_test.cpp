// Every shader of the GL backend, as the driver receives it, checked offline by the reference
// GLSL front end: as GLSL ES 3.00 (what a phone compiles) and as GLSL 3.30 core (the desktop).
// A construct one dialect lacks fails here rather than on a device nobody tested on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "platform/backend/gl/gl_shaders.h"
#include "support/test_engine.h"

namespace {

bool haveValidator() {
    return std::system("command -v glslangValidator > /dev/null 2>&1") == 0;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GlShaders, EveryShaderIsValidGlslEs300AndGlsl330) {
    ASSERT_TRUE(haveValidator())
        << "glslangValidator is missing: scripts/install-deps installs glslang-tools";
    const std::string dir = rstest::tempDir("shaders");
    std::set<std::string> programs;
    for (const rs::gl::ShaderStage& stage : rs::gl::shaderStages()) {
        programs.insert(stage.name);
        for (bool es : {true, false}) {
            const std::string file =
                dir + "/" + stage.name + (es ? "_es" : "_core") + (stage.vertex ? ".vert" : ".frag");
            std::ofstream(file) << rs::gl::shaderSource(es, stage.body);
            const std::string log = file + ".log";
            const int rc = std::system(("glslangValidator " + file + " > " + log + " 2>&1").c_str());
            EXPECT_EQ(rc, 0) << file << ":\n" << readAll(log);
        }
    }
    EXPECT_EQ(programs, (std::set<std::string>{"lit", "flat", "sky"}));
}

// The checker itself must refuse what a phone refuses, or the test above proves nothing: a
// desktop-only construct, and a fragment shader without a float precision.
TEST(GlShaders, TheValidatorRefusesWhatGlslEsLacks) {
    ASSERT_TRUE(haveValidator())
        << "glslangValidator is missing: scripts/install-deps installs glslang-tools";
    const std::string dir = rstest::tempDir("shaders-bad");
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"double.frag",
         "#version 300 es\nprecision highp float;\nout vec4 c;\n"
         "void main() { double d = 1.0; c = vec4(float(d)); }\n"},
        {"noprecision.frag", "#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"},
        {"geometry.vert", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); EmitVertex(); }\n"},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/" + c.name;
        std::ofstream(file) << c.text;
        EXPECT_NE(std::system(("glslangValidator " + file + " > /dev/null 2>&1").c_str()), 0) << c.name;
    }
}

}  // namespace
