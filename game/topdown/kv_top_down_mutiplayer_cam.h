#pragma once
// The shared camera of the couch modes when the screen is not split: a top-down camera rig that
// follows a target of its own kept at the live players' centre, rises as they spread apart and
// can keep four walls at the edges of its view so nobody walks off screen. The game setup creates
// it from a template, names it "MutiplayerCamera" and hands it the live players whenever that set
// changes (MultiplayerCam); its height and walls run in the physics tick.
#include <vector>

#include "game/topdown/kv_top_down_camera.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"

namespace rs {
class Camera;
}

namespace game {

class KvTopDownMutiplayerCam : public KvTopDownCamera {
public:
    bool multiplayerCam = false;
    rs::Ref<rs::Entity> multiplayerCamTarget;
    std::vector<rs::Ref<rs::Entity>> playersGO;
    rs::Vec2 targetHeightVariation{10, 40};
    float targetHeightDistanceFactor = 1;
    float targetHeightCorrection = -3;
    float targetHeightLimit = 5;
    // Left, right, bottom, top (at most four).
    std::vector<rs::Ref<rs::Entity>> walls;
    std::vector<rs::Vec3> cameraBounds;
    rs::Vec4 camaraLimitBounds{0};
    bool useCameraColisions = false;

    // Hands over the live players (the count is not consulted: the list decides).
    void MultiplayerCam(const std::vector<rs::Ref<rs::Entity>>& playerForCamera, int actualPlayerCount);
    void SetMultiplayerCamHeight();
    virtual void ActivateWalls(bool active);
    void ResetWalls();
    // The largest distance between any two players (0 with fewer than two).
    float MostDistantPlayer() const;

    void start() override;
    void fixedUpdate() override;

    rs::Camera* camera() const { return Mcamera.get(); }
    bool wallsActive() const { return wallActivated; }
    float wallTimer() const { return activateTimer; }
    float lastHeightOffset() const { return lastHeight; }

private:
    rs::Ref<rs::Camera> Mcamera;
    float activateTimer = 0;
    bool wallActivated = false;
    float lastHeight = 0;
};

}  // namespace game
