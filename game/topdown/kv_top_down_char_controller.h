#pragma once
// The top-down character controller: reads one player's movement, look, sprint, roll and crouch
// input, turns the character towards where it runs or aims (mouse on the aim plane, or the right
// stick), moves it by translation or root motion, rolls or jumps, crouches with a shrunken
// capsule (and stays crouched under a low ceiling), keeps it grounded with a short ray and feeds
// the animator. It saves and loads the player's state between single-player levels through the
// persistent player record (kv_player_info.h).
//
// Firing, reloading, throwing, switching weapons and using things are the input driver's
// (kv_top_down_player_input.h); this class only moves.
#include <string>
#include <vector>

#include "game/kitweapons/kv_camera_shaker.h"
#include "game/topdown/kv_char_controller_link.h"
#include "platform/animation/animation.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvPlayerSettings;
class KvTopDownCamera;
class KvTopDownCharInventory;

class KvTopDownCharController : public rs::Component, public KvCharControllerLink, public KvCameraHolder {
public:
    enum EAction : int { Jump = 0, Roll = 1 };
    static constexpr float k_Half = 0.5f;

    // Indices into playerCtrlMap.
    enum Ctrl : int {
        kHorizontal = 0,
        kVertical,
        kLookX,
        kLookY,
        kFireTrigger,
        kReload,
        kEquipWeapon,
        kSprint,
        kAim,
        kChangeWTrigger,
        kRoll,
        kUse,
        kCrouch,
        kChangeWeapon,
        kThrow,
        kFire,
        kScrollWheel,
    };

    // Transforms are held as the entities that own them.
    int playerNmb = 1;
    rs::Ref<KvPlayerSettings> playerSettings;
    rs::Ref<rs::Renderer> playerSelection;
    std::vector<std::string> playerCtrlMap;
    float m_JumpPower = 12;
    float m_GravityMultiplier = 2;
    float m_MoveSpeedMultiplier = 1;
    float m_MoveSpeedSpecialModifier = 1;
    float m_AnimSpeedMultiplier = 1;
    float m_GroundCheckDistance = 0.25f;
    bool useRootMotion = true;
    float PlayerRunSpeed = 1;
    float PlayerAimSpeed = 1;
    float PlayerSprintSpeed = 1;
    float PlayerCrouchSpeed = 0.75f;
    float RunRotationSpeed = 100;
    float AimingRotationSpeed = 25;
    float AnimatorRunDampValue = 0.25f;
    float AnimatorSprintDampValue = 0.2f;
    float AnimatorAimingDampValue = 0.1f;
    rs::Ref<rs::Rigidbody> m_Rigidbody;
    rs::Ref<rs::Animator> charAnimator;
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0.25f;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    float m_CapsuleHeight = 2;
    rs::Vec3 m_CapsuleCenter{0};
    rs::Ref<rs::CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    bool crouch = false;
    bool b_CanRotate = true;
    bool m_Jump = false;
    float lastJump = 0;
    bool b_canJump = true;
    bool Jumping = false;
    bool Sprinting = false;
    bool Rolling = false;
    float RollStaminaUse = 0.5f;
    // Stamina a second of sprinting costs; stamina comes back at the inventory's
    // StaminaRecoverSpeed while the character neither sprints nor rolls. Once it has run out,
    // sprinting waits until it is back to the inventory's ActualStaminaRecover.
    float SprintStaminaUse = 0.25f;
    EAction evadeAction = Jump;
    bool m_isDead = false;
    bool m_CanMove = true;
    rs::Ref<rs::Entity> AimTargetVisual;
    rs::Ref<rs::Entity> AimFinalPos;
    rs::Ref<KvTopDownCamera> CamScript;
    rs::Ref<rs::Entity> m_Cam;
    rs::Vec3 m_Move{0};
    rs::Vec3 smoothMove{0};
    bool JoystickEnabled = true;
    rs::Ref<rs::Entity> JoystickTarget;
    rs::Ref<rs::Entity> JoystickLookRot;
    rs::Ref<rs::Entity> RollVFX;  // template
    rs::Ref<KvTopDownCharInventory> Inventory;
    std::vector<rs::Ref<rs::Entity>> friends;

    KvTopDownCharController();

    void start() override;
    void update() override;
    void onAnimatorMove() override;

    void Move(rs::Vec3 move, bool crouchInput, bool jump);
    void UpdateAnimator(rs::Vec3 move);
    void StopMoving(const std::string& reason);
    void EndRoll();
    void CanJump(int value);
    void CantRotate();
    void PlayFootStepAudio();
    void ActivateJoystick(bool on);
    void SetMultiplayerSettings();
    void RunningLook(rs::Vec3 direction);
    void MouseAim(rs::Vec3 point);
    void JoystickLook(float lookX, float lookY);

    // ---- the player record ----
    void LoadPlayerInfo() override;
    void CreatePlayerInfo() override;
    void SavePlayerInfo();

    // ---- KvCharControllerLink ----
    int PlayerNumber() const override { return playerNmb; }
    bool SinglePlayerMode() const override;
    void SetDead() override { m_isDead = true; }
    void SetMoveSpeedSpecialModifier(float factor) override { m_MoveSpeedSpecialModifier = factor; }
    rs::Renderer* SelectionRing() const override { return playerSelection.get(); }
    rs::Entity* PlayerCamera() const override;
    bool PlayerColor(int index, rs::Color& out) const override;

    // ---- KvCameraHolder: the player's own rig while it draws, else the shared camera ----
    rs::Component* ShakenCamera() override;

    // The input name at `index` of this player's map ("" past its end).
    const std::string& inputName(int index) const;
    // The yaw in degrees that makes the controls screen-relative: the player's own rig while its
    // camera draws, else the shared camera's view, else the own rig, else 0.
    float cameraRigYaw();
    // The shared camera while it is active, else null. It is searched for by name once, and again
    // only after `SharedCameraChanged`: characters without a camera of their own ask every frame,
    // and a scene-wide search each time cost a third of a crowded survival frame (a miss too, in a
    // scene without one).
    rs::Entity* sharedCamera();
    // The game setup made or switched the shared camera: the next ask searches again.
    void SharedCameraChanged() { sharedCamSearched_ = false; }
    rs::Ref<rs::Entity> sharedCam_;
    bool sharedCamSearched_ = false;
    // The movement input as a vector no longer than 1 (a zero input stays zero).
    static rs::Vec3 clampedMove(float h, float v);
    // The translation speed of the stance the character is in (run, aim, sprint or crouch).
    float stanceSpeed() const;

private:
    void groundCheck();
    bool headroomBlocked() const;
    void applyCrouchShape(bool crouchInput);
    void tryEvade();
    void updateSprint();
    void updateStamina(float dt);
    void mouseAimPoint();
    // The camera the player sees the character through: its own while its rig draws (single
    // player, split screen), the shared camera otherwise, else the scene's main camera.
    rs::Camera* aimCamera();
    void hideLaserAndCancelReload();
    rs::Animator* animator() const { return charAnimator.get(); }
    uint32_t ownLayersMask() const;
    float evadeTimer_ = 0;    // seconds since the running roll or jump began
    bool exhausted_ = false;  // stamina ran out and has not yet come back to the recover limit
};

}  // namespace game
