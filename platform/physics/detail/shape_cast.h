#pragma once
#include "platform/core/detail/internal.h"
// Closed-form ray and sweep tests against the convex shapes colliders are made of: spheres, boxes
// of any orientation and capsules of any orientation (upright ones, the characters, take a short
// path). A ray is a point cast, a sphere sweep a point cast with a radius and a capsule sweep a
// segment cast with a radius; each meets the target where the target grown by the caster (their
// Minkowski sum) first takes in the cast's reference point, which for these shapes has an exact
// answer: no iterative narrow phase, no tolerance but the rounding of single precision.
//
// A caster that starts overlapping a shape does not meet it; the tests say so (`inside`), since
// queries pass through what they start in while fast bodies must know.
#include <cstdint>

#include "platform/core/math.h"

namespace rs::physics_detail {

// A sphere, box or capsule where it stands in the world.
struct ConvexPose {
    enum Kind : uint8_t { Sphere, Box, Capsule };
    Kind kind = Sphere;
    // Box: its axes are the world's. Capsule: its axis is the world's y.
    bool aligned = false;
    Vec3 center{0};
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: unit axes; capsule: axes[0] is the axis
    Vec3 half{0};                                      // box: half extents
    float radius = 0;                                  // sphere, capsule
    float halfHeight = 0;                              // capsule: half the length of its core

    static ConvexPose sphere(const Vec3& center, float radius);
    static ConvexPose box(const Vec3& center, const Vec3 axes[3], const Vec3& half);
    static ConvexPose capsule(const Vec3& center, const Vec3& axis, float halfHeight, float radius);
    // The world box around the shape.
    void bounds(Vec3& lo, Vec3& hi) const;
};

// A cast: a core segment from a to b (a == b for rays and spheres) with a radius (0 for rays),
// sent along the unit direction `dir` for `length`.
struct Caster {
    Vec3 a{0}, b{0};
    float radius = 0;
    Vec3 dir{0, 0, 1};
    float length = 0;

    static Caster ray(const Vec3& origin, const Vec3& dir, float length) {
        return {origin, origin, 0, dir, length};
    }
    static Caster sphere(const Vec3& center, float radius, const Vec3& dir, float length) {
        return {center, center, radius, dir, length};
    }
    static Caster capsule(const Vec3& a, const Vec3& b, float radius, const Vec3& dir, float length) {
        return {a, b, radius, dir, length};
    }
    // The caster's own box around its reference point (the middle of its core), for broadphases
    // that grow their boxes by it.
    Vec3 extents() const;
};

// Where a cast met a shape: the distance travelled along its direction, the normal of the surface
// met (pointing back at the caster) and the point of contact on that surface.
struct CastHit {
    float distance = 0;
    Vec3 normal{0};
    Vec3 point{0};
};

// True when the caster meets the shape at a distance in [0, length]. A caster that starts
// overlapping the shape meets nothing and sets `inside`.
bool castConvex(const Caster& caster, const ConvexPose& shape, CastHit& hit, bool& inside);

// The closest points of segments p0-p1 and q0-q1 (either may be a point).
void closestSegmentPoints(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& onP,
                          Vec3& onQ);

// The way out of the shape for a ball at `center` of `radius` that overlaps it: the normal of the
// nearest surface (pointing out, towards the ball), the point on that surface, and how far the ball
// must move along the normal to touch it only. False when the ball does not overlap the shape.
bool pushOut(const Vec3& center, float radius, const ConvexPose& shape, Vec3& normal, Vec3& point,
             float& depth);

// Overlap of a sphere or a capsule (core a-b, radius r) with the shape, touching included.
bool overlapsConvex(const Vec3& a, const Vec3& b, float radius, const ConvexPose& shape);

}  // namespace rs::physics_detail
