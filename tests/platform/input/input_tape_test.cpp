// Input tapes are files from outside (a player's bug report): every number in them is read with
// a range check, and a tape that does not fit is refused with one line naming the line and the
// place, before anything replays.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/input/input_tape.h"
#include "support/test_engine.h"

namespace {

const std::string kHeader = R"({"rotorsiege-input": 1, "seed": 7, "scene": "Test"})";

TEST(InputTape, NumbersThatDoNotFitAreRefusedWithOneLine) {
    struct Case {
        std::string tape;
        std::string message;  // after "PATH:LINE: "
    };
    // The expected range follows the place of the number: event type 0 to 9, code a signed 32-bit
    // integer, seed and frame unsigned 64-bit, dt a float. 1e400 does not even fit a double, so
    // the parser refuses it by column before any field is looked at.
    const Case cases[] = {
        {R"({"rotorsiege-input":1e10})",
         R"(1: ["rotorsiege-input"]: expected an integer from -2147483648 to 2147483647, got number 10000000000.0)"},
        {R"({"rotorsiege-input": 2})", R"(1: ["rotorsiege-input"]: unknown tape version)"},
        {R"({"rotorsiege-input": 1, "seed": 1e30})",
         "1: seed: expected an integer from 0 to 18446744073709551615, got number 1e+30"},
        {R"({"rotorsiege-input": 1, "seed": -1})",
         "1: seed: expected an integer of at least 0, got number -1"},
        {kHeader + "\n" + R"({"f": 1e20, "dt": 0.016, "e": []})",
         "2: f: expected an integer from 0 to 18446744073709551615, got number 1e+20"},
        {kHeader + "\n" + R"({"f": 1, "dt": 1e39, "e": []})",
         "2: dt: expected a number from -3.4e38 to 3.4e38, got number 1e+39"},
        {kHeader + "\n" + R"({"f": 1, "dt": 0.016, "e": [[0, 1e10, 0, 0]]})",
         "2: e[0][1]: expected an integer from -2147483648 to 2147483647, got number 10000000000.0"},
        {kHeader + "\n" + R"({"f": 1, "dt": 0.016, "e": [[99, 1, 0, 0]]})",
         "2: e[0][0]: expected an integer from 0 to 9, got number 99"},
        {kHeader + "\n" + R"({"f": 1, "dt": 0.016, "e": [[0, 1, 1e400, 0]]})",
         "2: column 36: number out of range: 1e400"},
        {kHeader + "\n" + R"({"f": 1, "dt": 0.016, "e": [[0, 1, 0]]})",
         "2: e[0]: input event must be [type, code, x, y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tape);
        const std::string file = rstest::tempDir("tape") + "/bad.tape";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tape is opened.
        std::ofstream(file) << c.tape << "\n";
        std::string error;
        EXPECT_EQ(rs::InputTape::openReplay(file, &error), nullptr);
        EXPECT_EQ(error, file + ":" + c.message);
    }
}

TEST(InputTape, TheLargestSeedAndFrameFit) {
    const std::string file = rstest::tempDir("tape") + "/big.tape";
    // 18446744073709551615 is 2^64 - 1, which a double cannot hold: it would round up to 2^64 and
    // fall out of range. Reading it must therefore stay in integers. The event sits on the limits
    // as well: the highest type, the lowest 32-bit code and the largest accepted float.
    std::ofstream(file)
        << R"({"rotorsiege-input": 1, "seed": 18446744073709551615, "scene": "Test"})"
        << "\n"
        << R"({"f": 18446744073709551615, "dt": 0.016, "e": [[9, -2147483648, -1.5, 3.4e38]]})"
        << "\n";
    std::string error;
    auto tape = rs::InputTape::openReplay(file, &error);
    ASSERT_NE(tape, nullptr) << error;
    EXPECT_EQ(tape->header().seed, UINT64_MAX);
    // Counts the frame lines in the file, not the frame number written in them.
    EXPECT_EQ(tape->frameCount(), 1u);
}

// The header says whether the autoplay bot ran and holds the stored settings the run started
// from, so a replay elsewhere runs the same game; a tape without them replays as before.
TEST(InputTape, TheHeaderCarriesTheBotAndTheStartingSettings) {
    const std::string file = rstest::tempDir("tape") + "/run.tape";
    rs::InputTape::Header header;
    header.seed = 7;
    header.scene = "Menu";
    header.autoplay = true;
    // The later check compares text exactly, so key order, spacing and number format must survive
    // the trip through the file.
    header.settings = R"({"COINS":40,"Level":1,"Name":"x","Volume":{"f":0.5}})";
    std::string error;
    // No frame is recorded, so the header has to reach the file without one.
    ASSERT_NE(rs::InputTape::startRecording(file, header, &error), nullptr) << error;
    auto tape = rs::InputTape::openReplay(file, &error);
    ASSERT_NE(tape, nullptr) << error;
    EXPECT_TRUE(tape->header().autoplay);
    EXPECT_EQ(tape->header().settings, header.settings);

    // Opening the stream truncates the recorded tape, leaving a header with neither autoplay nor
    // settings; they read as false and as empty text.
    std::ofstream(file) << kHeader << "\n";
    tape = rs::InputTape::openReplay(file, &error);
    ASSERT_NE(tape, nullptr) << error;
    EXPECT_FALSE(tape->header().autoplay);
    EXPECT_EQ(tape->header().settings, "");

    // The first element spells out its pair type because the list's element type is deduced from
    // it; the second can then use plain braces. The 1 shows that a number does not pass for a
    // boolean.
    for (const auto& [text, message] :
         {std::pair<std::string, std::string>{R"({"rotorsiege-input": 1, "autoplay": 1})",
                                              "1: autoplay: expected true or false, got number 1"},
          {R"({"rotorsiege-input": 1, "settings": [1]})", "1: settings: expected an object, got [1]"}}) {
        std::ofstream(file) << text << "\n";
        EXPECT_EQ(rs::InputTape::openReplay(file, &error), nullptr);
        EXPECT_EQ(error, file + ":" + message);
    }
}

}  // namespace
