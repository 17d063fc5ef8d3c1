// The peer scene: soldiers that look, path and walk, and bullets in flight, on a flat arena. Built
// with the engine's entities, components, physics and navigation only, so that the same workload
// written for another engine can be timed against it.
//
//   peer_scene [FOLDER | LAYOUT_FILE] [--soldiers N]
//
// With a folder (the workload's copy beside this file by default) it runs layout_s30, _s100 and
// _s500 in turn, or only the one for --soldiers N. A count with no layout file of its own (1000, to
// see how the cost per soldier grows) takes the largest layout and adds soldiers placed by the
// seeded generator under the layouts' own rules. Each run prints its counts, a hash of every
// soldier's and bullet's final state (equal runs print equal hashes) and then its result line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/module.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"

namespace rs {

// A pooled bullet: notes the first contact it reports.
class PeerBullet : public Component {
public:
    bool hit = false;
    int age = 0;
    void onCollisionEnter(const Collision&) override { hit = true; }
};
RS_COMPONENT(PeerBullet, "PeerBullet") {}

}  // namespace rs

using namespace rs;

namespace {

constexpr int kBullets = 100;
constexpr int kWarmup = 60;
constexpr int kMeasured = 600;
constexpr int kBulletLayer = 20;
constexpr float kDt = 1.0f / 60.0f;

struct Layout {
    std::vector<Vec3> obstacles;
    std::vector<Vec3> soldiers;
};

bool readLayout(const std::string& file, Layout& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, kind;
        s >> tag >> kind;
        if (tag != "layout") continue;
        Vec3 p;
        if (kind == "obstacle" && (s >> p.x >> p.y >> p.z)) out.obstacles.push_back(p);
        int i = 0;
        if (kind == "soldier" && (s >> i >> p.x >> p.y >> p.z)) out.soldiers.push_back(p);
    }
    return !out.soldiers.empty();
}

// Soldiers added to a layout the way the shared layouts place theirs: anywhere on the arena at
// least 8 units from the player, a unit clear of every box's side and of every other soldier.
void extendLayout(Layout& layout, size_t soldiers) {
    Random r(20240601);
    auto clear = [&](const Vec3& p) {
        if (glm::length(Vec2(p.x, p.z)) < 8.0f) return false;
        for (const Vec3& o : layout.obstacles) {
            float dx = std::max(std::fabs(p.x - o.x) - 1.0f, 0.0f),
                  dz = std::max(std::fabs(p.z - o.z) - 1.0f, 0.0f);
            if (dx * dx + dz * dz < 1.0f) return false;
        }
        for (const Vec3& s : layout.soldiers)
            if (glm::length(Vec2(p.x - s.x, p.z - s.z)) < 1.0f) return false;
        return true;
    };
    while (layout.soldiers.size() < soldiers) {
        float x = r.range(-29.0f, 29.0f), z = r.range(-29.0f, 29.0f);
        Vec3 p(x, 0.1f, z);
        if (clear(p)) layout.soldiers.push_back(p);
    }
}

// FNV-1a over the bits of the values, in order.
struct StateHash {
    uint64_t h = 1469598103934665603ull;
    void add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(const Vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
};

struct Counts {
    long rays = 0, visible = 0, paths = 0, moves = 0, fired = 0, hits = 0;
    // Bullets fired again without having reported a contact: slowed by a collision nobody heard
    // of (a missed contact report), or at the end of their life.
    long slowed = 0, expired = 0;
};

struct Soldier {
    CharacterController* cc = nullptr;
    NavMeshPath path;
    size_t next = 0;
};

// Runs the per-frame work inside the fixed step, before the physics step.
class PeerDriver : public Component {
public:
    PhysicsWorld* physics = nullptr;
    NavigationWorld* nav = nullptr;
    Collider* player = nullptr;
    Vec3 playerPos{0};
    std::vector<Soldier> soldiers;
    std::vector<Rigidbody*> bullets;
    std::vector<PeerBullet*> bulletState;
    Counts counts;
    long frame = 0;
    bool counting = false;

    void fixedUpdate() override {
        QueryFilter sight;
        sight.layerMask = kAllLayers & ~(1u << kBulletLayer);
        sight.triggers = QueryTriggers::Ignore;
        const Vec3 chest = playerPos + Vec3(0, 1.3f, 0);
        RaycastHit hit;
        for (size_t i = 0; i < soldiers.size(); ++i) {
            Soldier& s = soldiers[i];
            Vec3 base = s.cc->transform().position();
            // 1. Sight.
            Vec3 eye = base + Vec3(0, 1.6f, 0);
            Vec3 toChest = chest - eye;
            sight.exclude = s.cc;
            bool seen = physics->raycast(eye, toChest, hit, glm::length(toChest), sight) &&
                        hit.collider.get() == player;
            // 2. Path, every 60 frames per soldier, staggered.
            bool plan = (frame + static_cast<long>(i)) % 60 == 0;
            if (plan) {
                Vec3 away = base - playerPos;
                away.y = 0;
                float len = glm::length(away);
                Vec3 goal = playerPos + (len > 1e-4f ? away / len : Vec3(1, 0, 0)) * 3.0f;
                if (nav->calculatePath(base, goal, s.path))
                    s.next = 1;
                else
                    s.next = s.path.corners.size();
            }
            // 3. Walk.
            bool moved = false;
            while (s.next < s.path.corners.size()) {
                Vec3 d = s.path.corners[s.next] - base;
                d.y = 0;
                float dist = glm::length(d);
                if (dist < 0.1f) {
                    ++s.next;
                    continue;
                }
                s.cc->move(d / dist * std::min(2.0f * kDt, dist));
                moved = true;
                break;
            }
            if (counting) {
                ++counts.rays;
                counts.visible += seen;
                counts.paths += plan;
                counts.moves += moved;
            }
        }
        for (size_t b = 0; b < bullets.size(); ++b) {
            PeerBullet& st = *bulletState[b];
            ++st.age;
            if (counting) counts.hits += st.hit;
            const bool slowed = glm::length(bullets[b]->velocity()) < 20.0f;
            bool again = frame == 0 || st.hit || st.age >= 120 || slowed;
            if (counting && frame > 0 && !st.hit) {
                counts.slowed += slowed;
                counts.expired += !slowed && st.age >= 120;
            }
            if (again) fire(b);
        }
        ++frame;
    }

    void fire(size_t b) {
        Rigidbody& rb = *bullets[b];
        PeerBullet& st = *bulletState[b];
        int k = engine().random().range(0, static_cast<int>(soldiers.size()));
        Vec3 base = soldiers[static_cast<size_t>(k)].cc->transform().position();
        Vec3 toward = playerPos - base;
        toward.y = 0;
        float len = glm::length(toward);
        toward = len > 1e-4f ? toward / len : Vec3(1, 0, 0);
        Vec3 from = base + Vec3(0, 1.3f, 0) + toward * 0.6f;
        Vec3 aim = playerPos + Vec3(0, 1.3f, 0) - from;
        rb.setPosition(from);
        rb.setVelocity(glm::normalize(aim) * 40.0f);
        rb.setAngularVelocity(Vec3(0));
        st.hit = false;
        st.age = 0;
        if (counting) ++counts.fired;
    }
};

}  // namespace

RS_COMPONENT(PeerDriver, "PeerDriver") {}

namespace {

// The measured frames on their own, so that an instruction count can be taken of them alone
// (valgrind --tool=callgrind --toggle-collect=*measuredFrames*).
[[gnu::noinline]] void measuredFrames(Engine& engine, std::vector<double>& ms) {
    for (int f = 0; f < kMeasured; ++f) {
        auto a = std::chrono::steady_clock::now();
        engine.frame(kDt);
        auto b = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    }
}

int run(const Layout& layout) {
    EngineConfig cfg;
    cfg.echoLog = false;
    cfg.seed = 20240601;
    Engine engine(cfg);
    std::string error;
    if (!engine.scenes().loadProject(&error)) std::fprintf(stderr, "peer_scene: %s\n", error.c_str());
    installModules(engine, ModuleOptions{});
    engine.time().setFixedDeltaTime(kDt);
    PhysicsWorld* physics = PhysicsWorld::of(engine);
    NavigationWorld* nav = NavigationWorld::of(engine);
    if (!physics || !nav) {
        std::fprintf(stderr, "peer_scene: the engine has no physics or navigation module\n");
        return 1;
    }

    // The arena: floor and boxes under one entity that carries the navigation surface.
    Entity& world = engine.createEntity("World");
    Entity& floor = engine.createEntity("Floor", &world);
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->setSize({60, 1, 60});
    for (const Vec3& p : layout.obstacles) {
        Entity& b = engine.createEntity("Obstacle", &world);
        b.transform().setPosition(p);
        b.addComponent<BoxCollider>()->setSize({2, 2.5f, 2});
    }
    auto* surface = world.addComponent<NavMeshSurface>();
    surface->setCellSize(0.3f);
    surface->setCellHeight(0.2f);
    surface->setAgentRadius(0.4f);
    surface->setAgentHeight(1.8f);
    surface->setAgentMaxClimb(0.9f);

    Entity& player = engine.createEntity("Player");
    auto* playerCapsule = player.addComponent<CapsuleCollider>();
    playerCapsule->setRadius(0.4f);
    playerCapsule->setHeight(1.8f);
    playerCapsule->setCenter({0, 0.9f, 0});

    Entity& driverEntity = engine.createEntity("Driver");
    auto* driver = driverEntity.addComponent<PeerDriver>();
    driver->physics = physics;
    driver->nav = nav;
    driver->player = playerCapsule;
    driver->playerPos = player.transform().position();
    for (const Vec3& p : layout.soldiers) {
        Entity& s = engine.createEntity("Soldier");
        s.transform().setPosition(p);
        auto* cc = s.addComponent<CharacterController>();
        cc->setRadius(0.4f);
        cc->setHeight(1.8f);
        cc->setCenter({0, 0.9f, 0});
        cc->setStepOffset(0);  // they float 0.1 above the floor and never touch it
        cc->setMinMoveDistance(0);
        Soldier soldier;
        soldier.cc = cc;
        soldier.path.corners.reserve(64);
        driver->soldiers.push_back(std::move(soldier));
    }
    // Bullets pass through each other, as in any shooter: two shots fired from one muzzle in the
    // same frame would otherwise start inside each other and collide at once.
    physics->ignoreLayerCollision(kBulletLayer, kBulletLayer);
    for (int i = 0; i < kBullets; ++i) {
        Entity& b = engine.createEntity("Bullet");
        b.setLayer(kBulletLayer);
        b.transform().setPosition({0, -50.0f - static_cast<float>(i), 0});
        b.addComponent<SphereCollider>()->setRadius(0.05f);
        auto* rb = b.addComponent<Rigidbody>();
        rb->setMass(0.01f);
        rb->setDrag(0);
        rb->setAngularDrag(0);
        rb->setUseGravity(false);
        rb->setCollisionDetection(CollisionDetection::Continuous);
        driver->bullets.push_back(rb);
        driver->bulletState.push_back(b.addComponent<PeerBullet>());
    }

    auto t0 = std::chrono::steady_clock::now();
    bool baked = surface->bake();
    double bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!baked) {
        std::fprintf(stderr, "peer_scene: the navigation bake failed\n");
        return 1;
    }

    std::vector<double> ms;
    ms.reserve(kMeasured);
    for (int f = 0; f < kWarmup; ++f) engine.frame(kDt);
    driver->counting = true;
    measuredFrames(engine, ms);
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= static_cast<double>(ms.size());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double p95 = sorted[static_cast<size_t>(0.95 * static_cast<double>(sorted.size() - 1) + 0.5)];
    const Counts& c = driver->counts;
    const int n = static_cast<int>(layout.soldiers.size());
    StateHash hash;
    for (const Soldier& s : driver->soldiers) hash.add(s.cc->transform().position());
    for (Rigidbody* b : driver->bullets) {
        hash.add(b->position());
        hash.add(b->velocity());
    }
    std::printf(
        "counts soldiers=%d rays=%ld visible=%ld paths=%ld moves=%ld bullets_fired=%ld hits=%ld "
        "slowed_unreported=%ld expired=%ld\n",
        n, c.rays, c.visible, c.paths, c.moves, c.fired, c.hits, c.slowed, c.expired);
    std::printf("state hash=%016llx\n", static_cast<unsigned long long>(hash.h));
    std::printf(
        "peer rotorsiege soldiers=%d bullets=%d frames=%d physics_ms_mean=%.4f physics_ms_p95=%.4f "
        "bake_ms=%.3f\n",
        n, kBullets, kMeasured, mean, p95, bakeMs);
    std::fflush(stdout);
    if (size_t errors = engine.log().count(LogLevel::Error))
        std::fprintf(stderr, "peer_scene: %zu error lines in the engine log\n", errors);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string where = ROTORSIEGE_PEER_LAYOUT_DIR;
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--soldiers") == 0 && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: peer_scene [FOLDER | LAYOUT_FILE] [--soldiers N]\n");
            return 0;
        } else
            where = argv[i];
    }
    // Each run: a layout file, and the soldier count to extend it to (0: as it stands).
    std::vector<std::pair<std::string, size_t>> runs;
    std::error_code ec;
    if (fs::is_directory(where, ec)) {
        auto file = [&](int n) {
            return (fs::path(where) / ("layout_s" + std::to_string(n) + ".txt")).string();
        };
        if (only && !fs::exists(file(only), ec)) runs.push_back({file(500), static_cast<size_t>(only)});
        for (int n : {30, 100, 500})
            if (!only || only == n) runs.push_back({file(n), 0});
    } else {
        runs.push_back({where, 0});
    }
    int rc = 0;
    for (const auto& [f, extendTo] : runs) {
        Layout layout;
        if (!readLayout(f, layout)) {
            std::fprintf(stderr, "peer_scene: %s: cannot read a layout with soldiers\n", f.c_str());
            rc = 1;
            continue;
        }
        // The layouts are prefixes of one another: a smaller count takes the first soldiers.
        if (extendTo > layout.soldiers.size())
            extendLayout(layout, extendTo);
        else if (extendTo > 0)
            layout.soldiers.resize(extendTo);
        rc |= run(layout);
    }
    return rc;
}
