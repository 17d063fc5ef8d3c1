/*
 * Three independent per-frame helpers that share no state: one loads a scene when a Start button
 * of any of four players goes down, one quits on Escape, and one applies a time scale.
 */
#include "game/topdown/kv_demo_utils.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace game {

RS_ASSET(KvSceneOrder, "KvSceneOrder") {
    t.field("scenes", &KvSceneOrder::scenes);
}
RS_COMPONENT(KVDemoLoad, "KVDemoLoad") {
    t.field("sceneOrder", &KVDemoLoad::sceneOrder);
}
RS_COMPONENT(KvDemoControl, "KvDemoControl") {}
RS_COMPONENT(KvDebugTime, "KvDebugTime") {
    t.field("TimeSpeed", &KvDebugTime::TimeSpeed);
}

void KVDemoLoad::update() {
    rs::Engine& e = engine();
    bool pressed = false;
    for (const char* b : {"Player1Start", "Player2Start", "Player3Start", "Player4Start"})
        pressed = pressed || e.input().getButtonDown(b);
    if (!pressed) return;
    // An assigned order decides alone: with fewer than two entries it logs an error and returns
    // instead of falling back to the build list.
    if (const KvSceneOrder* order = sceneOrder.get()) {
        if (order->scenes.size() > 1)
            e.scenes().load(order->scenes[1]);
        else
            e.log().error("{}: the scene order has no second scene", entity().path());
        return;
    }
    e.scenes().load(1);
}

void KvDemoControl::update() {
    if (engine().input().getKeyDown(rs::Key::Escape)) engine().quit();
}

void KvDebugTime::update() {
    // Written every frame, so a scale set elsewhere lasts only until this component's next update.
    engine().time().setTimeScale(TimeSpeed);
}

}  // namespace game
