// Same seed and input give the same run bit for bit; a recorded run replays exactly.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/scene/dump.h"
#include "support/test_engine.h"

namespace {

// Wanders by random steps, steered by the horizontal axis, spawning copies of itself now and then.
class Wanderer : public rs::Component {
public:
    float speed = 1;
    int spawned = 0;
    // Chance comes only from the engine's own generator and time from its clock, which is what
    // lets a seed and an input fix the whole run.
    void update() override {
        rs::Random& r = engine().random();
        float steer = engine().input().getAxis("Horizontal");
        transform().rotate({0, 1, 0}, r.range(-30.0f, 30.0f) + steer * 90 * engine().time().deltaTime());
        transform().translate({0, 0, speed * engine().time().deltaTime()});
        // The count is tested first, so a wanderer that is done spawning draws no number here;
        // swapping the tests would shift the later random sequence.
        if (spawned < 3 && r.range(0, 100) == 0) {
            ++spawned;
            rs::Entity& copy = engine().instantiate(entity(), transform().position(), r.rotationUniform());
            // Copies start at the limit and never spawn, so two originals with three copies each
            // make at most 8 entities.
            copy.getComponent<Wanderer>()->spawned = 3;
        }
    }
};
RS_COMPONENT(Wanderer, "TestWanderer") {
    t.field("speed", &Wanderer::speed);
    t.field("spawned", &Wanderer::spawned);
}

const char* kScene = R"({"entities": [
    {"name": "W1", "components": [{"type": "TestWanderer", "speed": 2}]},
    {"name": "W2", "position": [5, 0, 0], "components": [{"type": "TestWanderer"}]}]})";

uint64_t run(uint64_t seed, const std::function<void(rs::Engine&, int)>& inputForFrame,
             rs::InputTape* tape = nullptr) {
    rstest::TestEngine te({.seed = seed});
    te.loadScene(kScene);
    // The tape is attached before the first frame, so recording and replay cover the same 300
    // frames.
    if (tape) te->setInputTape(tape);
    for (int i = 0; i < 300; ++i) {
        if (inputForFrame) inputForFrame(te.engine(), i);
        te->frame(1.0f / 60);
    }
    return rs::stateHash(te.engine());
}

// D is held from frame 20 until 90, and A from 150 to the end of the run.
void steer(rs::Engine& e, int frame) {
    if (frame == 20) e.input().pressKey(rs::Key::D);
    if (frame == 90) e.input().releaseKey(rs::Key::D);
    if (frame == 150) e.input().pressKey(rs::Key::A);
}

TEST(Determinism, SameSeedSameInputSameState) {
    uint64_t a = run(7, steer), b = run(7, steer);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, run(8, steer)) << "the seed matters";
    EXPECT_NE(a, run(7, nullptr)) << "the input matters";
}

TEST(Determinism, RecordedRunReplaysBitForBit) {
    std::string file = rstest::tempDir("tape") + "/run.tape";
    std::string error;
    auto rec = rs::InputTape::startRecording(file, {7, "Test"}, &error);
    ASSERT_TRUE(rec) << error;
    uint64_t recorded = run(7, steer, rec.get());
    // Lets go of the recorder before the file is opened again, so the replay does not read a tape
    // still being written.
    rec.reset();
    auto replay = rs::InputTape::openReplay(file, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->header().seed, 7u);
    // The replay ignores live input and plays the recorded events instead.
    uint64_t replayed = run(replay->header().seed, nullptr, replay.get());
    EXPECT_EQ(recorded, replayed);
    // An equal hash alone would not show that the replay used up the tape.
    EXPECT_TRUE(replay->finished());
}

TEST(Determinism, DamagedTapeIsRefusedWithItsLine) {
    std::string file = rstest::tempDir("tape") + "/bad.tape";
    {
        std::ofstream(file) << R"({"rotorsiege-input": 1, "seed": 1})"
                            << "\n{\"f\": 1}\n";
    }
    std::string error;
    EXPECT_FALSE(rs::InputTape::openReplay(file, &error));
    EXPECT_NE(error.find(":2: "), std::string::npos) << error;
}

}  // namespace
