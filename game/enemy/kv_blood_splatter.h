#pragma once
// Blood splatter emitter carried by an enemy: each hit throws blood onto the surfaces behind it.
#include "platform/core/component.h"

namespace game {

class KvBloodSplatter : public rs::Component {
public:
    void Splat();
};

}  // namespace game
