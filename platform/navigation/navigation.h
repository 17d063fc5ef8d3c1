#pragma once
// Navigation: walkable surfaces baked at run time, path queries on them, agents that walk them as
// a crowd, and obstacles that carve holes in them.
//
// One NavigationWorld per engine (an engine module, order 20). It runs in the fixed step, after the
// physics step (order 10): obstacle carving is applied, then every surface's crowd moves its agents
// by the fixed step and the agents write their entities' poses. So agents move deterministically,
// at the physics rate, whatever the frame rate; a frame that runs no fixed step moves no agent.
//
// Surfaces: a NavMeshSurface bakes, when bake() is called, from the solid colliders under its
// entity (triggers, character controllers and colliders on dynamic bodies are left out; the
// collider shapes stand for the visible geometry). A scene may hold several surfaces (one per
// floor of a tower, say); an agent walks the surface nearest to it, and a path query uses the
// surface nearest to its start. The mesh is tiled, so carving rebuilds only the tiles an obstacle
// touches.
//
// Agents: setDestination() plans the path at once, so remainingDistance() and path() are valid as
// soon as it returns. Setting velocity() overrides the steering for every step of the next frame
// that has steps (root motion drives agents this way, once a frame); the agent still turns toward
// its path meanwhile. An entity moved by hand is followed: the agent is placed where the
// entity is. An agent that is on no baked surface waits, and joins one once it is baked.
//
// Obstacles: a NavMeshObstacle with carving on cuts its shape (an upright cylinder, or a box
// turned about the vertical) out of every surface; the cut shows after the next navigation step.
// Obstacles without carving do nothing.
//
// Every call into the navigation library is checked; a failed bake writes one error line and
// leaves the surface empty, a failed query returns false.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/module.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace rs {

class NavigationWorld;

namespace nav_detail {
struct SurfaceRec;
struct AgentRec;
struct ObstacleRec;
class Backend;
}  // namespace nav_detail

enum class NavPathStatus : uint8_t { Complete, Partial, Invalid };

struct NavMeshPath {
    std::vector<Vec3> corners;  // start, turns, end
    NavPathStatus status = NavPathStatus::Invalid;
    void clear() {
        corners.clear();
        status = NavPathStatus::Invalid;
    }
    float length() const;
};

struct NavMeshHit {
    Vec3 position{0};
    float distance = 0;
    bool hit = false;
};

class NavMeshSurface : public Component {
public:
    float agentRadius() const { return agentRadius_; }
    void setAgentRadius(float r) { agentRadius_ = r; }
    float agentHeight() const { return agentHeight_; }
    void setAgentHeight(float h) { agentHeight_ = h; }
    float agentMaxClimb() const { return agentMaxClimb_; }
    void setAgentMaxClimb(float c) { agentMaxClimb_ = c; }
    float agentMaxSlope() const { return agentMaxSlope_; }  // degrees
    void setAgentMaxSlope(float s) { agentMaxSlope_ = s; }
    float cellSize() const { return cellSize_; }
    void setCellSize(float s) { cellSize_ = s; }
    float cellHeight() const { return cellHeight_; }
    void setCellHeight(float h) { cellHeight_ = h; }
    int tileSize() const { return tileSize_; }  // cells along a tile's side
    void setTileSize(int n) { tileSize_ = n; }
    float minRegionArea() const { return minRegionArea_; }  // square units; smaller islands go
    void setMinRegionArea(float a) { minRegionArea_ = a; }
    LayerMask layerMask() const { return layerMask_; }  // layers of the colliders baked
    void setLayerMask(LayerMask m) { layerMask_ = m; }

    // Builds the surface from the colliders under this entity as they are now. Agents on the old
    // surface leave it and join the new one at the next step. A surface that has never been
    // active and enabled refuses (one error line): it is not in the world yet.
    bool bake();
    void clear();
    bool baked() const;
    Bounds bounds() const;
    int polygonCount() const;
    double lastBakeMilliseconds() const { return lastBakeMs_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class nav_detail::Backend;
    friend class NavigationWorld;
    float agentRadius_ = 0.5f;
    float agentHeight_ = 2.0f;
    float agentMaxClimb_ = 0.75f;
    float agentMaxSlope_ = 45;
    float cellSize_ = 0.2f;
    float cellHeight_ = 0.2f;
    int tileSize_ = 48;
    float minRegionArea_ = 2;
    LayerMask layerMask_{kAllLayers};
    double lastBakeMs_ = 0;
    nav_detail::SurfaceRec* rec_ = nullptr;
    NavigationWorld* world_ = nullptr;
};

class NavMeshAgent : public Component {
public:
    float speed() const { return speed_; }
    void setSpeed(float s);
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void setAngularSpeed(float s) { angularSpeed_ = s; }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float a);
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float d) { stoppingDistance_ = d; }
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    float baseOffset() const { return baseOffset_; }
    void setBaseOffset(float o) { baseOffset_ = o; }
    bool updatePosition() const { return updatePosition_; }
    void setUpdatePosition(bool on) { updatePosition_ = on; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool on) { updateRotation_ = on; }
    // 0: no avoidance of other agents; 1 to 4: low to high quality.
    int obstacleAvoidance() const { return obstacleAvoidance_; }
    void setObstacleAvoidance(int quality);

    // Plans a path to the nearest reachable point of `target`; a target off the surface (up to 16
    // units beside it) gets the surface's nearest point, and the path counts as partial. False
    // when the agent is on no surface or no path exists (the agent then keeps its old path).
    bool setDestination(const Vec3& target);
    Vec3 destination() const;
    void resetPath();
    bool hasPath() const;
    bool pathPending() const { return false; }  // paths are planned at once
    bool isPathPartial() const;
    // Length of the rest of the path, along its corners; 0 without a path.
    float remainingDistance() const;
    // The current path from the agent's position to its end.
    const NavMeshPath& path() const;
    Vec3 steeringTarget() const;
    bool calculatePath(const Vec3& target, NavMeshPath& path) const;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 desiredVelocity() const;
    bool isStopped() const { return stopped_; }
    void setStopped(bool on) { stopped_ = on; }
    bool isOnNavMesh() const;
    bool warp(const Vec3& position);
    // Where the agent is on the surface (the entity's position less baseOffset, when followed).
    Vec3 nextPosition() const;
    NavMeshSurface* surface() const;

    void onEnable() override;
    void onDisable() override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class nav_detail::Backend;
    void paramsChanged();
    float speed_ = 3.5f;
    float angularSpeed_ = 120;
    float acceleration_ = 8;
    float stoppingDistance_ = 0;
    float radius_ = 0.5f;
    float height_ = 2;
    float baseOffset_ = 0;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    int obstacleAvoidance_ = 4;
    bool stopped_ = false;
    nav_detail::AgentRec* rec_ = nullptr;
    NavigationWorld* world_ = nullptr;
};

class NavMeshObstacle : public Component {
public:
    enum Shape : int { kCapsule = 0, kBox = 1 };
    int shape() const { return shape_; }
    void setShape(int s);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    const Vec3& size() const { return size_; }  // box
    void setSize(const Vec3& s);
    float radius() const { return radius_; }  // capsule
    void setRadius(float r);
    float height() const { return height_; }  // capsule
    void setHeight(float h);
    bool carving() const { return carving_; }
    void setCarving(bool on);
    float moveThreshold() const { return moveThreshold_; }  // a carved hole follows moves larger than this
    void setMoveThreshold(float d) { moveThreshold_ = d; }
    bool carvingNow() const;  // a hole is cut (or queued to be)

    void onEnable() override;
    void onDisable() override;
    template <class T>
    static void describe(TypeBuilder<T>& t);

private:
    friend class nav_detail::Backend;
    void changed();
    int shape_ = kBox;
    Vec3 center_{0};
    Vec3 size_{1};
    float radius_ = 0.5f;
    float height_ = 2;
    bool carving_ = false;
    float moveThreshold_ = 0.1f;
    nav_detail::ObstacleRec* rec_ = nullptr;
    NavigationWorld* world_ = nullptr;
};

struct NavigationStats {
    int surfaces = 0;
    int agents = 0;
    int agentsOnMesh = 0;
    int carvingObstacles = 0;
    uint64_t steps = 0;
};

class NavigationWorld : public EngineModule {
public:
    explicit NavigationWorld(Engine& engine);
    ~NavigationWorld() override;
    static NavigationWorld* of(Engine& engine);

    void onInput(Engine&) override;  // ends the velocity overrides the last frame's steps used
    void onFixedStep(Engine&, float dt) override { update(dt); }
    void update(float dt);

    // A path over the surface nearest to `from` (or over `surface`). The path's vector keeps its
    // capacity, so a path reused for every query allocates nothing once grown.
    bool calculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                       const NavMeshSurface* surface = nullptr);
    // The nearest point of any surface within maxDistance.
    bool samplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance);
    // The surface whose walkable area is nearest to `p` (within a few units), or null.
    NavMeshSurface* surfaceNear(const Vec3& p) const;
    NavigationStats stats() const;

    Engine& engine() const { return engine_; }
    nav_detail::Backend& backend() { return *backend_; }

private:
    Engine& engine_;
    std::unique_ptr<nav_detail::Backend> backend_;
};

}  // namespace rs
