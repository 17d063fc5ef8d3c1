// The physics components' data: type tables, shapes, bounds and surface triangles. What needs the
// physics library lives in platform/backend/bullet.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace rs {

// ---- small types ----------------------------------------------------------------------------------

bool Bounds::contains(const Vec3& p) const {
    // Both ends are tested inclusively, so a point exactly on a face is inside, and a box with
    // zero extents contains just its own centre.
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Boxes that only touch count as intersecting: spans 0..1 and 1..2 on x pass, because 1 <= 1.
    // One separated axis is enough to fail.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}
Entity* RaycastHit::entity() const {
    Collider* c = collider.get();
    return c ? &c->entity() : nullptr;
}
Entity* RaycastHit::bodyEntity() const {
    // With a live body the answer is the body's entity, which may be a parent of the collider's.
    // An empty hit has no body either, so it falls through to entity() and gives null.
    if (Rigidbody* rb = rigidbody()) return &rb->entity();
    return entity();
}

Rigidbody* Collision::rigidbody() const {
    Collider* c = other.get();
    return c ? c->attachedRigidbody() : nullptr;
}
Entity* Collision::entity() const {
    // Same choice as RaycastHit::bodyEntity(), made for the other side of the contact. Null comes
    // back once the other collider's handle is empty, so a receiver must check for it.
    if (Rigidbody* rb = rigidbody()) return &rb->entity();
    Collider* c = other.get();
    return c ? &c->entity() : nullptr;
}
Transform* Collision::transform() const {
    Entity* e = entity();
    return e ? &e->transform() : nullptr;
}

Rigidbody* ControllerHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}
Entity* ControllerHit::entity() const {
    Collider* c = collider.get();
    return c ? &c->entity() : nullptr;
}

// ---- colliders: shared ----------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own entity, so a body beside the collider wins over one on
    // a parent. A disabled body is passed over and the search goes on upwards. Nothing is cached:
    // the answer follows reparenting and enabling at once, at the cost of a component lookup per
    // level.
    for (const Transform* t = &entity().transform(); t; t = t->parent())
        if (Rigidbody* rb = t->entity().getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::setTrigger(bool on) {
    // Setting the value it already has returns before shapeChanged(). The centre, size, radius,
    // height and direction setters do the same; the friction and bounciness setters below call it
    // on each set.
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}
void Collider::setCenter(const Vec3& c) {
    if (center_ == c) return;
    center_ = c;
    shapeChanged();
}
void Collider::setFriction(float f) {
    friction_ = std::max(f, 0.0f);
    shapeChanged();
}
void Collider::setBounciness(float b) {
    // Kept within 0..1, so 1.5 is stored as 1. Friction has a lower bound of 0 but no upper one.
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    shapeChanged();
}

namespace {

// Appends a convex triangle fan face, wound so that its normal points away from `inside`.
void face(std::vector<Vec3>& v, std::vector<int>& idx, std::initializer_list<Vec3> pts, const Vec3& inside) {
    // Indices are absolute, so they start at what the caller's buffer already holds; this lets
    // several faces and several colliders share one pair of arrays.
    int base = static_cast<int>(v.size());
    Vec3 centre(0);
    for (const Vec3& p : pts) {
        v.push_back(p);
        centre += p;
    }
    int n = static_cast<int>(pts.size());
    centre /= static_cast<float>(n);
    const size_t first = static_cast<size_t>(base);
    // The first three points give the plane, so they must not lie on one line, and the points must
    // be listed in order around the edge.
    Vec3 normal = glm::cross(v[first + 1] - v[first], v[first + 2] - v[first]);
    // A normal that points back towards `inside` means the points were listed the wrong way round.
    // Callers may therefore list corners in either direction, and a mirroring scale needs no
    // special case.
    bool flip = glm::dot(normal, centre - inside) < 0;
    // n points make n - 2 triangles, all from the first point. Four points at base 8 give (8, 9,
    // 10) and (8, 10, 11); when flipped, (8, 10, 9) and (8, 11, 10).
    for (int i = 1; i + 1 < n; ++i) {
        if (flip)
            idx.insert(idx.end(), {base, base + i + 1, base + i});
        else
            idx.insert(idx.end(), {base, base + i, base + i + 1});
    }
}

// A capsule (or a sphere, with half = 0) around `c` along unit axis `a`, as triangle rings.
void capsuleTriangles(std::vector<Vec3>& v, std::vector<int>& idx, const Vec3& c, const Vec3& a, float r,
                      float half) {
    // Five rings per half make 10 rings of 12 points: 120 vertices, and 9 bands of 24 triangles,
    // 216 in all, whatever the size.
    const int seg = 12, rings = 4;  // rings per hemisphere
    // The helper direction must not be nearly parallel to `a`, or the cross product would shrink
    // towards zero and could not be normalized. An axis close to y therefore uses x instead: for a
    // = (0, 1, 0), u is (0, 0, -1) and w below is (-1, 0, 0).
    Vec3 u = std::fabs(a.y) < 0.9f ? glm::normalize(glm::cross(a, Vec3(0, 1, 0)))
                                   : glm::normalize(glm::cross(a, Vec3(1, 0, 0)));
    Vec3 w = glm::cross(a, u);
    // Ring k from the top pole (k = 0) to the bottom pole (k = 2 * rings + 1).
    std::vector<std::pair<float, float>> ringsAt;  // (offset along axis, ring radius)
    // phi runs from 0 at the pole to a quarter turn at the rim. At k = 2 it is 45 degrees, so the
    // ring sits about 0.707 r above the cap's centre with radius 0.707 r.
    for (int k = 0; k <= rings; ++k) {
        float phi = static_cast<float>(k) / rings * 1.5707964f;
        ringsAt.push_back({half + r * std::cos(phi), r * std::sin(phi)});
    }
    // Counting down keeps the rings in order from top to bottom. The rim (k = 4) is added a second
    // time, now at -half, and the band between the two rims is the cylinder's side; with half = 0
    // that band has practically no height.
    for (int k = rings; k >= 0; --k) {
        float phi = static_cast<float>(k) / rings * 1.5707964f;
        ringsAt.push_back({-half - r * std::cos(phi), r * std::sin(phi)});
    }
    // Taken before the points are pushed, since the indices below count from here.
    int base = static_cast<int>(v.size());
    for (auto [off, rr] : ringsAt)
        for (int s = 0; s < seg; ++s) {
            float th = static_cast<float>(s) / seg * 6.2831853f;
            v.push_back(c + a * off + (u * std::cos(th) + w * std::sin(th)) * rr);
        }
    int nr = static_cast<int>(ringsAt.size());
    for (int k = 0; k + 1 < nr; ++k)
        for (int s = 0; s < seg; ++s) {
            // The modulo closes the ring: at s = 11 the neighbour is point 0 of the same ring. j0
            // and j1 are the same two points one ring further down.
            int i0 = base + k * seg + s, i1 = base + k * seg + (s + 1) % seg;
            int j0 = i0 + seg, j1 = i1 + seg;
            // Outward: check against the centre and flip when needed.
            Vec3 n = glm::cross(v[static_cast<size_t>(i1)] - v[static_cast<size_t>(i0)],
                                v[static_cast<size_t>(j0)] - v[static_cast<size_t>(i0)]);
            Vec3 mid = (v[static_cast<size_t>(i0)] + v[static_cast<size_t>(j1)]) * 0.5f;
            Vec3 axisPoint = c + a * glm::dot(mid - c, a);
            bool flip = glm::dot(n, mid - axisPoint) < 0;
            if (flip)
                idx.insert(idx.end(), {i0, j0, i1, i1, j0, j1});
            else
                idx.insert(idx.end(), {i0, i1, j0, i1, j1, j0});
        }
}

}  // namespace

// A plain collider has no surface, so both buffers are left as they were.
void Collider::appendTriangles(std::vector<Vec3>&, std::vector<int>&) const {}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    Vec3 s = t.lossyScale();
    // Sizes use the absolute scale, so a mirrored entity still gets positive extents. The centre
    // below keeps the signed scale, because mirroring does move it to the other side.
    Vec3 a = glm::abs(s);
    glm::mat3 r = glm::mat3_cast(q);
    // Absolute rotation times half size gives the tightest axis-aligned box around a turned box.
    // Half size (1, 2, 3) turned 90 degrees about z becomes (2, 1, 3).
    glm::mat3 absR(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    Vec3 c = p + q * (center_ * s);
    switch (shape()) {
        case ColliderShape::Box: {
            Vec3 he = static_cast<const BoxCollider*>(this)->size() * 0.5f * a;
            return {c, absR * he};
        }
        case ColliderShape::Sphere: {
            // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5
            // with scale (1, 2, 1) gives 1.
            float rr = static_cast<const SphereCollider*>(this)->radius() * std::max({a.x, a.y, a.z});
            return {c, Vec3(rr)};
        }
        case ColliderShape::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(this);
            int d = cap->direction();
            // The radius follows the larger scale of the two axes across the capsule; the scale
            // along it affects the height only.
            float other = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            float rr = cap->radius() * other;
            // Half the straight part, between the centres of the end caps. Height 2 and radius 0.5
            // leave 0.5; a capsule shorter than its two caps is held at 0 and becomes a sphere.
            float half = std::max(cap->height() * a[d] * 0.5f - rr, 0.0f);
            // Column d of the rotation is the capsule's axis in the world. The box is that
            // segment's box grown by the radius on each side.
            Vec3 axis = glm::abs(r[d]);
            return {c, axis * half + Vec3(rr)};
        }
        case ColliderShape::Controller: {
            // Upright whatever the entity's rotation, with its centre offset unturned.
            auto* cc = static_cast<const CharacterController*>(this);
            // Width comes from the x and z scale, height from y. The half height never drops below
            // the radius, so a controller of height 0.5 and radius 0.5 gets a half height of 0.5,
            // not 0.25.
            float rr = cc->radius() * std::max(a.x, a.z);
            float hh = std::max(cc->height() * a.y * 0.5f, rr);
            return {p + center_ * s, Vec3(rr, hh, rr)};
        }
        case ColliderShape::Mesh: {
            // Builds the whole world-space mesh in temporary arrays on each call, so this costs
            // time and memory in proportion to the mesh; avoid it in inner loops.
            std::vector<Vec3> v;
            std::vector<int> idx;
            appendTriangles(v, idx);
            // v[0] below needs at least one vertex. An empty mesh gives a box of no size at the
            // entity's position, without the centre offset.
            if (v.empty()) return {p, Vec3(0)};
            Vec3 lo = v[0], hi = v[0];
            for (const Vec3& x : v) lo = glm::min(lo, x), hi = glm::max(hi, x);
            return Bounds::fromMinMax(lo, hi);
        }
        case ColliderShape::None:
            break;
    }
    return {p, Vec3(0)};
}

// ---- shapes ---------------------------------------------------------------------------------------

void BoxCollider::setSize(const Vec3& s) {
    if (size_ == s) return;
    size_ = s;
    shapeChanged();
}

void BoxCollider::appendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    // The corners go through the full matrix, with the centre offset added first, so the offset is
    // scaled and turned along with the box.
    const Mat4& m = transform().localToWorld();
    Vec3 h = size_ * 0.5f;
    auto P = [&](float x, float y, float z) { return Vec3(m * glm::vec4(center_ + Vec3(x, y, z) * h, 1)); };
    Vec3 inside = P(0, 0, 0);
    Vec3 c[8] = {P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1),
                 P(-1, -1, 1),  P(1, -1, 1),  P(1, 1, 1),  P(-1, 1, 1)};
    // Corners 0 to 3 lie on the -z side and 4 to 7 on the +z side. Each call lists one face in
    // order around its edge, as the fan needs. Faces do not share vertices, so a box adds 24
    // vertices and 12 triangles.
    face(v, idx, {c[0], c[1], c[2], c[3]}, inside);
    face(v, idx, {c[4], c[5], c[6], c[7]}, inside);
    face(v, idx, {c[0], c[1], c[5], c[4]}, inside);
    face(v, idx, {c[3], c[2], c[6], c[7]}, inside);
    face(v, idx, {c[0], c[3], c[7], c[4]}, inside);
    face(v, idx, {c[1], c[2], c[6], c[5]}, inside);
}

void SphereCollider::setRadius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shapeChanged();
}

void SphereCollider::appendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    // bounds() already holds the world centre and the scaled radius, equal on all axes. The
    // entity's rotation is left out, so the triangle pattern does not turn with it.
    Bounds b = bounds();
    capsuleTriangles(v, idx, b.center, Vec3(0, 1, 0), b.extents.x, 0);
}

void CapsuleCollider::setRadius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    if (height_ == h) return;
    height_ = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // Clamped before the comparison, so 7 counts as 2 and changes nothing on a z capsule. The
    // range matters because direction_ indexes the scale and the rotation's columns.
    axis = std::clamp(axis, 0, 2);
    if (direction_ == axis) return;
    direction_ = axis;
    shapeChanged();
}

void CapsuleCollider::appendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    const Transform& t = transform();
    Vec3 a = glm::abs(t.lossyScale());
    int d = direction_;
    // Radius and half length repeat the sums in Collider::bounds(). Change both together, or the
    // triangles will no longer fit the box.
    float other = d == 0 ? std::max(a.y, a.z) : d == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    float r = radius_ * other;
    float half = std::max(height_ * a[d] * 0.5f - r, 0.0f);
    Vec3 axis = glm::mat3_cast(t.rotation())[d];
    capsuleTriangles(v, idx, bounds().center, glm::normalize(axis), r, half);
}

void CharacterController::setHeight(float h) {
    if (height_ == h) return;
    height_ = h;
    shapeChanged();
}
void CharacterController::setRadius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shapeChanged();
}

void CharacterController::appendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    Bounds b = bounds();
    // For a controller, extents.x is the radius and extents.y half the total height, so their
    // difference is half the straight part: height 2 and radius 0.5 give 1 - 0.5 = 0.5.
    capsuleTriangles(v, idx, b.center, Vec3(0, 1, 0), b.extents.x, std::max(b.extents.y - b.extents.x, 0.0f));
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    // The mesh no longer comes from a named primitive, so the name goes too; otherwise onEnable()
    // could rebuild the primitive over a mesh deliberately set to empty.
    primitive_.clear();
    shapeChanged();
}

void MeshCollider::setBoxes(const std::vector<Bounds>& boxes) {
    std::vector<Vec3> v;
    std::vector<int> idx;
    // The boxes are laid one after another into a single mesh without being merged: two boxes make
    // 48 vertices and 24 triangles, even where they overlap.
    for (const Bounds& b : boxes) {
        auto P = [&](float x, float y, float z) { return b.center + Vec3(x, y, z) * b.extents; };
        Vec3 c[8] = {P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1),
                     P(-1, -1, 1),  P(1, -1, 1),  P(1, 1, 1),  P(-1, 1, 1)};
        face(v, idx, {c[0], c[1], c[2], c[3]}, b.center);
        face(v, idx, {c[4], c[5], c[6], c[7]}, b.center);
        face(v, idx, {c[0], c[1], c[5], c[4]}, b.center);
        face(v, idx, {c[3], c[2], c[6], c[7]}, b.center);
        face(v, idx, {c[0], c[3], c[7], c[4]}, b.center);
        face(v, idx, {c[1], c[2], c[6], c[5]}, b.center);
    }
    // Replaces the former mesh and, through setMesh(), clears the primitive's name.
    setMesh(std::move(v), std::move(idx));
}

void MeshCollider::setPrimitive(const std::string& name) {
    // The name is stored first because buildPrimitive() reads it from the member.
    primitive_ = name;
    buildPrimitive();
    shapeChanged();
}

void MeshCollider::buildPrimitive() {
    // Cleared before the name is looked at, so a name that matches none of the cases leaves the
    // mesh empty while the name is kept.
    vertices_.clear();
    triangles_.clear();
    if (primitive_ == "Cube") {
        // setBoxes() ends in setMesh(), which clears primitive_, so the name is saved and put back
        // afterwards. Half extents of 0.5 make a cube of side 1.
        std::string keep = primitive_;
        setBoxes({Bounds{Vec3(0), Vec3(0.5f)}});
        primitive_ = keep;
    } else if (primitive_ == "Plane" || primitive_ == "Quad") {
        // Facing up (+y) for a plane; a quad faces -z like a common engine's, laid in x-y.
        float h = primitive_ == "Plane" ? 5.0f : 0.5f;
        // The plane's corners run so that the normal comes out upwards: with h = 5 the first two
        // edges from corner 0 are (0, 0, 10) and (10, 0, 10), and their cross product is (0, 100,
        // 0).
        if (primitive_ == "Plane")
            vertices_ = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
        else
            vertices_ = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        triangles_ = {0, 1, 2, 0, 2, 3};
    }
}

void MeshCollider::onEnable() {
    // The type table writes the name straight into primitive_, which builds no geometry, so it is
    // made here, before the base class's onEnable() runs. Vertices that are already there win over
    // the name, and enabling again does not rebuild them.
    if (!primitive_.empty() && vertices_.empty()) buildPrimitive();
    Collider::onEnable();
}

void MeshCollider::appendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
    const Mat4& m = transform().localToWorld();
    int base = static_cast<int>(v.size());
    for (const Vec3& p : vertices_) v.push_back(Vec3(m * glm::vec4(p + center_, 1)));
    int n = static_cast<int>(vertices_.size());
    // Stops before an incomplete triangle: with 7 indices, two triangles are read and the last
    // index is ignored.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        // The arrays can be set without any check, so a triangle naming a vertex that does not
        // exist is dropped here instead of pointing into another collider's vertices or past the
        // end of the buffer.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        idx.insert(idx.end(), {base + a, base + b, base + c});
    }
}

// ---- joints ---------------------------------------------------------------------------------------

void CharacterJoint::setConnectedBody(Rigidbody* body) {
    // Null is allowed and ties the joint to the world. Like the other setters below, this one
    // calls rebuild() even when the value has not changed.
    connectedBody_ = Ref<Rigidbody>(body);
    rebuild();
}
void CharacterJoint::setAnchor(const Vec3& a) {
    anchor_ = a;
    rebuild();
}
void CharacterJoint::setAxis(const Vec3& a) {
    axis_ = a;
    rebuild();
}
void CharacterJoint::setSwingAxis(const Vec3& a) {
    swingAxis_ = a;
    rebuild();
}
void CharacterJoint::setLimits(float lowTwist, float highTwist, float swing1, float swing2) {
    // All four limits are stored before the one rebuild(), so the joint is never rebuilt from a
    // mix of old and new limits.
    lowTwistLimit_ = lowTwist;
    highTwistLimit_ = highTwist;
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    rebuild();
}

// ---- type tables ----------------------------------------------------------------------------------
// Fields with a setter are read through it, so scene data gets the same clamps as code (a mass of
// 0 becomes the smallest mass, a negative drag none). Limits, the mesh and the connected body are
// read as they stand: their setters take several values or rebuild from the others.

template <class T>
void Rigidbody::describe(TypeBuilder<T>& t) {
    // describe() is a member so that it can name private fields. Each entry pairs a field with the
    // setter that checks it.
    t.field("mass", &Rigidbody::mass_, &Rigidbody::setMass);
    t.field("drag", &Rigidbody::drag_, &Rigidbody::setDrag);
    t.field("angularDrag", &Rigidbody::angularDrag_, &Rigidbody::setAngularDrag);
    t.field("useGravity", &Rigidbody::useGravity_, &Rigidbody::setUseGravity);
    t.field("isKinematic", &Rigidbody::isKinematic_, &Rigidbody::setKinematic);
    t.field("constraints", &Rigidbody::constraints_, &Rigidbody::setConstraints);
    t.field("collisionDetection", &Rigidbody::collisionDetection_, &Rigidbody::setCollisionDetection);
    t.field("detectCollisions", &Rigidbody::detectCollisions_, &Rigidbody::setDetectCollisions);
}

template <class T>
void Collider::describe(TypeBuilder<T>& t) {
    t.field("isTrigger", &Collider::isTrigger_, &Collider::setTrigger);
    t.field("center", &Collider::center_, &Collider::setCenter);
    t.field("friction", &Collider::friction_, &Collider::setFriction);
    t.field("bounciness", &Collider::bounciness_, &Collider::setBounciness);
}

template <class T>
void BoxCollider::describe(TypeBuilder<T>& t) {
    t.field("size", &BoxCollider::size_, &BoxCollider::setSize);
}

template <class T>
void SphereCollider::describe(TypeBuilder<T>& t) {
    t.field("radius", &SphereCollider::radius_, &SphereCollider::setRadius);
}

template <class T>
void CapsuleCollider::describe(TypeBuilder<T>& t) {
    t.field("radius", &CapsuleCollider::radius_, &CapsuleCollider::setRadius);
    t.field("height", &CapsuleCollider::height_, &CapsuleCollider::setHeight);
    // Through the setter a direction of 5 in the data becomes 2, so the axis index stays in range.
    t.field("direction", &CapsuleCollider::direction_, &CapsuleCollider::setDirection);
}

template <class T>
void MeshCollider::describe(TypeBuilder<T>& t) {
    // No setters here: setMesh() would clear the primitive's name, so the result would depend on
    // the order of the fields. onEnable() settles it afterwards.
    t.field("vertices", &MeshCollider::vertices_);
    t.field("triangles", &MeshCollider::triangles_);
    t.field("primitive", &MeshCollider::primitive_);
}

template <class T>
void CharacterController::describe(TypeBuilder<T>& t) {
    t.field("height", &CharacterController::height_, &CharacterController::setHeight);
    t.field("radius", &CharacterController::radius_, &CharacterController::setRadius);
    // slopeLimit is stored as given; stepOffset and minMoveDistance are held at 0 or more and
    // skinWidth at 0.0001 or more.
    t.field("slopeLimit", &CharacterController::slopeLimit_, &CharacterController::setSlopeLimit);
    t.field("stepOffset", &CharacterController::stepOffset_, &CharacterController::setStepOffset);
    t.field("skinWidth", &CharacterController::skinWidth_, &CharacterController::setSkinWidth);
    t.field("minMoveDistance", &CharacterController::minMoveDistance_,
            &CharacterController::setMinMoveDistance);
}

template <class T>
void CharacterJoint::describe(TypeBuilder<T>& t) {
    // Written straight into the handle, without the rebuild() that setConnectedBody() does; the
    // four limits below are treated the same way.
    t.field("connectedBody", &CharacterJoint::connectedBody_);
    t.field("anchor", &CharacterJoint::anchor_, &CharacterJoint::setAnchor);
    t.field("axis", &CharacterJoint::axis_, &CharacterJoint::setAxis);
    t.field("swingAxis", &CharacterJoint::swingAxis_, &CharacterJoint::setSwingAxis);
    t.field("lowTwistLimit", &CharacterJoint::lowTwistLimit_);
    t.field("highTwistLimit", &CharacterJoint::highTwistLimit_);
    t.field("swing1Limit", &CharacterJoint::swing1Limit_);
    t.field("swing2Limit", &CharacterJoint::swing2Limit_);
    t.field("enableProjection", &CharacterJoint::enableProjection_, &CharacterJoint::setEnableProjection);
    t.field("projectionDistance", &CharacterJoint::projectionDistance_,
            &CharacterJoint::setProjectionDistance);
}

// The describe() templates are defined in this source file alone, so they have to be instantiated
// here, below their definitions.
RS_COMPONENT(Rigidbody, "Rigidbody") {
    Rigidbody::describe(t);
}
RS_COMPONENT(Collider, "Collider") {
    Collider::describe(t);
}
RS_COMPONENT(BoxCollider, "BoxCollider") {
    // The box's own describe() lists just its size; trigger, centre, friction and bounciness
    // belong to the base type named here. The other shapes and the controller follow the same
    // pattern.
    t.base<Collider>();
    BoxCollider::describe(t);
}
RS_COMPONENT(SphereCollider, "SphereCollider") {
    t.base<Collider>();
    SphereCollider::describe(t);
}
RS_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    t.base<Collider>();
    CapsuleCollider::describe(t);
}
RS_COMPONENT(MeshCollider, "MeshCollider") {
    t.base<Collider>();
    MeshCollider::describe(t);
}
RS_COMPONENT(CharacterController, "CharacterController") {
    t.base<Collider>();
    CharacterController::describe(t);
}
RS_COMPONENT(CharacterJoint, "CharacterJoint") {
    CharacterJoint::describe(t);
}

}  // namespace rs
