/*
 * Binds the component's two references to the names scene data uses for them.
 */
#include "game/menus/store_ui_controller.h"

namespace game::Tovek {

RS_COMPONENT(StoreUIController, "Tovek.StoreUIController") {
    t.field("coinPackPrefab", &StoreUIController::coinPackPrefab);
    t.field("productList", &StoreUIController::productList);
}

}  // namespace game::Tovek
