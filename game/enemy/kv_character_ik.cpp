#include "game/enemy/kv_character_ik.h"

namespace game {

RS_COMPONENT(KvCharacterIK, "KvCharacterIK") {
    t.field("ikActive", &KvCharacterIK::ikActive);
    t.field("leftHandTarget", &KvCharacterIK::leftHandTarget);
}

}  // namespace game
