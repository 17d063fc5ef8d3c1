#pragma once
// What the character inventory needs of the controller on its entity: the player number, the
// player record, the death flag, the speed modifier of slowing traps, the selection ring, the
// player's camera and colour. The top-down controller implements it. A character without one (the
// player of a helicopter level, who sits in the cabin with a first-person rig) is player 1 with no
// player record, camera, ring or colour; the inventory skips each of those steps.
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/rendering/rendering.h"

namespace game {

class KvCharControllerLink {
public:
    virtual ~KvCharControllerLink() = default;

    virtual int PlayerNumber() const = 0;  // 1-based
    // The player settings' selected game mode is single player.
    virtual bool SinglePlayerMode() const = 0;
    virtual void LoadPlayerInfo() = 0;
    virtual void CreatePlayerInfo() = 0;
    virtual void SetDead() = 0;
    virtual void SetMoveSpeedSpecialModifier(float factor) = 0;
    virtual rs::Renderer* SelectionRing() const = 0;
    virtual rs::Entity* PlayerCamera() const = 0;
    // The player settings' colour for player `index` (0-based); false when there is none.
    virtual bool PlayerColor(int index, rs::Color& out) const = 0;
};

}  // namespace game
