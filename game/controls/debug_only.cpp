/*
 * Switches its own entity off on waking unless the engine's debug setting is on.
 */
#include "game/controls/debug_only.h"

#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(DebugOnly, "DebugOnly") {}

void DebugOnly::awake() {
    if (!engine().config().debug) entity().setActive(false);
}

}  // namespace game
