#pragma once
// Math vocabulary of the engine. The world is y-up; an entity's own axes are +x right, +y up and
// +z forward (right = up x forward), the frame the game's content is authored in. Euler angles are
// degrees, applied z first, then x, then y (roll, pitch, yaw), and read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kDegToRad = 0.017453292519943295f;
inline constexpr float kRadToDeg = 57.29577951308232f;

inline const Quat kIdentity{1, 0, 0, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

// Rotation by Euler angles in degrees (z, then x, then y).
Quat fromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);
float angleBetween(const Quat& a, const Quat& b);  // degrees
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
float inverseLerp(float a, float b, float v);
float clamp01(float v);

}  // namespace math
}  // namespace rs
