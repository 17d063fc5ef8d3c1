#include "game/enemy/kv_blood_splatter.h"

namespace game {

RS_COMPONENT(KvBloodSplatter, "KvBloodSplatter") {
    t.message("Splat", &KvBloodSplatter::Splat);
}

void KvBloodSplatter::Splat() {}

}  // namespace game
