#pragma once
// Shop data of one playable character, on each character template: its price, whether it is
// free, and the stored key that says it was bought.
//
// The key is the entity's name in upper case, taken when the entity is created. The carousel
// creates copies, so the key follows the engine's copy-naming rule ("Striker" becomes
// "STRIKER (CLONE)"); keys already written to players' settings depend on that rule staying as
// it is.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rs {
class Renderer;
}

namespace game {

class Character : public rs::Component {
public:
    int characterSequenceNumber = 0;  // position in CharacterManager.characters
    int price = 0;
    bool isFree = false;
    std::string carID;  // the unlock key
    // The first-person gun this character carries into a level ("automatic", "handgun",
    // "shotgun", "sniper", "boltsniper", "launcher").
    std::string gun;

    // Upper case of ASCII letters only, so a key never depends on the player's locale.
    static std::string unlockKeyFor(const std::string& entityName);

    bool IsUnlocked();
    // Buys the character with the wallet's coins; false (and nothing changed) when they do not
    // suffice or there is no wallet.
    bool Unlock();

    // Multiplies the colour ("_Color") of every renderer of the character by `tint`: white shows
    // the character as modelled, the lock colour darkens it. Each part keeps its own alpha (the
    // lock colour's alpha is 0, which must not make a locked character vanish).
    void Tint(const rs::Color& tint);

    void awake() override;

private:
    std::vector<std::pair<rs::Ref<rs::Renderer>, rs::Color>> baseColors_;
    bool baseColorsTaken_ = false;
};

}  // namespace game
