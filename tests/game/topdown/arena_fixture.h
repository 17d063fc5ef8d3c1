#pragma once
// The arena scene with its one player, driven by input events as a player's keyboard and mouse
// would send them: every scenario is headless and steps a fixed frame, so it plays the same way
// every time.
#include <gtest/gtest.h>

#include <string>

#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_top_down_camera.h"
#include "game/topdown/kv_top_down_char_controller.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "support/test_engine.h"

namespace tdtest {

struct Arena {
    rstest::TestEngine te;
    rs::Engine& e;
    float dt;

    // Loads "TD_Arena"; without `enemies` the soldiers are switched off before they look around.
    explicit Arena(bool enemies = false, float frameTime = 1.0f / 60.0f);

    rs::Entity& character();
    game::KvTopDownCharController& controller();
    game::KvTopDownCharInventory& inventory();
    game::KvTopDownCamera& camera();
    game::KvWeapon* weapon() { return inventory().activeWeapon(); }

    void hold(rs::Key k) { e.input().pressKey(k); }
    void release(rs::Key k) { e.input().releaseKey(k); }
    // Presses and releases a key over two frames.
    void tap(rs::Key k);
    void seconds(double s) { te.seconds(s, dt); }
    void frames(int n) { te.frames(n, dt); }
    // Puts the character at `p` facing yaw degrees, with the camera rig straight above it.
    void place(rs::Vec3 p, float yaw = 0);
    // Moves the mouse over a world point (through the player's camera).
    void pointAt(rs::Vec3 world);
};

}  // namespace tdtest
