#pragma once
// Physics: rigid bodies, colliders, character controllers, joints, queries and contact reports.
//
// One PhysicsWorld per engine (an engine module, order 10). It steps once per fixed step, after
// every component's fixedUpdate, and then delivers what the step found through the Component hooks
// (onCollisionEnter/Stay/Exit, onTriggerEnter/Stay/Exit) to every live component of the collider's
// entity and, when the collider's body sits on a parent, of the body's entity too. Nothing of the
// game runs while the physics library is inside its step: results are collected first, as lists,
// and mapped back to components afterwards.
//
// Who moves whom:
//   - a collider with no rigid body in its parents is static: it follows its entity (moving one is
//     allowed but costs a re-insert into the broadphase);
//   - a kinematic body follows its entity, and pushes dynamic bodies it moves into;
//   - a dynamic body drives its entity's world pose after every step (also when the entity has a
//     parent); setting the entity's pose by hand between steps teleports the body;
//   - a character controller moves only through move()/simpleMove(); a rigid body on the same
//     entity stays dormant while the controller is enabled (the controller is the entity's body).
// Entity poses are read at the start of every step and by syncTransforms(); a collider's own
// setters, a controller's move() and a body's setPosition() take effect at once. A dynamic body
// teleported so (setPosition, setRotation or its entity's pose) starts its contacts anew: what it
// touched before gets an exit report at the next step and what it touches then an enter, even the
// same collider (a pooled bullet fired again into the figure it has just hit hears the new hit).
//
// Registration: colliders and bodies join the world in onEnable and leave it in onDisable (which
// also runs before onDestroy), so a disabled or destroyed collider is invisible to queries at
// once. A collider that leaves while touching something gets no exit report (and neither does the
// other side); when it comes back it gets a fresh enter.
//
// Layers: 32 layers named by content/layers.json. content/physics.json holds the gravity, the
// trigger rule of queries and the pairs of layers that never collide; by default all collide.
// The contact filter of a body with several colliders uses the body entity's layer; queries test
// each collider's own layer.
//
// Queries: every query exists in a form that writes into a caller's buffer and allocates nothing,
// and results are deterministic (sorted by distance, then by registration order). Each query takes
// a QueryFilter: a layer mask (default: every layer but "Ignore Raycast"), a trigger rule and one
// collider to pass through. The trigger rule QueryTriggers::Default means the project default,
// content/physics.json "queriesHitTriggers", which is true when the file does not say: queries hit
// triggers unless told to ignore them. A query that starts inside a collider does not report that
// collider, except the *All sweeps and the overlaps, which report it at distance 0. Spheres, boxes
// and capsules are tested exactly (meshes by the library), so a ray that passes a shape by a
// hair misses it. A collider whose entity changes layer between steps is found by the new
// layer's queries from the next step (or syncTransforms()) on, as a moved entity is; the filter
// itself always reads the layer as it is.
//
// Fast bodies: a body under continuous collision that is a sphere, or a box or capsule small
// enough (bullets, casings), is swept by the engine itself while it moves faster than the
// continuous-collision threshold: it stops at what it meets, or bounces by the pair's bounciness,
// pushes a dynamic body it meets, and reports onCollisionEnter with the point, normal and relative
// velocity of the meeting, always, however it was turned. Triggers it passes through in a step
// hear it. (Two fast bodies that meet both hear it; the one that swept into the other is stopped
// or turned, the other flies on unpushed.)
//
// Determinism: one thread, fixed steps and registration order make equal runs give equal results
// bit for bit.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/module.h"
#include "platform/core/object.h"

namespace rs {

class Rigidbody;
class Collider;
class CharacterController;
class PhysicsWorld;

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
struct JointRec;
class Backend;
}  // namespace physics_detail

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr uint32_t kAllLayers = 0xffffffffu;
// Every layer but 2 ("Ignore Raycast").
inline constexpr uint32_t kDefaultQueryLayers = ~(1u << 2);
// Queries longer than this are cut to it: the library works in single precision and a hit on a
// ray a million units long would be placed to within a hundredth of a unit only.
inline constexpr float kMaxQueryDistance = 10000.0f;

enum class ForceMode : uint8_t {
    Force,           // continuous, mass-dependent: spread over the next step
    Acceleration,    // continuous, ignores mass
    Impulse,         // instant, mass-dependent
    VelocityChange,  // instant, ignores mass
};

enum class QueryTriggers : uint8_t { Default, Ignore, Hit };

enum CollisionFlags : uint8_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

// Bits of Rigidbody::constraints().
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

enum class CollisionDetection : int { Discrete = 0, Continuous = 1 };

// An axis-aligned box.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const;
    bool intersects(const Bounds& other) const;
    static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

struct QueryFilter {
    uint32_t layerMask = kDefaultQueryLayers;
    QueryTriggers triggers = QueryTriggers::Default;
    const Collider* exclude = nullptr;  // passed through (a caster's own collider)
};

// One hit of a ray, sweep or controller move. An empty hit (no collider) reads as false; a hit
// buffer that lives on a component is safe across frames, since the collider is a weak handle.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    int triangleIndex = -1;  // mesh colliders only
    Ref<Collider> collider;

    explicit operator bool() const { return collider.get() != nullptr; }
    Rigidbody* rigidbody() const;  // the collider's attached body, or null
    Entity* entity() const;        // the collider's entity
    // The attached body's entity when the collider has one, else the collider's entity.
    Entity* bodyEntity() const;
    void clear() { *this = RaycastHit{}; }
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};  // points from the other collider towards this one
    // Distance between the shapes along the normal, negative when they overlap; 0 for a contact
    // found ahead of a fast body's motion, which the step closed.
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What onCollisionEnter/Stay/Exit receive. The contacts are valid during the call only.
struct Collision {
    Ref<Collider> self;        // the receiving side's collider
    Ref<Collider> other;       // the collider touched
    Vec3 relativeVelocity{0};  // this side's velocity relative to the other's, before the step
    Vec3 impulse{0};           // total impulse the step applied to resolve the contact
    std::span<const ContactPoint> contacts;

    Collider* collider() const { return other.get(); }
    Collider* thisCollider() const { return self.get(); }
    Rigidbody* rigidbody() const;  // the other collider's body, or null
    // The other side's body entity, or the other collider's entity when it has no body.
    Entity* entity() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& contact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

// What onControllerColliderHit receives: one for each collider a move ran into.
struct ControllerHit {
    Ref<CharacterController> controller;
    Ref<Collider> collider;
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 moveDirection{0};
    float moveLength = 0;

    Rigidbody* rigidbody() const;
    Entity* entity() const;  // the collider's entity
};

// ---- components -------------------------------------------------------------------------------

class Rigidbody : public Component {
public:
    float mass() const { return mass_; }
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    int constraints() const { return constraints_; }
    void setConstraints(int bits);
    bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
    void setFreezeRotation(bool on);
    CollisionDetection collisionDetection() const { return collisionDetection_; }
    void setCollisionDetection(CollisionDetection mode);
    // False: the body's colliders take part in no contact (queries still see them).
    bool detectCollisions() const { return detectCollisions_; }
    void setDetectCollisions(bool on);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const Vec3& w);
    // The body's pose in the world (the entity's, between steps).
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(const Vec3& p);  // teleport
    void setRotation(const Quat& q);
    // Kinematic bodies: the pose to reach by the end of the next step (pushing what is in the
    // way). Dynamic bodies: the same as setPosition/setRotation.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);
    Vec3 worldCenterOfMass() const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    // A push away from `position` that falls off linearly to nothing at `radius` (radius 0: no
    // fall-off). The push is aimed from `position` lowered by `upwardsModifier`, so blasts lift.
    void addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    void onEnable() override;
    void onDisable() override;

    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class physics_detail::Backend;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = kFreezeNone;
    CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
    bool detectCollisions_ = true;
    // While the body has no record (disabled, or dormant under a controller) these stand in.
    Vec3 restVelocity_{0};
    Vec3 restAngularVelocity_{0};
    physics_detail::BodyRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

enum class ColliderShape : uint8_t { None, Box, Sphere, Capsule, Mesh, Controller };

class Collider : public Component {
public:
    virtual ColliderShape shape() const { return ColliderShape::None; }

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    // Offset of the shape in the entity's own space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The body this collider moves with (the nearest live rigid body in its parents), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape.
    Bounds bounds() const;
    // The shape's surface as world-space triangles (counter-clockwise seen from outside). The
    // navigation bake reads colliders through this.
    virtual void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
    bool registered() const { return rec_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    template <class T>
    static void describe(TypeBuilder<T>& t);

protected:
    void shapeChanged();
    friend class physics_detail::Backend;
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.6f;
    float bounciness_ = 0;
    physics_detail::ColliderRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

class BoxCollider : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    float radius() const { return radius_; }
    void setRadius(float r);
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }  // total, end cap to end cap
    void setHeight(float h);
    int direction() const { return direction_; }  // axis: 0 x, 1 y, 2 z
    void setDirection(int axis);
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// A fixed triangle mesh in the entity's space: given as vertices and triangle indices, as a list
// of boxes, or as a named primitive ("Cube", "Plane" 10 x 10, "Quad" 1 x 1). It never moves with a
// dynamic body: on one it stays where it was and logs a warning.
class MeshCollider : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    // Boxes given as centre and size, in the entity's space.
    void setBoxes(const std::vector<Bounds>& boxes);
    void setPrimitive(const std::string& name);
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

    void onEnable() override;

private:
    void buildPrimitive();
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::string primitive_;
};

// An upright capsule moved by sweeps: it slides along what it meets, climbs steps up to
// stepOffset and reports where it touched. Other bodies collide with it as with a kinematic body.
class CharacterController : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Controller; }
    float height() const { return height_; }
    void setHeight(float h);
    float radius() const { return radius_; }
    void setRadius(float r);
    float slopeLimit() const { return slopeLimit_; }  // degrees
    void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float h) { stepOffset_ = h < 0 ? 0 : h; }
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float w) { skinWidth_ = w < 0.0001f ? 0.0001f : w; }
    float minMoveDistance() const { return minMoveDistance_; }
    void setMinMoveDistance(float d) { minMoveDistance_ = d < 0 ? 0 : d; }

    // Moves by `motion` (no gravity is added), sliding along what it meets. Reports every collider
    // it ran into through onControllerColliderHit before returning.
    CollisionFlags move(const Vec3& motion);
    // Moves at `speed` (units per second, y ignored) for this frame's time, with gravity.
    bool simpleMove(const Vec3& speed);
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    CollisionFlags collisionFlags() const { return flags_; }
    Vec3 velocity() const { return velocity_; }

    void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class physics_detail::Backend;
    float height_ = 2;
    float radius_ = 0.5f;
    float slopeLimit_ = 45;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.02f;
    float minMoveDistance_ = 0.001f;
    CollisionFlags flags_ = kCollidedNone;
    Vec3 velocity_{0};
    float fallSpeed_ = 0;  // simpleMove's gravity
};

// A ball-and-socket joint with a twist limit about `axis` and two swing limits, between this
// entity's body and `connectedBody` (or the world when none). With projection on, a bone that
// drifts farther than projectionDistance from its anchor is put back.
class CharacterJoint : public Component {
public:
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody* body);
    const Vec3& anchor() const { return anchor_; }
    void setAnchor(const Vec3& a);
    const Vec3& axis() const { return axis_; }
    void setAxis(const Vec3& a);
    const Vec3& swingAxis() const { return swingAxis_; }
    void setSwingAxis(const Vec3& a);
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    void setLimits(float lowTwist, float highTwist, float swing1, float swing2);
    bool enableProjection() const { return enableProjection_; }
    void setEnableProjection(bool on) { enableProjection_ = on; }
    float projectionDistance() const { return projectionDistance_; }
    void setProjectionDistance(float d) { projectionDistance_ = d; }
    bool active() const;  // the constraint exists (both bodies are in the world)

    void onEnable() override;
    void onDisable() override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class physics_detail::Backend;
    void rebuild();
    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_{0};
    Vec3 axis_{1, 0, 0};
    Vec3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20;
    float highTwistLimit_ = 70;
    float swing1Limit_ = 40;
    float swing2Limit_ = 40;
    bool enableProjection_ = false;
    float projectionDistance_ = 0.1f;
    physics_detail::JointRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

// ---- the world ----------------------------------------------------------------------------------

// One contact or trigger change found by a step, as the world hands it to the components.
struct PhysicsEvent {
    enum Kind : uint8_t { Enter, Stay, Exit };
    Kind kind = Enter;
    bool trigger = false;
    Ref<Collider> a, b;
    Vec3 relativeVelocity{0};                     // a relative to b
    Vec3 impulse{0};                              // on a
    uint32_t firstContact = 0, contactCount = 0;  // into contacts(), seen from a
};

struct PhysicsStats {
    uint64_t steps = 0;
    int bodies = 0;
    int colliders = 0;
    int contactPairs = 0;
    int triggerPairs = 0;
    int ignoredPairs = 0;  // ignoreCollision rules in force
};

class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    static PhysicsWorld* of(Engine& engine);

    void onFixedStep(Engine& engine, float dt) override;
    // Steps without delivering reports (benchmarks, tools); onFixedStep = step + deliver.
    void step(float dt);
    void deliverEvents();

    Engine& engine() const { return engine_; }
    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void setQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    // Layer collision matrix.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layerCollisionIgnored(int a, int b) const;
    uint32_t layerCollisionMask(int layer) const { return layer >= 0 && layer < 32 ? layerMask_[layer] : 0; }
    // Two given colliders never touch while both stay registered; the rule ends when either
    // leaves the world (disabled or destroyed), as its contacts do.
    void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool collisionIgnored(const Collider& a, const Collider& b) const;

    // Reads every entity pose into the world now (queries otherwise see poses as of the last step).
    void syncTransforms();

    // Rays. The single-hit forms report the closest hit.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 const QueryFilter& filter = {});
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 const QueryFilter& filter = {});
    // Every collider the ray meets, nearest first, at most hits.size(); returns the count.
    int raycastAll(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> hits,
                   float maxDistance = kInfinity, const QueryFilter& filter = {});
    // Allocating convenience (up to 256 hits).
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfinity, const QueryFilter& filter = {});
    bool linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, const QueryFilter& filter = {});

    // Sweeps of a sphere or an upright-or-not capsule (two end-cap centres and a radius).
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, const QueryFilter& filter = {});
    int sphereCastAll(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> hits,
                      float maxDistance = kInfinity, const QueryFilter& filter = {});
    bool capsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                     RaycastHit& hit, float maxDistance = kInfinity, const QueryFilter& filter = {});
    int capsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                       std::span<RaycastHit> hits, float maxDistance = kInfinity,
                       const QueryFilter& filter = {});

    // Overlaps: every collider touching the shape, in registration order, at most out.size().
    int overlapSphere(const Vec3& center, float radius, std::span<Collider*> out,
                      const QueryFilter& filter = {});
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                         const QueryFilter& filter = {});  // up to 256
    int overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                   std::span<Collider*> out, const QueryFilter& filter = {});
    int overlapCapsule(const Vec3& point1, const Vec3& point2, float radius, std::span<Collider*> out,
                       const QueryFilter& filter = {});
    bool checkSphere(const Vec3& center, float radius, const QueryFilter& filter = {});
    bool checkCapsule(const Vec3& point1, const Vec3& point2, float radius, const QueryFilter& filter = {});

    // Every collider registered now, in registration order (the navigation bake walks these).
    std::vector<Collider*> colliders() const;
    // The reports of the last step, in a fixed order (sorted by the pair's registration order).
    std::span<const PhysicsEvent> events() const;
    std::span<const ContactPoint> contacts() const;
    PhysicsStats stats() const;

    physics_detail::Backend& backend() { return *backend_; }
    // Engine internal: a controller's move hands its hits here, to reach the components.
    void reportControllerHits(std::span<const ControllerHit> hits);

private:
    void loadSettings();
    void deliverTo(Entity& e, const PhysicsEvent& ev, bool sideA, const Collision* collision);
    Engine& engine_;
    std::unique_ptr<physics_detail::Backend> backend_;
    uint32_t layerMask_[32];
    bool queriesHitTriggers_ = true;
    std::vector<ContactPoint> flipped_;  // contacts seen from b, reused
    std::vector<Ref<Entity>> receivers_;
};

}  // namespace rs
