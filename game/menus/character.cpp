/*
 * Answers whether a character may be played, sells it, and colours its model. Ownership is the
 * stored value 1 under carID, which awake() must have filled before the lock is queried or a
 * purchase is made. Free characters bypass both the store and the wallet.
 */
#include "game/menus/character.h"

#include "game/menus/coin_manager.h"
#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"

namespace game {

RS_COMPONENT(Character, "Character") {
    t.field("characterSequenceNumber", &Character::characterSequenceNumber);
    t.field("price", &Character::price);
    t.field("isFree", &Character::isFree);
    t.field("carID", &Character::carID);
    t.field("gun", &Character::gun);
}

std::string Character::unlockKeyFor(const std::string& entityName) {
    std::string key = entityName;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

void Character::awake() {
    carID = unlockKeyFor(entity().name());
}

bool Character::IsUnlocked() {
    return isFree || engine().settings().getInt(carID, 0) == 1;
}

bool Character::Unlock() {
    if (isFree) return true;
    rs::Settings& settings = engine().settings();
    // A character already owned reports success before the wallet is touched, so a repeated call
    // never charges again.
    if (settings.getInt(carID, 0) == 1) return true;
    Tovek::CoinManager* wallet = Tovek::CoinManager::Instance.get();
    if (!wallet) {
        engine().log().warning("Character.Unlock: no coin wallet is running; \"{}\" was not bought", carID);
        return false;
    }
    if (wallet->Coins() < price) return false;
    // The price and the key go to the disk in one write, the price taken first: a purchase is
    // never half-stored (a character kept with its coins, or coins gone with no character).
    wallet->RemoveCoins(price);
    settings.setInt(carID, 1);
    settings.flush();
    return true;
}

void Character::Tint(const rs::Color& tint) {
    // The colours are taken once, before the first tint, and each later tint starts from them. A
    // red of 0.8 tinted by 0.5 shows 0.4, and white then brings back 0.8 instead of leaving 0.4.
    if (!baseColorsTaken_) {
        baseColorsTaken_ = true;
        for (rs::Renderer* r : entity().getComponentsInChildren<rs::Renderer>(true))
            baseColors_.emplace_back(r, r->drawnMaterial().color());
    }
    for (auto& [ref, base] : baseColors_)
        if (rs::Renderer* r = ref.get())
            r->material().setColor("_Color", {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a});
}

}  // namespace game
