#pragma once
// The animator's calls a component may override. Every component inherits them (through
// Component), so a script only writes `void onAnimatorMove() override`; the animation module owns
// and delivers them in the animate slot of the frame.
namespace rs {

class AnimatorCallbacks {
public:
    virtual ~AnimatorCallbacks() = default;

    // The entity's animator computed this frame's root motion (Animator::deltaPosition); a
    // component that applies it itself says so with Animator::takeRootMotion.
    virtual void onAnimatorMove() {}
    // The IK pass of an animator layer: set IK goals here.
    virtual void onAnimatorIK(int /*layer*/) {}
};

}  // namespace rs
