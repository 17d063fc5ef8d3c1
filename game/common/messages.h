/*
 * Gives each message one shared MessageId built from its text, so code refers to a message through
 * a constant and a misspelt constant fails to compile. The constants are inline, so all source
 * files that include the header use the same object instead of a copy each. A namespace-scope
 * object elsewhere may use one in its own initializer only if this header is included above it.
 * Nothing here says what data goes with a message or which component answers it.
 */
#pragma once
// Named messages between components, interned once at start-up.
#include "platform/core/message.h"

namespace game::msg {
// Here and below the quoted text repeats the constant's name. The compiler does not check that the
// two agree, so a rename has to change both.
inline const rs::MessageId PlayerTeam{"PlayerTeam"};
inline const rs::MessageId BulletPos{"BulletPos"};
inline const rs::MessageId ApplyTempMod{"ApplyTempMod"};
inline const rs::MessageId ApplyDamage{"ApplyDamage"};
// Has its own text and therefore its own id, apart from ApplyDamage and ApplyDamagePassive. A
// component meant to react to all three needs a handler for each.
inline const rs::MessageId ApplyDamageNoVFX{"ApplyDamageNoVFX"};
inline const rs::MessageId MakeNoise{"MakeNoise"};
inline const rs::MessageId QuickReloadActive{"QuickReloadActive"};
inline const rs::MessageId EndReload{"EndReload"};
inline const rs::MessageId StartReload{"StartReload"};
inline const rs::MessageId EnemyDead{"EnemyDead"};
inline const rs::MessageId SpawnerCompleted{"SpawnerCompleted"};
inline const rs::MessageId FindPlayers{"FindPlayers"};
inline const rs::MessageId SetExplosiveForce{"SetExplosiveForce"};
inline const rs::MessageId SetNewSpeed{"SetNewSpeed"};
inline const rs::MessageId ActorDestroyed{"ActorDestroyed"};
inline const rs::MessageId PlayerDied{"PlayerDied"};
inline const rs::MessageId NewFrag{"NewFrag"};
inline const rs::MessageId PickupObjectNow{"PickupObjectNow"};
inline const rs::MessageId TargetPickedUp{"TargetPickedUp"};
inline const rs::MessageId CollectablePickup{"CollectablePickup"};
inline const rs::MessageId StopUse{"StopUse"};
inline const rs::MessageId SetKeyColors{"SetKeyColors"};
inline const rs::MessageId ResetActiveColor{"ResetActiveColor"};
inline const rs::MessageId Action{"Action"};
inline const rs::MessageId ObjComplete{"ObjComplete"};
inline const rs::MessageId UpdateLastPlayerPosObjective{"UpdateLastPlayerPosObjective"};
// The same text as scenes::GameOver, but this is a message id and that is a scene name. Changing
// one leaves the other as it was.
inline const rs::MessageId GameOver{"GameOver"};
inline const rs::MessageId PlayerReachedEndZone{"PlayerReachedEndZone"};

// Level flow.
inline const rs::MessageId Score{"Score"};
inline const rs::MessageId AddMoney{"AddMoney"};
// Shares its text with scenes::GameWin in the same way: two separate constants that do not follow
// each other.
inline const rs::MessageId GameWin{"GameWin"};
inline const rs::MessageId StepDown{"StepDown"};

// Menu, shop and sound buttons (named by the buttons' click lists in the scenes).
inline const rs::MessageId Buy500{"Buy500"};
// The figure is part of the message's name, not a value sent with it. Another amount needs another
// constant, and a button whose click list uses the same text.
inline const rs::MessageId Buy1500{"Buy1500"};
inline const rs::MessageId Buy2000{"Buy2000"};
inline const rs::MessageId Buy5000{"Buy5000"};
inline const rs::MessageId BuyNonConsumable{"BuyNonConsumable"};
inline const rs::MessageId BuySubscription{"BuySubscription"};
inline const rs::MessageId BuyProductID{"BuyProductID"};
inline const rs::MessageId LoadMenu{"LoadMenu"};
inline const rs::MessageId Shop{"Shop"};
inline const rs::MessageId Restart{"Restart"};
inline const rs::MessageId LoadLevel{"LoadLevel"};
inline const rs::MessageId Home{"Home"};
inline const rs::MessageId RateUs{"RateUs"};
inline const rs::MessageId MoreGames{"MoreGames"};
inline const rs::MessageId ShowPrivacy{"ShowPrivacy"};
inline const rs::MessageId ShareClick{"ShareClick"};
inline const rs::MessageId UnlockButton{"UnlockButton"};
inline const rs::MessageId SelectButton{"SelectButton"};
// This spelling, small first letter included, is the message's real text. Click lists refer to it
// by that text, so respelling it here alone would cut off the buttons that use it. AddMoney is a
// different message.
inline const rs::MessageId addMoeny{"addMoeny"};
inline const rs::MessageId Reset{"Reset"};
inline const rs::MessageId AddCoins{"AddCoins"};
inline const rs::MessageId RemoveCoins{"RemoveCoins"};
inline const rs::MessageId ToggleMute{"ToggleMute"};
inline const rs::MessageId ToggleMusic{"ToggleMusic"};
inline const rs::MessageId SetMute{"SetMute"};
inline const rs::MessageId PauseMusic{"PauseMusic"};
inline const rs::MessageId ResumeMusic{"ResumeMusic"};
inline const rs::MessageId StopMusic{"StopMusic"};
inline const rs::MessageId PlayButtonSound{"PlayButtonSound"};
inline const rs::MessageId PlayBackgroundMusic{"PlayBackgroundMusic"};
inline const rs::MessageId Toggle{"Toggle"};

// Scenery.
inline const rs::MessageId ToggleSkyboxRotation{"ToggleSkyboxRotation"};
inline const rs::MessageId ChangeSkybox{"ChangeSkybox"};

// Kit weapons.
inline const rs::MessageId AnimateLight{"AnimateLight"};
inline const rs::MessageId Shoot{"Shoot"};
inline const rs::MessageId Reload{"Reload"};
inline const rs::MessageId PositiveReload{"PositiveReload"};
inline const rs::MessageId TryQuickReload{"TryQuickReload"};
inline const rs::MessageId CancelReload{"CancelReload"};
inline const rs::MessageId AIReload{"AIReload"};
// A separate id from EndReload; handling one does not handle the other.
inline const rs::MessageId WeaponEndReload{"WeaponEndReload"};
inline const rs::MessageId LoadAmmo{"LoadAmmo"};
inline const rs::MessageId SetupQuickReload{"SetupQuickReload"};
inline const rs::MessageId TurnOffLaser{"TurnOffLaser"};
inline const rs::MessageId AttackMelee{"AttackMelee"};

// Characters, many of them animation events.
inline const rs::MessageId Splat{"Splat"};
inline const rs::MessageId FootStep{"FootStep"};
inline const rs::MessageId MeleeEvent{"MeleeEvent"};
inline const rs::MessageId CanAttack{"CanAttack"};
// Differs from CanAttack only by its prefix, but the whole text makes the id, so the two are
// unrelated messages.
inline const rs::MessageId SetCanAttack{"SetCanAttack"};
inline const rs::MessageId EndMelee{"EndMelee"};
inline const rs::MessageId RandomHitAnim{"RandomHitAnim"};
inline const rs::MessageId SetHealth{"SetHealth"};
inline const rs::MessageId RollSound{"RollSound"};
inline const rs::MessageId SpawnTeleportFX{"SpawnTeleportFX"};

// Top-down characters and their items, turrets and destroyable props.
inline const rs::MessageId ApplyDamagePassive{"ApplyDamagePassive"};
inline const rs::MessageId ActivateHealthBar{"ActivateHealthBar"};
inline const rs::MessageId ChangeState{"ChangeState"};
inline const rs::MessageId StopMoving{"StopMoving"};
inline const rs::MessageId EndRoll{"EndRoll"};
inline const rs::MessageId CanJump{"CanJump"};
// No CanRotate is declared beside it, so do not expect an opposite message as the name might
// suggest.
inline const rs::MessageId CantRotate{"CantRotate"};
inline const rs::MessageId PlayFootStepAudio{"PlayFootStepAudio"};
inline const rs::MessageId EnableBlood{"EnableBlood"};
inline const rs::MessageId LoadGrenades{"LoadGrenades"};
inline const rs::MessageId PickupKey{"PickupKey"};
inline const rs::MessageId PickupWeapon{"PickupWeapon"};
inline const rs::MessageId ThrowG{"ThrowG"};
inline const rs::MessageId EndThrow{"EndThrow"};
inline const rs::MessageId EndPickup{"EndPickup"};
}  // namespace game::msg
