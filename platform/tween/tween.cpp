/*
 * Moves entities over time along named easing curves. moveBy() queues a request, and begin() turns
 * it into a running tween once its delay is used up, settling clashes so that an entity has at
 * most one running. Each frame update() adds only the part of the move that the curve gained since
 * the last frame, so other changes to the position survive until a Loop pass resets it. Tweens
 * that end, are stopped or lose a clash are only marked finished; the erase closing update() takes
 * them off the list.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <map>

#include "platform/core/entity.h"

namespace rs {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas that meet at height 1, each later one dipping less: to 0.75, 0.9375 and 0.984375.
// At t = 1 the last gives 0.125 * 0.125 + 0.984375 = 1, so the curve ends exactly on target.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) return t -= 1.5f / 2.75f, 7.5625f * t * t + .75f;
    if (t < 2.5f / 2.75f) return t -= 2.25f / 2.75f, 7.5625f * t * t + .9375f;
    return t -= 2.625f / 2.75f, 7.5625f * t * t + .984375f;
}

using Curve = float (*)(float);
// The table is built on the first call and shared afterwards. The lambdas must stay free of
// captures, or they no longer convert to the plain function pointer Curve.
const std::map<std::string, Curve>& curves() {
    static const std::map<std::string, Curve> c = {
        {"linear", [](float t) { return t; }},
        {"spring",
         [](float t) {
             // The sine term fades out with pow(1 - t, 2.2) and the last factor falls to 1, so the
             // curve passes 1 on the way (about 1.05 at t = 0.5) and still ends on it.
             float s = (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
                       (1 + 1.2f * (1 - t));
             return s;
         }},
        {"easeInQuad", [](float t) { return t * t; }},
        {"easeOutQuad", [](float t) { return -t * (t - 2); }},
        {"easeInOutQuad", [](float t) { return t < .5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
        {"easeInCubic", [](float t) { return t * t * t; }},
        {"easeOutCubic", [](float t) { return t -= 1, t * t * t + 1; }},
        {"easeInOutCubic",
         [](float t) { return t < .5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }},
        {"easeInQuart", [](float t) { return t * t * t * t; }},
        {"easeOutQuart", [](float t) { return t -= 1, 1 - t * t * t * t; }},
        {"easeInOutQuart",
         [](float t) { return t < .5f ? 8 * t * t * t * t : (t -= 1, 1 - 8 * t * t * t * t); }},
        {"easeInQuint", [](float t) { return t * t * t * t * t; }},
        {"easeOutQuint", [](float t) { return t -= 1, 1 + t * t * t * t * t; }},
        {"easeInOutQuint",
         [](float t) { return t < .5f ? 16 * t * t * t * t * t : (t -= 1, 1 + 16 * t * t * t * t * t); }},
        {"easeInSine", [](float t) { return 1 - std::cos(t * kPi / 2); }},
        {"easeOutSine", [](float t) { return std::sin(t * kPi / 2); }},
        {"easeInOutSine", [](float t) { return -0.5f * (std::cos(kPi * t) - 1); }},
        {"easeInExpo", [](float t) { return t == 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1)); }},
        {"easeOutExpo", [](float t) { return t == 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t); }},
        {"easeInOutExpo",
         [](float t) {
             // The powers never reach zero: without this test t = 0 would give 0.5 * 2^-10, about
             // 0.0005, and a move would end short by as much.
             if (t == 0 || t == 1) return t;
             return t < .5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
         }},
        {"easeInCirc", [](float t) { return 1 - std::sqrt(1 - t * t); }},
        {"easeOutCirc", [](float t) { return t -= 1, std::sqrt(1 - t * t); }},
        {"easeInOutCirc",
         [](float t) {
             return t < .5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                            : 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
         }},
        {"easeInBack", [](float t) { return t * t * (2.70158f * t - 1.70158f); }},
        {"easeOutBack", [](float t) { return t -= 1, t * t * (2.70158f * t + 1.70158f) + 1; }},
        {"easeInOutBack",
         [](float t) {
             const float s = 1.70158f * 1.525f;
             t *= 2;
             // Below zero at first: t = 0.25 is doubled to 0.5 and gives about -0.1, a step
             // backwards. Both halves meet at 0.5.
             if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
             t -= 2;
             return 0.5f * (t * t * ((s + 1) * t + s) + 2);
         }},
        {"easeInBounce", [](float t) { return 1 - bounceOut(1 - t); }},
        {"easeOutBounce", [](float t) { return bounceOut(t); }},
        {"easeInOutBounce",
         [](float t) {
             return t < .5f ? (1 - bounceOut(1 - 2 * t)) * .5f : bounceOut(2 * t - 1) * .5f + .5f;
         }},
        {"easeInElastic",
         [](float t) {
             if (t == 0 || t == 1) return t;
             return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1.075f) * (2 * kPi) / 0.3f);
         }},
        {"easeOutElastic",
         [](float t) {
             if (t == 0 || t == 1) return t;
             return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * (2 * kPi) / 0.3f) + 1;
         }},
        {"easeInOutElastic",
         [](float t) {
             if (t == 0 || t == 1) return t;
             t = t * 2 - 1;
             if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - 0.1125f) * (2 * kPi) / 0.45f);
             return std::pow(2.0f, -10 * t) * std::sin((t - 0.1125f) * (2 * kPi) / 0.45f) * 0.5f + 1;
         }},
    };
    return c;
}

}  // namespace

float ease(const std::string& name, float t) {
    // The curves rely on this range: past 1, the square roots and the fractional power in "spring"
    // would get negative input and return NaN.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    auto it = curves().find(name);
    return it == curves().end() ? t : it->second(t);
}
bool isEaseName(const std::string& name) {
    return curves().count(name) != 0;
}

void Tweens::moveBy(Entity& entity, const MoveBy& move) {
    Tween tw;
    tw.entity = &entity;
    tw.move = move;
    tw.wait = move.delay;
    // The list holds a copy, so begin() below must get the stored element, not the local tw.
    tweens_.push_back(tw);
    // A request without delay starts at once, as it would at the next update.
    if (tw.wait <= 0) begin(tweens_.back());
}

// Sets either started or finished on tw. Requests still waiting out their delay are ignored here
// and settle their own clash when they start.
void Tweens::begin(Tween& tw) {
    for (Tween& other : tweens_) {
        if (&other == &tw || !other.started || other.finished || other.entity != tw.entity) continue;
        // Equality covers every field, delay and time included: the same move asked for with delay
        // 0.5 instead of 0 counts as different and replaces the running one.
        if (other.move == tw.move) {  // the same move is already running: drop the newcomer
            tw.finished = true;
            return;
        }
        other.finished = true;  // a different move replaces it
    }
    tw.started = true;
    // Read at the start and not at the request, since the entity may have moved during the delay.
    tw.origin = tw.entity->transform().localPosition();
}

// Waiting requests are cancelled too. The entity stays where it is, and count() still includes
// these entries until the next update().
void Tweens::stop(Entity& entity) {
    for (Tween& tw : tweens_)
        if (tw.entity == &entity) tw.finished = true;
}

// Also true for a request that is still waiting out its delay.
bool Tweens::moving(const Entity& entity) const {
    for (const Tween& tw : tweens_)
        if (!tw.finished && tw.entity.get() == &entity) return true;
    return false;
}

void Tweens::update(float dt) {
    // Index loop: begin() may look at the whole list, and nothing here appends.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& tw = tweens_[i];
        Entity* e = tw.entity.get();
        if (tw.finished || !e) {
            tw.finished = true;
            continue;
        }
        if (!tw.started) {
            tw.wait -= dt;
            if (tw.wait > 0) continue;
            begin(tw);
            if (tw.finished) continue;
        }
        // The floor avoids a division by zero: with time 0, the first update of a normal frame
        // completes the whole move.
        float duration = tw.move.time > 1e-6f ? tw.move.time : 1e-6f;
        tw.t += dt;
        float frac = tw.t / duration;
        bool passDone = frac >= 1;
        float eased = ease(tw.move.easeType, passDone ? 1.0f : frac);
        // The steps of a pass add up to 1 however the frames fall. Linear over 1 second with
        // frames of 0.25 gives four steps of 0.25; on a curve that overshoots, a step can be
        // negative.
        float step = eased - tw.applied;
        tw.applied = eased;
        Vec3 delta = tw.move.amount * step * (tw.forward ? 1.0f : -1.0f);
        e->transform().translate(delta, tw.move.space);
        if (!passDone) continue;
        switch (tw.move.loopType) {
            case LoopType::None:
                tw.finished = true;
                break;
            case LoopType::Loop:
                // Puts the entity back at its start, dropping whatever else moved it meanwhile.
                // applied must be cleared along with t, or the next step would be measured from 1
                // and jump backwards.
                e->transform().setLocalPosition(tw.origin);
                tw.t = 0;
                tw.applied = 0;
                break;
            case LoopType::PingPong:
                // The way back needs no origin: the next pass runs the same curve with the amount
                // negated, so +4 is followed by -4.
                tw.forward = !tw.forward;
                tw.t = 0;
                tw.applied = 0;
                break;
        }
    }
    std::erase_if(tweens_, [](const Tween& tw) { return tw.finished; });
}

}  // namespace rs
