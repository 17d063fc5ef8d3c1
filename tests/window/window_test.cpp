// Runs the game executable in a window and checks the screenshot it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace {

bool haveXvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The average colour of a box given in fractions of the picture, y measured from the top.
    rs::Vec3 average(float x0, float y0, float x1, float y1) const {
        rs::Vec3 sum(0);
        int n = 0;
        for (int y = static_cast<int>(y0 * static_cast<float>(height));
             y < static_cast<int>(y1 * static_cast<float>(height)); ++y)
            for (int x = static_cast<int>(x0 * static_cast<float>(width));
                 x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
                const unsigned char* p =
                    &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                sum += rs::Vec3(p[0], p[1], p[2]);
                ++n;
            }
        return n ? sum / static_cast<float>(n) : sum;
    }
    size_t distinctColours() const {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
            seen.insert(static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 |
                        rgba[i + 2]);
        return seen.size();
    }
};

struct WindowRun {
    Shot shot;
    std::string log;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game in a window on an Xvfb screen of the given size and reads its last frame.
WindowRun runWindow(const std::string& environment, const std::string& args, int width = 1280,
                    int height = 720, const std::string& png = "") {
    std::string dir = rstest::tempDir("window");
    std::string shot = png.empty() ? dir + "/shot.png" : png;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Under the sanitizers the window run leaks the display and driver libraries' own
    // allocations (D-Bus, llvmpipe's generated code), which no suppression can name; the engine's
    // own memory is checked by the headless tests.
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + environment +
                      " xvfb-run -a -s \"-screen 0 " + size + "x24\" " ROTORSIEGE_EXE " --size " + size +
                      " " + args + " --data-dir " + dir + " --screenshot " + shot + " > " + dir +
                      "/log.txt 2>&1";
    int rc = std::system(cmd.c_str());
    WindowRun r;
    r.log = readAll(dir + "/log.txt");
    EXPECT_EQ(rc, 0) << cmd << "\n" << r.log;
    std::string error;
    EXPECT_TRUE(rs::readImageFile(shot, r.shot.width, r.shot.height, r.shot.rgba, &error)) << error;
    return r;
}

Shot runAndCapture(const std::string& environment) {
    return runWindow(environment, "--scene RenderDemo --frames 20").shot;
}

void expectDemoScene(const Shot& s) {
    ASSERT_EQ(s.width, 1280);
    ASSERT_EQ(s.height, 720);
    EXPECT_GT(s.distinctColours(), 200u);  // shading, sky gradient and text, not a cleared screen
    rs::Vec3 sky = s.average(0.4f, 0.15f, 0.6f, 0.2f);
    EXPECT_GT(sky.z, sky.x + 20) << "the sky is blue";
    rs::Vec3 button = s.average(0.83f, 0.88f, 0.85f, 0.94f);
    EXPECT_GT(button.x, 200) << "the orange button";
    EXPECT_LT(button.z, 100);
    rs::Vec3 ball = s.average(0.44f, 0.48f, 0.47f, 0.52f);
    EXPECT_GT(ball.x, ball.y + 60) << "the red ball is lit";
    // The Chinese level label: white strokes over the sky.
    rs::Vec3 label = s.average(0.45f, 0.05f, 0.55f, 0.11f);
    rs::Vec3 nearby = s.average(0.30f, 0.05f, 0.40f, 0.11f);
    EXPECT_GT(label.x, nearby.x + 10) << "the level label is drawn";
}

TEST(Window, XvfbRunWritesAScreenshotOfTheScene) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    expectDemoScene(runAndCapture(""));
}

TEST(Window, OffscreenVideoDriverRendersTheSameScene) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    expectDemoScene(runAndCapture("SDL_VIDEODRIVER=offscreen"));
}

// The phone's context on the desktop: the same level through GLES 3.0 and through GL 3.3 core,
// frame for frame (fixed frame time, same seed), must give the same picture. Drivers may round
// differently in places (blending, the sky's powers, text edges), so a pixel counts as different
// when a channel is off by more than 8 of 255, and at most 0.5% of the pixels may be. (Mesa's
// llvmpipe here: 90 of the 921,600 pixels differ at all, each by a level or two.)
TEST(Window, GlesContextRendersTheLevelAsTheCoreProfileDoes) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string args = "--scene Game --frames 40 --dt 0.0333 --verbose";
    WindowRun core = runWindow("", args);
    WindowRun es = runWindow("", args + " --gles");
    EXPECT_NE(core.log.find("(Core Profile)"), std::string::npos) << "the default is desktop GL:\n"
                                                                  << core.log;
    EXPECT_EQ(core.log.find("rendering: OpenGL ES"), std::string::npos) << core.log;
    EXPECT_NE(es.log.find("rendering: OpenGL ES 3"), std::string::npos) << "the log names the ES context:\n"
                                                                        << es.log;
    ASSERT_EQ(es.shot.width, 1280);
    ASSERT_EQ(es.shot.height, 720);
    ASSERT_EQ(core.shot.width, es.shot.width);
    ASSERT_EQ(core.shot.height, es.shot.height);
    EXPECT_GT(es.shot.distinctColours(), 200u) << "a lit level, not a cleared screen";
    size_t differing = 0;
    const size_t pixels = es.shot.rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(es.shot.rgba[i * 4 + c]) - int(core.shot.rgba[i * 4 + c])));
        differing += worst > 8;
    }
    const double share = static_cast<double>(differing) / static_cast<double>(pixels);
    std::printf("GLES against core: %.3f%% of the pixels differ by more than 8\n", share * 100);
    EXPECT_LE(share, 0.005) << differing << " of " << pixels << " pixels differ";
}

// The screens on the shapes of the phones and tablets the game ships to, in real windows: the
// window takes the shape, the frame fills it, and the pictures stay in the build folder
// (screenshots/) to be looked at. The level's HUD is rendered at every shape, the menu and the
// shop at the two extremes (the widest phone, the tablet); the layout rules of every screen at
// every shape are checked headless, rect by rect, by the menus' screen-shape test.
TEST(Window, ScreensRenderOnEveryPhoneShape) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Picture {
        const char* scene;
        int width, height;
    };
    const Picture shots[] = {
        {"Game", 2400, 1080}, {"Game", 2340, 1080}, {"Game", 1920, 1080},
        {"Game", 1280, 720},  {"Game", 2048, 1536}, {"Menu", 2400, 1080},
        {"Menu", 2048, 1536}, {"Shop", 2400, 1080}, {"Shop", 2048, 1536},
    };
    std::filesystem::create_directories(RS_SCREENSHOT_DIR);
    for (const Picture& s : shots) {
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
        SCOPED_TRACE(std::string(s.scene) + " " + size);
        const std::string png = std::string(RS_SCREENSHOT_DIR) + "/" + s.scene + "-" + size + ".png";
        WindowRun r = runWindow("", std::string("--scene ") + s.scene + " --frames 3 --dt 0.0333", s.width,
                                s.height, png);
        EXPECT_EQ(r.shot.width, s.width);
        EXPECT_EQ(r.shot.height, s.height);
        EXPECT_GT(r.shot.distinctColours(), 100u) << "a drawn screen";
    }
}

}  // namespace
