// Fast bodies under continuous collision: a body the solver stopped or turned hears about it.
//
// The shots are the first-person bullet as the game fires it (fp/bullet: a sphere of radius 0.03
// and mass 0.02 without gravity, continuous collision, launched at the guns' 400 units per
// second) against the shapes a figure is made of, at the engine's own fixed step. At that speed a
// bullet crosses eight units a step, so every hit is found ahead of the step by the
// continuous-collision sweep, never by the shapes overlapping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

namespace rs {

// Counts the contact reports its entity gets, by the name of the collider touched.
class HitCounter : public Component {
public:
    std::vector<std::string> enters;
    std::vector<std::string> exits;
    Vec3 firstPoint{0};
    void onCollisionEnter(const Collision& c) override {
        if (enters.empty() && c.contactCount() > 0) firstPoint = c.contact(0).point;
        enters.push_back(c.collider() ? c.collider()->entity().name() : "?");
    }
    void onCollisionExit(const Collision& c) override {
        exits.push_back(c.collider() ? c.collider()->entity().name() : "?");
    }
};

RS_COMPONENT(HitCounter, "HitCounterTest") {}

}  // namespace rs

using namespace rs;

namespace {

constexpr float kBulletRadius = 0.03f;
constexpr float kBulletMass = 0.02f;
constexpr float kBulletSpeed = 400.0f;

Entity& fireBullet(Engine& e, const Vec3& from, const Vec3& direction) {
    Entity& b = e.createEntity("Bullet");
    b.transform().setPosition(from);
    b.addComponent<SphereCollider>()->setRadius(kBulletRadius);
    auto* rb = b.addComponent<Rigidbody>();
    rb->setMass(kBulletMass);
    rb->setUseGravity(false);
    rb->setCollisionDetection(CollisionDetection::Continuous);
    rb->setVelocity(direction * kBulletSpeed);
    b.addComponent<HitCounter>();
    return b;
}

// What a figure is made of, each standing at the origin: a static capsule (the practice figure),
// a head-sized sphere, a torso-sized box, and a kinematic body whose two colliders are children
// (a rig), so the collider reported must be the one in the bullet's path.
void buildTargets(Engine& e, int which) {
    switch (which) {
        case 0: {
            Entity& fig = e.createEntity("Capsule");
            auto* cap = fig.addComponent<CapsuleCollider>();
            cap->setCenter({0, 0.9f, 0});
            cap->setRadius(0.35f);
            cap->setHeight(1.8f);
            fig.addComponent<HitCounter>();
            break;
        }
        case 1:
            rstest::ball(e, "Sphere", {0, 1.6f, 0}, 0.14f, false).addComponent<HitCounter>();
            break;
        case 2:
            rstest::box(e, "Box", {0, 1.1f, 0}, {0.55f, 0.55f, 0.3f}).addComponent<HitCounter>();
            break;
        default: {
            Entity& rig = e.createEntity("Rig");
            rig.addComponent<Rigidbody>()->setKinematic(true);
            rig.addComponent<HitCounter>();
            rstest::box(e, "Torso", {0, 1.1f, 0}, {0.55f, 0.55f, 0.3f}, &rig);
            Entity& head = e.createEntity("Head", &rig);
            head.transform().setPosition({0, 1.6f, 0});
            head.addComponent<SphereCollider>()->setRadius(0.14f);
            break;
        }
    }
}

struct Line {
    const char* what;
    int target;
    float height;     // of the shots, flying along +z
    float reach;      // farthest sideways offset that still touches, bullet radius included
    const char* hit;  // the collider the hits must name
    float face;       // z of the surface a straight shot at offset 0 meets
};

TEST(PhysicsFastBodies, EveryBulletTheSolverTurnsReportsOneHitAndNoneIsMissed) {
    const float r = kBulletRadius;
    auto cap = [&](float dy) { return std::sqrt((0.35f + r) * (0.35f + r) - dy * dy); };
    const Line lines[] = {
        {"capsule at the waist", 0, 0.9f, 0.35f + r, "Capsule", -0.35f},
        {"capsule at head height", 0, 1.6f, cap(1.6f - 1.45f), "Capsule", -cap(1.6f - 1.45f) + r},
        {"capsule over the crown", 0, 1.75f, cap(1.75f - 1.45f), "Capsule", -cap(1.75f - 1.45f) + r},
        {"sphere through its middle", 1, 1.6f, 0.14f + r, "Sphere", -0.14f},
        {"box through its middle", 2, 1.1f, 0.275f + r, "Box", -0.15f},
        {"rig's head", 3, 1.6f, 0.14f + r, "Head", -0.14f},
        {"rig's torso", 3, 1.1f, 0.275f + r, "Torso", -0.15f},
    };
    // The last two graze the target with the bullet's rim.
    const float shares[] = {0.0f, 0.3f, -0.3f, 0.6f, -0.6f, 0.85f, -0.85f, 0.97f, -0.97f, 0.995f, -0.995f};
    for (const Line& line : lines) {
        rstest::TestEngine t;
        Engine& e = t.engine();
        buildTargets(e, line.target);
        Entity* targetRoot = e.roots().back();
        auto* targetHits = targetRoot->getComponent<HitCounter>();
        struct Shot {
            std::vector<std::string> enters;
            Vec3 firstPoint{0};
            bool turned = false;
        };
        auto shoot = [&](float x) {
            Entity& b = fireBullet(e, {x, line.height, -12}, {0, 0, 1});
            auto* rb = b.getComponent<Rigidbody>();
            t.frames(8);  // 0.13 s: 53 units, well past the target
            Shot shot{b.getComponent<HitCounter>()->enters, b.getComponent<HitCounter>()->firstPoint,
                      glm::length(rb->velocity() - Vec3(0, 0, kBulletSpeed)) > 1e-3f};
            e.destroyImmediate(b);
            return shot;
        };
        for (float share : shares) {
            const float x = share * line.reach;
            SCOPED_TRACE(std::string(line.what) + ", offset " + std::to_string(x));
            targetHits->enters.clear();
            const Shot shot = shoot(x);
            EXPECT_EQ(shot.enters, std::vector<std::string>{line.hit}) << "one hit, on what was hit";
            EXPECT_EQ(targetHits->enters.size(), 1u) << "and the target hears it once";
            EXPECT_TRUE(shot.turned) << "the solver stopped or turned the bullet";
            if (share == 0.0f && !shot.enters.empty()) {
                EXPECT_NEAR(shot.firstPoint.z, line.face, 0.05f) << "the contact lies on the surface met";
            }
        }
        for (float side : {-1.0f, 1.0f}) {
            const float x = side * (line.reach + 0.02f);
            SCOPED_TRACE(std::string(line.what) + ", a miss at " + std::to_string(x));
            targetHits->enters.clear();
            const Shot shot = shoot(x);
            EXPECT_TRUE(shot.enters.empty());
            EXPECT_TRUE(targetHits->enters.empty());
            EXPECT_FALSE(shot.turned) << "a bullet that touches nothing flies on";
        }
    }
}

}  // namespace
