#pragma once
// Chains random track segments into a level, each attached where the one before ends, and closes
// it with the end segment.
#include <vector>

#include "platform/core/component.h"

namespace game {

class LevelMaker : public rs::Component {
public:
    std::vector<rs::Ref<rs::Entity>> Tracks;  // segment templates
    rs::Ref<rs::Entity> StartLine;            // where the next segment goes
    rs::Ref<rs::Entity> EndTrack;

    void start() override;
};

}  // namespace game
