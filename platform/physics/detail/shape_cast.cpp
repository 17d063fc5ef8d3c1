// Closed-form casts. Every test works relative to the target, so that the figures stay small
// whatever the world coordinates, and returns the first distance at which the caster grown into
// its Minkowski sum with the target takes in the caster's reference point.
#include "platform/physics/detail/shape_cast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rs::physics_detail {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
    const float l2 = dot(v, v);
    return l2 > 1e-24f ? v / std::sqrt(l2) : fallback;
}

// A point moving from `o` along the unit `d` for `len` against the ball of radius r at c. The point
// starts outside the ball (the callers check).
bool pointBall(const Vec3& o, const Vec3& d, float len, const Vec3& c, float r, float& t) {
    const Vec3 m = o - c;
    const float b = dot(m, d);
    // The perpendicular part, not b^2 - c: far from the ball the difference would cancel.
    const Vec3 q = m - d * b;
    const float h2 = r * r - dot(q, q);
    if (h2 < 0) return false;
    t = -b - std::sqrt(h2);
    return t >= 0 && t <= len;
}

// A point against the capsule around q0-q1 (a ball when they are equal). On a hit `t` is the
// distance and `core` the point of the segment the contact lies over.
bool pointCapsule(const Vec3& o, const Vec3& d, float len, const Vec3& q0, const Vec3& q1, float r, float& t,
                  Vec3& core, bool& inside) {
    const Vec3 axis = q1 - q0;
    const float l2 = dot(axis, axis);
    const Vec3 m = o - q0;
    {
        const float s = l2 > 0 ? std::clamp(dot(m, axis) / l2, 0.0f, 1.0f) : 0.0f;
        const Vec3 e = m - axis * s;
        if (dot(e, e) < r * r) {
            inside = true;
            return false;
        }
    }
    if (l2 > 1e-12f) {
        const float l = std::sqrt(l2);
        const Vec3 u = axis / l;
        const float md = dot(m, u), dd = dot(d, u);
        const Vec3 mp = m - u * md, dp = d - u * dd;
        const float a = dot(dp, dp);
        if (a > 1e-12f) {
            // The infinite cylinder first: a ray that misses it misses the capsule.
            const float tc = -dot(mp, dp) / a;
            const Vec3 q = mp + dp * tc;
            const float h2 = r * r - dot(q, q);
            if (h2 < 0) return false;
            const float tw = tc - std::sqrt(h2 / a);
            const float s = md + dd * tw;
            if (s >= 0 && s <= l) {
                if (tw < 0 || tw > len) return false;
                t = tw;
                core = q0 + u * s;
                return true;
            }
        } else if (dot(mp, mp) > r * r) {
            return false;  // along the axis, beside the cylinder
        }
    }
    // Through an end cap.
    float best = kInf, tb;
    if (pointBall(o, d, len, q0, r, tb)) best = tb, core = q0;
    if (l2 > 0 && pointBall(o, d, len, q1, r, tb) && tb < best) best = tb, core = q1;
    if (best == kInf) return false;
    t = best;
    return true;
}

// A point against the upright capsule around (0, -h, 0)-(0, h, 0): the same test as pointCapsule's,
// with the axis known.
bool uprightCapsule(const Vec3& o, const Vec3& d, float len, float h, float r, float& t, bool& inside) {
    const float level2 = o.x * o.x + o.z * o.z;
    {
        const float dy = std::max(std::fabs(o.y) - h, 0.0f);
        if (level2 + dy * dy < r * r) {
            inside = true;
            return false;
        }
    }
    const float a = d.x * d.x + d.z * d.z;
    if (a > 1e-12f) {
        const float tc = -(o.x * d.x + o.z * d.z) / a;
        const float qx = o.x + d.x * tc, qz = o.z + d.z * tc;
        const float h2 = r * r - (qx * qx + qz * qz);
        if (h2 < 0) return false;
        const float tw = tc - std::sqrt(h2 / a);
        const float y = o.y + d.y * tw;
        if (y >= -h && y <= h) {
            if (tw < 0 || tw > len) return false;
            t = tw;
            return true;
        }
    } else if (level2 > r * r) {
        return false;
    }
    float best = kInf, tb;
    if (pointBall(o, d, len, Vec3(0, -h, 0), r, tb)) best = tb;
    if (h > 0 && pointBall(o, d, len, Vec3(0, h, 0), r, tb) && tb < best) best = tb;
    if (best == kInf) return false;
    t = best;
    return true;
}

// The local box of half extents h, entered by a point from `o` (local) along `d` (local). The
// slab test; returns the entry distance (may be negative: the point starts inside) and the axis
// it enters through, or false when the line misses the box or the box lies behind.
bool slabs(const Vec3& o, const Vec3& d, const Vec3& h, float len, float& tmin, int& axis) {
    tmin = -kInf;
    float tmax = kInf;
    axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < -h[k] || o[k] > h[k]) return false;
            continue;
        }
        const float inv = 1.0f / d[k];
        float t1 = (-h[k] - o[k]) * inv, t2 = (h[k] - o[k]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) tmin = t1, axis = k;
        tmax = std::min(tmax, t2);
        if (tmin > tmax || tmax < 0 || tmin > len) return false;
    }
    return axis >= 0 || tmin <= 0;
}

struct LocalBox {
    Vec3 center, axes[3], half;
    bool aligned;
    Vec3 toLocal(const Vec3& p) const {
        const Vec3 m = p - center;
        return aligned ? m : Vec3(dot(m, axes[0]), dot(m, axes[1]), dot(m, axes[2]));
    }
    Vec3 dirToLocal(const Vec3& v) const {
        return aligned ? v : Vec3(dot(v, axes[0]), dot(v, axes[1]), dot(v, axes[2]));
    }
    Vec3 toWorld(const Vec3& p) const {
        return aligned ? center + p : center + axes[0] * p.x + axes[1] * p.y + axes[2] * p.z;
    }
    Vec3 dirToWorld(const Vec3& v) const {
        return aligned ? v : axes[0] * v.x + axes[1] * v.y + axes[2] * v.z;
    }
};

// A point (local) against the box of half extents h grown by r (a rounded box when r > 0). On a
// hit: distance, and the local normal and point of contact on the box itself.
bool pointBox(const Vec3& o, const Vec3& d, float len, const Vec3& h, float r, float& t, Vec3& normal,
              Vec3& point, bool& inside) {
    float tmin;
    int axis;
    if (!slabs(o, d, h + Vec3(r), len, tmin, axis)) return false;
    if (r <= 0) {
        if (tmin < 0 || axis < 0) {
            inside = true;
            return false;
        }
        t = tmin;
        normal = Vec3(0);
        normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
        point = o + d * t;
        return true;
    }
    // Where the grown box is entered (or the start, inside it) tells which part of the rounded box
    // can be met: a face, the cylinder around an edge, or the three around a corner.
    const float t0 = std::max(tmin, 0.0f);
    const Vec3 p = o + d * t0;
    int out = 0, lastOut = -1;
    for (int k = 0; k < 3; ++k)
        if (p[k] < -h[k] || p[k] > h[k]) ++out, lastOut = k;
    if (out <= 1) {
        if (tmin < 0) {
            inside = true;
            return false;
        }
        t = tmin;
        normal = Vec3(0);
        const int k = lastOut >= 0 ? lastOut : axis;
        normal[k] = p[k] > 0 ? 1.0f : -1.0f;
        point = glm::clamp(p, -h, h);
        return true;
    }
    Vec3 corner;
    for (int k = 0; k < 3; ++k) corner[k] = p[k] < 0 ? -h[k] : h[k];
    float best = kInf;
    Vec3 bestCore(0);
    for (int k = 0; k < 3; ++k) {
        const bool isOut = p[k] < -h[k] || p[k] > h[k];
        // An edge region: the one edge along the axis the point is level with; a corner region:
        // the three edges from the corner.
        if (out == 2 && isOut) continue;
        Vec3 e0 = corner, e1 = corner;
        e0[k] = -h[k];
        e1[k] = h[k];
        float te;
        Vec3 core;
        if (pointCapsule(o, d, len, e0, e1, r, te, core, inside) && te < best) best = te, bestCore = core;
        if (inside) return false;
    }
    if (best == kInf) return false;
    t = best;
    point = bestCore;
    normal = unitOr(o + d * t - bestCore, -d);
    return true;
}

// The segment p0-p1 moving along d against the segment q0-q1, as touching when closer than r
// (capsule against capsule). Relative to q0. On a hit: distance only; the caller finds the points.
bool segmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& d, float len, const Vec3& q0, const Vec3& q1,
                    float r, float& t, bool& inside) {
    const Vec3 e1 = q1 - q0, e2 = p1 - p0;
    const float l1 = dot(e1, e1), l2 = dot(e2, e2);
    const Vec3 n = glm::cross(e1, e2);
    const float nn = dot(n, n);
    Vec3 core;
    // Displacements x with |(P + x) - Q| <= r form the parallelogram Q - P, grown by r. Parallel
    // (or point-like) segments make it a segment, and the test a capsule's.
    if (nn <= 1e-10f * l1 * l2 || l1 < 1e-12f || l2 < 1e-12f) {
        if (l2 < 1e-12f) return pointCapsule(p0, d, len, q0, q1, r, t, core, inside);
        if (l1 < 1e-12f) return pointCapsule(Vec3(0), d, len, q0 - p1, q0 - p0, r, t, core, inside);
        // Along the common line: the extreme ones of the four corner differences.
        const Vec3 u = e1 / std::sqrt(l1);
        const Vec3 c[4] = {q0 - p0, q1 - p0, q0 - p1, q1 - p1};
        int lo = 0, hi = 0;
        for (int i = 1; i < 4; ++i) {
            if (dot(c[i], u) < dot(c[lo], u)) lo = i;
            if (dot(c[i], u) > dot(c[hi], u)) hi = i;
        }
        return pointCapsule(Vec3(0), d, len, c[lo], c[hi], r, t, core, inside);
    }
    {
        Vec3 a, b;
        closestSegmentPoints(p0, p1, q0, q1, a, b);
        if (dot(a - b, a - b) < r * r) {
            inside = true;
            return false;
        }
    }
    // The flat faces of the grown parallelogram first: the slab of thickness 2r around its plane.
    const Vec3 c0 = q0 - p0, f = -e2;
    const Vec3 un = n / std::sqrt(nn);
    const float dn = dot(d, un), cn = dot(c0, un);
    if (std::fabs(dn) > 1e-12f) {
        const float side = dn > 0 ? -1.0f : 1.0f;  // the face turned towards the start
        const float ts = (cn + side * r) / dn;
        if (ts >= 0 && ts <= len) {
            const Vec3 x = d * ts - c0 - un * (side * r);
            const float a11 = l1, a12 = dot(e1, f), a22 = l2, b1 = dot(x, e1), b2 = dot(x, f);
            const float det = a11 * a22 - a12 * a12;
            const float alpha = (b1 * a22 - b2 * a12) / det, beta = (a11 * b2 - a12 * b1) / det;
            if (alpha >= 0 && alpha <= 1 && beta >= 0 && beta <= 1) {
                t = ts;
                return true;
            }
        }
    }
    // Otherwise round one of its four edges.
    const Vec3 corners[4] = {c0, c0 + e1, c0 + e1 + f, c0 + f};
    float best = kInf;
    for (int i = 0; i < 4; ++i) {
        float te;
        bool in = false;
        if (pointCapsule(Vec3(0), d, len, corners[i], corners[(i + 1) & 3], r, te, core, in) && te < best)
            best = te;
    }
    if (best == kInf) return false;
    t = best;
    return true;
}

// Closest point of the local box to a local point.
Vec3 clampToBox(const Vec3& p, const Vec3& h) {
    return glm::clamp(p, -h, h);
}

// The segment a-b (local to the box) moving along d against the box grown by r. On a hit: the
// distance, and the local normal and point of contact on the box.
bool segmentBox(const Vec3& a, const Vec3& b, const Vec3& d, float len, const Vec3& h, float r, float& t,
                Vec3& normal, Vec3& point, bool& inside) {
    const Vec3 w = b - a;
    const float w2 = dot(w, w);
    // Along one of the box's axes the segment only makes the box longer.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        if (w[i] * w[i] + w[j] * w[j] <= 1e-12f * w2) {
            Vec3 grown = h;
            grown[k] += std::fabs(w[k]) * 0.5f;
            if (!pointBox((a + b) * 0.5f, d, len, grown, r, t, normal, point, inside)) return false;
            point[k] = std::clamp(point[k], -h[k], h[k]);
            return true;
        }
    }
    // A segment that crosses the box overlaps it.
    {
        float tmin;
        int axis;
        const float wl = std::sqrt(w2);
        if (slabs(a, w / wl, h, wl, tmin, axis) && tmin <= wl) {
            inside = true;
            return false;
        }
    }
    // Otherwise the first contact is one end against the box, or the segment against an edge.
    float best = kInf, te;
    Vec3 n, q;
    if (pointBox(a, d, len, h, r, te, n, q, inside) && te < best) best = te, normal = n, point = q;
    if (inside) return false;
    if (pointBox(b, d, len, h, r, te, n, q, inside) && te < best) best = te, normal = n, point = q;
    if (inside) return false;
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 4; ++s) {
            const int i = (k + 1) % 3, j = (k + 2) % 3;
            Vec3 e0, e1;
            e0[i] = e1[i] = s & 1 ? h[i] : -h[i];
            e0[j] = e1[j] = s & 2 ? h[j] : -h[j];
            e0[k] = -h[k];
            e1[k] = h[k];
            // An edge both of whose faces look away from the motion cannot be met first.
            const float di = d[i] * (s & 1 ? 1.0f : -1.0f), dj = d[j] * (s & 2 ? 1.0f : -1.0f);
            if (di > 0 && dj > 0) continue;
            if (segmentSegment(a, b, d, len, e0, e1, r, te, inside) && te < best) {
                best = te;
                Vec3 onSeg, onEdge;
                closestSegmentPoints(a + d * te, b + d * te, e0, e1, onSeg, onEdge);
                point = onEdge;
                normal = unitOr(onSeg - onEdge, -d);
            }
            if (inside) return false;
        }
    if (best == kInf) return false;
    t = best;
    return true;
}

// Squared distance of segment a-b (local) to the box of half extents h.
float segmentBoxDistance2(const Vec3& a, const Vec3& b, const Vec3& h) {
    const Vec3 w = b - a;
    const float w2 = dot(w, w);
    if (w2 > 1e-12f) {
        float tmin;
        int axis;
        const float wl = std::sqrt(w2);
        if (slabs(a, w / wl, h, wl, tmin, axis) && tmin <= wl) return 0;
    }
    auto d2 = [&](const Vec3& p) {
        const Vec3 q = p - clampToBox(p, h);
        return dot(q, q);
    };
    float best = std::min(d2(a), d2(b));
    if (w2 <= 1e-12f) return best;
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 4; ++s) {
            const int i = (k + 1) % 3, j = (k + 2) % 3;
            Vec3 e0, e1;
            e0[i] = e1[i] = s & 1 ? h[i] : -h[i];
            e0[j] = e1[j] = s & 2 ? h[j] : -h[j];
            e0[k] = -h[k];
            e1[k] = h[k];
            Vec3 p, q;
            closestSegmentPoints(a, b, e0, e1, p, q);
            best = std::min(best, dot(p - q, p - q));
        }
    return best;
}

void capsuleEnds(const ConvexPose& s, Vec3& q0, Vec3& q1) {
    q0 = s.center - s.axes[0] * s.halfHeight;
    q1 = s.center + s.axes[0] * s.halfHeight;
}

}  // namespace

ConvexPose ConvexPose::sphere(const Vec3& center, float radius) {
    ConvexPose p;
    p.kind = Sphere;
    p.aligned = true;
    p.center = center;
    p.radius = radius;
    return p;
}

ConvexPose ConvexPose::box(const Vec3& center, const Vec3 axes[3], const Vec3& half) {
    ConvexPose p;
    p.kind = Box;
    p.center = center;
    p.half = half;
    for (int k = 0; k < 3; ++k) p.axes[k] = axes[k];
    p.aligned = axes[0] == Vec3(1, 0, 0) && axes[1] == Vec3(0, 1, 0) && axes[2] == Vec3(0, 0, 1);
    return p;
}

ConvexPose ConvexPose::capsule(const Vec3& center, const Vec3& axis, float halfHeight, float radius) {
    ConvexPose p;
    p.kind = Capsule;
    p.center = center;
    p.axes[0] = axis;
    p.halfHeight = halfHeight;
    p.radius = radius;
    p.aligned = axis.x == 0 && axis.z == 0;
    return p;
}

void ConvexPose::bounds(Vec3& lo, Vec3& hi) const {
    Vec3 e;
    switch (kind) {
        case Sphere:
            e = Vec3(radius);
            break;
        case Capsule:
            e = glm::abs(axes[0]) * halfHeight + Vec3(radius);
            break;
        case Box:
            e = aligned
                    ? half
                    : glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
            break;
    }
    lo = center - e;
    hi = center + e;
}

Vec3 Caster::extents() const {
    return glm::abs(b - a) * 0.5f + Vec3(radius);
}

void closestSegmentPoints(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& onP,
                          Vec3& onQ) {
    const Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        // Two points.
    } else if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments: any point of the overlap will do; take the middle of it.
            if (denom > 1e-6f * a * e) {
                s = std::clamp((b * f - c * e) / denom, 0.0f, 1.0f);
            } else {
                const float lo = std::clamp(-c / a, 0.0f, 1.0f), hi = std::clamp((b - c) / a, 0.0f, 1.0f);
                s = (std::min(lo, hi) + std::max(lo, hi)) * 0.5f;
            }
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
}

bool castConvex(const Caster& c, const ConvexPose& s, CastHit& hit, bool& inside) {
    inside = false;
    const bool isPoint = c.a == c.b;
    float t = 0;
    switch (s.kind) {
        case ConvexPose::Sphere:
        case ConvexPose::Capsule: {
            Vec3 q0 = s.center, q1 = s.center;
            if (s.kind == ConvexPose::Capsule) capsuleEnds(s, q0, q1);
            const float r = c.radius + s.radius;
            // Relative to the target's middle, to keep the figures small.
            const Vec3 base = s.center;
            const bool upright = c.a.x == c.b.x && c.a.z == c.b.z;
            if (upright && (s.kind == ConvexPose::Sphere || s.aligned)) {
                // Both upright (characters, or a ray or a ball against one): their sum is an
                // upright capsule as tall as both cores together.
                const float h =
                    std::fabs(c.b.y - c.a.y) * 0.5f + (s.kind == ConvexPose::Capsule ? s.halfHeight : 0.0f);
                if (!uprightCapsule((c.a + c.b) * 0.5f - base, c.dir, c.length, h, r, t, inside))
                    return false;
            } else if (isPoint) {
                Vec3 core;
                if (!pointCapsule(c.a - base, c.dir, c.length, q0 - base, q1 - base, r, t, core, inside))
                    return false;
            } else if (!segmentSegment(c.a - base, c.b - base, c.dir, c.length, q0 - base, q1 - base, r, t,
                                       inside)) {
                return false;
            }
            Vec3 onP, onQ;
            closestSegmentPoints(c.a + c.dir * t, c.b + c.dir * t, q0, q1, onP, onQ);
            hit.distance = t;
            hit.normal = unitOr(onP - onQ, -c.dir);
            hit.point = onQ + hit.normal * s.radius;
            return true;
        }
        case ConvexPose::Box: {
            const LocalBox box{s.center, {s.axes[0], s.axes[1], s.axes[2]}, s.half, s.aligned};
            const Vec3 a = box.toLocal(c.a), d = box.dirToLocal(c.dir);
            Vec3 normal, point;
            if (isPoint) {
                if (!pointBox(a, d, c.length, s.half, c.radius, t, normal, point, inside)) return false;
            } else {
                if (!segmentBox(a, box.toLocal(c.b), d, c.length, s.half, c.radius, t, normal, point, inside))
                    return false;
            }
            hit.distance = t;
            hit.normal = box.dirToWorld(normal);
            hit.point = box.toWorld(point);
            return true;
        }
    }
    return false;
}

bool pushOut(const Vec3& center, float radius, const ConvexPose& s, Vec3& normal, Vec3& point, float& depth) {
    if (s.kind == ConvexPose::Box) {
        const LocalBox box{s.center, {s.axes[0], s.axes[1], s.axes[2]}, s.half, s.aligned};
        const Vec3 p = box.toLocal(center);
        const Vec3 q = clampToBox(p, s.half);
        const Vec3 out = p - q;
        const float d2 = dot(out, out);
        Vec3 n;
        if (d2 > 0) {
            const float d = std::sqrt(d2);
            if (d >= radius) return false;
            n = out / d;
            depth = radius - d;
            point = q;
        } else {
            // The centre inside the box: out through the nearest face.
            int k = 0;
            float least = kInf;
            for (int i = 0; i < 3; ++i)
                if (s.half[i] - std::fabs(p[i]) < least) least = s.half[i] - std::fabs(p[i]), k = i;
            n = Vec3(0);
            n[k] = p[k] < 0 ? -1.0f : 1.0f;
            point = p;
            point[k] = n[k] * s.half[k];
            depth = radius + least;
        }
        normal = box.dirToWorld(n);
        point = box.toWorld(point);
        return true;
    }
    Vec3 q0 = s.center, q1 = s.center;
    if (s.kind == ConvexPose::Capsule) capsuleEnds(s, q0, q1);
    Vec3 onBall, onCore;
    closestSegmentPoints(center, center, q0, q1, onBall, onCore);
    const Vec3 out = center - onCore;
    const float d = std::sqrt(dot(out, out));
    if (d >= radius + s.radius) return false;
    normal =
        d > 0 ? out / d
              : (s.kind == ConvexPose::Capsule ? unitOr(glm::cross(s.axes[0], Vec3(0, 0, 1)), Vec3(1, 0, 0))
                                               : Vec3(0, 1, 0));
    point = onCore + normal * s.radius;
    depth = radius + s.radius - d;
    return true;
}

bool overlapsConvex(const Vec3& a, const Vec3& b, float radius, const ConvexPose& s) {
    switch (s.kind) {
        case ConvexPose::Sphere:
        case ConvexPose::Capsule: {
            Vec3 q0 = s.center, q1 = s.center;
            if (s.kind == ConvexPose::Capsule) capsuleEnds(s, q0, q1);
            Vec3 p, q;
            closestSegmentPoints(a, b, q0, q1, p, q);
            const float r = radius + s.radius;
            return dot(p - q, p - q) <= r * r;
        }
        case ConvexPose::Box: {
            const LocalBox box{s.center, {s.axes[0], s.axes[1], s.axes[2]}, s.half, s.aligned};
            return segmentBoxDistance2(box.toLocal(a), box.toLocal(b), s.half) <= radius * radius;
        }
    }
    return false;
}

}  // namespace rs::physics_detail
