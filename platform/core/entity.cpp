/*
 * Builds and tears down entities with the components they own, passes named messages to those
 * components and moves entities between parents. Activation changes and new components are handed
 * on to the engine state, reached through detail::EngineAccess. The three message calls differ in
 * which entities they visit, but each goes through deliver(), which looks up a handler by the
 * component's type. Destroyed components can still sit in an entity's list, so lookup and delivery
 * test destroyed() first.
 */
#include "platform/core/entity.h"

#include <algorithm>

#include "platform/core/detail/engine_state.h"
#include "platform/core/engine.h"

namespace rs {

Entity::Entity(Engine& engine, std::string name)
    : engine_(engine), transform_(*this), name_(std::move(name)) {
    engine_.objects().add(this);
}

Entity::~Entity() {
    // Components go first: their destructors may still look at the entity.
    for (auto& c : components_) engine_.objects().retire(c.get());
    // Every component is retired before the first is freed, and the entity itself is retired only
    // once they are gone.
    components_.clear();
    engine_.objects().retire(this);
}

Transform& Component::transform() const {
    return entity_->transform();
}
Engine& Component::engine() const {
    return entity_->engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    detail::EngineAccess::state(entity_->engine()).setComponentEnabled(*this, enabled);
}

RoutineHandle Component::startRoutine(Routine routine) {
    return engine().routines().start(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
    engine().routines().stop(handle);
}
void Component::stopAllRoutines() {
    engine().routines().stopAll(*this);
}

void Entity::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    detail::EngineAccess::state(engine_).refreshActivation(*this);
}

bool Entity::persistent() const {
    // Persistence belongs to roots, so a child gives its root's answer.
    return engine_.isPersistent(const_cast<Transform&>(transform_).root()->entity());
}

std::string Entity::path() const {
    std::string p = name_;
    // Walks upwards and prepends: "C" becomes "B/C", then "A/B/C".
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->entity().name() + "/" + p;
    return p;
}

Component* Entity::addComponent(const TypeInfo& type) {
    // The static_cast below relies on this check; a type that is no component gives null and
    // changes nothing.
    if (!type.isComponent) return nullptr;
    std::unique_ptr<Reflected> r = type.instantiate();
    auto* c = static_cast<Component*>(r.release());
    // Must be set before onComponentAdded, because a component reaches its engine and transform
    // through entity_.
    c->entity_ = this;
    engine_.objects().add(c);
    components_.emplace_back(c);
    detail::EngineAccess::state(engine_).onComponentAdded(*c);
    return c;
}

Component* Entity::getComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyed() && c->type().derivesFrom(type)) return c.get();
    return nullptr;
}

bool Entity::deliver(MessageId name, const MessageArg& arg) {
    // Snapshot: a receiver may add or remove components of this entity.
    Component* snapshot[16];
    std::vector<Component*> spill;
    Component** list = snapshot;
    size_t n = components_.size();
    // Up to 16 components need no heap allocation; a 17th moves the whole snapshot to the vector.
    if (n > 16) {
        spill.resize(n);
        list = spill.data();
    }
    // Components added by a receiver miss this message, and those destroyed by one are skipped
    // below.
    for (size_t i = 0; i < n; ++i) list[i] = components_[i].get();
    bool received = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->destroyed()) continue;
        const MessageHandler* h = c->type().handler(name);
        if (!h) continue;
        // Set before the call, so a handler that throws or rejects the argument still counts as a
        // receiver and RequireReceiver adds no second error.
        received = true;
        bool ok = false;
        try {
            ok = (*h)(*c, arg);
        } catch (const std::exception& e) {
            engine_.log().error("message \"{}\" to {} on \"{}\" failed: {}", name.name(), c->type().name,
                                path(), e.what());
            continue;
        }
        if (!ok)
            engine_.log().error(
                "message \"{}\" to {} on \"{}\": argument of type {} does not fit the receiver", name.name(),
                c->type().name, path(), argTypeName(arg));
    }
    return received;
}

bool Entity::sendMessage(MessageId name, const MessageArg& arg, SendOptions options) {
    // An inactive entity delivers nothing and counts as having no receiver.
    bool received = activeInHierarchy_ && deliver(name, arg);
    if (!received && options == SendOptions::RequireReceiver)
        engine_.log().error("message \"{}\" has no receiver on \"{}\"", name.name(), path());
    return received;
}

bool Entity::sendMessageUpwards(MessageId name, const MessageArg& arg, SendOptions options) {
    bool received = false;
    Ref<Entity> self(this);
    for (Entity* e = this; e;) {
        // deliver() stands left of the ||, so a parent still hears the message after a child
        // received it. Inactive entities are passed over without ending the walk.
        if (e->activeInHierarchy_) received = e->deliver(name, arg) || received;
        Transform* p = e->transform_.parent();
        e = p ? &p->entity() : nullptr;
    }
    if (!received && options == SendOptions::RequireReceiver)
        engine_.log().error("message \"{}\" has no receiver on \"{}\" or its parents", name.name(), path());
    return received;
}

bool Entity::broadcastMessage(MessageId name, const MessageArg& arg, SendOptions options) {
    bool received = false;
    if (activeInHierarchy_) {
        received = deliver(name, arg);
        // A copy, because a receiver may change the child list during the loop. Children are
        // called without RequireReceiver, so only the outermost call reports a missing receiver.
        std::vector<Transform*> children = transform_.children();
        for (Transform* c : children)
            if (!c->entity().destroyed())
                received =
                    c->entity().broadcastMessage(name, arg, SendOptions::DontRequireReceiver) || received;
    }
    if (!received && options == SendOptions::RequireReceiver)
        engine_.log().error("message \"{}\" has no receiver on \"{}\" or its children", name.name(), path());
    return received;
}

void Entity::reparent(Entity* parent, bool keepWorldPose) {
    Transform* newParent = parent ? &parent->transform_ : nullptr;
    if (newParent == transform_.parent_) return;
    if (dying_ || destroyed()) return;
    if (newParent && newParent->isChildOf(transform_)) {
        engine_.log().error("cannot parent \"{}\" under its own child \"{}\"", path(), parent->path());
        return;
    }
    if (parent && (parent->prototype_ != prototype_ || parent->registered_ != registered_)) {
        engine_.log().error("cannot parent \"{}\" under \"{}\": they belong to different worlds", path(),
                            parent->path());
        return;
    }
    // The world pose is read while the old parent is still linked, since the new link changes it.
    Vec3 p = transform_.position();
    Quat q = transform_.rotation();
    Vec3 s = transform_.lossyScale();
    // A registered entity is listed either under its parent or among the engine's roots, so the
    // old entry goes before the new one is made.
    if (transform_.parent_)
        transform_.detachFromParent();
    else if (registered_)
        detail::EngineAccess::state(engine_).unregisterRoot(*this);
    if (newParent) {
        transform_.parent_ = newParent;
        newParent->children_.push_back(&transform_);
    } else if (registered_) {
        detail::EngineAccess::state(engine_).registerRoot(*this);
    }
    transform_.dirty_ = false;
    transform_.markDirty();
    if (keepWorldPose) {
        transform_.setPosition(p);
        transform_.setRotation(q);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 takes the world value, avoiding a division by zero.
        transform_.setLocalScale(
            Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z));
    }
    // Comes last, since the new parent may differ in activity from the old one.
    if (registered_) detail::EngineAccess::state(engine_).refreshActivation(*this);
}

}  // namespace rs
