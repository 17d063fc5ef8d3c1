#pragma once
// Animation curves: keyframes with in and out tangents, evaluated with cubic Hermite segments.
// Game components keep them as designer fields (a menu entry's scale over time, a recoil offset,
// a fade) and sample them with evaluate(t). Before the first key and after the last the end
// values hold, so a one-shot curve simply rests on its final value.
#include <vector>

#include "platform/core/reflect.h"

namespace rs {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time; two keys at the same time keep their order.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve constant(float value, float t0 = 0, float t1 = 1);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // Slopes of 0 at both ends: the classic ease in, ease out.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

    // An empty curve reads 0 everywhere.
    float evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    void addKey(const Keyframe& key);
    // Sets every tangent from the neighbouring keys: "linear" (straight segments), "smooth"
    // (Catmull-Rom style, the slope of the two neighbours) or "flat" (0).
    void setTangents(const char* mode);
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

// Scene data:
//   [[t, v], [t, v, inTangent, outTangent], {"t": 0, "v": 1, "in": 0, "out": 0}, ...]
//   {"keys": [...], "tangents": "linear" | "smooth" | "flat"}
// A key without tangents has slopes of 0 unless the object form names a tangent mode.
AnimationCurve readCurve(const DataReader& j);

template <>
struct FieldCodec<AnimationCurve> : FieldCodecCopyByValue<AnimationCurve> {
    static void read(const DataReader& j, AnimationCurve& v, ReadContext&) { v = readCurve(j); }
    static void write(const AnimationCurve& v, DataWriter& out, WriteContext&);
};

}  // namespace rs
