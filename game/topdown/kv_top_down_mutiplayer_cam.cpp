/*
 * Keeps one camera on several players: each physics step moves a shared target to their average
 * position, derives the height offset from the largest distance between two of them, and sets up
 * to four walls where rays through the view's edges meet the floor. MultiplayerCam has to run
 * first, since it stores the players, creates the target and sets the flag without which the step
 * does nothing. The inherited TargetToFollow and targetHeightOffset carry the results to the base
 * camera.
 */
#include "game/topdown/kv_top_down_mutiplayer_cam.h"

#include "game/common/layers.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(KvTopDownMutiplayerCam, "KvTopDownMutiplayerCam") {
    using C = KvTopDownMutiplayerCam;
    t.base<KvTopDownCamera>();
    t.field("multiplayerCam", &C::multiplayerCam);
    t.field("multiplayerCamTarget", &C::multiplayerCamTarget);
    t.field("playersGO", &C::playersGO);
    t.field("targetHeightVariation", &C::targetHeightVariation);
    t.field("targetHeightDistanceFactor", &C::targetHeightDistanceFactor);
    t.field("targetHeightCorrection", &C::targetHeightCorrection);
    t.field("targetHeightLimit", &C::targetHeightLimit);
    t.field("walls", &C::walls);
    t.field("cameraBounds", &C::cameraBounds);
    t.field("camaraLimitBounds", &C::camaraLimitBounds);
    t.field("useCameraColisions", &C::useCameraColisions);
}

namespace {
constexpr float kWallsAfter = 3;
constexpr float kBoundsDepth = 10;
constexpr float kWallRayLength = 999;
}  // namespace

void KvTopDownMutiplayerCam::MultiplayerCam(const std::vector<rs::Ref<rs::Entity>>& playerForCamera, int) {
    multiplayerCam = true;
    // The target is created once and reused when the player list is handed over again.
    if (!multiplayerCamTarget) multiplayerCamTarget = &engine().createEntity("MultiPlayerCamTarget");
    TargetToFollow = multiplayerCamTarget;
    cameraBounds.assign(4, rs::Vec3(0));
    playersGO = playerForCamera;
    SetMultiplayerCamHeight();
}

float KvTopDownMutiplayerCam::MostDistantPlayer() const {
    float most = 0;
    // Each pair is measured once and players that are gone are skipped. Three players at 0, 3 and
    // 10 on a line give 10.
    for (size_t i = 0; i < playersGO.size(); ++i)
        for (size_t j = i + 1; j < playersGO.size(); ++j) {
            const rs::Entity* a = playersGO[i].get();
            const rs::Entity* b = playersGO[j].get();
            if (a && b)
                most = std::max(most, glm::length(a->transform().position() - b->transform().position()));
        }
    return most;
}

void KvTopDownMutiplayerCam::SetMultiplayerCamHeight() {
    // Players whose entity is gone since the last hand-over drop out of the centre.
    std::vector<rs::Vec3> at;
    for (const rs::Ref<rs::Entity>& p : playersGO)
        if (const rs::Entity* e = p.get()) at.push_back(e->transform().position());
    const size_t n = at.size();
    rs::Entity* target = multiplayerCamTarget.get();
    // With no player left, or more than four, the target and height stay as they were.
    if (n == 0 || n > 4 || !target) return;
    if (n == 1) {
        target->transform().setPosition(at[0]);
        targetHeightOffset = -2;
        return;
    }
    rs::Vec3 sum(0);
    for (const rs::Vec3& p : at) sum += p;
    const float c = targetHeightCorrection;
    // The correction is subtracted on all three axes, so the default of -3 moves the target by +3:
    // a centre of (4, 0, 2) becomes (7, 3, 5).
    target->transform().setPosition(sum / static_cast<float>(n) - rs::Vec3(c, c, c));
    const float d = MostDistantPlayer();
    const float lo = targetHeightVariation.x, hi = targetHeightVariation.y;
    if (n == 2) {
        if (useCameraColisions) return;
        // With the default range of 10 to 40 and a factor of 1, a distance of 15 gives an offset
        // of 15. Outside the range the offset returns to lastHeight, the value it had before the
        // latest update.
        if (lo < d && d < hi) {
            lastHeight = targetHeightOffset;
            targetHeightOffset = d * targetHeightDistanceFactor;
        } else {
            targetHeightOffset = lastHeight;
        }
        return;
    }
    // Larger groups start to raise the camera later: with a lower bound of 10, three players need
    // more than 20 units and four more than 25. Outside the band the offset is kept.
    const float band = n == 3 ? 2 * lo : 2.5f * lo;
    if (band < d && d < hi) targetHeightOffset = d * targetHeightDistanceFactor;
}

void KvTopDownMutiplayerCam::ActivateWalls(bool active) {
    for (const rs::Ref<rs::Entity>& w : walls)
        if (rs::Entity* e = w.get()) e->setActive(active);
    wallActivated = active;
}

void KvTopDownMutiplayerCam::ResetWalls() {
    ActivateWalls(false);
    wallActivated = false;
    // Restarting the timer makes the walls wait out the full delay again.
    activateTimer = 0;
}

void KvTopDownMutiplayerCam::start() {
    Mcamera = rigCamera();
    SetMultiplayerCamHeight();
    // Starting at the target height spares the camera a climb at the beginning.
    ActualHeight = TargetHeight;
    ActivateWalls(false);
}

void KvTopDownMutiplayerCam::fixedUpdate() {
    if (!multiplayerCam) return;
    rs::Engine& e = engine();
    SetMultiplayerCamHeight();
    if (activateTimer > kWallsAfter) {
        if (useCameraColisions && !wallActivated) ActivateWalls(true);
    } else {
        activateTimer += e.time().fixedDeltaTime();
    }
    rs::Camera* cam = Mcamera.get();
    if (!cam) return;
    const rs::Vec4 b = camaraLimitBounds;
    cameraBounds.assign(4, rs::Vec3(0));
    // The limits are insets from the view's edges, so 0.1 gives 0.1 on the left and 0.9 on the
    // right. The order must match that of walls.
    cameraBounds[0] = cam->viewportToWorldPoint({b.x, 0.5f, kBoundsDepth});
    cameraBounds[1] = cam->viewportToWorldPoint({1 - b.y, 0.5f, kBoundsDepth});
    cameraBounds[2] = cam->viewportToWorldPoint({0.5f, b.z, kBoundsDepth});
    cameraBounds[3] = cam->viewportToWorldPoint({0.5f, 1 - b.w, kBoundsDepth});
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    const int floor = e.layerFromName(layers::Floor);
    if (!world || floor < 0) return;
    rs::QueryFilter filter;
    filter.layerMask = 1u << floor;
    filter.triggers = rs::QueryTriggers::Ignore;
    const rs::Vec3 from = cam->transform().position();
    for (size_t i = 0; i < walls.size() && i < cameraBounds.size(); ++i) {
        rs::Entity* wall = walls[i].get();
        const rs::Vec3 dir = cameraBounds[i] - from;
        const float len = glm::length(dir);
        // Written as a negated test so that a length that is not a number is skipped too.
        if (!wall || !(len > 1e-6f)) continue;
        rs::RaycastHit hit;
        // The wall takes the hit's x and z but stands at height 0. A ray that misses the floor
        // leaves it where it was.
        if (world->raycast(from, dir / len, hit, kWallRayLength, filter))
            wall->transform().setPosition({hit.point.x, 0, hit.point.z});
    }
}

}  // namespace game
