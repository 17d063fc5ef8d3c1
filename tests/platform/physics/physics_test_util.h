#pragma once
// Small builders shared by the physics and navigation tests.
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "support/test_engine.h"

namespace rstest {

inline rs::Entity& box(rs::Engine& e, const std::string& name, rs::Vec3 pos, rs::Vec3 size,
                       rs::Entity* parent = nullptr) {
    rs::Entity& ent = e.createEntity(name, parent);
    ent.transform().setPosition(pos);
    ent.addComponent<rs::BoxCollider>()->setSize(size);
    return ent;
}

inline rs::Entity& ball(rs::Engine& e, const std::string& name, rs::Vec3 pos, float radius,
                        bool body = true) {
    rs::Entity& ent = e.createEntity(name);
    ent.transform().setPosition(pos);
    ent.addComponent<rs::SphereCollider>()->setRadius(radius);
    if (body) ent.addComponent<rs::Rigidbody>();
    return ent;
}

// Steps exactly one physics step per frame.
inline void oneStepPerFrame(rs::Engine& e) {
    e.time().setFixedDeltaTime(1.0f / 60.0f);
}

}  // namespace rstest
