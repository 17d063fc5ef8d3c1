#pragma once
// Tweening: moves of an entity over time with a named easing curve. Requests start after their
// delay; when a move starts while another move runs on the same entity, the new one is dropped
// if every parameter equals the running one's, and otherwise it replaces it.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace rs {

class Entity;

enum class LoopType { None, Loop, PingPong };

struct MoveBy {
    Vec3 amount{0};
    std::string easeType = "easeOutExpo";
    LoopType loopType = LoopType::None;
    float delay = 0;
    float time = 1;  // seconds
    Space space = Space::Self;
    bool operator==(const MoveBy&) const = default;
};

// Named easing curves: "linear", "spring", "easeIn|easeOut|easeInOut" + Quad, Cubic, Quart,
// Quint, Sine, Expo, Circ, Back, Bounce, Elastic. An unknown name is linear.
float ease(const std::string& name, float t);
bool isEaseName(const std::string& name);

class Tweens {
public:
    void moveBy(Entity& entity, const MoveBy& move);
    // Stops every tween of the entity.
    void stop(Entity& entity);
    bool moving(const Entity& entity) const;
    size_t count() const { return tweens_.size(); }
    // Frame slot: advance by scaled time.
    void update(float dt);

private:
    struct Tween {
        Ref<Entity> entity;
        MoveBy move;
        float wait = 0;     // delay left
        float t = 0;        // seconds into the current pass
        float applied = 0;  // eased fraction already applied in this pass
        bool started = false;
        bool forward = true;
        Vec3 origin{0};
        bool finished = false;
    };
    void begin(Tween& tw);
    std::vector<Tween> tweens_;
};

}  // namespace rs
