#pragma once
// A placeholder for a product list built from a template; the shop lays its coin packs out in
// scene data instead, so this does nothing yet.
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace game::Tovek {

class StoreUIController : public rs::Component {
public:
    rs::Ref<rs::Entity> coinPackPrefab;  // a template
    rs::Ref<rs::Entity> productList;     // the entity whose transform holds the list

    void start() override {}
};

}  // namespace game::Tovek
