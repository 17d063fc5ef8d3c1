// The animation module: runs every enabled animator and legacy clip in the animate slot and
// caches the controllers and clips read from content.
#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"

namespace rs {

namespace {
// Keeps one list of enabled components per type and steps both once a frame, animators before
// legacy clips. Each component stores its own slot index, so removal needs no search: the slot is
// nulled, counted as a hole, and squeezed out at once or, during a walk, after it. Controllers and
// clips are loaded on first request and shared afterwards.
void installAnimation(Engine& engine, const ModuleOptions&) {
    engine.addModule<AnimationModule>();
}
const ModuleInstallerRegistrar kAnimationInstaller(30, "animation", &installAnimation);

template <class T>
void addTo(std::vector<T*>& list, T& item, int& index) {
    if (index >= 0) return;
    index = static_cast<int>(list.size());
    list.push_back(&item);
}

template <class T>
void removeFrom(std::vector<T*>& list, int& index, size_t& holes) {
    if (index < 0) return;
    list[static_cast<size_t>(index)] = nullptr;  // compacted after the walk
    index = -1;
    ++holes;
}

}  // namespace

template <class T>
void AnimationModule::compact(std::vector<T*>& list, size_t& holes) {
    if (!holes) return;
    size_t w = 0;
    for (T* item : list)
        if (item) {
            // The stored index must follow the move, or a later removal would null another
            // component's slot: [A, null, B] becomes [A, B] and B's index goes from 2 to 1.
            item->moduleIndex_ = static_cast<int>(w);
            list[w++] = item;
        }
    list.resize(w);
    holes = 0;
}

void AnimationModule::add(Animator& a) {
    addTo(animators_, a, a.moduleIndex_);
}
void AnimationModule::remove(Animator& a) {
    removeFrom(animators_, a.moduleIndex_, holes_);
    if (!walking_) compact(animators_, holes_);
}
void AnimationModule::add(Animation& a) {
    addTo(animations_, a, a.moduleIndex_);
}
void AnimationModule::remove(Animation& a) {
    removeFrom(animations_, a.moduleIndex_, animationHoles_);
    if (!walking_) compact(animations_, animationHoles_);
}

void AnimationModule::onAnimate(Engine& engine, float dt) {
    const float unscaled = engine.time().unscaledDeltaTime();
    // Covers both lists, since a step can disable components of either type; removals then only
    // leave holes, and the positions in both loops stay valid.
    walking_ = true;
    // Animators enabled during the walk join next frame, as components created in update do.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        try {
            a->step(a->unscaledTime ? unscaled : dt);
        } catch (const std::exception& e) {
            engine.log().error("Animator on \"{}\" failed: {}", a->entity().path(), e.what());
        }
    }
    // Read after the first loop, so a clip component enabled by an animator's step still runs this
    // frame.
    const size_t m = animations_.size();
    for (size_t i = 0; i < m; ++i) {
        Animation* a = animations_[i];
        if (!a || !a->isActiveAndEnabled()) continue;
        try {
            a->step(dt);
        } catch (const std::exception& e) {
            engine.log().error("Animation on \"{}\" failed: {}", a->entity().path(), e.what());
        }
    }
    walking_ = false;
    compact(animators_, holes_);
    compact(animations_, animationHoles_);
}

namespace {
template <class R, class Load>
R cached(std::vector<std::pair<std::string, R>>& cache, std::vector<std::string>& loading,
         const std::string& key, Load&& load) {
    for (auto& [name, value] : cache)
        if (name == key) return value;
    // Catches a file that asks for itself, directly or through others; without this the loads
    // would recurse without end.
    if (std::find(loading.begin(), loading.end(), key) != loading.end())
        throw DataError("\"" + key + "\" refers to itself while loading");
    loading.push_back(key);
    try {
        R r = load();
        loading.pop_back();
        // Reached only when the load succeeded, so a failed file is read again on the next
        // request.
        cache.emplace_back(key, r);
        return r;
    } catch (...) {
        loading.pop_back();
        throw;
    }
}
}  // namespace

AnimatorControllerRef AnimationModule::controller(Engine& engine, const std::string& name) {
    // The prefix keeps a controller and a clip of the same name apart in the shared loading_ list.
    return cached(controllers_, loading_, "animators/" + name,
                  [&] { return anim::readControllerFile(engine, name); });
}

AnimationClipRef AnimationModule::clip(Engine& engine, const std::string& name) {
    return cached(clips_, loading_, "animations/" + name, [&] { return anim::readClipFile(engine, name); });
}

}  // namespace rs
