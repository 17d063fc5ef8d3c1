/*
 * Sets up the arena and turns test steps into engine input. The constructor loads the scene and
 * lets it settle; the accessors then look the player up afresh on each call. Helpers that need the
 * game to react run frames themselves, but pointAt() leaves that to the caller.
 */
#include "arena_fixture.h"

#include "platform/rendering/rendering.h"
#include "platform/scene/scene.h"

namespace tdtest {

Arena::Arena(bool enemies, float frameTime) : e(te.engine()), dt(frameTime) {
    e.scenes().load("TD_Arena");
    te.frames(1, dt);
    // The soldiers can be found only once the frame above has opened the scene.
    if (!enemies)
        if (rs::Entity* soldiers = e.find("Enemies")) soldiers->setActive(false);
    te.frames(2, dt);
}

rs::Entity& Arena::character() {
    rs::Entity* c = e.find("GameSetup/TDSoldier (Clone)/Character");
    EXPECT_NE(c, nullptr);
    return *c;
}

game::KvTopDownCharController& Arena::controller() {
    return *character().getComponent<game::KvTopDownCharController>();
}

game::KvTopDownCharInventory& Arena::inventory() {
    return *character().getComponent<game::KvTopDownCharInventory>();
}

game::KvTopDownCamera& Arena::camera() {
    return *e.find("GameSetup/TDSoldier (Clone)/PlayerCamera")->getComponent<game::KvTopDownCamera>();
}

void Arena::tap(rs::Key k) {
    hold(k);
    frames(1);
    release(k);
    frames(1);
}

void Arena::place(rs::Vec3 p, float yaw) {
    rs::Transform& t = character().transform();
    t.setPositionAndRotation(p, rs::math::angleAxis(yaw, rs::math::kUp));
    // Clearing the velocity keeps earlier motion from carrying the character away from p during
    // the two frames below.
    if (auto* rb = character().getComponent<rs::Rigidbody>()) rb->setVelocity(rs::Vec3(0));
    camera().transform().setPosition(p);
    frames(2);
}

void Arena::pointAt(rs::Vec3 world) {
    rs::Camera* cam = camera().rigCamera();
    ASSERT_NE(cam, nullptr);
    const rs::Vec3 s = cam->worldToScreenPoint(world);
    e.input().moveMouseTo({s.x, s.y});
}

}  // namespace tdtest
