#pragma once
// The playable characters and the current selection. One instance lives across scenes; its
// template list is in the same order as GameManager.players in the "Game" scene, so the index the
// shop stores is the character the level activates.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game {

class CharacterManager : public rs::Component {
public:
    static inline rs::Ref<CharacterManager> Instance;
    static constexpr const char* CURRENT_CHARACTER_KEY = "TOVEK_CURRENT_CHARACTER";

    std::vector<rs::Ref<rs::Entity>> characters;  // templates

    // Stored selection (default 0); setting it stores and flushes at once.
    int CurrentCharacterIndex();
    void setCurrentCharacterIndex(int index);
    // The character a stored selection picks from a list of `count`: a value out of range (an
    // old save, a hand-edited file) picks the nearest end. The shop and the level both use it, so
    // they always agree on who is playing. -1 for an empty list.
    static int clampedIndex(int stored, int count);

    void awake() override;
    void onDestroy() override;
};

}  // namespace game
