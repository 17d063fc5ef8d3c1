// The navigation components' data and type tables, and the module's installer. What needs the
// navigation libraries lives in platform/backend/detour.
#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

namespace rs {

namespace {
const ModuleInstallerRegistrar kNavigationInstaller(20, "navigation",
                                                    [](Engine& engine, const ModuleOptions&) {
                                                        engine.addModule<NavigationWorld>(engine);
                                                    });
}  // namespace

NavigationWorld* NavigationWorld::of(Engine& engine) {
    return engine.module<NavigationWorld>();
}

float NavMeshPath::length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

void NavMeshObstacle::setShape(int s) {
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
    if (carving_ == on) return;
    carving_ = on;
    changed();
}

template <class T>
void NavMeshSurface::describe(TypeBuilder<T>& t) {
    t.field("agentRadius", &NavMeshSurface::agentRadius_);
    t.field("agentHeight", &NavMeshSurface::agentHeight_);
    t.field("agentMaxClimb", &NavMeshSurface::agentMaxClimb_);
    t.field("agentMaxSlope", &NavMeshSurface::agentMaxSlope_);
    t.field("cellSize", &NavMeshSurface::cellSize_);
    t.field("cellHeight", &NavMeshSurface::cellHeight_);
    t.field("tileSize", &NavMeshSurface::tileSize_);
    t.field("minRegionArea", &NavMeshSurface::minRegionArea_);
    t.field("layerMask", &NavMeshSurface::layerMask_);
}

template <class T>
void NavMeshAgent::describe(TypeBuilder<T>& t) {
    t.field("speed", &NavMeshAgent::speed_);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed_);
    t.field("acceleration", &NavMeshAgent::acceleration_);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance_);
    t.field("radius", &NavMeshAgent::radius_);
    t.field("height", &NavMeshAgent::height_);
    t.field("baseOffset", &NavMeshAgent::baseOffset_);
    t.field("updatePosition", &NavMeshAgent::updatePosition_);
    t.field("updateRotation", &NavMeshAgent::updateRotation_);
    t.field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance_);
    t.field("isStopped", &NavMeshAgent::stopped_);
}

template <class T>
void NavMeshObstacle::describe(TypeBuilder<T>& t) {
    t.field("shape", &NavMeshObstacle::shape_);
    t.field("center", &NavMeshObstacle::center_);
    t.field("size", &NavMeshObstacle::size_);
    t.field("radius", &NavMeshObstacle::radius_);
    t.field("height", &NavMeshObstacle::height_);
    t.field("carving", &NavMeshObstacle::carving_);
    t.field("moveThreshold", &NavMeshObstacle::moveThreshold_);
}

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
