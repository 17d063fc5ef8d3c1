// Runs the game executable in a window and checks the screenshot it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

Shot runAndCapture(const std::string& environment) {
    std::string dir = rstest::tempDir("window");
    std::string png = dir + "/shot.png";
    // Under the sanitizers the window run leaks the display and driver libraries' own
    // allocations (D-Bus, llvmpipe's generated code), which no suppression can name; the engine's
    // own memory is checked by the headless tests.
    std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + environment +
                      " xvfb-run -a -s \"-screen 0 1280x720x24\" " ROTORSIEGE_EXE
                      " --scene RenderDemo --frames 20 --data-dir " +
                      dir + " --screenshot " + png + " > " + dir + "/log.txt 2>&1";
    int rc = std::system(cmd.c_str());
    Shot s;
    EXPECT_EQ(rc, 0) << cmd;
    std::string error;
    EXPECT_TRUE(rs::readImageFile(png, s.width, s.height, s.rgba, &error)) << error;
    return s;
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

}  // namespace
