#include "game/enemy/kv_character_ragdoll.h"

#include "game/common/layers.h"
#include "game/common/messages.h"
#include "game/enemy/kv_destroy_timer.h"
#include "game/kitweapons/kv_weapon.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace game {

RS_COMPONENT(KvCharacterRagdoll, "KvCharacterRagdoll") {
    t.field("ragdollBones", &KvCharacterRagdoll::ragdollBones);
    t.field("DeactivateAtStart", &KvCharacterRagdoll::DeactivateAtStart);
    t.field("weaponObject", &KvCharacterRagdoll::weaponObject);
    t.field("VFXParticles", &KvCharacterRagdoll::VFXParticles);
    t.field("active", &KvCharacterRagdoll::active);
    t.field("ragdollTimer", &KvCharacterRagdoll::ragdollTimer);
    t.field("activeRagdollTimer", &KvCharacterRagdoll::activeRagdollTimer);
    t.message(msg::SetExplosiveForce, &KvCharacterRagdoll::SetExplosiveForce);
}

namespace {
void setCollider(rs::Entity& e, bool on) {
    if (auto* c = e.getComponent<rs::Collider>()) c->setEnabled(on);
}
// A frozen bone follows its animated entity and touches nothing, so its body also leaves the
// physics world meanwhile: a floor of soldiers would otherwise move hundreds of kinematic bodies
// every step for nothing.
void freeze(rs::Entity& bone) {
    setCollider(bone, false);
    if (auto* rb = bone.getComponent<rs::Rigidbody>()) {
        rb->setKinematic(true);
        rb->setEnabled(false);
    }
}
void loosen(rs::Entity& bone) {
    if (auto* rb = bone.getComponent<rs::Rigidbody>()) {
        rb->setEnabled(true);
        rb->setKinematic(false);
    }
    setCollider(bone, true);
}
}  // namespace

void KvCharacterRagdoll::start() {
    InitializeRagdoll();
    // A body activated and pushed before its first frame has collected them already.
    if (VFXParticles.empty()) collectParticles();
}

void KvCharacterRagdoll::collectParticles() {
    VFXParticles.clear();
    for (rs::ParticleSystem* p : entity().getComponentsInChildren<rs::ParticleSystem>())
        VFXParticles.push_back(p);
}

void KvCharacterRagdoll::InitializeRagdoll() {
    rs::Engine& e = engine();
    weaponObject = nullptr;
    if (auto* w = entity().getComponentInChildren<KvWeapon>()) {
        weaponObject = &w->entity();
        w->entity().setLayer(e.layerFromName(layers::PlayerCharacter));
    }
    // Only real bones are kept: the character's own body leaves no empty slot behind.
    ragdollBones.clear();
    const int dead = e.layerFromName(layers::DeadCharacter);
    for (rs::Rigidbody* rb : entity().getComponentsInChildren<rs::Rigidbody>()) {
        rs::Entity& bone = rb->entity();
        if (bone.name() == entity().name()) continue;
        bone.setLayer(dead);
        ragdollBones.push_back(&bone);
    }
    // A ragdoll already falling (a blown-apart body pushed before its first frame) stays loose.
    if (!DeactivateAtStart || active) return;
    for (const rs::Ref<rs::Entity>& b : ragdollBones)
        if (rs::Entity* bone = b.get()) {
            freeze(*bone);
            if (auto* j = bone->getComponent<rs::CharacterJoint>()) j->setEnableProjection(true);
        }
    if (rs::Entity* w = weaponObject.get()) {
        setCollider(*w, false);
        w->setLayer(e.layerFromName(layers::Weapon));
    }
}

void KvCharacterRagdoll::ActivateRagdoll() {
    active = true;
    if (auto* a = getComponent<rs::Animator>()) a->setEnabled(false);
    for (const rs::Ref<rs::Entity>& b : ragdollBones)
        if (rs::Entity* bone = b.get()) loosen(*bone);
    if (rs::Entity* w = weaponObject.get()) {
        w->transform().setParent(nullptr, true);
        if (!w->getComponent<rs::Rigidbody>()) w->addComponent<rs::Rigidbody>();
        setCollider(*w, true);
    }
}

void KvCharacterRagdoll::freezeBones() {
    for (const rs::Ref<rs::Entity>& b : ragdollBones)
        if (rs::Entity* bone = b.get()) freeze(*bone);
}

void KvCharacterRagdoll::DeactivateRagdoll() {
    freezeBones();
    active = false;
    activeRagdollTimer = 0;
}

void KvCharacterRagdoll::update() {
    if (!active) return;
    if (activeRagdollTimer >= ragdollTimer) {
        DeactivateRagdoll();
        return;
    }
    activeRagdollTimer += engine().time().deltaTime();
}

void KvCharacterRagdoll::SetForceToRagdoll(rs::Vec3 position, rs::Vec3 force, rs::Entity* target) {
    if (!active) ActivateRagdoll();
    rs::Rigidbody* pushed = target ? target->getComponent<rs::Rigidbody>() : nullptr;
    if (!pushed) {
        float best = 200;
        for (const rs::Ref<rs::Entity>& b : ragdollBones)
            if (rs::Entity* bone = b.get()) {
                const float d = glm::length(bone->transform().position() - position);
                if (d < best) {
                    best = d;
                    pushed = bone->getComponent<rs::Rigidbody>();
                }
            }
        if (!pushed)
            for (const rs::Ref<rs::Entity>& b : ragdollBones)
                if (rs::Entity* bone = b.get()) {
                    pushed = bone->getComponent<rs::Rigidbody>();
                    break;
                }
    }
    // Without bones there is nothing to push.
    if (pushed) pushed->addForceAtPosition(force, position, rs::ForceMode::Impulse);
    if (rs::Entity* w = weaponObject.get()) {
        if (auto* rb = w->getComponent<rs::Rigidbody>())
            rb->addForceAtPosition(force * 0.1f, position, rs::ForceMode::Impulse);
        if (!w->getComponent<KvDestroyTimer>()) w->addComponent<KvDestroyTimer>();
    }
}

void KvCharacterRagdoll::SetExplosiveForce(rs::Vec3 position) {
    InitializeRagdoll();
    // The bones must be loose before the blast, or the impulse lands on frozen bodies.
    ActivateRagdoll();
    for (const rs::Ref<rs::Entity>& b : ragdollBones)
        if (rs::Entity* bone = b.get())
            if (auto* rb = bone->getComponent<rs::Rigidbody>())
                rb->addExplosionForce(20, position, 2, 0.25f, rs::ForceMode::Impulse);
    // Activated and blown apart in the same frame, before its first frame collected them.
    if (VFXParticles.empty()) collectParticles();
    for (const rs::Ref<rs::ParticleSystem>& p : VFXParticles)
        if (rs::ParticleSystem* ps = p.get()) ps->play();
}

}  // namespace game
