// KvTopDownCharController: set-up, the frame step (input, turning, moving, sprint and stamina),
// the ground ray, crouching, the animator and root motion. The player record is in
// kv_top_down_char_controller_record.cpp.
#include "game/topdown/kv_top_down_char_controller.h"

#include <algorithm>
#include <cmath>

#include "game/common/layers.h"
#include "game/common/messages.h"
#include "game/common/tags.h"
#include "game/kitweapons/kv_weapon.h"
#include "game/topdown/kv_player_settings.h"
#include "game/topdown/kv_top_down_camera.h"
#include "game/topdown/kv_top_down_char_inventory.h"
#include "game/topdown/kv_utils.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace game {

RS_COMPONENT(KvTopDownCharController, "KvTopDownCharController") {
    using C = KvTopDownCharController;
    t.field("playerNmb", &C::playerNmb);
    t.field("playerSettings", &C::playerSettings);
    t.field("playerSelection", &C::playerSelection);
    t.field("playerCtrlMap", &C::playerCtrlMap);
    t.field("m_JumpPower", &C::m_JumpPower);
    t.field("m_GravityMultiplier", &C::m_GravityMultiplier);
    t.field("m_MoveSpeedMultiplier", &C::m_MoveSpeedMultiplier);
    t.field("m_MoveSpeedSpecialModifier", &C::m_MoveSpeedSpecialModifier);
    t.field("m_AnimSpeedMultiplier", &C::m_AnimSpeedMultiplier);
    t.field("m_GroundCheckDistance", &C::m_GroundCheckDistance);
    t.field("useRootMotion", &C::useRootMotion);
    t.field("PlayerRunSpeed", &C::PlayerRunSpeed);
    t.field("PlayerAimSpeed", &C::PlayerAimSpeed);
    t.field("PlayerSprintSpeed", &C::PlayerSprintSpeed);
    t.field("PlayerCrouchSpeed", &C::PlayerCrouchSpeed);
    t.field("RunRotationSpeed", &C::RunRotationSpeed);
    t.field("AimingRotationSpeed", &C::AimingRotationSpeed);
    t.field("AnimatorRunDampValue", &C::AnimatorRunDampValue);
    t.field("AnimatorSprintDampValue", &C::AnimatorSprintDampValue);
    t.field("AnimatorAimingDampValue", &C::AnimatorAimingDampValue);
    t.field("m_Rigidbody", &C::m_Rigidbody);
    t.field("charAnimator", &C::charAnimator);
    t.field("m_IsGrounded", &C::m_IsGrounded);
    t.field("m_OrigGroundCheckDistance", &C::m_OrigGroundCheckDistance);
    t.field("m_TurnAmount", &C::m_TurnAmount);
    t.field("m_ForwardAmount", &C::m_ForwardAmount);
    t.field("m_CapsuleHeight", &C::m_CapsuleHeight);
    t.field("m_CapsuleCenter", &C::m_CapsuleCenter);
    t.field("m_Capsule", &C::m_Capsule);
    t.field("m_Crouching", &C::m_Crouching);
    t.field("crouch", &C::crouch);
    t.field("b_CanRotate", &C::b_CanRotate);
    t.field("m_Jump", &C::m_Jump);
    t.field("lastJump", &C::lastJump);
    t.field("b_canJump", &C::b_canJump);
    t.field("Jumping", &C::Jumping);
    t.field("Sprinting", &C::Sprinting);
    t.field("Rolling", &C::Rolling);
    t.field("RollStaminaUse", &C::RollStaminaUse);
    // The lower bound matters because updateStamina subtracts this while sprinting: a negative
    // cost would fill the stamina, and past its maximum, since that branch only clamps at 0.
    t.field("SprintStaminaUse", &C::SprintStaminaUse, rs::atLeast(0.0f));
    t.field("evadeAction", &C::evadeAction);
    t.field("m_isDead", &C::m_isDead);
    t.field("m_CanMove", &C::m_CanMove);
    t.field("AimTargetVisual", &C::AimTargetVisual);
    t.field("AimFinalPos", &C::AimFinalPos);
    t.field("CamScript", &C::CamScript);
    t.field("m_Cam", &C::m_Cam);
    t.field("m_Move", &C::m_Move);
    t.field("smoothMove", &C::smoothMove);
    t.field("JoystickEnabled", &C::JoystickEnabled);
    t.field("JoystickTarget", &C::JoystickTarget);
    t.field("JoystickLookRot", &C::JoystickLookRot);
    t.field("RollVFX", &C::RollVFX);
    t.field("Inventory", &C::Inventory);
    t.field("friends", &C::friends);
    t.message(msg::StopMoving, &C::StopMoving);
    // Animation events.
    t.message(msg::EndRoll, &C::EndRoll);
    t.message(msg::CanJump, &C::CanJump);
    t.message(msg::CantRotate, &C::CantRotate);
    t.message(msg::PlayFootStepAudio, &C::PlayFootStepAudio);
}

namespace {

// The ground ray starts this far above the feet.
constexpr float kGroundRayLift = 0.1f;
// A roll or jump whose closing animation event never comes ends after this long.
constexpr float kEvadeTimeout = 2.0f;
// The mouse ray's reach and layers (0 and 3: the floor and the aim plane).
constexpr float kMouseRayLength = 2000;
constexpr uint32_t kMouseRayLayers = (1u << 0) | (1u << 3);
// States of the base layer a jump may start from.
constexpr const char* kJumpStates[] = {"Grounded", "Grounded_Unarmed", "Aiming", "Grounded_Armed_Crouch",
                                       "Grounded_Unarmed_Crouch"};

rs::Quat yawRotation(float degrees) {
    return rs::math::angleAxis(degrees, rs::math::kUp);
}

// Keeps only the yaw of a rotation.
rs::Quat yawOnly(const rs::Quat& q) {
    rs::Vec3 f = q * rs::math::kForward;
    f.y = 0;
    // A direction that is almost vertical has no yaw, and normalising what is left of it would
    // divide by nearly zero.
    if (glm::length(f) < 1e-5f) return rs::math::kIdentity;
    return rs::math::lookRotation(glm::normalize(f));
}

// The yaw in degrees of a direction on the ground (0 along +z); 0 for a vertical one.
float yawOfDirection(rs::Vec3 f) {
    f.y = 0;
    if (glm::length(f) < 1e-5f) return 0;
    // With x as the first argument the angle runs from +z towards +x, so (0,0,1) gives 0 and
    // (1,0,0) gives 90 degrees, matching yawRotation.
    return std::atan2(f.x, f.z) * rs::math::kRadToDeg;
}

float yawOf(const rs::Transform& t) {
    return yawOfDirection(t.forward());
}

// The yaw of the screen's "up" on the ground for a camera looking down at any pitch: forward and
// up lean the same way, and their sum never vanishes, even looking straight down.
float viewYaw(const rs::Transform& camera) {
    // Looking straight down with the top of the screen towards +z, forward is (0,-1,0) and up is
    // (0,0,1); the sum keeps z = 1 and the yaw comes out as 0.
    return yawOfDirection(camera.forward() + camera.up());
}

// The callers pass speed times dt, which can exceed 1 on a long frame; unclamped, the turn would
// go past its target.
rs::Quat slerpClamped(const rs::Quat& a, const rs::Quat& b, float t) {
    return glm::slerp(a, b, rs::math::clamp01(t));
}

}  // namespace

KvTopDownCharController::KvTopDownCharController() : playerCtrlMap(KvPlayerSettings::defaultCtrlMap()) {}

// ---- KvCharControllerLink -------------------------------------------------------------------

bool KvTopDownCharController::SinglePlayerMode() const {
    // Without settings the answer is false, the same as for a mode with several players.
    const KvPlayerSettings* s = playerSettings.get();
    return s && s->TypeSelected == KvPlayerSettings::SinglePlayer;
}

rs::Entity* KvTopDownCharController::PlayerCamera() const {
    KvTopDownCamera* cam = CamScript.get();
    return cam ? &cam->entity() : nullptr;
}

bool KvTopDownCharController::PlayerColor(int index, rs::Color& out) const {
    const KvPlayerSettings* s = playerSettings.get();
    // The index counts from 0. On failure the output is left untouched, so the caller has to check
    // the result before using the colour.
    if (!s || index < 0 || static_cast<size_t>(index) >= s->playerColor.size()) return false;
    out = s->playerColor[static_cast<size_t>(index)];
    return true;
}

const std::string& KvTopDownCharController::inputName(int index) const {
    // Static, so the returned reference stays valid after the call when the index lies outside the
    // map.
    static const std::string none;
    if (index < 0 || static_cast<size_t>(index) >= playerCtrlMap.size()) return none;
    return playerCtrlMap[static_cast<size_t>(index)];
}

// ---- set-up ---------------------------------------------------------------------------------

void KvTopDownCharController::start() {
    rs::Engine& e = engine();
    rs::Transform& self = transform();
    // 1.
    Inventory = getComponent<KvTopDownCharInventory>();
    // The target hangs beside the character, under the same parent, so turning the body does not
    // swing it round. The look rotation below is a child instead and travels with the body.
    rs::Entity& target = e.createEntity("JoystickTarget", self.parent() ? &self.parent()->entity() : nullptr);
    target.transform().setPosition(self.position());
    JoystickTarget = &target;
    rs::Entity& lookRot = e.createEntity("JoystickLookRotation", &entity());
    lookRot.transform().setPosition(self.position());
    JoystickLookRot = &lookRot;
    // 2.
    if (rs::Camera::main(e)) {
        // The search includes cameras that are switched off. m_Cam is set only here, so without a
        // main camera it keeps its earlier value, and if that is empty the view falls back to the
        // shared camera.
        if (KvTopDownCamera* rig = CamScript.get())
            if (rs::Camera* cam = rig->entity().getComponentInChildren<rs::Camera>(true))
                m_Cam = &cam->entity();
    } else {
        e.log().warning(
            "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
            "camera-relative controls.");
    }
    // 3.
    charAnimator = getComponent<rs::Animator>();
    m_Rigidbody = getComponent<rs::Rigidbody>();
    m_Capsule = getComponent<rs::CapsuleCollider>();
    if (rs::CapsuleCollider* c = m_Capsule.get()) {
        // The standing shape is stored once and the crouched one is always worked out from it, so
        // repeated crouching cannot shrink the capsule further each time.
        m_CapsuleHeight = c->height();
        m_CapsuleCenter = c->center();
    }
    // Turning is done through the transform, so contacts must not tip or spin the body. The flag
    // is added to the constraints already set rather than replacing them.
    if (rs::Rigidbody* rb = m_Rigidbody.get()) rb->setConstraints(rb->constraints() | rs::kFreezeRotation);
    // Move shortens the ground ray during a jump and needs this value to restore it.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    // The body moves by velocity from the root motion, never by the animator itself.
    if (rs::Animator* a = animator()) a->takeRootMotion(*this);
    // 4-5.
    SetMultiplayerSettings();
    if (const KvPlayerSettings* s = playerSettings.get()) {
        // The remap has to come before the missing-input check below, which then tests the names
        // this player will really use. Players from 2 up are put on the joystick, and update
        // offers the switch back to the mouse only to player 1.
        playerCtrlMap = KvUtils::SetMultiplayerInputs(playerNmb, s, playerCtrlMap);
        if (playerNmb >= 2) JoystickEnabled = true;
    }
    // An input name missing from the map reads 0 for good; say so once, at the start.
    for (const std::string& name : KvUtils::MissingInputs(e.input(), playerCtrlMap))
        e.log().error("{}: no input named \"{}\"; it reads 0", entity().path(), name);
    // 6.
    ActivateJoystick(JoystickEnabled);
    // 7.
    friends.clear();
    // Comes last, so a character that reacts to the message by looking at this player finds its
    // references already filled in.
    for (rs::Entity* f : e.findAllWithTag(tags::AIPlayer)) {
        friends.emplace_back(f);
        f->sendMessage(msg::FindPlayers);
    }
}

void KvTopDownCharController::SetMultiplayerSettings() {
    rs::Renderer* ring = playerSelection.get();
    rs::Color c;
    // Player numbers count from 1 and colours from 0, so player 3 takes playerColor[2]. A number
    // with no colour keeps the material's own tint.
    if (ring && PlayerColor(playerNmb - 1, c)) ring->material().setColor("_TintColor", c);
}

void KvTopDownCharController::ActivateJoystick(bool on) {
    // Only the marker's visibility changes here; the callers set JoystickEnabled themselves.
    if (rs::Entity* visual = AimTargetVisual.get()) visual->setActive(!on);
}

// ---- the frame step -------------------------------------------------------------------------

rs::Vec3 KvTopDownCharController::clampedMove(float h, float v) {
    rs::Vec3 m(h, 0, v);
    // A NaN or infinite axis would otherwise spread into the position and stay there, so it counts
    // as no input. For finite values, (1, 1) has length 1.41 and becomes about (0.71, 0.71), while
    // (0.3, 0) passes unchanged.
    if (!std::isfinite(h) || !std::isfinite(v)) return rs::Vec3(0);
    const float len = glm::length(m);
    // Analog input keeps its magnitude; only a diagonal of full keys is brought back to 1.
    return len > 1 ? m / len : m;
}

rs::Entity* KvTopDownCharController::sharedCamera() {
    // The search by name runs once, and a miss is remembered too, so a shared camera created after
    // the first call is not picked up. Whether it is active is checked on each call, because that
    // can change during play.
    if (!sharedCamSearched_) {
        sharedCam_ = engine().find("MutiplayerCamera");
        sharedCamSearched_ = true;
    }
    rs::Entity* cam = sharedCam_.get();
    return cam && cam->activeInHierarchy() ? cam : nullptr;
}

rs::Component* KvTopDownCharController::ShakenCamera() {
    // Shakes go to the view the player actually sees; on a rig that is switched off they would not
    // show.
    if (KvTopDownCamera* own = CamScript.get(); own && own->entity().activeInHierarchy()) return own;
    return kv::ShakerOn(sharedCamera());
}

float KvTopDownCharController::cameraRigYaw() {
    // The camera the player is seen through, as for the mouse aim: its own while its rig draws.
    rs::Entity* own = m_Cam.get();
    rs::Transform* rig = own ? own->transform().parent() : nullptr;
    if (rig && own->activeInHierarchy()) return yawOf(*rig);
    // Else the way the shared camera looks. Its rig is no answer: the pivot under it turns the
    // view (by 135 degrees in the shipped template), so the rig's own yaw sent "up" diagonally
    // across the screen.
    if (rs::Entity* shared = sharedCamera()) {
        if (const rs::Camera* view = shared->getComponentInChildren<rs::Camera>())
            return viewYaw(view->transform());
        return yawOf(shared->transform());
    }
    // A rig switched off with nothing shared in its place still knows its way.
    return rig ? yawOf(*rig) : 0;
}

uint32_t KvTopDownCharController::ownLayersMask() const {
    // The character's own colliders (its body, its noise trigger, its weapons) never count as
    // ground or ceiling.
    uint32_t mask = rs::kDefaultQueryLayers;
    // A layer the project does not define has a negative index and is skipped, as shifting by it
    // would be undefined.
    for (const char* name : {layers::PlayerCharacter, layers::DeadCharacter, layers::Weapon, layers::Blood})
        if (int l = engine().layerFromName(name); l >= 0) mask &= ~(1u << l);
    if (int l = engine().layerFromName("Bullets"); l >= 0) mask &= ~(1u << l);
    return mask;
}

rs::Camera* KvTopDownCharController::aimCamera() {
    // The main camera is no answer with several players: in split screen it is whichever rig
    // comes first, under the shared camera none of the rigs (they are switched off).
    if (rs::Entity* own = m_Cam.get(); own && own->activeInHierarchy())
        if (auto* c = own->getComponent<rs::Camera>(); c && c->isActiveAndEnabled()) return c;
    if (rs::Entity* shared = sharedCamera())
        if (auto* c = shared->getComponentInChildren<rs::Camera>()) return c;
    return rs::Camera::main(engine());
}

void KvTopDownCharController::mouseAimPoint() {
    rs::Engine& e = engine();
    rs::Camera* cam = aimCamera();
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(e);
    rs::Entity* visual = AimTargetVisual.get();
    if (!cam || !world || !visual) return;
    const rs::CameraRay ray = cam->screenPointToRay(e.input().mousePosition());
    rs::RaycastHit hit;
    rs::QueryFilter filter;
    filter.layerMask = kMouseRayLayers;
    // The aim plane is a trigger, so that nothing stands on it or bumps into it.
    filter.triggers = rs::QueryTriggers::Hit;
    // When the ray meets neither layer, the marker stays where the last hit put it.
    if (!world->raycast(ray.origin, ray.direction, hit, kMouseRayLength, filter)) return;
    // The marker is kept at height 0, and the character's position is flattened to match, so the
    // marker turns level to face the character. The distance check avoids a look direction of zero
    // length.
    visual->transform().setPosition({hit.point.x, 0, hit.point.z});
    rs::Vec3 me = transform().position();
    me.y = 0;
    if (glm::length(me - visual->transform().position()) > 1e-4f) visual->transform().lookAt(me);
}

void KvTopDownCharController::update() {
    // The order of the steps matters. The aim device is settled first, and a dead or stopped
    // character leaves early. The evade comes before turning and moving because both read Rolling
    // or m_Jump in the same frame. Sprint and stamina come last since they need this frame's
    // m_Move, so a change of sprint affects the movement speed one frame later.
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    const float dt = e.time().deltaTime();
    KvTopDownCharInventory* inv = Inventory.get();
    // 1. Player 1 may hold a pad beside the mouse: K switches by hand, and whichever of the two
    // moves last aims.
    if (playerNmb == 1) {
        bool want = JoystickEnabled;
        if (in.getKeyDown(rs::Key::K)) want = !want;
        const float lx = in.getAxisRaw(inputName(kLookX)), ly = in.getAxisRaw(inputName(kLookY));
        // The 0.5 threshold keeps a drifting stick from taking over. The mouse test comes after
        // the stick and the K key, so mouse movement wins when they fall in the same frame.
        if (std::fabs(lx) > 0.5f || std::fabs(ly) > 0.5f) want = true;
        if (in.mouseDelta() != rs::Vec2(0)) want = false;
        if (want != JoystickEnabled) {
            JoystickEnabled = want;
            ActivateJoystick(JoystickEnabled);
        }
    }
    // 2.
    if (!JoystickEnabled) mouseAimPoint();
    // 3.
    if (m_isDead || !m_CanMove) {
        // The animator still runs with zero movement, so the pose eases to rest instead of
        // freezing mid-stride. The early return also skips stamina and the always-aim rule in
        // updateSprint, which would raise the weapon again.
        m_TurnAmount = m_ForwardAmount = 0;
        if (inv) inv->Aiming = false;
        UpdateAnimator(rs::Vec3(0));
        return;
    }
    if (Rolling) {
        evadeTimer_ += dt;
        if (evadeTimer_ > kEvadeTimeout) EndRoll();
    }
    // 4.
    crouch = (playerNmb == 1 && in.getKey(rs::Key::LeftControl)) || in.getButton(inputName(kCrouch));
    // 5.
    float h = in.getAxis(inputName(kHorizontal));
    float v = in.getAxis(inputName(kVertical));
    const bool aiming = inv && inv->Aiming;
    // Crouching while aiming pins the character to the spot; it can still turn, since the aim does
    // not use these two axes.
    if (crouch && aiming) h = v = 0;
    // 6-7.
    tryEvade();
    // 8.
    if (b_CanRotate) {
        // Aiming was sampled before tryEvade but Rolling is read after it, so a roll begun this
        // frame already turns with the movement instead of the aim.
        if (aiming && !Rolling) {
            if (JoystickEnabled)
                JoystickLook(0, 0);
            else if (rs::Entity* aim = AimFinalPos.get())
                MouseAim(aim->transform().position());
        } else {
            RunningLook({h, 0, v});
        }
    }
    // 9.
    m_Move = clampedMove(h, v) * m_MoveSpeedSpecialModifier;
    // Turns the screen-relative stick into the body's own axes, which Move expects. With the
    // camera at yaw 0 and the body at 90, a stick pushed up, (0,0,1), is turned by -90 into
    // (-1,0,0): the body's left, which is the camera's forward.
    m_Move = yawRotation(cameraRigYaw() - yawOf(transform())) * m_Move;
    Move(m_Move, crouch, m_Jump);
    // The request lives for one Move call, even if that call refused the jump; kept, it would fire
    // by itself later.
    m_Jump = false;
    // 10-11.
    updateSprint();
    updateStamina(dt);
    if (inv) inv->UsingStamina = Sprinting;
}

void KvTopDownCharController::hideLaserAndCancelReload() {
    KvTopDownCharInventory* inv = Inventory.get();
    // ActiveWeapon can be negative or past the end of the list, so it is checked before indexing.
    if (!inv || inv->ActiveWeapon < 0 || static_cast<size_t>(inv->ActiveWeapon) >= inv->Weapon.size()) return;
    if (rs::Entity* w = inv->Weapon[static_cast<size_t>(inv->ActiveWeapon)].get())
        if (KvWeapon* kv = w->getComponent<KvWeapon>()) {
            kv->TurnOffLaser();
            if (kv->Reloading) kv->CancelReload();
        }
}

void KvTopDownCharController::tryEvade() {
    rs::Engine& e = engine();
    rs::Input& in = e.input();
    KvTopDownCharInventory* inv = Inventory.get();
    // The held button is read, not the press, so holding it starts another evade as soon as
    // EndRoll clears Rolling and the other conditions allow it.
    if (!in.getButton(inputName(kRoll)) || Rolling) return;
    const bool using_ = inv && inv->UsingObject;
    if (using_) return;
    auto effect = [&] {
        if (rs::Entity* fx = RollVFX.get()) e.instantiate(*fx, transform().position(), rs::math::kIdentity);
    };
    if (evadeAction == Roll) {
        // The comparison is strict: a cost of 20 needs more than 20. Something is therefore left
        // after each roll, and a roll alone never triggers the exhaustion in updateSprint.
        if (!inv || !(inv->ActualStamina > RollStaminaUse)) return;
        Rolling = true;
        evadeTimer_ = 0;
        hideLaserAndCancelReload();
        inv->ActualStamina -= RollStaminaUse;
        if (rs::Animator* a = animator()) a->setTrigger("Roll");
        effect();
        return;
    }
    const float now = static_cast<float>(e.time().time());
    // m_IsGrounded still holds the result of the last ground check, as Move runs later in the
    // frame. The 0.2 seconds since the last jump keep a held button from firing again at once.
    if (m_Jump || crouch || now - lastJump < 0.2f || !m_IsGrounded || !b_canJump) return;
    if (rs::Animator* a = animator(); a && a->isInState("JumpEnd")) return;
    // A jump sets Rolling as well, so until EndRoll it also suspends aiming, sprinting and stamina
    // recovery and blocks a second evade.
    Rolling = true;
    Jumping = true;
    evadeTimer_ = 0;
    m_Jump = true;
    lastJump = now;
    hideLaserAndCancelReload();
    if (rs::Animator* a = animator()) a->setTrigger("Jump");
    effect();
}

void KvTopDownCharController::updateSprint() {
    rs::Input& in = engine().input();
    KvTopDownCharInventory* inv = Inventory.get();
    const bool using_ = inv && inv->UsingObject;
    // Run dry, the character sprints again only once stamina is back to the recover limit:
    // otherwise each trickle of recovered stamina would start a sprint of one frame.
    if (inv && inv->ActualStamina <= 0) exhausted_ = true;
    // With a recover limit of 20, a character that ran down to 0 still cannot sprint at 19 and can
    // again at 20; one that stopped at 5 without reaching 0 can sprint straight away.
    if (inv && exhausted_ && inv->ActualStamina >= inv->ActualStaminaRecover) exhausted_ = false;
    if (in.getButton(inputName(kSprint)) && !Rolling && glm::length(m_Move) >= 0.2f && !using_ && !crouch) {
        if (inv && inv->ActualStamina > 0 && !exhausted_) {
            Sprinting = true;
            // Aiming has to be lowered here because the speed choice tests it before Sprinting;
            // left on, a character that always aims would sprint at aiming speed. The block at the
            // end raises it again in the first frame without a sprint.
            if (inv->alwaysAim) {
                inv->Aiming = false;
                if (rs::Animator* a = animator()) a->setBool("Aiming", false);
            }
        } else {
            Sprinting = false;
        }
    } else {
        Sprinting = false;
    }
    if (!Sprinting && inv && inv->alwaysAim) {
        inv->Aiming = true;
        if (rs::Animator* a = animator()) a->setBool("Aiming", true);
    }
}

void KvTopDownCharController::updateStamina(float dt) {
    KvTopDownCharInventory* inv = Inventory.get();
    // A paused frame, with dt 0, changes neither the stamina nor its bar.
    if (!inv || !(dt > 0)) return;
    if (Sprinting) {
        inv->ActualStamina = std::max(0.0f, inv->ActualStamina - SprintStaminaUse * dt);
    } else if (!Rolling) {
        // Recovery stops at the maximum and waits while a roll or jump is under way, as Rolling
        // covers both.
        inv->ActualStamina = std::min(inv->Stamina, inv->ActualStamina + inv->StaminaRecoverSpeed * dt);
    }
    if (rs::Entity* bar = inv->HUDStaminaBar.get()) {
        // The bar shrinks along x only: 25 of 100 gives a scale of 0.25. A maximum of 0 shows an
        // empty bar rather than dividing by zero.
        const float share = inv->Stamina > 0 ? rs::math::clamp01(inv->ActualStamina / inv->Stamina) : 0.0f;
        const rs::Vec3 s = bar->transform().localScale();
        bar->transform().setLocalScale({share, s.y, s.z});
    }
}

// ---- turning --------------------------------------------------------------------------------

void KvTopDownCharController::RunningLook(rs::Vec3 direction) {
    // A released or barely touched stick keeps the present facing; (0.2, 0, 0.1) has length 0.22
    // and is ignored. It also keeps a zero vector away from normalize.
    if (glm::length(direction) < 0.25f) return;
    const rs::Vec3 world = yawRotation(cameraRigYaw()) * glm::normalize(direction);
    const rs::Quat target = rs::math::lookRotation(world);
    const float dt = engine().time().deltaTime();
    // Evading turns ten times as fast: a speed of 100 at dt 0.01 covers a tenth of the angle while
    // running and all of it in a roll.
    const float rate = Rolling ? dt * RunRotationSpeed : dt * RunRotationSpeed * 0.1f;
    transform().setRotation(yawOnly(slerpClamped(transform().rotation(), target, rate)));
}

void KvTopDownCharController::MouseAim(rs::Vec3 point) {
    rs::Entity* lookRot = JoystickLookRot.get();
    if (!lookRot) return;
    rs::Transform& l = lookRot->transform();
    // The helper may pitch up or down towards the point; yawOnly below drops that part, so the
    // body stays upright while it turns.
    if (glm::length(point - l.position()) > 1e-4f) l.lookAt(point);
    const float dt = engine().time().deltaTime();
    transform().setRotation(
        yawOnly(slerpClamped(transform().rotation(), l.rotation(), dt * AimingRotationSpeed)));
}

void KvTopDownCharController::JoystickLook(float, float) {
    rs::Input& in = engine().input();
    rs::Entity* target = JoystickTarget.get();
    rs::Entity* lookRot = JoystickLookRot.get();
    if (!target || !lookRot) return;
    const float lx = in.getAxis(inputName(kLookX));
    const float ly = in.getAxis(inputName(kLookY));
    rs::Transform& t = target->transform();
    rs::Transform& self = transform();
    // The rotation is copied before the target is moved because its forward direction is used
    // further down and has to be the character's own.
    t.setRotation(self.rotation());
    // A full push puts the target 50 units away in the camera's frame: stick right at camera yaw 0
    // means 50 along +x.
    t.setPosition(self.position() + yawRotation(cameraRigYaw()) * rs::Vec3(lx, 0, ly) * 10.0f * 5.0f);
    // A centred stick leaves the target on the character itself, with no direction to look in.
    // Moving it 2 units forward makes the character hold its facing.
    if (std::fabs(lx) <= 0.2f && std::fabs(ly) <= 0.2f)
        t.setLocalPosition(t.localPosition() + t.forward() * 2.0f);
    rs::Transform& l = lookRot->transform();
    if (glm::length(t.position() - l.position()) > 1e-4f) l.lookAt(t.position());
    if (rs::Entity* visual = AimTargetVisual.get()) {
        visual->transform().setPosition(t.position());
        if (glm::length(self.position() - t.position()) > 1e-4f) visual->transform().lookAt(self.position());
    }
    const float dt = engine().time().deltaTime();
    self.setRotation(yawOnly(slerpClamped(self.rotation(), l.rotation(), dt * AimingRotationSpeed)));
}

// ---- moving ---------------------------------------------------------------------------------

void KvTopDownCharController::groundCheck() {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    m_IsGrounded = false;
    if (world) {
        rs::QueryFilter filter;
        filter.layerMask = ownLayersMask();
        filter.triggers = rs::QueryTriggers::Ignore;
        filter.exclude = m_Capsule.get();
        rs::RaycastHit hit;
        // The ray starts 0.1 above the feet, so a floor level with them is not missed. A distance
        // of 0.3 reaches 0.2 below the feet, while one under 0.1 ends above them and cannot find
        // the floor the character stands on; Move relies on that after a jump.
        m_IsGrounded = world->raycast(transform().position() + rs::Vec3(0, kGroundRayLift, 0), -rs::math::kUp,
                                      hit, m_GroundCheckDistance, filter);
    }
    // In the air the physics velocity alone should carry the body. Move and UpdateAnimator may
    // still switch root motion off again later in the same frame.
    if (rs::Animator* a = animator()) a->applyRootMotion = m_IsGrounded;
}

bool KvTopDownCharController::headroomBlocked() const {
    rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine());
    const rs::CapsuleCollider* c = m_Capsule.get();
    if (!world || !c) return false;
    const float r = c->radius() * k_Half;
    const rs::Rigidbody* rb = m_Rigidbody.get();
    const rs::Vec3 from = (rb ? rb->position() : transform().position()) + rs::math::kUp * r;
    // Measured against the standing height, not the current one, because the question is whether
    // the character can rise. The sphere's centre starts r above the feet and climbs to that
    // height: with height 1.8 and r 0.2 it travels 1.6.
    const float length = m_CapsuleHeight - r;
    if (!(length > 0)) return false;
    rs::QueryFilter filter;
    filter.layerMask = ownLayersMask();
    filter.triggers = rs::QueryTriggers::Ignore;
    filter.exclude = c;
    rs::RaycastHit hit;
    return world->sphereCast(from, r, rs::math::kUp, hit, length, filter);
}

void KvTopDownCharController::applyCrouchShape(bool crouchInput) {
    rs::CapsuleCollider* c = m_Capsule.get();
    if (!c) return;
    if (m_IsGrounded && crouchInput) {
        if (m_Crouching) return;
        // Dividing height and centre by the same number keeps the feet in place: height 1.8 with
        // centre 0.9 becomes 1.2 with 0.6, and the bottom stays at 0 in both.
        c->setHeight(m_CapsuleHeight / 1.5f);
        c->setCenter(m_CapsuleCenter / 1.5f);
        m_Crouching = true;
        return;
    }
    // Reached when crouch is not held or the body is off the ground. Under a low ceiling only the
    // flag is set and the capsule keeps its present shape; growing it here would push it into the
    // obstacle.
    if (headroomBlocked()) {
        m_Crouching = true;
        return;
    }
    c->setHeight(m_CapsuleHeight);
    c->setCenter(m_CapsuleCenter);
    m_Crouching = false;
}

void KvTopDownCharController::Move(rs::Vec3 move, bool crouchInput, bool jump) {
    KvTopDownCharInventory* inv = Inventory.get();
    // While an object is in use, nothing below runs: the ground flag, the crouch shape and the
    // animator values stay as the last full call left them.
    if (inv && inv->UsingObject) return;
    // 1.
    groundCheck();
    // 2.
    m_TurnAmount = move.x;
    m_ForwardAmount = move.z;
    // 3.
    rs::Rigidbody* rb = m_Rigidbody.get();
    if (m_IsGrounded) {
        if (jump && !crouchInput) {
            rs::Animator* a = animator();
            // Without an animator any grounded jump counts; with one, the base layer has to be in
            // one of the listed states.
            bool fromGround = !a;
            if (a)
                for (const char* s : kJumpStates) fromGround = fromGround || a->isInState(s);
            if (fromGround && rb) {
                const rs::Vec3 vel = rb->velocity();
                // The vertical speed is replaced rather than added to, so each jump leaves the
                // ground equally fast, and the horizontal speed carries over.
                rb->setVelocity({vel.x, m_JumpPower, vel.z});
                m_IsGrounded = false;
                if (a) a->applyRootMotion = false;
                // A ray this short ends above the feet, so the next ground check cannot find the
                // floor just left and cancel the jump.
                m_GroundCheckDistance = 0.025f;
            }
        }
    } else if (rb) {
        if (rs::PhysicsWorld* world = rs::PhysicsWorld::of(engine())) {
            const rs::Vec3 g = world->gravity();
            // The physics step already applies gravity, so only the difference is added: with g at
            // -10, a multiplier of 2 adds -10 more and a multiplier of 1 adds nothing.
            rb->addForce(g * m_GravityMultiplier - g);
        }
        // While the body rises the ray stays too short to touch the floor; once it falls, the full
        // distance returns so that the landing is noticed.
        m_GroundCheckDistance = rb->velocity().y < 0 ? m_OrigGroundCheckDistance : 0.01f;
    }
    // 4-5.
    applyCrouchShape(crouchInput);
    // 6.
    UpdateAnimator(move);
}

// Uses the same priority as the movement branches of UpdateAnimator, aiming before sprinting
// before crouching, so a change to one belongs in the other.
float KvTopDownCharController::stanceSpeed() const {
    const KvTopDownCharInventory* inv = Inventory.get();
    if (inv && inv->Aiming && !Rolling) return PlayerAimSpeed;
    if (Sprinting) return PlayerSprintSpeed;
    if (m_Crouching) return PlayerCrouchSpeed;
    return PlayerRunSpeed;
}

void KvTopDownCharController::UpdateAnimator(rs::Vec3 move) {
    const float dt = engine().time().deltaTime();
    rs::Animator* a = animator();
    KvTopDownCharInventory* inv = Inventory.get();
    if (a) {
        a->setFloat("Y", m_ForwardAmount, AnimatorAimingDampValue, dt);
        a->setFloat("X", m_TurnAmount, AnimatorAimingDampValue, dt);
        // A sprint sends a fixed 2, above the 0 to 1 that the length of the movement gives at a
        // speed modifier of 1, so the two stay distinguishable.
        if (Sprinting)
            a->setFloat("Speed", 2, AnimatorRunDampValue, dt);
        else
            a->setFloat("Speed", glm::length(move), AnimatorSprintDampValue, dt);
        a->setBool("Crouch", m_Crouching);
        a->setBool("OnGround", m_IsGrounded);
    }
    if (m_IsGrounded && move != rs::Vec3(0)) {
        const bool aiming = inv && inv->Aiming;
        // The body must be moved by one source at a time: where the transform is moved directly,
        // root motion goes off. A roll with useRootMotion off matches no branch here and keeps
        // what groundCheck set, so the animation carries it.
        if (aiming && !Rolling) {
            transform().translate(move * PlayerAimSpeed * dt, rs::Space::Self);
            if (a) a->applyRootMotion = false;
        } else if (inv && inv->UsingObject) {
            if (a) a->applyRootMotion = false;
        } else if (useRootMotion) {
            if (a) a->applyRootMotion = true;
        } else if (!Rolling) {
            const float speed = Sprinting     ? PlayerSprintSpeed
                                : m_Crouching ? PlayerCrouchSpeed
                                              : PlayerRunSpeed;
            transform().translate(move * speed * dt, rs::Space::Self);
            if (a) a->applyRootMotion = false;
        }
        if (a) a->speed = m_AnimSpeedMultiplier;
    } else if (a) {
        // Idle and airborne animations play at normal pace; the multiplier applies only to
        // movement on the ground.
        a->speed = 1;
    }
}

void KvTopDownCharController::onAnimatorMove() {
    rs::Animator* a = animator();
    rs::Rigidbody* rb = m_Rigidbody.get();
    const float dt = engine().time().deltaTime();
    if (!a || !rb || !m_IsGrounded || !(dt > 0)) return;
    // Turns the animation's step into a velocity: 0.05 units in 0.02 seconds is 2.5 per second at
    // a multiplier of 1. The body keeps its own vertical speed, so the clip cannot cancel gravity
    // or a jump.
    rs::Vec3 v = a->deltaPosition() * m_MoveSpeedMultiplier / dt;
    v.y = rb->velocity().y;
    rb->setVelocity(v);
}

// ---- animation events and the game-over stop -----------------------------------------------

void KvTopDownCharController::StopMoving(const std::string& reason) {
    if (reason != "GameOver") return;
    m_CanMove = false;
    b_CanRotate = false;
    if (rs::Animator* a = animator()) a->setTrigger("GameOver");
    // Marking the inventory dead makes code that checks it, such as a reach target counting living
    // players, leave this character out. In update it is m_CanMove that stops the character.
    if (KvTopDownCharInventory* inv = Inventory.get()) inv->isDead = true;
}

// Ends rolls and jumps alike, either through the animation event or through the timeout in update.
// It also gives back the turning that CantRotate took away, so a clip that sends CantRotate needs
// this call to follow.
void KvTopDownCharController::EndRoll() {
    Rolling = false;
    Jumping = false;
    b_CanRotate = true;
    evadeTimer_ = 0;
}

void KvTopDownCharController::CanJump(int value) {
    // A value of 1 allows jumping and any other number forbids it until the next event.
    b_canJump = value == 1;
}

void KvTopDownCharController::CantRotate() {
    b_CanRotate = false;
}

void KvTopDownCharController::PlayFootStepAudio() {}

}  // namespace game
