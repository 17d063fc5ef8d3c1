#pragma once
// Named messages between components, interned once at start-up.
#include "platform/core/message.h"

namespace game::msg {
inline const rs::MessageId PlayerTeam{"PlayerTeam"};
inline const rs::MessageId BulletPos{"BulletPos"};
inline const rs::MessageId ApplyTempMod{"ApplyTempMod"};
inline const rs::MessageId ApplyDamage{"ApplyDamage"};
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
inline const rs::MessageId GameOver{"GameOver"};
inline const rs::MessageId PlayerReachedEndZone{"PlayerReachedEndZone"};
}  // namespace game::msg
