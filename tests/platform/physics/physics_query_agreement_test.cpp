// The engine's own rays and sweeps against the library's, on a randomised table: scenes of
// spheres, boxes and capsules of every size and orientation (some upright, some on a kinematic
// body's compound, a mesh among them) and casts of every kind through them.
//
// Two checks per case:
//  - the query (tree walk, nearest first) gives exactly what testing every collider in turn
//    gives: the same collider, bit for bit the same distance;
//  - the library agrees within its own tolerance. The library's answer must be the exact answer
//    for some shape between each collider shrunk and grown by e: for rays 0.012 (its ray test
//    stops within a hundredth of a surface), 0.12 against boxes (near an edge it stops farther
//    off); for sweeps 0.01 against spheres and capsules (its time-of-impact search lands up to
//    that far off on grazing hits), 0.045 against boxes (its sweeps round a box's edges by its
//    collision margin, 0.04).
//    So where the nearest collider stays the nearest under that change, the library must name it,
//    at a distance between the two; where no grown collider is met, it must miss; its normal must
//    lie within 2 degrees of the spread of ours over casts shifted sideways by e (a point within
//    e of ours may sit on the next face of a box), within 15 for rays: the library's ray normal
//    points at where its iteration stopped, off the surface, and strays by up to 14 degrees from
//    the surface's own. The cases this leaves open (grazing hits, two colliders about equally
//    near) are counted and must stay few. So are the library's own faults: hits it reports on a
//    box the ray passes clear of (about one case in a hundred thousand).
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <glm/gtx/quaternion.hpp>
#include <limits>
#include <vector>

#include "platform/backend/bullet/bullet_backend.h"
#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"
#include "tests/platform/physics/physics_test_util.h"

using namespace rs;
using namespace rs::physics_detail;

namespace {

constexpr float kRayTolerance = 0.012f;
constexpr float kRayBoxTolerance = 0.12f;
constexpr float kSweepTolerance = 0.01f;
constexpr float kSweepBoxTolerance = 0.045f;
constexpr float kRayNormalMargin = 15.0f;   // degrees
constexpr float kSweepNormalMargin = 2.0f;  // degrees
constexpr float kNoHit = std::numeric_limits<float>::infinity();

struct Tally {
    long cases = 0, skipped = 0, clearHits = 0, clearMisses = 0, open = 0, normalsChecked = 0;
    long treeMismatches = 0, libraryMismatches = 0, libraryFaults = 0;
};

Quat randomTurn(Random& r, int upright) {
    // A third upright, a third turned about y only, a third any way.
    if (upright == 0) return Quat(1, 0, 0, 0);
    if (upright == 1) return glm::angleAxis(r.range(0.0f, 6.283f), Vec3(0, 1, 0));
    return r.rotationUniform();
}

void buildScene(Engine& e, Random& r) {
    auto place = [&](Entity& ent) {
        const float x = r.range(-8.0f, 8.0f), y = r.range(-8.0f, 8.0f), z = r.range(-8.0f, 8.0f);
        ent.transform().setPosition({x, y, z});
        ent.transform().setRotation(randomTurn(r, r.range(0, 3)));
    };
    for (int i = 0; i < 18; ++i) {
        Entity& ent = e.createEntity("S" + std::to_string(i));
        place(ent);
        switch (i % 3) {
            case 0:
                ent.addComponent<SphereCollider>()->setRadius(r.range(0.1f, 1.5f));
                break;
            case 1: {
                const float x = r.range(0.1f, 3.0f), y = r.range(0.1f, 3.0f), z = r.range(0.1f, 3.0f);
                ent.addComponent<BoxCollider>()->setSize({x, y, z});
                break;
            }
            default: {
                auto* cap = ent.addComponent<CapsuleCollider>();
                cap->setRadius(r.range(0.1f, 0.8f));
                cap->setHeight(r.range(0.2f, 4.0f));
                cap->setDirection(r.range(0, 3));
                break;
            }
        }
    }
    // A rig: a kinematic body whose colliders are children (one compound in the library).
    Entity& rig = e.createEntity("Rig");
    place(rig);
    rig.addComponent<Rigidbody>()->setKinematic(true);
    rstest::box(e, "Torso", {0, 0, 0}, {0.6f, 0.8f, 0.3f}, &rig).transform().setLocalPosition({0, 0, 0});
    Entity& head = e.createEntity("Head", &rig);
    head.transform().setLocalPosition({0, 0.7f, 0});
    head.addComponent<SphereCollider>()->setRadius(0.2f);
    // A mesh: the library's narrow phase serves it on both sides.
    Entity& mesh = e.createEntity("Mesh");
    mesh.transform().setPosition({r.range(-6.0f, 6.0f), r.range(-6.0f, 6.0f), r.range(-6.0f, 6.0f)});
    mesh.addComponent<MeshCollider>()->setBoxes(
        {Bounds{{0, 0, 0}, {1, 0.2f, 1.5f}}, Bounds{{2, 0, 0}, {0.5f, 1, 0.5f}}});
}

// The shape grown (grow > 0) or shrunk by `grow`.
ConvexPose changed(const ConvexPose& s, float grow) {
    ConvexPose c = s;
    if (s.kind == ConvexPose::Box)
        c.half = glm::max(s.half + Vec3(grow), Vec3(1e-4f));
    else
        c.radius = std::max(s.radius + grow, 1e-4f);
    return c;
}

struct Answer {
    ColliderRec* rec = nullptr;
    float distance = kNoHit;
    Vec3 normal{0};
};

// Tests every collider in turn: the exact answer, and the nearest with every shape changed by
// its tolerance (`grow` +1 grown, -1 shrunk); per collider, its distance under each.
struct Brute {
    Answer exact, grown, shrunk;
    bool startsInGrown = false;  // the cast starts inside some grown shape
    std::vector<float> grownAt, shrunkAt;
    std::vector<Vec3> grownNormal, shrunkNormal;
};

float tolerance(bool ray, const ConvexPose& s) {
    if (s.kind == ConvexPose::Box) return ray ? kRayBoxTolerance : kSweepBoxTolerance;
    return ray ? kRayTolerance : kSweepTolerance;
}

Brute bruteForce(Backend& be, const Backend::CastForm& form, bool ray) {
    Brute b;
    const auto& recs = be.colliderRecs();
    b.grownAt.assign(recs.size(), kNoHit);
    b.shrunkAt.assign(recs.size(), kNoHit);
    b.grownNormal.assign(recs.size(), Vec3(0));
    b.shrunkNormal.assign(recs.size(), Vec3(0));
    auto keep = [](Answer& a, ColliderRec* rec, float d, const Vec3& n) {
        if (d < a.distance || (d == a.distance && a.rec && rec->serial < a.rec->serial)) a = {rec, d, n};
    };
    for (size_t i = 0; i < recs.size(); ++i) {
        ColliderRec* rec = recs[i].get();
        if (rec->leaf < 0) continue;
        Backend::LeafHit h;
        bool inside;
        const bool got = be.castLeaf(form, *rec, h, inside) && h.distance > 0;
        if (got) keep(b.exact, rec, h.distance, h.normal);
        if (!rec->closedForm) {
            // The library's own test, on both sides: nothing to change.
            if (got) {
                b.grownAt[i] = b.shrunkAt[i] = h.distance;
                b.grownNormal[i] = b.shrunkNormal[i] = h.normal;
                keep(b.grown, rec, h.distance, h.normal);
                keep(b.shrunk, rec, h.distance, h.normal);
            }
            continue;
        }
        const float tol = tolerance(ray, rec->convex);
        CastHit c;
        if (castConvex(form.caster, changed(rec->convex, tol), c, inside) && c.distance > 0) {
            b.grownAt[i] = c.distance;
            b.grownNormal[i] = c.normal;
            keep(b.grown, rec, c.distance, c.normal);
        }
        if (inside) b.startsInGrown = true;
        if (castConvex(form.caster, changed(rec->convex, -tol), c, inside) && c.distance > 0) {
            b.shrunkAt[i] = c.distance;
            b.shrunkNormal[i] = c.normal;
            keep(b.shrunk, rec, c.distance, c.normal);
        }
    }
    return b;
}

// The library's nearest hit through its own world.
struct LibraryRay : btCollisionWorld::RayResultCallback {
    Backend& be;
    ColliderRec* rec = nullptr;
    btVector3 normal;
    explicit LibraryRay(Backend& b) : be(b) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        rec =
            be.colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

struct LibrarySweep : btCollisionWorld::ConvexResultCallback {
    Backend& be;
    ColliderRec* rec = nullptr;
    btVector3 normal;
    explicit LibrarySweep(Backend& b) : be(b) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        rec = be.colliderOf(r.m_hitCollisionObject,
                            r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

float angleDegrees(const Vec3& a, const Vec3& b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * math::kRadToDeg;
}

float pointDistance(const Vec3& p, const ConvexPose& s) {
    if (s.kind == ConvexPose::Box) {
        const Vec3 m = p - s.center;
        const Vec3 l(glm::dot(m, s.axes[0]), glm::dot(m, s.axes[1]), glm::dot(m, s.axes[2]));
        return glm::length(l - glm::clamp(l, -s.half, s.half));
    }
    Vec3 a, b;
    closestSegmentPoints(p, p, s.center - s.axes[0] * s.halfHeight, s.center + s.axes[0] * s.halfHeight, a,
                         b);
    return glm::length(a - b) - s.radius;
}
// Closest approach of a cast's core path to the shape (surface to surface).
float approach(const Backend::CastForm& form, const ConvexPose& s) {
    const Caster& c = form.caster;
    float best = 1e9f;
    for (int i = 0; i <= 4000; ++i) {
        const float t = c.length * static_cast<float>(i) / 4000;
        for (int j = 0; j <= 8; ++j) {
            const Vec3 p = glm::mix(c.a, c.b, static_cast<float>(j) / 8) + c.dir * t;
            best = std::min(best, pointDistance(p, s) - c.radius);
            if (c.a == c.b) break;
        }
    }
    return best;
}

void runCases(long count, Tally& tally) {
    long done = 0;
    for (uint64_t scene = 1; done < count; ++scene) {
        rstest::TestEngine t;
        Engine& e = t.engine();
        PhysicsWorld& w = *PhysicsWorld::of(e);
        Backend& be = w.backend();
        Random r(scene * 7919);
        buildScene(e, r);
        t.frames(1);  // every pose into both worlds
        for (int q = 0; q < 1000 && done < count; ++q, ++done) {
            ++tally.cases;
            const int kind = q % 3;  // ray, sphere, capsule
            const Vec3 origin(r.range(-12.0f, 12.0f), r.range(-12.0f, 12.0f), r.range(-12.0f, 12.0f));
            // Aimed near a collider, so that most casts meet something.
            const auto& all = be.colliderRecs();
            const Vec3 aim =
                all[static_cast<size_t>(r.range(0, static_cast<int>(all.size())))]->collider->bounds().center;
            const Vec3 target = aim + Vec3(r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f));
            // As the queries make it: the brute force must see the very same numbers.
            Vec3 dir = target - origin + Vec3(1e-3f);
            dir = dir / glm::length(dir);
            const float length = r.range(2.0f, 30.0f);
            const float radius = r.range(0.05f, 1.0f);
            const Vec3 half = glm::rotate(randomTurn(r, r.range(0, 3)), Vec3(0, r.range(0.05f, 1.5f), 0));
            const Vec3 p1 = origin - half, p2 = origin + half;
            // Ours.
            RaycastHit hit;
            bool ours = false;
            if (kind == 0)
                ours = w.raycast(origin, dir, hit, length);
            else if (kind == 1)
                ours = w.sphereCast(origin, radius, dir, hit, length);
            else
                ours = w.capsuleCast(p1, p2, radius, dir, hit, length);
            // The same cast as the queries set it up, value for value.
            const Vec3 unit = dir / glm::length(dir);
            btSphereShape ball(radius);
            const float h = glm::length(p2 - p1);
            btCapsuleShape capsule(radius, h);
            btTransform start(btQuaternion::getIdentity(), bt(origin));
            if (kind == 2) start = btPose((p1 + p2) * 0.5f, glm::rotation(Vec3(0, 1, 0), (p2 - p1) / h));
            const Backend::CastForm form = kind == 0 ? Backend::CastForm::ray(origin, unit, length)
                                           : kind == 1
                                               ? Backend::CastForm::sweep(ball, start, unit, length)
                                               : Backend::CastForm::sweep(capsule, start, unit, length);
            const Brute b = bruteForce(be, form, kind == 0);
            // Casts that start in something (grown by the tolerance) are not compared: queries pass
            // through what they start in, the library reports it or not as it falls.
            Collider* in[1];
            if (b.startsInGrown ||
                (kind == 0   ? w.overlapSphere(origin, kRayTolerance, in)
                 : kind == 1 ? w.overlapSphere(origin, radius + kSweepBoxTolerance, in)
                             : w.overlapCapsule(p1, p2, radius + kSweepBoxTolerance, in)) > 0) {
                ++tally.skipped;
                continue;
            }
            // The walk against every collider in turn: the very same answer.
            const bool sameAsBrute = ours ? b.exact.rec && hit.collider.get() == b.exact.rec->collider &&
                                                hit.distance == b.exact.distance
                                          : !b.exact.rec;
            if (!sameAsBrute) {
                ++tally.treeMismatches;
                ADD_FAILURE() << "scene " << scene << " case " << q << " (kind " << kind
                              << "): the walk says " << (ours ? hit.entity()->name() : std::string("nothing"))
                              << " at " << (ours ? hit.distance : kNoHit) << ", the brute force "
                              << (b.exact.rec ? b.exact.rec->collider->entity().name()
                                              : std::string("nothing"))
                              << " at " << b.exact.distance;
            }
            // The library's answer.
            ColliderRec* lib = nullptr;
            float libDistance = kNoHit;
            Vec3 libNormal(0);
            btTransform end = start;
            end.setOrigin(start.getOrigin() + bt(dir * length));
            if (kind == 0) {
                LibraryRay cb(be);
                be.dynamics().rayTest(bt(origin), bt(origin + dir * length), cb);
                if (cb.rec)
                    lib = cb.rec, libDistance = cb.m_closestHitFraction * length, libNormal = rsv(cb.normal);
            } else {
                LibrarySweep cb(be);
                be.dynamics().convexSweepTest(kind == 1 ? static_cast<btConvexShape*>(&ball) : &capsule,
                                              start, end, cb);
                if (cb.rec)
                    lib = cb.rec, libDistance = cb.m_closestHitFraction * length, libNormal = rsv(cb.normal);
            }
            // A library hit on a collider the cast passes clear of by more than the tolerance (the
            // path sampled finely, every point's distance to the shape) is the library's fault: its
            // ray test against boxes gives up, now and then, with the point a quarter unit away.
            if (lib && lib != b.exact.rec && lib->closedForm &&
                approach(form, lib->convex) > tolerance(kind == 0, lib->convex)) {
                ++tally.libraryFaults;
                continue;
            }
            // What the tolerance leaves certain.
            if (!b.grown.rec) {
                ++tally.clearMisses;
                if (lib) {
                    ++tally.libraryMismatches;
                    ADD_FAILURE() << "scene " << scene << " case " << q << ": the library hits "
                                  << lib->collider->entity().name() << " at " << libDistance
                                  << ", ours misses even the grown shapes";
                }
                continue;
            }
            ColliderRec* nearest = b.exact.rec;
            const auto& recs = be.colliderRecs();
            size_t at = 0;
            while (nearest && recs[at].get() != nearest) ++at;
            // Clear: the nearest, shrunk, still comes before every other grown one.
            bool clear = nearest && b.shrunkAt[at] < kNoHit;
            for (size_t i = 0; clear && i < recs.size(); ++i)
                if (i != at && b.grownAt[i] <= b.shrunkAt[at]) clear = false;
            if (!clear) {
                ++tally.open;
                continue;
            }
            ++tally.clearHits;
            const float lo = b.grownAt[at] - 1e-3f * (1 + b.grownAt[at]);
            const float hi = b.shrunkAt[at] + 1e-3f * (1 + b.shrunkAt[at]);
            if (lib != nearest || libDistance < lo || libDistance > hi) {
                ++tally.libraryMismatches;
                ADD_FAILURE() << "scene " << scene << " case " << q << " (kind " << kind << "): ours "
                              << nearest->collider->entity().name() << " at " << b.exact.distance << " ["
                              << b.grownAt[at] << ", " << b.shrunkAt[at] << "], the library "
                              << (lib ? lib->collider->entity().name() : std::string("nothing")) << " at "
                              << libDistance;
                continue;
            }
            // The normal is as sure as the point it is taken at: the library's may come from anywhere
            // within its tolerance of ours, so it is held to the spread of our normals over casts
            // shifted sideways by that much (wide across an edge, narrow on a broad face).
            if (nearest->closedForm) {
                const float tol = tolerance(kind == 0, nearest->convex);
                Vec3 side = glm::cross(unit, std::fabs(unit.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
                side = glm::normalize(side);
                const Vec3 up = glm::cross(unit, side);
                float spread = std::max(angleDegrees(b.grownNormal[at], b.exact.normal),
                                        angleDegrees(b.shrunkNormal[at], b.exact.normal));
                for (const Vec3& shift : {side * tol, -side * tol, up * tol, -up * tol}) {
                    Backend::CastForm moved = form;
                    moved.caster.a += shift;
                    moved.caster.b += shift;
                    CastHit c;
                    bool inside;
                    if (castConvex(moved.caster, nearest->convex, c, inside))
                        spread = std::max(spread, angleDegrees(c.normal, b.exact.normal));
                    else
                        spread = 180;
                }
                ++tally.normalsChecked;
                // The library's ray normal is the direction to where its iteration stopped, up to a
                // hundredth off the surface, not the surface's own: on rays it gets a wider margin.
                if (angleDegrees(libNormal, b.exact.normal) >
                    spread + (kind == 0 ? kRayNormalMargin : kSweepNormalMargin)) {
                    ++tally.libraryMismatches;
                    ADD_FAILURE() << "scene " << scene << " case " << q << " (kind " << kind
                                  << "): normals differ by " << angleDegrees(libNormal, b.exact.normal)
                                  << " degrees (spread " << spread << ") on "
                                  << nearest->collider->entity().name();
                }
            }
            if (tally.libraryMismatches + tally.treeMismatches > 20) return;
        }
    }
}

void report(const Tally& t) {
    std::printf(
        "query agreement: %ld cases, %ld skipped (start inside), %ld clear hits, %ld clear misses, %ld left "
        "open "
        "by the tolerance, %ld normals compared; %ld walk and %ld library disagreements; %ld library "
        "faults\n",
        t.cases, t.skipped, t.clearHits, t.clearMisses, t.open, t.normalsChecked, t.treeMismatches,
        t.libraryMismatches, t.libraryFaults);
}

TEST(PhysicsQueryAgreement, OursAndTheLibrarysAgreeOnARandomisedTable) {
    Tally t;
    runCases(20000, t);
    report(t);
    EXPECT_EQ(t.treeMismatches, 0);
    EXPECT_EQ(t.libraryMismatches, 0);
    const long compared = t.cases - t.skipped;
    EXPECT_GT(t.clearHits, compared / 2) << "most casts meet something clearly";
    EXPECT_LT(t.open, compared / 10) << "the tolerance leaves few cases open";
    EXPECT_LE(t.libraryFaults, compared / 1000);
}

// The same table at a million cases: run it by name (--gtest_also_run_disabled_tests), in a
// release build it takes a minute.
TEST(PhysicsQueryAgreement, DISABLED_AMillionCases) {
    Tally t;
    runCases(1000000, t);
    report(t);
    EXPECT_EQ(t.treeMismatches, 0);
    EXPECT_EQ(t.libraryMismatches, 0);
    EXPECT_LT(t.open, (t.cases - t.skipped) / 10);
    EXPECT_LE(t.libraryFaults, (t.cases - t.skipped) / 10000);
}

}  // namespace
