/*
 * Builds the whole track once, at start, by walking an attachment point forward: each copy is
 * placed at StartLine, which then moves to that copy's own attachment child. The last pass of the
 * loop places the end segment.
 */
#include "game/level/level_maker.h"

#include "game/common/random_ranges.h"
#include "platform/core/engine.h"

namespace game {

RS_COMPONENT(LevelMaker, "LevelMaker") {
    t.field("Tracks", &LevelMaker::Tracks);
    t.field("StartLine", &LevelMaker::StartLine);
    t.field("EndTrack", &LevelMaker::EndTrack);
}

void LevelMaker::start() {
    rs::Random& random = engine().random();
    // The upper bound is exclusive, so 3 to 8 segments are drawn.
    int n = RandomRange(random, 3, 9);
    const rs::Quat rotation = transform().rotation();
    for (int i = 0; i <= n; ++i) {
        rs::Entity* at = StartLine.get();
        if (!at) return;
        if (i < n) {
            if (Tracks.empty()) return;
            int k = RandomRange(random, 0, static_cast<int>(Tracks.size()));
            rs::Entity* segment = Tracks[static_cast<size_t>(k)].get();
            // A missing template uses up its pass without moving StartLine, so the chain gets
            // shorter but has no gap.
            if (!segment) continue;
            rs::Entity& copy = engine().instantiate(*segment, at->transform().position(), rotation);
            // A segment's second child marks where the next one attaches.
            rs::Transform* attach = copy.transform().child(1);
            StartLine = attach ? &attach->entity() : nullptr;
        } else if (rs::Entity* end = EndTrack.get()) {
            engine().instantiate(*end, at->transform().position(), rotation);
        }
    }
}

}  // namespace game
