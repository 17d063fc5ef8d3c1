#pragma once
#include "platform/core/detail/internal.h"
// A dynamic tree of boxes for the world's queries: leaves hold one payload each (a collider), inner
// nodes the union of their children, balanced by rotations as leaves come and go. Moving leaves
// carry a margin around their shapes so that small motions leave the tree alone.
//
// Casts walk it nearer child first: nodes wait on a stack with the nearer of two children on top,
// each with where the cast enters its box, and a node whose box starts beyond the nearest hit
// confirmed so far is dropped unopened, so a ray in a crowd tests the few shapes in front of it
// and nothing behind them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/math.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace rs::physics_detail {

template <class Payload>
class AabbTree {
public:
    static constexpr int kNull = -1;

    int insert(const Vec3& lo, const Vec3& hi, Payload payload) {
        const int leaf = allocate();
        Node& n = nodes_[static_cast<size_t>(leaf)];
        n.lo = Vec4(lo, 0);
        n.hi = Vec4(hi, 0);
        n.payload = payload;
        n.height = 0;
        insertLeaf(leaf);
        ++leaves_;
        return leaf;
    }

    void remove(int leaf) {
        removeLeaf(leaf);
        release(leaf);
        --leaves_;
    }

    // Keeps the leaf's box while it still holds lo..hi; otherwise refits it around them with the
    // margin, and around where they will be after `ahead` more (a fast body's next steps).
    // Returns true when the tree changed.
    bool move(int leaf, const Vec3& lo, const Vec3& hi, float margin, const Vec3& ahead = Vec3(0)) {
        Node& n = nodes_[static_cast<size_t>(leaf)];
        if (n.lo.x <= lo.x && n.lo.y <= lo.y && n.lo.z <= lo.z && hi.x <= n.hi.x && hi.y <= n.hi.y &&
            hi.z <= n.hi.z) {
            // A box far larger than needed (a body that moved fast and has slowed) is refitted too.
            const Vec3 fat = (Vec3(n.hi) - Vec3(n.lo)) - (hi - lo) - glm::abs(ahead);
            if (fat.x <= 4 * margin && fat.y <= 4 * margin && fat.z <= 4 * margin) return false;
        }
        removeLeaf(leaf);
        Node& m = nodes_[static_cast<size_t>(leaf)];
        m.lo = Vec4(glm::min(lo, lo + ahead) - Vec3(margin), 0);
        m.hi = Vec4(glm::max(hi, hi + ahead) + Vec3(margin), 0);
        insertLeaf(leaf);
        return true;
    }

    const Payload& payload(int leaf) const { return nodes_[static_cast<size_t>(leaf)].payload; }
    int size() const { return leaves_; }

    // Calls `visit(payload)` for every leaf whose box meets lo..hi.
    template <class Visit>
    void overlap(const Vec3& lo, const Vec3& hi, Visit&& visit) {
        refresh();
        if (root_ == kNull) return;
        stack_.clear();
        stack_.push_back(root_);
        while (!stack_.empty()) {
            const Node& n = nodes_[static_cast<size_t>(stack_.back())];
            stack_.pop_back();
            if (n.lo.x > hi.x || n.lo.y > hi.y || n.lo.z > hi.z || lo.x > n.hi.x || lo.y > n.hi.y ||
                lo.z > n.hi.z)
                continue;
            if (n.isLeaf()) {
                visit(n.payload);
            } else {
                stack_.push_back(n.child1);
                stack_.push_back(n.child2);
            }
        }
    }

    // A cast of the point `from` along the unit `dir`, carrying a box of half size `extents`:
    // `visit(payload, best)` for each leaf whose box it enters before `best` (which starts at
    // `length`; visit lowers it when it confirms a hit), nearer child first. A box entered exactly
    // at `best` is still visited, so that equally near hits can be ordered by the caller.
    template <class Visit>
    void cast(const Vec3& from, const Vec3& dir, float length, const Vec3& extents, Visit&& visit) {
        float best = length;
        cast(from, dir, extents, best, visit);
    }
    // The same, for a walk that goes on from an earlier one (another tree): `best` comes in as
    // the nearest hit so far and goes out lowered by this walk's hits.
    template <class Visit>
    void cast(const Vec3& from, const Vec3& dir, const Vec3& extents, float& best, Visit&& visit) {
        refresh();
        if (root_ == kNull) return;
        const Ray ray(from, dir, extents);
        const float t0 = ray.enter(nodes_[static_cast<size_t>(root_)], best);
        if (t0 > best) return;
        casts_.clear();
        casts_.push_back({t0, root_});
        while (!casts_.empty()) {
            const auto [t, index] = casts_.back();
            casts_.pop_back();
            // The nearest hit so far may have come after this box was queued.
            if (t > best) continue;
            const Node& n = nodes_[static_cast<size_t>(index)];
            if (n.isLeaf()) {
                visit(n.payload, best);
                continue;
            }
            const float t1 = ray.enter(nodes_[static_cast<size_t>(n.child1)], best);
            const float t2 = ray.enter(nodes_[static_cast<size_t>(n.child2)], best);
            // The farther child waits below the nearer one.
            if (t1 <= t2) {
                if (t2 <= best) casts_.push_back({t2, n.child2});
                if (t1 <= best) casts_.push_back({t1, n.child1});
            } else {
                if (t1 <= best) casts_.push_back({t1, n.child1});
                if (t2 <= best) casts_.push_back({t2, n.child2});
            }
        }
    }

    // Builds the inner nodes again from the top, splitting by surface area: the best shape the
    // tree can have for its leaves as they stand. Insertion one by one gives a worse tree, and
    // moving leaves wear it down; leaves keep their ids.
    void rebuild() {
        leafIds_.clear();
        for (size_t i = 0; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            if (n.height < 0) continue;
            if (n.isLeaf())
                leafIds_.push_back(static_cast<int>(i));
            else
                release(static_cast<int>(i));
        }
        root_ = kNull;
        if (leafIds_.empty()) return;
        root_ = build(0, static_cast<int>(leafIds_.size()));
        nodes_[static_cast<size_t>(root_)].parent = kNull;
        changes_ = 0;
    }
    // Changes to the tree's shape since it was last built from the top.
    int changes() const { return changes_; }
    // Walks build the tree again once it has changed some times as often as it has leaves (and at
    // least a few dozen times): rarely for a settled world, now and then for a busy one, whose
    // walks gain most, and always at a cost of a few changes' worth per change.
    void refresh() {
        if (changes_ > std::max(64, patience_ * leaves_)) rebuild();
    }
    // How many changes per leaf the tree takes before it is built again (2 by default).
    void setPatience(int changesPerLeaf) { patience_ = changesPerLeaf; }

    // Height of the tree and a check of its invariants, for the tests.
    int height() const { return root_ == kNull ? 0 : nodes_[static_cast<size_t>(root_)].height; }
    bool valid() const { return root_ == kNull || validate(root_, kNull) >= 0; }

private:
    struct alignas(16) Node {
        Vec4 lo{0}, hi{0};  // w is 0, for the four-wide slab test
        int parent = kNull;
        int child1 = kNull, child2 = kNull;  // child1 doubles as the free list's next
        int height = -1;                     // 0 for a leaf, -1 when free
        Payload payload{};
        bool isLeaf() const { return child2 == kNull; }
    };

    // A ray set up once per cast: the box it carries is added to the nodes' instead of the other
    // way round. An axis it runs along gets a huge finite inverse instead of a branch: its slab
    // then spans everything or nothing, as the start lies between its planes or not.
    struct Ray {
#if defined(__SSE2__)
        __m128 fromLo, fromHi, inv;
        Ray(const Vec3& f, const Vec3& d, const Vec3& e) {
            fromLo = _mm_setr_ps(f.x + e.x, f.y + e.y, f.z + e.z, 0);
            fromHi = _mm_setr_ps(f.x - e.x, f.y - e.y, f.z - e.z, 0);
            inv = _mm_setr_ps(invOf(d.x), invOf(d.y), invOf(d.z), 0);
        }
        // Where the ray enters the node's box, or infinity when it does not before `limit`.
        float enter(const Node& n, float limit) const {
            const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&n.lo.x), fromLo), inv);
            const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(&n.hi.x), fromHi), inv);
            const __m128 near = _mm_min_ps(t1, t2), far = _mm_max_ps(t1, t2);
            const __m128 tmin =
                _mm_max_ss(_mm_max_ss(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(3, 0, 2, 1))),
                           _mm_max_ss(_mm_shuffle_ps(near, near, _MM_SHUFFLE(3, 1, 0, 2)), _mm_setzero_ps()));
            const __m128 tmax =
                _mm_min_ss(_mm_min_ss(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(3, 0, 2, 1))),
                           _mm_min_ss(_mm_shuffle_ps(far, far, _MM_SHUFFLE(3, 1, 0, 2)), _mm_set_ss(limit)));
            const float a = _mm_cvtss_f32(tmin);
            return a <= _mm_cvtss_f32(tmax) ? a : kFar;
        }
#else
        Vec3 fromLo, fromHi, inv;
        Ray(const Vec3& f, const Vec3& d, const Vec3& e) : fromLo(f + e), fromHi(f - e) {
            for (int k = 0; k < 3; ++k) inv[k] = invOf(d[k]);
        }
        float enter(const Node& n, float limit) const {
            float tmin = 0, tmax = limit;
            for (int k = 0; k < 3; ++k) {
                const float t1 = (n.lo[k] - fromLo[k]) * inv[k], t2 = (n.hi[k] - fromHi[k]) * inv[k];
                tmin = std::max(tmin, std::min(t1, t2));
                tmax = std::min(tmax, std::max(t1, t2));
            }
            return tmin <= tmax ? tmin : kFar;
        }
#endif
        static float invOf(float d) {
            return d != 0 ? 1.0f / d : 1e30f;
        }
    };
    static constexpr float kFar = std::numeric_limits<float>::infinity();

    static float perimeter(const Vec4& lo, const Vec4& hi) {
        const Vec4 d = hi - lo;
        return d.x * d.y + d.y * d.z + d.z * d.x;
    }

    int allocate() {
        if (free_ == kNull) {
            nodes_.emplace_back();
            return static_cast<int>(nodes_.size() - 1);
        }
        const int i = free_;
        free_ = nodes_[static_cast<size_t>(i)].child1;
        nodes_[static_cast<size_t>(i)] = Node{};
        return i;
    }

    void release(int i) {
        Node& n = nodes_[static_cast<size_t>(i)];
        n.height = -1;
        n.child1 = free_;
        n.child2 = kNull;
        n.payload = Payload{};
        free_ = i;
    }

    Node& at(int i) {
        return nodes_[static_cast<size_t>(i)];
    }

    void refit(int i) {
        Node& n = at(i);
        const Node& a = at(n.child1);
        const Node& b = at(n.child2);
        n.lo = glm::min(a.lo, b.lo);
        n.hi = glm::max(a.hi, b.hi);
        n.height = 1 + std::max(a.height, b.height);
    }

    int build(int begin, int end) {
        if (end - begin == 1) return leafIds_[static_cast<size_t>(begin)];
        // The axis along which the leaves' centres spread most, cut where the two halves' boxes
        // cost least (surface times count), over a few bins.
        Vec4 clo(kFar), chi(-kFar);
        for (int i = begin; i < end; ++i) {
            const Node& n = at(leafIds_[static_cast<size_t>(i)]);
            const Vec4 c = (n.lo + n.hi) * 0.5f;
            clo = glm::min(clo, c);
            chi = glm::max(chi, c);
        }
        const Vec4 spread = chi - clo;
        const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
        int mid = (begin + end) / 2;
        auto centre = [&](int id) { return (at(id).lo[axis] + at(id).hi[axis]) * 0.5f; };
        if (spread[axis] > 0) {
            constexpr int kBins = 8;
            struct Bin {
                Vec4 lo{kFar}, hi{-kFar};
                int count = 0;
            } bins[kBins];
            const float scale = kBins / spread[axis];
            auto binOf = [&](int id) {
                return std::min(kBins - 1, static_cast<int>((centre(id) - clo[axis]) * scale));
            };
            for (int i = begin; i < end; ++i) {
                const int id = leafIds_[static_cast<size_t>(i)];
                Bin& b = bins[binOf(id)];
                b.lo = glm::min(b.lo, at(id).lo);
                b.hi = glm::max(b.hi, at(id).hi);
                ++b.count;
            }
            // Costs of every cut from both ends at once.
            Vec4 lo(kFar), hi(-kFar);
            float rightCost[kBins];
            int count = 0;
            for (int k = kBins - 1; k > 0; --k) {
                lo = glm::min(lo, bins[k].lo), hi = glm::max(hi, bins[k].hi), count += bins[k].count;
                rightCost[k] = count ? perimeter(lo, hi) * static_cast<float>(count) : 0.0f;
            }
            lo = Vec4(kFar), hi = Vec4(-kFar), count = 0;
            float bestCost = kFar;
            int bestSplit = -1;
            for (int split = 1; split < kBins; ++split) {
                const Bin& b = bins[split - 1];
                lo = glm::min(lo, b.lo), hi = glm::max(hi, b.hi), count += b.count;
                if (!count || count == end - begin) continue;
                const float cost = perimeter(lo, hi) * static_cast<float>(count) + rightCost[split];
                if (cost < bestCost) bestCost = cost, bestSplit = split;
            }
            if (bestSplit > 0) {
                auto* first = leafIds_.data() + begin;
                auto* cut = std::partition(first, leafIds_.data() + end,
                                           [&](int id) { return binOf(id) < bestSplit; });
                mid = begin + static_cast<int>(cut - first);
            }
        }
        if (mid == begin || mid == end) mid = (begin + end) / 2;
        const int a = build(begin, mid), b = build(mid, end);
        const int parent = allocate();
        Node& p = at(parent);
        p.child1 = a;
        p.child2 = b;
        at(a).parent = parent;
        at(b).parent = parent;
        refit(parent);
        return parent;
    }

    void insertLeaf(int leaf) {
        ++changes_;
        if (root_ == kNull) {
            root_ = leaf;
            at(leaf).parent = kNull;
            return;
        }
        const Vec4 lo = at(leaf).lo, hi = at(leaf).hi;
        // The sibling that adds least surface, by the usual greedy descent.
        int index = root_;
        while (!at(index).isLeaf()) {
            const Node& n = at(index);
            const float area = perimeter(n.lo, n.hi);
            const float combined = perimeter(glm::min(n.lo, lo), glm::max(n.hi, hi));
            const float cost = 2 * combined;
            const float inherited = 2 * (combined - area);
            auto childCost = [&](int c) {
                const Node& m = at(c);
                const float grown = perimeter(glm::min(m.lo, lo), glm::max(m.hi, hi));
                return (m.isLeaf() ? grown : grown - perimeter(m.lo, m.hi)) + inherited;
            };
            const float c1 = childCost(n.child1), c2 = childCost(n.child2);
            if (cost < c1 && cost < c2) break;
            index = c1 <= c2 ? n.child1 : n.child2;
        }
        const int sibling = index;
        const int parent = allocate();  // may move the nodes: take references only after
        const int oldParent = at(sibling).parent;
        Node& p = at(parent);
        p.parent = oldParent;
        p.child1 = sibling;
        p.child2 = leaf;
        at(sibling).parent = parent;
        at(leaf).parent = parent;
        if (oldParent == kNull) {
            root_ = parent;
        } else if (at(oldParent).child1 == sibling) {
            at(oldParent).child1 = parent;
        } else {
            at(oldParent).child2 = parent;
        }
        for (int i = parent; i != kNull; i = at(i).parent) {
            i = balance(i);
            refit(i);
        }
    }

    void removeLeaf(int leaf) {
        ++changes_;
        if (leaf == root_) {
            root_ = kNull;
            return;
        }
        const int parent = at(leaf).parent;
        const int grand = at(parent).parent;
        const int sibling = at(parent).child1 == leaf ? at(parent).child2 : at(parent).child1;
        if (grand == kNull) {
            root_ = sibling;
            at(sibling).parent = kNull;
            release(parent);
            return;
        }
        if (at(grand).child1 == parent)
            at(grand).child1 = sibling;
        else
            at(grand).child2 = sibling;
        at(sibling).parent = grand;
        release(parent);
        for (int i = grand; i != kNull; i = at(i).parent) {
            i = balance(i);
            refit(i);
        }
    }

    // One rotation when a node's children differ in height by more than one; returns the node now
    // in its place.
    int balance(int iA) {
        Node& A = at(iA);
        if (A.isLeaf() || A.height < 2) return iA;
        const int iB = A.child1, iC = A.child2;
        const int diff = at(iC).height - at(iB).height;
        if (diff > 1) return rotate(iA, iC, false);
        if (diff < -1) return rotate(iA, iB, true);
        return iA;
    }

    // Lifts `iUp` (a child of iA) into iA's place; iA keeps iUp's lower child and its own other one.
    int rotate(int iA, int iUp, bool upIsFirst) {
        Node& A = at(iA);
        Node& U = at(iUp);
        const int iF = U.child1, iG = U.child2;
        U.child1 = iA;
        U.parent = A.parent;
        A.parent = iUp;
        if (U.parent == kNull)
            root_ = iUp;
        else if (at(U.parent).child1 == iA)
            at(U.parent).child1 = iUp;
        else
            at(U.parent).child2 = iUp;
        const bool fTaller = at(iF).height > at(iG).height;
        const int keep = fTaller ? iF : iG, give = fTaller ? iG : iF;
        U.child2 = keep;
        if (upIsFirst)
            A.child1 = give;
        else
            A.child2 = give;
        at(give).parent = iA;
        refit(iA);
        refit(iUp);
        return iUp;
    }

    int validate(int i, int parent) const {
        const Node& n = nodes_[static_cast<size_t>(i)];
        if (n.parent != parent) return -1;
        if (n.isLeaf()) return n.height == 0 ? 0 : -1;
        const Node& a = nodes_[static_cast<size_t>(n.child1)];
        const Node& b = nodes_[static_cast<size_t>(n.child2)];
        if (glm::min(a.lo, b.lo) != n.lo || glm::max(a.hi, b.hi) != n.hi) return -1;
        const int ha = validate(n.child1, i), hb = validate(n.child2, i);
        if (ha < 0 || hb < 0 || n.height != 1 + std::max(ha, hb)) return -1;
        return n.height;
    }

    std::vector<Node> nodes_;
    int root_ = kNull;
    int free_ = kNull;
    int leaves_ = 0;
    int changes_ = 0;
    int patience_ = 2;
    std::vector<int> stack_;
    std::vector<int> leafIds_;
    std::vector<std::pair<float, int>> casts_;
};

}  // namespace rs::physics_detail
