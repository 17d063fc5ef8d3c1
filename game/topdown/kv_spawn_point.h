#pragma once
// A player spawn spot: full while a player stands in its trigger, so a random respawn avoids it.
// Its children are markers for the level designer and are hidden when the level starts. A player
// whose body is removed, switched off or dead on the spot frees it.
#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace game {

class KvSpawnPoint : public rs::Component {
public:
    bool isFull = false;
    rs::Ref<rs::Collider> otherCollider;

    void start() override;
    void update() override;
    // The first step inside reports an entry, the later ones a stay: both count as standing inside.
    void onTriggerEnter(rs::Collider& other) override { onTriggerStay(other); }
    void onTriggerStay(rs::Collider& other) override;
    void onTriggerExit(rs::Collider& other) override;
};

}  // namespace game
