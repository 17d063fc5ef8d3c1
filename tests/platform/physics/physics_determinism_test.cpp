// Equal runs give equal results, bit for bit.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/scene/dump.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;

namespace {

// Drops forty balls and boxes onto a floor and a tilted ramp while a character walks one move per
// frame, then reduces the end state to one hash. Each call builds its own engine, and every start
// position and angle follows from the loop index, so runs of equal length have equal input.
uint64_t runPile(int frames) {
    rstest::TestEngine t;
    Engine& e = t.engine();
    rstest::box(e, "Floor", {0, -0.5f, 0}, {30, 1, 30});
    rstest::box(e, "Ramp", {3, 0.5f, 0}, {4, 0.2f, 4}).transform().setEulerAngles({0, 0, 20});
    for (int i = 0; i < 40; ++i) {
        const auto fi = static_cast<float>(i);
        float x = static_cast<float>(i % 5) * 0.6f - 1.2f;
        float z = static_cast<float>((i / 5) % 4) * 0.6f - 0.9f;
        Entity& b =
            i % 2 ? rstest::ball(e, "Ball" + std::to_string(i), {x, 2.0f + fi * 0.4f, z}, 0.25f)
                  : rstest::box(e, "Box" + std::to_string(i), {x, 2.0f + fi * 0.4f, z}, {0.4f, 0.4f, 0.4f});
        // The boxes come without a body; without this they would hang as static colliders.
        if (!b.getComponent<Rigidbody>()) b.addComponent<Rigidbody>();
        b.transform().setEulerAngles({fi * 7.0f, fi * 13.0f, 0});
    }
    Entity& walker = e.createEntity("Walker");
    walker.transform().setPosition({-5, 1.05f, 0});
    auto* cc = walker.addComponent<CharacterController>();
    for (int f = 0; f < frames; ++f) {
        cc->move({0.05f, -0.02f, 0.01f});
        t.frames(1);
    }
    return stateHash(e);
}

TEST(PhysicsDeterminism, TwoRunsHashTheSame) {
    uint64_t a = runPile(240);
    uint64_t b = runPile(240);
    EXPECT_EQ(a, b);
    // One frame fewer must change the hash, or a hash that ignored the motion would pass the check
    // above.
    EXPECT_NE(a, runPile(239));
}

}  // namespace
