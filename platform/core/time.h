#pragma once
// Game time. Scaled time drives every delay, timer, routine and the fixed step; a time scale of 0
// pauses them. Inside fixedUpdate, deltaTime() is the fixed step.
#include <cstdint>

namespace rs {

class Time {
public:
    double time() const { return time_; }  // scaled seconds since start
    float deltaTime() const { return inFixed_ ? fixedDeltaTime_ : deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 1e-4f ? dt : 1e-4f; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : (s > 100 ? 100 : s); }
    // Longest frame the game advances by; a longer stall is played as this much time.
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void setMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt; }
    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixed_; }

private:
    friend class Engine;
    double time_ = 0;
    float deltaTime_ = 0;
    double unscaledTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double fixedTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double accumulator_ = 0;
    uint64_t frameCount_ = 0;
    bool inFixed_ = false;
};

}  // namespace rs
