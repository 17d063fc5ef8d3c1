// The query tree on its own: leaves that come, go and move, rebuilds, and walks that must find
// what testing every leaf finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/random.h"
#include "platform/physics/detail/aabb_tree.h"

using namespace rs;
using namespace rs::physics_detail;

namespace {

struct Box {
    Vec3 lo, hi;
    int leaf = -1;
};

// Where a ray from `o` along `d` enters the box grown by e (infinity when it misses within len).
float entry(const Vec3& o, const Vec3& d, float len, const Box& b, const Vec3& e) {
    float tmin = 0, tmax = len;
    for (int k = 0; k < 3; ++k) {
        const float lo = b.lo[k] - e[k], hi = b.hi[k] + e[k];
        if (d[k] == 0) {
            if (o[k] < lo || o[k] > hi) return std::numeric_limits<float>::infinity();
            continue;
        }
        float t1 = (lo - o[k]) / d[k], t2 = (hi - o[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
    }
    return tmin <= tmax ? tmin : std::numeric_limits<float>::infinity();
}

Box randomBox(Random& r) {
    const Vec3 c(r.range(-20.0f, 20.0f), r.range(-5.0f, 5.0f), r.range(-20.0f, 20.0f));
    const Vec3 h(r.range(0.05f, 2.0f), r.range(0.05f, 2.0f), r.range(0.05f, 2.0f));
    return {c - h, c + h};
}

TEST(PhysicsAabbTree, WalksFindWhatTestingEveryLeafFinds) {
    Random r(11);
    AabbTree<int> tree;
    std::vector<Box> boxes;
    std::vector<bool> live;
    for (int round = 0; round < 40; ++round) {
        // Come, go and move.
        for (int i = 0; i < 25; ++i) {
            Box b = randomBox(r);
            b.leaf = tree.insert(b.lo, b.hi, static_cast<int>(boxes.size()));
            boxes.push_back(b);
            live.push_back(true);
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!live[i]) continue;
            const int roll = r.range(0, 10);
            if (roll == 0) {
                tree.remove(boxes[i].leaf);
                live[i] = false;
            } else if (roll < 4) {
                const Vec3 step(r.range(-0.3f, 0.3f), r.range(-0.3f, 0.3f), r.range(-0.3f, 0.3f));
                boxes[i].lo += step;
                boxes[i].hi += step;
                tree.move(boxes[i].leaf, boxes[i].lo, boxes[i].hi, 0.1f);
            }
        }
        if (round % 7 == 3) tree.rebuild();
        ASSERT_TRUE(tree.valid()) << "round " << round;
        int count = 0;
        for (bool l : live) count += l;
        ASSERT_EQ(tree.size(), count);

        for (int q = 0; q < 50; ++q) {
            const Vec3 o(r.range(-25.0f, 25.0f), r.range(-6.0f, 6.0f), r.range(-25.0f, 25.0f));
            Vec3 d(r.range(-1.0f, 1.0f), r.range(-0.3f, 0.3f), r.range(-1.0f, 1.0f));
            if (q % 10 == 0) d.y = 0;  // along a plane: a flat axis
            d = glm::normalize(d);
            const float len = r.range(1.0f, 60.0f);
            const Vec3 e = q % 2 ? Vec3(0) : Vec3(0.3f, 0.9f, 0.3f);
            // Every leaf entered, when nothing lowers the limit. A leaf's box in the tree may be
            // larger than its own (the margin of a moved leaf), never smaller.
            std::vector<int> seen;
            tree.cast(o, d, len, e, [&](int id, float&) { seen.push_back(id); });
            std::sort(seen.begin(), seen.end());
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (live[i] && entry(o, d, len, boxes[i], e) <= len) {
                    EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), static_cast<int>(i)))
                        << "round " << round << " query " << q << ": leaf " << i << " not visited";
                }
            }
            // Nearest first: taking each leaf's own box entry as its hit finds the brute force's.
            float best = std::numeric_limits<float>::infinity();
            int nearest = -1;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!live[i]) continue;
                const float t = entry(o, d, len, boxes[i], e);
                if (t < best) best = t, nearest = static_cast<int>(i);
            }
            int found = -1;
            float foundAt = std::numeric_limits<float>::infinity();
            tree.cast(o, d, len, e, [&](int id, float& limit) {
                const float t = entry(o, d, len, boxes[static_cast<size_t>(id)], e);
                if (t < foundAt) foundAt = t, found = id;
                limit = std::min(limit, t);
            });
            EXPECT_EQ(found == -1, nearest == -1);
            if (nearest >= 0) {
                EXPECT_EQ(foundAt, best) << "round " << round << " query " << q;
            }
            // Overlaps.
            const Box probe = randomBox(r);
            std::vector<int> over;
            tree.overlap(probe.lo, probe.hi, [&](int id) { over.push_back(id); });
            std::sort(over.begin(), over.end());
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& b = boxes[i];
                const bool meets = live[i] && b.lo.x <= probe.hi.x && probe.lo.x <= b.hi.x &&
                                   b.lo.y <= probe.hi.y && probe.lo.y <= b.hi.y && b.lo.z <= probe.hi.z &&
                                   probe.lo.z <= b.hi.z;
                if (meets) {
                    EXPECT_TRUE(std::binary_search(over.begin(), over.end(), static_cast<int>(i)));
                }
            }
        }
    }
    // Balanced enough to walk: far below the leaves' count.
    EXPECT_LT(tree.height(), 3 * 12);
}

}  // namespace
