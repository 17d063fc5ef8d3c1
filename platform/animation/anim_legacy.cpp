// Legacy named clips: one clip at a time on an entity, played by name ("target_down").
#include <algorithm>
#include <cmath>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace rs {

// Plays one clip at a time by its index in clips, turning elapsed seconds into a normalised time
// that drives both the pose and the events. play() resets the time and samples the first pose;
// step() then advances the time, samples again and sends the events crossed since the previous
// step. Poses go through targets_, which remembers the offsets already applied to each transform,
// so a new clip replaces them instead of adding to them. A stopped or finished clip leaves its
// last pose in place.
RS_COMPONENT(Animation, "Animation") {
    t.field("clips", &Animation::clips);
    t.field("clip", &Animation::clip);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.field("speed", &Animation::speed);
}

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::onEnable() {
    if (auto* m = engine().module<AnimationModule>()) m->add(*this);
    if (playAutomatically && !clip.empty()) play(clip);
}

void Animation::onDisable() {
    // playing_ and time_ survive, so a component enabled again without playAutomatically carries
    // on from where it was.
    if (auto* m = engine().module<AnimationModule>()) m->remove(*this);
}

int Animation::find(std::string_view name) const {
    // Null entries are skipped, so an index from here can be dereferenced; with duplicate names
    // the first wins.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i] && clips[i]->name == name) return static_cast<int>(i);
    return -1;
}

bool Animation::play(std::string_view name) {
    int i = find(name);
    if (i < 0) return false;
    playing_ = i;
    time_ = 0;
    // The first pose shows at once, so a clip played in update is visible this frame.
    sample(*clips[static_cast<size_t>(i)], 0);
    return true;
}

void Animation::stop() {
    playing_ = -1;
}

bool Animation::isPlaying(std::string_view name) const {
    return playing_ >= 0 && static_cast<size_t>(playing_) < clips.size() &&
           clips[static_cast<size_t>(playing_)] && clips[static_cast<size_t>(playing_)]->name == name;
}

float Animation::clipLength(std::string_view name) const {
    int i = find(name);
    return i < 0 ? 0 : clips[static_cast<size_t>(i)]->length;
}

const AnimationClip* Animation::playingClip() const {
    return playing_ >= 0 && static_cast<size_t>(playing_) < clips.size()
               ? clips[static_cast<size_t>(playing_)].get()
               : nullptr;
}

Animation::PoseTarget& Animation::target(const std::string& path) {
    for (PoseTarget& t : targets_)
        if (t.path == path) return t;
    // The reference lasts only until the next call that adds a target, since push_back may move
    // the elements.
    targets_.push_back({path, {}, false, Vec3(0), Vec3(0)});
    return targets_.back();
}

void Animation::sample(const AnimationClip& c, float normalized) {
    std::vector<Vec3> pos(c.targets.size(), Vec3(0)), rot(c.targets.size(), Vec3(0));
    anim::accumulate(c.motion, normalized, 1, pos, rot);
    // Targets the clip does not animate keep their pose: "target_up" starts where "target_down"
    // left the entity.
    for (size_t i = 0; i < c.targets.size(); ++i) {
        PoseTarget& t = target(c.targets[i]);
        if (!t.resolved) {
            // Set before the lookup, so a bad path warns once instead of every frame and is not
            // searched again.
            t.resolved = true;
            Transform* tr = t.path == "." ? &transform() : transform().find(t.path);
            if (tr)
                t.entity = Ref<Entity>(&tr->entity());
            else
                engine().log().warning("Animation on \"{}\": clip \"{}\" moves \"{}\", which is not a child",
                                       entity().path(), c.name, t.path);
        }
        if (Entity* e = t.entity.get())
            anim::applyOffsets(e->transform(), t.position, t.rotation, pos[i], rot[i]);
    }
}

void Animation::step(float dt) {
    const AnimationClip* c = playingClip();
    if (!c) {
        playing_ = -1;
        return;
    }
    Ref<Animation> self(this);
    const float prevTime = time_;
    // A negative speed holds the clip still rather than running it backward.
    time_ += std::max(0.f, dt * speed);
    const float prev = prevTime / c->length, now = time_ / c->length;
    float t = now;
    bool ended = false;
    switch (c->wrap) {
        case AnimationClip::Wrap::Once:
            if (now >= 1) t = 1, ended = true;
            break;
        case AnimationClip::Wrap::ClampForever:
            t = std::min(now, 1.f);
            break;
        case AnimationClip::Wrap::Loop:
            t = now - std::floor(now);
            break;
        case AnimationClip::Wrap::PingPong: {
            // Even units run forward and odd ones back: now 1.25 gives t 0.75, while 2.25 gives p
            // 0.25 and t 0.25.
            float p = std::fmod(now, 2.f);
            t = p <= 1 ? p : 2 - p;
            break;
        }
    }
    sample(*c, t);
    const bool repeats = c->wrap == AnimationClip::Wrap::Loop || c->wrap == AnimationClip::Wrap::PingPong;
    const int playing = playing_;
    for (const AnimationEventDef& e : c->events) {
        int fired = 0;
        // An event at the very end of a one-shot clip still fires on its last frame.
        float end = ended ? std::max(now, 1.0f + 1e-6f) : now;
        anim::forEachCrossing(e.time, prev, end, repeats, [&] { ++fired; });
        for (int i = 0; i < fired; ++i) {
            entity().sendMessage(e.method, e.argument);
            // The receiver may destroy or disable this component or switch clips. self is tested
            // first because the other checks read members, and leaving here also ends the walk
            // over the old clip's events.
            if (!self || !isActiveAndEnabled() || playing_ != playing) return;
        }
    }
    if (ended) playing_ = -1;
}

}  // namespace rs
