/*
 * Keeps one manager alive across scene loads and stores the selected index in the settings. The
 * first copy to wake claims Instance; later ones remove themselves.
 */
#include "game/menus/character_manager.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(CharacterManager, "CharacterManager") {
    t.field("characters", &CharacterManager::characters);
}

void CharacterManager::awake() {
    if (!Instance) {
        Instance = this;
        engine().dontDestroyOnLoad(entity());
    } else if (Instance.get() != this) {
        engine().destroyImmediate(entity());
    }
}

void CharacterManager::onDestroy() {
    // A duplicate being removed must not clear the reference to the manager that stays.
    if (Instance.get() == this) Instance = nullptr;
}

int CharacterManager::CurrentCharacterIndex() {
    return engine().settings().getInt(CURRENT_CHARACTER_KEY, 0);
}

int CharacterManager::clampedIndex(int stored, int count) {
    // Tested first, because clamp needs its upper bound not below the lower. With five characters,
    // 9 gives 4 and -2 gives 0.
    if (count <= 0) return -1;
    return std::clamp(stored, 0, count - 1);
}

void CharacterManager::setCurrentCharacterIndex(int index) {
    rs::Settings& settings = engine().settings();
    settings.setInt(CURRENT_CHARACTER_KEY, index);
    settings.flush();
}

}  // namespace game
