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
    std::vector<std::string> triggers;
    Vec3 firstPoint{0}, firstNormal{0}, firstRelative{0};
    void onCollisionEnter(const Collision& c) override {
        if (enters.empty() && c.contactCount() > 0) {
            firstPoint = c.contact(0).point;
            firstNormal = c.contact(0).normal;
            firstRelative = c.relativeVelocity;
        }
        enters.push_back(c.collider() ? c.collider()->entity().name() : "?");
    }
    void onTriggerEnter(Collider& other) override { triggers.push_back(other.entity().name()); }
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
// a head-sized sphere, a torso-sized box, a kinematic body whose two colliders are children (a
// rig), so the collider reported must be the one in the bullet's path, and a torso-sized mesh.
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
        case 3: {
            Entity& rig = e.createEntity("Rig");
            rig.addComponent<Rigidbody>()->setKinematic(true);
            rig.addComponent<HitCounter>();
            rstest::box(e, "Torso", {0, 1.1f, 0}, {0.55f, 0.55f, 0.3f}, &rig);
            Entity& head = e.createEntity("Head", &rig);
            head.transform().setPosition({0, 1.6f, 0});
            head.addComponent<SphereCollider>()->setRadius(0.14f);
            break;
        }
        default: {
            Entity& mesh = e.createEntity("Mesh");
            mesh.addComponent<MeshCollider>()->setBoxes({Bounds{{0, 1.1f, 0}, {0.275f, 0.275f, 0.15f}}});
            mesh.addComponent<HitCounter>();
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
        {"mesh through its middle", 4, 1.1f, 0.275f + r, "Mesh", -0.15f},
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

// How a hit is answered: the bullet stops, or bounces by the pair's bounciness, a body it meets is
// pushed, and the contact comes with its point, normal and relative velocity; a trigger on the way
// is passed through and hears it.
TEST(PhysicsFastBodies, AHitIsAnsweredAsTheLibrarysSolverWould) {
    struct Case {
        const char* what;
        float bounciness;   // of both sides
        bool dynamic;       // the target is a free body of mass 1
        bool triggerFirst;  // a trigger stands in the way
        float bulletAfter;  // the bullet's velocity along its line after the hit
        float targetAfter;  // the target's
    };
    // Against a free body of mass 1 the pair ends moving together: momentum 0.02 x 400 shared.
    const float together = kBulletMass * kBulletSpeed / (1 + kBulletMass);
    const Case cases[] = {
        {"stops on a wall", 0, false, false, 0, 0},
        {"bounces off a bouncy wall", 1, false, false, -kBulletSpeed, 0},
        {"pushes a free box", 0, true, false, together, together},
        {"passes a trigger, then stops", 0, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rstest::TestEngine t;
        Engine& e = t.engine();
        Entity& wall = rstest::box(e, "Wall", {0, 1, 0}, {2, 2, 0.5f});
        wall.getComponent<Collider>()->setBounciness(c.bounciness);
        wall.addComponent<HitCounter>();
        if (c.dynamic) {
            auto* rb = wall.addComponent<Rigidbody>();
            rb->setUseGravity(false);
            rb->setMass(1);
        }
        Entity* trigger = nullptr;
        if (c.triggerFirst) {
            trigger = &rstest::box(e, "Trigger", {0, 1, -3}, {2, 2, 1});
            trigger->getComponent<Collider>()->setTrigger(true);
            trigger->addComponent<HitCounter>();
        }
        Entity& b = fireBullet(e, {0, 1, -10}, {0, 0, 1});
        b.getComponent<Collider>()->setBounciness(c.bounciness);
        auto* hits = b.getComponent<HitCounter>();
        for (int i = 0; i < 60 && hits->enters.empty(); ++i) t.frames(1);
        ASSERT_EQ(hits->enters, std::vector<std::string>{"Wall"});
        EXPECT_EQ(wall.getComponent<HitCounter>()->enters.size(), 1u);
        EXPECT_NEAR(hits->firstPoint.z, -0.25f, 0.01f) << "on the face met";
        EXPECT_NEAR(glm::dot(hits->firstNormal, Vec3(0, 0, -1)), 1.0f, 1e-3f)
            << "from the wall towards the bullet";
        EXPECT_NEAR(hits->firstRelative.z, kBulletSpeed, 1e-2f) << "the bullet's against the wall's, before";
        EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().z, c.bulletAfter, 0.05f);
        if (c.dynamic) {
            EXPECT_NEAR(wall.getComponent<Rigidbody>()->velocity().z, c.targetAfter, 0.05f);
        }
        if (trigger) {
            EXPECT_EQ(trigger->getComponent<HitCounter>()->triggers, std::vector<std::string>{"Bullet"});
            EXPECT_TRUE(trigger->getComponent<HitCounter>()->enters.empty());
        }
        if (c.bulletAfter == 0) {
            EXPECT_NEAR(b.transform().position().z, -0.25f - kBulletRadius, 0.01f)
                << "it stops where it met the wall";
        }
    }
}

}  // namespace

namespace {

// A pooled bullet stays in the world and is only put back at a muzzle and sent off again. Fired
// again into the figure it has just hit, from inside it (a muzzle in a crowd), from just in front
// or from afar, it hears the new hit as a new one: the old touch ends and the new one begins.
TEST(PhysicsFastBodies, APooledBulletFiredAgainIntoWhatItLastHitHearsTheNewHit) {
    struct Case {
        const char* what;
        float z;  // where it is fired again from, along the line of the first shot
    };
    const Case cases[] = {
        {"from inside the figure", -0.2f}, {"from just in front", -1.0f}, {"from afar", -12.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rstest::TestEngine t;
        Engine& e = t.engine();
        buildTargets(e, 0);
        auto* figure = e.roots().back()->getComponent<HitCounter>();
        Entity& b = fireBullet(e, {0, 0.9f, -12}, {0, 0, 1});
        auto* rb = b.getComponent<Rigidbody>();
        auto* hits = b.getComponent<HitCounter>();
        for (int i = 0; i < 8 && hits->enters.empty(); ++i) t.frames(1);
        ASSERT_EQ(hits->enters, std::vector<std::string>{"Capsule"});
        rb->setPosition({0, 0.9f, c.z});
        rb->setVelocity({0, 0, kBulletSpeed});
        t.frames(8);
        EXPECT_EQ(hits->enters, (std::vector<std::string>{"Capsule", "Capsule"}));
        EXPECT_EQ(figure->enters.size(), 2u);
        EXPECT_EQ(hits->exits, std::vector<std::string>{"Capsule"}) << "the first touch ended in between";
        EXPECT_LT(rb->velocity().z, 1.0f) << "and the figure stopped it again";
    }
}

}  // namespace
