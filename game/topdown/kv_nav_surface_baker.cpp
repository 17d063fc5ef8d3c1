/*
 * Bakes the NavMeshSurface on its own entity once at start; if there is none, it logs an error
 * with the entity's path and bakes nothing.
 */
#include "game/topdown/kv_nav_surface_baker.h"

#include "platform/core/engine.h"
#include "platform/navigation/navigation.h"

namespace game {

RS_COMPONENT(KvNavSurfaceBaker, "KvNavSurfaceBaker") {}

void KvNavSurfaceBaker::start() {
    rs::NavMeshSurface* surface = getComponent<rs::NavMeshSurface>();
    if (!surface) {
        engine().log().error("{}: KvNavSurfaceBaker needs a NavMeshSurface on the same entity",
                             entity().path());
        return;
    }
    surface->bake();
}

}  // namespace game
