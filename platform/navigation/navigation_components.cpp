// The navigation components' data and type tables, and the module's installer. What needs the
// navigation libraries lives in platform/backend/detour.
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

namespace rs {

namespace {
// Joins navigation to the engine and holds the component code that needs no navigation library.
// The registrar adds one NavigationWorld per engine at order 20, behind physics at 10. Obstacle
// setters store their value and then call changed(), while each describe() pairs field names with
// members and setters, and the RS_COMPONENT blocks at the end run those tables.
const ModuleInstallerRegistrar kNavigationInstaller(20, "navigation",
                                                    [](Engine& engine, const ModuleOptions&) {
                                                        engine.addModule<NavigationWorld>(engine);
                                                    });
}  // namespace

NavigationWorld* NavigationWorld::of(Engine& engine) {
    return engine.module<NavigationWorld>();
}

// Sums the straight pieces between neighbouring corners and ignores status, so a partial path
// counts only the corners it holds. Starting at 1 gives 0 for an empty or one-corner path. Corners
// (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
float NavMeshPath::length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

void NavMeshObstacle::setShape(int s) {
    // Anything but kCapsule (0) is stored as kBox, so 7 becomes 1 and later code meets only the
    // two known shapes.
    shape_ = s == kCapsule ? kCapsule : kBox;
    changed();
}
void NavMeshObstacle::setCenter(const Vec3& c) {
    center_ = c;
    changed();
}
void NavMeshObstacle::setSize(const Vec3& s) {
    size_ = s;
    changed();
}
void NavMeshObstacle::setRadius(float r) {
    radius_ = r;
    changed();
}
void NavMeshObstacle::setHeight(float h) {
    height_ = h;
    changed();
}
void NavMeshObstacle::setCarving(bool on) {
    // Unlike the setters above, a repeated value stops here and does not reach changed().
    if (carving_ == on) return;
    carving_ = on;
    changed();
}

// The tables are members because they take pointers to private fields. Their template bodies are
// visible only in this source file, so the registrations that instantiate them must stay here too.
template <class T>
void NavMeshSurface::describe(TypeBuilder<T>& t) {
    // Bake settings only: rec_, world_ and lastBakeMs_ are run-time state and stay out of the
    // table.
    t.field("agentRadius", &NavMeshSurface::agentRadius_, &NavMeshSurface::setAgentRadius);
    t.field("agentHeight", &NavMeshSurface::agentHeight_, &NavMeshSurface::setAgentHeight);
    t.field("agentMaxClimb", &NavMeshSurface::agentMaxClimb_, &NavMeshSurface::setAgentMaxClimb);
    t.field("agentMaxSlope", &NavMeshSurface::agentMaxSlope_, &NavMeshSurface::setAgentMaxSlope);
    t.field("cellSize", &NavMeshSurface::cellSize_, &NavMeshSurface::setCellSize);
    t.field("cellHeight", &NavMeshSurface::cellHeight_, &NavMeshSurface::setCellHeight);
    t.field("tileSize", &NavMeshSurface::tileSize_, &NavMeshSurface::setTileSize);
    t.field("minRegionArea", &NavMeshSurface::minRegionArea_, &NavMeshSurface::setMinRegionArea);
    t.field("layerMask", &NavMeshSurface::layerMask_, &NavMeshSurface::setLayerMask);
}

template <class T>
void NavMeshAgent::describe(TypeBuilder<T>& t) {
    t.field("speed", &NavMeshAgent::speed_, &NavMeshAgent::setSpeed);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed_, &NavMeshAgent::setAngularSpeed);
    t.field("acceleration", &NavMeshAgent::acceleration_, &NavMeshAgent::setAcceleration);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance_, &NavMeshAgent::setStoppingDistance);
    t.field("radius", &NavMeshAgent::radius_, &NavMeshAgent::setRadius);
    t.field("height", &NavMeshAgent::height_, &NavMeshAgent::setHeight);
    t.field("baseOffset", &NavMeshAgent::baseOffset_, &NavMeshAgent::setBaseOffset);
    t.field("updatePosition", &NavMeshAgent::updatePosition_, &NavMeshAgent::setUpdatePosition);
    t.field("updateRotation", &NavMeshAgent::updateRotation_, &NavMeshAgent::setUpdateRotation);
    t.field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance_, &NavMeshAgent::setObstacleAvoidance);
    // The key follows the getter's name, not the member's.
    t.field("isStopped", &NavMeshAgent::stopped_, &NavMeshAgent::setStopped);
}

template <class T>
void NavMeshObstacle::describe(TypeBuilder<T>& t) {
    t.field("shape", &NavMeshObstacle::shape_, &NavMeshObstacle::setShape);
    t.field("center", &NavMeshObstacle::center_, &NavMeshObstacle::setCenter);
    t.field("size", &NavMeshObstacle::size_, &NavMeshObstacle::setSize);
    t.field("radius", &NavMeshObstacle::radius_, &NavMeshObstacle::setRadius);
    t.field("height", &NavMeshObstacle::height_, &NavMeshObstacle::setHeight);
    t.field("carving", &NavMeshObstacle::carving_, &NavMeshObstacle::setCarving);
    // This setter only stores the number; it does not call changed() as the other obstacle setters
    // do.
    t.field("moveThreshold", &NavMeshObstacle::moveThreshold_, &NavMeshObstacle::setMoveThreshold);
}

// The macro supplies `t`, the builder that describe() fills.
RS_COMPONENT(NavMeshSurface, "NavMeshSurface") {
    NavMeshSurface::describe(t);
}
RS_COMPONENT(NavMeshAgent, "NavMeshAgent") {
    NavMeshAgent::describe(t);
}
RS_COMPONENT(NavMeshObstacle, "NavMeshObstacle") {
    NavMeshObstacle::describe(t);
}

}  // namespace rs
