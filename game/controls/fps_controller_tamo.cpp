/*
 * Turns finger movement into view rotation and input axes into body velocity. After each frame
 * lateUpdate adds the look field's movement to a pool; each fixedUpdate takes its share, turns
 * arms and body, then moves along the new heading. The ground flag links the rest: contact reports
 * set it through GroundCheck, jumping, footsteps and the wall test read it, and the end of each
 * step clears it. SmoothDamp underlies both turning and walking, keeping its speed between calls
 * in the smoother objects.
 */
#include "game/controls/fps_controller_tamo.h"

#include <algorithm>
#include <cmath>

#include "game/controls/fixed_touch_field.h"
#include "platform/core/engine.h"

namespace game::FPSControllerTAMO {

using Self = FpsControllerTAMO;

// The underscore members are left out of the field list: they are working state, filled by start()
// and the update methods.
RS_COMPONENT(FpsControllerTAMO, "FPSControllerTAMO.FpsControllerTAMO") {
    t.field("arms", &Self::arms);
    t.field("armPosition", &Self::armPosition);
    t.field("walkingSound", &Self::walkingSound);
    t.field("runningSound", &Self::runningSound);
    t.field("walkingSpeed", &Self::walkingSpeed);
    t.field("runningSpeed", &Self::runningSpeed);
    t.field("movementSmoothness", &Self::movementSmoothness);
    t.field("jumpForce", &Self::jumpForce);
    t.field("mouseSensitivity", &Self::mouseSensitivity);
    t.field("rotationSmoothness", &Self::rotationSmoothness);
    t.field("minVerticalAngle", &Self::minVerticalAngle);
    t.field("maxVerticalAngle", &Self::maxVerticalAngle);
    t.field("input", &Self::input);
    t.field("ftf", &Self::ftf);
}

// ---- input names ------------------------------------------------------------------------------

float Self::FpsInput::RotateX(const rs::Input& in) const {
    return in.getAxisRaw(rotateX);
}
float Self::FpsInput::RotateY(const rs::Input& in) const {
    return in.getAxisRaw(rotateY);
}
float Self::FpsInput::Move(const rs::Input& in) const {
    return in.getAxisRaw(move);
}
float Self::FpsInput::Strafe(const rs::Input& in) const {
    return in.getAxisRaw(strafe);
}
bool Self::FpsInput::Run(const rs::Input& in) const {
    return in.getButton(run);
}
bool Self::FpsInput::Jump(const rs::Input& in) const {
    // True only in the frame of the press, so it is polled from update(); a physics step could
    // miss it or see it twice.
    return in.getButtonDown(jump);
}

// ---- smoothing ----------------------------------------------------------------------------------

float Self::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    // No time has passed, so value and velocity stay as they are. This also guards the division by
    // dt below.
    if (dt <= 0) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x), the decay over this step. With smoothTime 0.125 and dt 0.02, omega is
    // 16, x is 0.32 and e about 0.726; going from rest at 0 towards 5, the value reaches about
    // 0.21 and the velocity about 18.6.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // Passing the target would overshoot: stop on it instead.
    if ((target - current > 0) == (result > target)) {
        result = target;
        // result already equals target here, so the velocity becomes zero and the next call starts
        // from rest.
        velocity = (result - target) / dt;
    }
    return result;
}

float Self::SmoothRotation::Update(float target, float smoothTime, float dt) {
    // Brings the difference into -180 to 180 so the turn goes the short way. From 350 to 10 the
    // raw -340 becomes 20, and the value heads for 370; _current itself is not wrapped back.
    float delta = std::fmod(target - _current, 360.0f);
    if (delta < 0) delta += 360.0f;
    if (delta > 180.0f) delta -= 360.0f;
    _current = SmoothDamp(_current, _current + delta, _currentVelocity, smoothTime, dt);
    return _current;
}

float Self::SmoothVelocity::Update(float target, float smoothTime, float dt) {
    _current = SmoothDamp(_current, target, _currentVelocity, smoothTime, dt);
    return _current;
}

// ---- the controller ------------------------------------------------------------------------------

float Self::RotationXRaw() const {
    return _stepLook.x * mouseSensitivity;
}

float Self::RotationYRaw() const {
    return _stepLook.y * mouseSensitivity;
}

float Self::NormalizeAngle(float angle) {
    // fmod would turn an infinity into NaN, so such values are handed back unchanged.
    if (!std::isfinite(angle)) return angle;
    // The result lies above -180 and up to 180 inclusive: 350 gives -10, and -180 gives 180.
    angle = std::fmod(angle, 360.0f);
    while (angle > 180.0f) angle -= 360.0f;
    while (angle <= -180.0f) angle += 360.0f;
    return angle;
}

void Self::ValidateRotationRestriction() {
    auto clampLimit = [&](float& limit) {
        if (limit >= -90.0f && limit <= 90.0f) return;
        engine().log().warning("Rotation restrictions should be between {} and {} degrees.", -90, 90);
        limit = std::clamp(limit, -90.0f, 90.0f);
    };
    clampLimit(minVerticalAngle);
    clampLimit(maxVerticalAngle);
    if (maxVerticalAngle < minVerticalAngle) {
        engine().log().warning("maxVerticalAngle should be greater than minVerticalAngle.");
        // RestrictVerticalRotation uses the two as the lower and upper bounds of std::clamp, which
        // needs them in order.
        std::swap(minVerticalAngle, maxVerticalAngle);
    }
}

rs::PhysicsWorld* Self::world() const {
    return rs::PhysicsWorld::of(engine());
}

void Self::start() {
    // A CameraLook entity in the scene replaces the ftf set in the data; without one the data's
    // reference stays.
    if (rs::Entity* look = engine().find("CameraLook")) ftf = look->getComponent<FixedTouchField>();
    _rigidbody = getComponent<rs::Rigidbody>();
    // Adds the rotation freeze to the constraints already set, so contacts cannot tip or spin the
    // body; only the code turns it.
    if (rs::Rigidbody* rb = _rigidbody.get()) rb->setConstraints(rb->constraints() | rs::kFreezeRotation);
    _collider = getComponent<rs::CapsuleCollider>();
    _audioSource = getComponent<rs::AudioSource>();
    if (rs::Entity* a = arms.get())
        a->transform().setPositionAndRotation(transform().position(), transform().rotation());
    if (rs::AudioSource* src = _audioSource.get()) {
        src->clip = walkingSound;
        src->loop = true;
    }
    // _stepLook is still zero at this point, so both turns start from rest.
    _rotationX = SmoothRotation(RotationXRaw());
    _rotationY = SmoothRotation(RotationYRaw());
    _velocityX = SmoothVelocity();
    _velocityZ = SmoothVelocity();
    ValidateRotationRestriction();
}

void Self::update() {
    // The arms are moved to the body every frame, with armPosition as an offset in the body's own
    // space. Their rotation is left to the physics step.
    if (rs::Entity* a = arms.get()) a->transform().setPosition(transform().transformPoint(armPosition));
    Jump();
    PlayFootstepSounds();
}

void Self::Jump() {
    if (!_isGrounded || !input.Jump(engine().input())) return;
    // Cleared at once so that a second press before the next contact report cannot add another
    // impulse.
    _isGrounded = false;
    if (rs::Rigidbody* rb = _rigidbody.get()) rb->addForce(rs::math::kUp * jumpForce, rs::ForceMode::Impulse);
}

void Self::PlayFootstepSounds() {
    rs::AudioSource* src = _audioSource.get();
    if (!src) return;
    const rs::Rigidbody* rb = _rigidbody.get();
    const rs::Vec3 v = rb ? rb->velocity() : rs::Vec3(0);
    // Compares squared speed, so the threshold is about 0.32 units per second. Vertical speed
    // counts too.
    if (_isGrounded && glm::dot(v, v) > 0.1f) {
        const rs::AudioClipRef& wanted = input.Run(engine().input()) ? runningSound : walkingSound;
        // Assigned only on a change between walking and running, so an unchanged clip is left to
        // play on.
        if (src->clip != wanted) src->clip = wanted;
        if (!src->isPlaying()) src->play();
    } else if (src->isPlaying()) {
        src->pause();
    }
}

void Self::lateUpdate() {
    // After every update, so the look field has measured this frame whatever the update order.
    // Frozen time runs no steps; what is dragged meanwhile is dropped rather than saved up for
    // one big turn when time runs again.
    const FixedTouchField* f = ftf.get();
    const float dt = engine().time().deltaTime();
    if (!f || dt <= 0) {
        _lookPool = {0, 0};
        _lookPoolTime = 0;
        return;
    }
    _lookPool += f->TouchDist;
    // The steps due cover this frame and what the accumulator holds back, under one step; a
    // frame whose steps were capped must not leave time behind that would slow later turns.
    const float step = engine().time().fixedDeltaTime();
    _lookPoolTime = std::min(_lookPoolTime + dt, dt + step);
}

void Self::fixedUpdate() {
    const float step = engine().time().deltaTime();
    // Takes the part of the pool that this step's time covers. With 100 pixels over 0.05 s and
    // steps of 0.02 s, the steps take 40, 40 and the last 20. A share of 1 also avoids dividing by
    // zero when the pool time is empty.
    const float share = _lookPoolTime > step ? step / _lookPoolTime : 1.0f;
    _stepLook = _lookPool * share;
    _lookPool -= _stepLook;
    _lookPoolTime = std::max(0.0f, _lookPoolTime - step);
    RotateCameraAndCharacter();
    MoveCharacter();
    // Cleared last, because MoveCharacter's wall test still needs it. Contact reports set it again
    // while the body stands on something.
    _isGrounded = false;
}

float Self::RestrictVerticalRotation(float mouseY) const {
    // A positive turn lowers the arms' x angle, so the limits are shifted by the current pitch. At
    // 80 degrees with limits of -90 and 90, the turn may not go below -9.99, which stops the pitch
    // at 89.99.
    const rs::Entity* a = arms.get();
    const float current = a ? NormalizeAngle(a->transform().eulerAngles().x) : 0.0f;
    // A hundredth of a degree short of each limit, so the arms never sit exactly on it.
    return std::clamp(mouseY, current + minVerticalAngle + 0.01f, current + maxVerticalAngle - 0.01f);
}

void Self::RotateCameraAndCharacter() {
    const float dt = engine().time().deltaTime();
    const float rx = _rotationX.Update(RotationXRaw(), rotationSmoothness, dt);
    float ry = _rotationY.Update(RotationYRaw(), rotationSmoothness, dt);
    ry = RestrictVerticalRotation(ry);
    // Puts the limited turn back into the smoother, so it does not go on from a value that was
    // never applied.
    _rotationY.Current(ry);
    rs::Entity* a = arms.get();
    if (!a) return;
    rs::Transform& at = a->transform();
    // World up seen from the arms, because the rotations below are applied in the arms' own space.
    // Yaw thus stays about the vertical however far the arms are pitched.
    const rs::Vec3 up = at.inverseTransformDirection(rs::math::kUp);
    const rs::Quat q =
        at.rotation() * rs::math::angleAxis(rx, up) * rs::math::angleAxis(ry, rs::Vec3(-1, 0, 0));
    // The body takes only the yaw and stays upright; the arms take yaw and pitch.
    transform().setEulerAngles({0, rs::math::toEuler(q).y, 0});
    at.setRotation(q);
}

void Self::MoveCharacter() {
    const rs::Input& in = engine().input();
    // Move fills x, the sideways direction, and Strafe fills z, the forward one, which suits the
    // default Horizontal and Vertical axes.
    rs::Vec3 d(input.Move(in), 0, input.Strafe(in));
    // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). A zero vector is
    // skipped, as it has no direction.
    if (glm::dot(d, d) > 0) d = glm::normalize(d);
    const rs::Vec3 v = transform().rotation() * d * (input.Run(in) ? runningSpeed : walkingSpeed);
    if (CheckCollisionsWithWalls(v)) {
        // Smoothing restarts from zero once the wall is cleared. No force is added, so the body
        // keeps its present motion.
        _velocityX.Current(0);
        _velocityZ.Current(0);
        return;
    }
    const float dt = engine().time().deltaTime();
    const float sx = _velocityX.Update(v.x, movementSmoothness, dt);
    const float sz = _velocityZ.Update(v.z, movementSmoothness, dt);
    if (rs::Rigidbody* rb = _rigidbody.get()) {
        const rs::Vec3 now = rb->velocity();
        // Adds just the difference from the present velocity, regardless of mass. The zero y
        // leaves falling and jumping alone.
        rb->addForce({sx - now.x, 0, sz - now.z}, rs::ForceMode::VelocityChange);
    }
}

void Self::GroundCheck() {
    const rs::CapsuleCollider* col = _collider.get();
    rs::PhysicsWorld* w = world();
    if (!col || !w) return;
    const rs::Bounds b = col->bounds();
    // Slightly narrower than the capsule, so a wall touching its side is not taken for ground. For
    // radius 0.5 and height 2, r is 0.49 and the cast 0.755 long, reaching 0.245 below the feet.
    const float r = b.extents.x - 0.01f;
    rs::QueryFilter filter;
    filter.layerMask = rs::kAllLayers;
    filter.triggers = rs::QueryTriggers::Ignore;
    const int n =
        w->sphereCastAll(b.center, r, -rs::math::kUp, _groundCastResults, b.extents.y - r * 0.5f, filter);
    // The cast starts inside the body's own capsule, so a hit on that collider does not count.
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (_groundCastResults[static_cast<size_t>(i)].collider.get() != col) found = true;
    if (found) {
        for (rs::RaycastHit& h : _groundCastResults) h.clear();
        _isGrounded = true;
    }
}

bool Self::CheckCollisionsWithWalls(const rs::Vec3& velocity) {
    // On the ground the contact itself stops the body; only an airborne body is held off walls.
    if (_isGrounded) return false;
    const rs::CapsuleCollider* col = _collider.get();
    rs::PhysicsWorld* w = world();
    if (!col || !w) return false;
    const rs::Bounds b = col->bounds();
    const float r = col->radius();
    // Distance from the centre to each end sphere's centre: height 2 and radius 0.5 give 0.5.
    const float h = col->height() * 0.5f - r;
    const rs::Vec3 dir = glm::dot(velocity, velocity) > 0 ? glm::normalize(velocity) : rs::Vec3(0);
    rs::QueryFilter filter;
    filter.layerMask = rs::kAllLayers;
    filter.triggers = rs::QueryTriggers::Ignore;
    // Looks ahead only 4 percent of the radius, 0.02 for a radius of 0.5, so just walls
    // practically touching the body count.
    const int n = w->capsuleCastAll(b.center + rs::Vec3(0, h, 0), b.center - rs::Vec3(0, h, 0), r, dir,
                                    _wallCastResults, r * 0.04f, filter);
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (_wallCastResults[static_cast<size_t>(i)].collider.get() != col) found = true;
    if (!found) return false;
    for (rs::RaycastHit& hit : _wallCastResults) hit.clear();
    return true;
}

}  // namespace game::FPSControllerTAMO

namespace rs {

void FieldCodec<game::FPSControllerTAMO::FpsControllerTAMO::FpsInput>::read(const DataReader& j, V& v,
                                                                            ReadContext& c) {
    if (!j.isObject()) j.expected("an object of input names");
    // Names absent from the data keep the values v already holds.
    j.forEachMember([&](const std::string& k, const DataReader& value) {
        std::string* out = k == "rotateX"   ? &v.rotateX
                           : k == "rotateY" ? &v.rotateY
                           : k == "move"    ? &v.move
                           : k == "strafe"  ? &v.strafe
                           : k == "run"     ? &v.run
                           : k == "jump"    ? &v.jump
                                            : nullptr;
        // fail must not return here, since the next statement dereferences out.
        if (!out) value.fail("not an input name of FpsInput");
        FieldCodec<std::string>::read(value, *out, c);
    });
}

void FieldCodec<game::FPSControllerTAMO::FpsControllerTAMO::FpsInput>::write(const V& v, DataWriter& out,
                                                                             WriteContext&) {
    // Members are written in alphabetical order, not in the order of their declaration.
    out.beginObject().member("jump", v.jump).member("move", v.move).member("rotateX", v.rotateX);
    out.member("rotateY", v.rotateY).member("run", v.run).member("strafe", v.strafe).endObject();
}

}  // namespace rs
