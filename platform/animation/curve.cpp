/*
 * Builds, edits, samples and serializes keyframe curves. The constructor and addKey both keep the
 * keys ordered by time, and evaluate relies on that order for its binary search. Scene data enters
 * through readCurve, which turns each entry into a key with readKey, lets the constructor sort
 * them, and only then derives tangents if a mode was named. Writing puts the stored slopes out
 * directly, so the result reads back without a mode.
 */
#include "platform/animation/curve.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace rs {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::constant(float value, float t0, float t1) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the chord slope, the cubic collapses to a straight line:
    // linear(0, 0, 2, 10) has slope 5 and evaluates to 2.5 at t = 0.5. Equal times would divide by
    // zero, so they get slope 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::addKey(const Keyframe& key) {
    // upper_bound lands after any keys with the same time, so a new key follows its equals,
    // matching the stable sort in the constructor. Existing tangents are not recomputed.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // First key whose time is above t; the segment is [hi - 1, hi].
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float x, const Keyframe& k) { return x < k.time; });
    // The two end checks above leave t strictly between the first and last times, so hi is neither
    // begin nor end and both neighbours exist.
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Hermite basis; tangents are slopes per unit of time, so they scale with the segment.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // The weights h00 and h01 sum to 1, so equal values with zero tangents stay constant. For
    // easeInOut(0, 0, 1, 1) at t = 0.25 only h01 contributes, giving 0.15625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void AnimationCurve::setTangents(const char* mode) {
    const size_t n = keys_.size();
    auto slope = [&](size_t i, size_t j) {
        float dt = keys_[j].time - keys_[i].time;
        return dt > 0 ? (keys_[j].value - keys_[i].value) / dt : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        Keyframe& k = keys_[i];
        // A lone key has no neighbour to take a slope from, so it is flattened whatever the mode;
        // the branches below can then index i - 1 or i + 1 at the ends.
        if (std::strcmp(mode, "flat") == 0 || n < 2) {
            k.inTangent = k.outTangent = 0;
        } else if (std::strcmp(mode, "linear") == 0) {
            k.inTangent = i > 0 ? slope(i - 1, i) : slope(i, i + 1);
            k.outTangent = i + 1 < n ? slope(i, i + 1) : slope(i - 1, i);
        } else {  // smooth
            // End keys use their single segment; inner keys use the line between their two
            // neighbours. For (0, 0), (1, 2), (3, 3) the middle slope is (3 - 0) / (3 - 0) = 1.
            float m = i == 0 ? slope(0, 1) : i + 1 == n ? slope(i - 1, i) : slope(i - 1, i + 1);
            k.inTangent = k.outTangent = m;
        }
    }
}

namespace {
Keyframe readKey(const DataReader& k) {
    Keyframe key;
    if (k.isList()) {
        // The short form leaves both tangents at 0; a list of three is rejected because one slope
        // alone would be ambiguous.
        if (k.size() != 2 && k.size() != 4) k.fail("a key is [t, v] or [t, v, in, out]");
        key.time = k[0].asFloat();
        key.value = k[1].asFloat();
        if (k.size() == 4) {
            key.inTangent = k[2].asFloat();
            key.outTangent = k[3].asFloat();
        }
        return key;
    }
    if (!k.isObject()) k.expected("a key");
    k.forEachMember([&](const std::string& name, const DataReader& value) {
        if (name == "t" || name == "time")
            key.time = value.asFloat();
        else if (name == "v" || name == "value")
            key.value = value.asFloat();
        else if (name == "in")
            key.inTangent = value.asFloat();
        else if (name == "out")
            key.outTangent = value.asFloat();
        else
            k.fail("unknown key field \"" + name + "\"");
    });
    return key;
}
}  // namespace

AnimationCurve readCurve(const DataReader& j) {
    DataReader list = j;
    std::string mode;
    if (j.isObject()) {
        j.forEachMember([&](const std::string& name, const DataReader&) {
            if (name != "keys" && name != "tangents") j.fail("unknown curve field \"" + name + "\"");
        });
        if (!j.has("keys")) j.fail("a curve needs \"keys\"");
        list = j["keys"];
        if (auto t = j.find("tangents")) {
            if (!t->isString()) t->expected("a tangent mode");
            mode = t->asString();
            // Checked here because setTangents treats every string other than "flat" and "linear"
            // as smooth.
            if (mode != "linear" && mode != "smooth" && mode != "flat")
                t->fail("expected \"linear\", \"smooth\" or \"flat\", got \"" + mode + "\"");
        }
    }
    if (!list.isList()) list.expected("a list of keys");
    std::vector<Keyframe> keys;
    for (DataReader k : list.elements()) keys.push_back(readKey(k));
    AnimationCurve curve(std::move(keys));
    // Must follow construction, since slopes are taken between neighbours in time order. A named
    // mode overwrites tangents given on individual keys.
    if (!mode.empty()) curve.setTangents(mode.c_str());
    return curve;
}

void FieldCodec<AnimationCurve>::write(const AnimationCurve& v, DataWriter& out, WriteContext&) {
    out.beginList();
    for (const Keyframe& k : v.keys())
        out.beginList().value(k.time).value(k.value).value(k.inTangent).value(k.outTangent).endList();
    out.endList();
}

}  // namespace rs
