// Physics through the engine against the same work done with Bullet directly. Each pair is named
// <work>_engine and <work>_raw; the ratio of the two is the cost of the engine's layer.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/module.h"
#include "platform/physics/physics.h"

using namespace rs;

namespace {

// The shared layout: a 60 x 60 floor, 20 boxes, 100 upright capsules (soldiers) and walls around.
struct Layout {
    // Both lists hold centre points. The floor's top is at y = 0, so a box 2.5 high centred at
    // 1.25 stands on it, and a capsule 1.8 high centred at 1.0 spans 0.1 to 1.9, just clear of it.
    std::vector<Vec3> boxes, capsules;
    Layout() {
        // One generator with a fixed seed fills both lists, boxes first, so changing the number of
        // boxes also moves every capsule. The braces below evaluate left to right, which keeps the
        // x and z draws in order.
        Random r(20240601);
        for (int i = 0; i < 20; ++i) boxes.push_back({r.range(-27.0f, 27.0f), 1.25f, r.range(-27.0f, 27.0f)});
        for (int i = 0; i < 100; ++i)
            capsules.push_back({r.range(-28.0f, 28.0f), 1.0f, r.range(-28.0f, 28.0f)});
    }
};
const Layout& layout() {
    // Built on the first call and then shared, so the engine scene and the raw scene read the very
    // same positions.
    static const Layout l;
    return l;
}

// Gives n pairs of origin and unit direction. The seed is fixed, so both halves of a pair of
// benchmarks walk the same list. The callers index it with a mask of 255, so they must ask for
// 256.
std::vector<std::pair<Vec3, Vec3>> rays(int n) {
    Random r(7);
    std::vector<std::pair<Vec3, Vec3>> out;
    for (int i = 0; i < n; ++i) {
        Vec3 from{r.range(-28.0f, 28.0f), 1.6f, r.range(-28.0f, 28.0f)};
        Vec3 to{r.range(-28.0f, 28.0f), 1.3f, r.range(-28.0f, 28.0f)};
        out.push_back({from, glm::normalize(to - from)});
    }
    return out;
}

// Drawn one by one: the order of evaluation of a call's arguments is unspecified.
Vec3 ballStart(Random& r) {
    float x = r.range(-25.0f, 25.0f), y = r.range(1.0f, 8.0f), z = r.range(-25.0f, 25.0f);
    return {x, y, z};
}
Vec3 ballVelocity(Random& r) {
    // The small y range keeps the flight mostly level. After scaling, each ball moves at 40 units
    // a second, or about 0.67 in a step of 1/60, many times its radius of 0.05.
    float x = r.range(-1.0f, 1.0f), y = r.range(-0.2f, 0.2f), z = r.range(-1.0f, 1.0f);
    return glm::normalize(Vec3(x, y, z)) * 40.0f;
}

// The engine is held here by unique_ptr, while the world, balls and walker are plain borrowed
// pointers, usable only as long as the engine lives.
struct EngineScene {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    std::vector<Rigidbody*> balls;
    CharacterController* walker = nullptr;
    explicit EngineScene(bool withBalls = false) {
        EngineConfig cfg;
        cfg.echoLog = false;
        engine = std::make_unique<Engine>(cfg);
        std::string error;
        engine->scenes().loadProject(&error);
        installModules(*engine, ModuleOptions{});
        // The world is looked up after the modules are installed and before the first collider is
        // made.
        world = PhysicsWorld::of(*engine);
        Engine& e = *engine;
        // Takes the centre and the full size. Full bounciness and no friction are meant to let the
        // balls keep their speed when they strike a box.
        auto box = [&](Vec3 p, Vec3 s) {
            Entity& b = e.createEntity("Box");
            b.transform().setPosition(p);
            b.addComponent<BoxCollider>()->setSize(s);
            b.getComponent<BoxCollider>()->setBounciness(1);
            b.getComponent<BoxCollider>()->setFriction(0);
        };
        box({0, -0.5f, 0}, {60, 1, 60});
        // A wall 1 thick centred at 30.5 has its inner face at 30, the edge of the 60-wide floor.
        // The length of 62 reaches 31 on each side, so the corners are closed.
        for (float s : {-1.0f, 1.0f}) {
            box({30.5f * s, 5, 0}, {1, 10, 62});
            box({0, 5, 30.5f * s}, {62, 10, 1});
        }
        for (const Vec3& p : layout().boxes) box(p, {2, 2.5f, 2});
        for (const Vec3& p : layout().capsules) {
            Entity& c = e.createEntity("Capsule");
            c.transform().setPosition(p);
            auto* cap = c.addComponent<CapsuleCollider>();
            cap->setRadius(0.4f);
            cap->setHeight(1.8f);
        }
        if (withBalls) {
            // Each ball draws its start and then its velocity from this one generator. The raw
            // scene uses the same seed and the same order; changing either in one scene alone
            // would give the two different balls.
            Random r(3);
            for (int i = 0; i < 100; ++i) {
                Entity& b = e.createEntity("Ball");
                b.transform().setPosition(ballStart(r));
                auto* s = b.addComponent<SphereCollider>();
                s->setRadius(0.05f);
                s->setBounciness(1);
                s->setFriction(0);
                auto* rb = b.addComponent<Rigidbody>();
                rb->setMass(0.01f);
                rb->setUseGravity(false);
                rb->setAngularDrag(0);
                rb->setCollisionDetection(CollisionDetection::Continuous);
                rb->setVelocity(ballVelocity(r));
                balls.push_back(rb);
            }
        }
        Entity& w = e.createEntity("Walker");
        // Entity height 0.1 plus the controller centre at 0.9 puts the capsule's middle at 1.0,
        // where the raw walker also starts.
        w.transform().setPosition({0, 0.1f, 0});
        walker = w.addComponent<CharacterController>();
        walker->setRadius(0.4f);
        walker->setHeight(1.8f);
        walker->setCenter({0, 0.9f, 0});
        walker->setStepOffset(0);
        // The benchmark's moves are only about 0.033 long, so the threshold is zero to let none
        // fall below it.
        walker->setMinMoveDistance(0);
    }
};

// Bullet keeps plain pointers and owns none of these parts, so member order matters: the
// configuration comes before the dispatcher, and both before the world that is built from them.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> balls;
    btCollisionObject* walker = nullptr;
    btCapsuleShape* walkerShape = nullptr;
    explicit RawScene(bool withBalls = false) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Stepping then refreshes the bounding boxes of active objects only. Static ones keep the
        // box computed when they were added, so anything moved by hand needs its own refresh.
        world.setForceUpdateAllAabbs(false);
        // Takes ownership of the shape and the new object. The transform and shape are set before
        // the object joins the world, because joining computes its bounding box from them.
        auto add = [&](btCollisionShape* s, const btVector3& p, int flags) {
            shapes.emplace_back(s);
            auto* o = new btCollisionObject();
            o->setCollisionShape(s);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            o->setCollisionFlags(flags);
            o->setRestitution(1);
            o->setFriction(0);
            objects.emplace_back(o);
            world.addCollisionObject(o);
            return o;
        };
        auto box = [&](btVector3 p, btVector3 s) {
            // Bullet wants half extents, so a size of 2 x 2.5 x 2 becomes 1 x 1.25 x 1.
            add(new btBoxShape(s * 0.5f), p, btCollisionObject::CF_STATIC_OBJECT);
        };
        box({0, -0.5f, 0}, {60, 1, 60});
        for (float s : {-1.0f, 1.0f}) {
            box({30.5f * s, 5, 0}, {1, 10, 62});
            box({0, 5, 30.5f * s}, {62, 10, 1});
        }
        for (const Vec3& p : layout().boxes) box({p.x, p.y, p.z}, {2, 2.5f, 2});
        // Bullet's capsule height leaves out the round caps: 1.8 in total less two radii of 0.4
        // gives 1.0.
        for (const Vec3& p : layout().capsules)
            add(new btCapsuleShape(0.4f, 1.0f), {p.x, p.y, p.z}, btCollisionObject::CF_STATIC_OBJECT);
        if (withBalls) {
            Random r(3);
            // One shape serves all 100 bodies, so it is stored for deletion once, outside the
            // loop.
            auto* sphere = new btSphereShape(0.05f);
            shapes.emplace_back(sphere);
            for (int i = 0; i < 100; ++i) {
                btVector3 inertia;
                sphere->calculateLocalInertia(0.01f, inertia);
                btRigidBody::btRigidBodyConstructionInfo ci(0.01f, nullptr, sphere, inertia);
                auto* b = new btRigidBody(ci);
                Vec3 p = ballStart(r);
                b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                b->setRestitution(1);
                b->setFriction(0);
                // Continuous collision starts once a step's motion passes 0.025, which 0.67 easily
                // does. The swept sphere of 0.04 fits inside the real radius of 0.05.
                b->setCcdMotionThreshold(0.025f);
                b->setCcdSweptSphereRadius(0.04f);
                objects.emplace_back(b);
                world.addRigidBody(b);
                // Must follow addRigidBody, which gives a dynamic body the world's gravity and
                // would overwrite an earlier zero.
                b->setGravity(btVector3(0, 0, 0));
                Vec3 v = ballVelocity(r);
                b->setLinearVelocity(btVector3(v.x, v.y, v.z));
                balls.push_back(b);
            }
        }
        walkerShape = new btCapsuleShape(0.4f, 1.0f);
        walker = add(walkerShape, {0, 1.0f, 0}, btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    ~RawScene() {
        // Objects are taken out while they still exist. The members declared after the world are
        // destroyed before it, so otherwise the world would be left with pointers to freed
        // objects. Rigid bodies also leave correctly through this call.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

void raycast_engine(benchmark::State& state) {
    EngineScene s;
    auto rs = rays(256);
    RaycastHit hit;
    QueryFilter f;
    f.triggers = QueryTriggers::Ignore;
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // The mask wraps the index, so iteration 256 uses ray 0 again.
        auto& r = rs[i++ & 255];
        hits += s.world->raycast(r.first, r.second, hit, 80, f);
    }
    benchmark::DoNotOptimize(hits);
}

void raycast_raw(benchmark::State& state) {
    RawScene s;
    auto rs = rays(256);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        auto& r = rs[i++ & 255];
        btVector3 from(r.first.x, r.first.y, r.first.z);
        // Bullet takes two end points instead of a direction and a length, so the far end is
        // worked out here, inside the timed loop.
        btVector3 to = from + btVector3(r.second.x, r.second.y, r.second.z) * 80;
        // Made afresh for each ray, because the callback remembers the closest fraction found and
        // would reject farther hits on the next ray.
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        s.world.rayTest(from, to, cb);
        hits += cb.hasHit();
    }
    benchmark::DoNotOptimize(hits);
}

void sphere_cast_engine(benchmark::State& state) {
    EngineScene s;
    auto rs = rays(256);
    RaycastHit hit;
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        auto& r = rs[i++ & 255];
        hits += s.world->sphereCast(r.first, 0.3f, r.second, hit, 20);
    }
    benchmark::DoNotOptimize(hits);
}

void sphere_cast_raw(benchmark::State& state) {
    RawScene s;
    auto rs = rays(256);
    btSphereShape sphere(0.3f);
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        auto& r = rs[i++ & 255];
        btVector3 from(r.first.x, r.first.y, r.first.z);
        btVector3 to = from + btVector3(r.second.x, r.second.y, r.second.z) * 20;
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        // Both transforms have the same rotation, so the sphere is only moved, not turned.
        s.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb);
        hits += cb.hasHit();
    }
    benchmark::DoNotOptimize(hits);
}

void overlap_sphere_engine(benchmark::State& state) {
    EngineScene s;
    auto rs = rays(256);
    // Reused by each query, so the caller allocates nothing inside the loop.
    Collider* out[32];
    size_t i = 0;
    int n = 0;
    for (auto _ : state) n += s.world->overlapSphere(rs[i++ & 255].first, 3.0f, out);
    benchmark::DoNotOptimize(n);
}

void overlap_sphere_raw(benchmark::State& state) {
    RawScene s;
    auto rs = rays(256);
    btSphereShape sphere(3.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    // Bullet calls this for each contact point, so n counts points, not distinct objects, and
    // keeps adding up over all iterations.
    struct Count : btCollisionWorld::ContactResultCallback {
        int n = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            ++n;
            return 0;
        }
    } cb;
    size_t i = 0;
    for (auto _ : state) {
        const Vec3& p = rs[i++ & 255].first;
        // The probe is never added to the world; contactTest finds its neighbours from this
        // transform.
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        s.world.contactTest(&probe, cb);
    }
    benchmark::DoNotOptimize(cb.n);
}

// 100 fast continuous-collision spheres bouncing in the walled arena: one step per iteration.
void step_engine(benchmark::State& state) {
    EngineScene s(true);
    // Calls the physics step directly instead of engine->frame, so only this world's step is
    // timed.
    for (auto _ : state) s.world->onFixedStep(*s.engine, 1.0f / 60.0f);
    state.counters["pairs"] = s.world->stats().contactPairs;
}

void step_raw(benchmark::State& state) {
    RawScene s(true);
    // With zero substeps Bullet makes one step of exactly the given length, with no time
    // accumulator or interpolation.
    for (auto _ : state) s.world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
}

// One controller step: up, across with sliding, down (three sweeps), in a circle among boxes.
void controller_move_engine(benchmark::State& state) {
    EngineScene s;
    s.engine->frame(1.0f / 60.0f);
    int i = 0;
    for (auto _ : state) {
        // Turning 0.01 radians per move of 0.033 makes an unblocked circle of radius about 3.3,
        // closed after some 628 moves.
        float a = static_cast<float>(i++) * 0.01f;
        s.walker->move(Vec3(std::cos(a), 0, std::sin(a)) * (2.0f / 60.0f));
    }
}

void controller_move_raw(benchmark::State& state) {
    RawScene s;
    int i = 0;
    for (auto _ : state) {
        float a = static_cast<float>(i++) * 0.01f;
        btVector3 pos = s.walker->getWorldTransform().getOrigin();
        btVector3 d = btVector3(std::cos(a), 0, std::sin(a)) * (2.0f / 60.0f);
        // The walker is itself in the world and each sweep starts inside it, so without this test
        // it would hit itself at once. The base class still applies the collision filters.
        struct NotMe : btCollisionWorld::ClosestConvexResultCallback {
            btCollisionObject* me;
            NotMe(const btVector3& a, const btVector3& b, btCollisionObject* m)
                : ClosestConvexResultCallback(a, b), me(m) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                return p->m_clientObject != me && ClosestConvexResultCallback::needsCollision(p);
            }
        };
        // Returns the part of the path that is free, from 0 to 1. The normal means something only
        // when the result is below 1.
        auto sweep = [&](const btVector3& from, const btVector3& to, btVector3& normal) {
            NotMe cb(from, to, s.walker);
            s.world.convexSweepTest(s.walkerShape, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), cb);
            normal = cb.m_hitNormalWorld;
            return cb.hasHit() ? cb.m_closestHitFraction : 1.0f;
        };
        // The same sideways pass: a sweep, and on a hit a second one along the surface.
        btVector3 n;
        float f = sweep(pos, pos + d, n);
        pos += d * f;
        if (f < 1) {
            btVector3 rest = d * (1 - f);
            // Removes the part of the leftover move that points into the surface. With rest (0.02,
            // 0, 0.02) and normal (-1, 0, 0) the dot product is -0.02, leaving (0, 0, 0.02) along
            // the wall.
            rest -= n * rest.dot(n);
            float g = sweep(pos, pos + rest, n);
            pos += rest * g;
        }
        s.walker->setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
        // No step runs here and forced updates are off, so the broadphase box has to be brought
        // along by hand.
        s.world.updateSingleAabb(s.walker);
    }
}

}  // namespace

BENCHMARK(raycast_engine);
BENCHMARK(raycast_raw);
BENCHMARK(sphere_cast_engine);
BENCHMARK(sphere_cast_raw);
BENCHMARK(overlap_sphere_engine);
BENCHMARK(overlap_sphere_raw);
BENCHMARK(step_engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(step_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(controller_move_engine);
BENCHMARK(controller_move_raw);
