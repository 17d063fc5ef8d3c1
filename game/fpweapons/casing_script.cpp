/*
 * Throws the casing in awake with a random torque and force, then in start gives it a random
 * orientation and begins two independent routines, one for removal and one for the sound. Each
 * fixed step also turns the transform directly, on top of the spin from physics.
 */
#include "game/fpweapons/casing_script.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(CasingScript, "CasingScript") {
    t.field("minimumXForce", &CasingScript::minimumXForce);
    t.field("maximumXForce", &CasingScript::maximumXForce);
    t.field("minimumYForce", &CasingScript::minimumYForce);
    t.field("maximumYForce", &CasingScript::maximumYForce);
    t.field("minimumZForce", &CasingScript::minimumZForce);
    t.field("maximumZForce", &CasingScript::maximumZForce);
    t.field("minimumRotation", &CasingScript::minimumRotation);
    t.field("maximumRotation", &CasingScript::maximumRotation);
    t.field("despawnTime", &CasingScript::despawnTime);
    t.field("casingSounds", &CasingScript::casingSounds);
    t.field("audioSource", &CasingScript::audioSource);
    t.field("speed", &CasingScript::speed);
}

void CasingScript::awake() {
    rs::Engine& e = engine();
    rs::Random& r = e.random();
    rs::Rigidbody* rb = getComponent<rs::Rigidbody>();
    const float a = RandomRange(r, minimumRotation, maximumRotation);
    const float b = RandomRange(r, minimumRotation, maximumRotation);
    const float c = RandomRange(r, minimumRotation, maximumRotation) * e.time().deltaTime();
    if (rb) rb->addRelativeTorque({a, b, c});
    const float x = RandomRange(r, minimumXForce, maximumXForce);
    const float y = RandomRange(r, minimumYForce, maximumYForce);
    const float z = RandomRange(r, minimumZForce, maximumZForce);
    // The force is relative to the casing's own axes, so it is applied in awake, while the casing
    // still has its spawn orientation. After the random rotation in start it would fly off in a
    // random direction.
    if (rb) rb->addRelativeForce({x, y, z});
}

void CasingScript::start() {
    startRoutine(RemoveCasing());
    transform().setRotation(engine().random().rotationUniform());
    startRoutine(PlaySound());
}

rs::Routine CasingScript::RemoveCasing() {
    co_await rs::Seconds(despawnTime);
    engine().destroy(entity());
}

rs::Routine CasingScript::PlaySound() {
    // The landing is guessed by time, not detected by contact. A despawnTime below 0.85 can remove
    // the casing before its sound.
    co_await rs::Seconds(RandomRange(engine().random(), 0.25f, 0.85f));
    rs::AudioSource* src = audioSource.get();
    if (!src || casingSounds.empty()) co_return;
    src->clip = casingSounds[static_cast<size_t>(
        RandomRange(engine().random(), 0, static_cast<int>(casingSounds.size())))];
    src->play();
}

void CasingScript::fixedUpdate() {
    const float step = speed * engine().time().deltaTime();
    // Both turns are about the casing's own axes, so the second uses axes already tilted by the
    // first. At speed 2500 and a delta of 0.02 each is 50.
    transform().rotate(rs::math::kRight, step, rs::Space::Self);
    transform().rotate(-rs::math::kUp, step, rs::Space::Self);
}

}  // namespace game
