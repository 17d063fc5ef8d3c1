// Character joints hold two bodies together.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;

namespace {

// Builds a chain of three balls hanging from a kinematic anchor, lets it swing for 240 frames and
// checks that neighbours stay about 0.5 apart. Each ball's joint names the previous ball's body as
// its other end, so a joint depends on two bodies. The test ends by disabling a middle body and
// enabling it again.
TEST(PhysicsJoint, AHangingChainStaysLinked) {
    rstest::TestEngine t;
    Engine& e = t.engine();
    rstest::oneStepPerFrame(e);
    Entity& anchor = rstest::ball(e, "Anchor", {0, 5, 0}, 0.1f);
    anchor.getComponent<Rigidbody>()->setKinematic(true);
    Entity* prev = &anchor;
    std::vector<Entity*> links;
    for (int i = 0; i < 3; ++i) {
        Entity& link =
            rstest::ball(e, "Link" + std::to_string(i), {0.5f * static_cast<float>(i + 1), 5, 0}, 0.1f);
        auto* j = link.addComponent<CharacterJoint>();
        j->setAnchor({-0.5f, 0, 0});
        j->setConnectedBody(prev->getComponent<Rigidbody>());
        EXPECT_TRUE(j->active());
        links.push_back(&link);
        prev = &link;
    }
    t.frames(240);
    for (size_t i = 0; i < links.size(); ++i) {
        Entity* a = i == 0 ? &anchor : links[i - 1];
        float d = glm::length(links[i]->transform().position() - a->transform().position());
        EXPECT_NEAR(d, 0.5f, 0.1f) << i;
    }
    EXPECT_LT(links.back()->transform().position().y, 4.0f);  // it swung down
    // Freezing a bone drops its joint until both bodies are back.
    links[1]->getComponent<Rigidbody>()->setEnabled(false);
    EXPECT_FALSE(links[1]->getComponent<CharacterJoint>()->active());
    // This joint sits on the last link but connects to links[1]'s body, so disabling that one body
    // takes two joints out.
    EXPECT_FALSE(links[2]->getComponent<CharacterJoint>()->active());
    links[1]->getComponent<Rigidbody>()->setEnabled(true);
    EXPECT_TRUE(links[2]->getComponent<CharacterJoint>()->active());
}

}  // namespace
