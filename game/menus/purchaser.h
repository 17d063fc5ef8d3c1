#pragma once
// The coin-pack buttons. Each shows a rewarded video; a video watched to the end adds the pack's
// coins to stored "COINS" and reloads the screen so every label reads the new balance. The pack
// id is the number of coins it grants (the operation names are older than the amounts).
#include <string>

#include "platform/core/component.h"

namespace game::Coffer {

class purchaser : public rs::Component {
public:
    static inline const std::string KProduct500 = "50";
    static inline const std::string KProduct1500 = "100";
    static inline const std::string KProduct2000 = "150";
    static inline const std::string KProduct5000 = "250";
    static inline const std::string kProductIDNonConsumable = "nonconsumable";
    static inline const std::string kProductIDSubscription = "subscription";

    void Buy500();
    void Buy1500();
    void Buy2000();
    void Buy5000();
    void BuyNonConsumable();
    void BuySubscription();

    // Grants a coin pack by id and reloads the active scene; any other id does nothing.
    void BuyProductID(const std::string& productId);

    // The coins a pack id grants, or 0 for anything that is not one of the four packs.
    static int coinsFor(const std::string& productId);

private:
    void watchVideoFor(const std::string& productId);
};

}  // namespace game::Coffer
