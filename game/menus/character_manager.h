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

    void awake() override;
    void onDestroy() override;
};

}  // namespace game
