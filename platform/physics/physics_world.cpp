// The physics module: project settings, stepping in the fixed step, and handing the step's reports
// to the components once the library is done.
#include <filesystem>

#include "platform/core/detail/callback_guard.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace rs {

namespace {

// Installs the physics module and runs its fixed step: the simulation advances, then its events go
// out to components. deliverEvents builds one Collision per side of an event and gathers up to
// four receiving entities, deliverTo picks the callback, and forLiveComponents calls it on each
// live component. Receivers may destroy or disable things on the way, so entities and components
// are held by Ref and tested just before they are used. Controller hits take the same last step,
// and loadSettings logs a DataError instead of passing it on.
const ModuleInstallerRegistrar kPhysicsInstaller(10, "physics", [](Engine& engine, const ModuleOptions&) {
    engine.addModule<PhysicsWorld>(engine);
});

// A receiver may add or remove components while it runs: walk a copy of the list.
template <class Fn>
void forLiveComponents(Entity& e, const char* what, Fn&& fn) {
    // Up to 16 components are copied into this stack array; with 17 the copy goes to the heap
    // vector instead.
    Ref<Component> snapshot[16];
    std::vector<Ref<Component>> spill;
    Ref<Component>* list = snapshot;
    size_t n = e.components().size();
    if (n > 16) {
        spill.resize(n);
        list = spill.data();
    }
    for (size_t i = 0; i < n; ++i) list[i] = Ref<Component>(e.components()[i].get());
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].get();
        // Tested right before the call, not while copying, so a component that an earlier receiver
        // disabled or destroyed is skipped. One added during the walk is not in the copy and waits
        // for the next event.
        if (!c || !c->isActiveAndEnabled()) continue;
        detail::guardedCall(*c, what, [&] { fn(*c); });
    }
}

}  // namespace

PhysicsWorld* PhysicsWorld::of(Engine& engine) {
    return engine.module<PhysicsWorld>();
}

void PhysicsWorld::loadSettings() {
    // content/physics.json is optional: without it gravity is standard, queries hit triggers and
    // every layer collides with every other.
    namespace fs = std::filesystem;
    fs::path file = fs::path(engine_.config().contentDir) / "physics.json";
    std::error_code ec;
    // The error_code overload does not throw on a failed lookup; it returns false, which is
    // treated like a missing file.
    if (!fs::exists(file, ec)) return;
    try {
        DataDocument doc = DataDocument::readFile(file.string());
        DataReader j = doc.root();
        j.allowKeys({"gravity", "queriesHitTriggers", "ignoreLayerCollisions"});
        if (auto g = j.find("gravity")) setGravity(readVec3(*g));
        if (auto q = j.find("queriesHitTriggers")) queriesHitTriggers_ = q->asBool();
        if (auto list = j.find("ignoreLayerCollisions")) {
            if (!list->isList()) list->expected("a list of [layer, layer]");
            for (DataReader pair : list->elements()) {
                if (!pair.isList() || pair.size() != 2) pair.fail("expected [layer, layer]");
                ignoreLayerCollision(readLayer(pair[0], engine_), readLayer(pair[1], engine_), true);
            }
        }
    } catch (const DataError& e) {
        // Keys are applied one at a time as they are read, so a bad layer pair ends the loading
        // but gravity and the pairs before it stay in force.
        engine_.log().error("{}", e.what());
    }
}

void PhysicsWorld::onFixedStep(Engine&, float dt) {
    // The step has to come first, since deliverEvents reads the events and contacts it leaves
    // behind.
    step(dt);
    deliverEvents();
}

// sideA says which side of the event e stands on, and so which collider is "other". The collision
// must already be built for that side; it is read only for non-trigger events and must not be null
// there.
void PhysicsWorld::deliverTo(Entity& e, const PhysicsEvent& ev, bool sideA, const Collision* collision) {
    Collider* other = sideA ? ev.b.get() : ev.a.get();
    if (!other) return;
    if (ev.trigger) {
        // ev.kind indexes this table and the one for collisions, so both must keep the enum's
        // order.
        static const char* names[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
        forLiveComponents(e, names[ev.kind], [&](Component& c) {
            // Looked up again for each component, because the callback before it may have
            // destroyed the other collider.
            Collider* o = sideA ? ev.b.get() : ev.a.get();
            if (!o) return;
            switch (ev.kind) {
                case PhysicsEvent::Enter:
                    c.onTriggerEnter(*o);
                    break;
                case PhysicsEvent::Stay:
                    c.onTriggerStay(*o);
                    break;
                case PhysicsEvent::Exit:
                    c.onTriggerExit(*o);
                    break;
            }
        });
        return;
    }
    static const char* names[] = {"onCollisionEnter", "onCollisionStay", "onCollisionExit"};
    forLiveComponents(e, names[ev.kind], [&](Component& c) {
        switch (ev.kind) {
            case PhysicsEvent::Enter:
                c.onCollisionEnter(*collision);
                break;
            case PhysicsEvent::Stay:
                c.onCollisionStay(*collision);
                break;
            case PhysicsEvent::Exit:
                c.onCollisionExit(*collision);
                break;
        }
    });
}

void PhysicsWorld::deliverEvents() {
    // Events and contacts stay put while receivers run: only a step rewrites them.
    std::span<const PhysicsEvent> evs = events();
    std::span<const ContactPoint> all = contacts();
    for (const PhysicsEvent& ev : evs) {
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        // A collider switched off or destroyed by an earlier receiver hears nothing more.
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        // An event owns a slice of the shared contact list: firstContact 4 and contactCount 2 give
        // contacts 4 and 5.
        std::span<const ContactPoint> seen = all.subspan(ev.firstContact, ev.contactCount);
        // B gets the contacts from its own point of view: a normal of (0, 1, 0) becomes (0, -1, 0)
        // and the two colliders swap places. forB only views this buffer, so it must stay
        // untouched until all receivers of the event are done.
        flipped_.clear();
        for (const ContactPoint& p : seen)
            flipped_.push_back({p.point, -p.normal, p.separation, p.otherCollider, p.thisCollider});
        Collision forA{ev.a, ev.b, ev.relativeVelocity, ev.impulse, seen};
        Collision forB{ev.b, ev.a, -ev.relativeVelocity, -ev.impulse, flipped_};
        // Receivers: each collider's entity, then its body's entity when that is another one.
        receivers_.clear();
        Rigidbody* ra = a->attachedRigidbody();
        Rigidbody* rb = b->attachedRigidbody();
        // A missing body, or one on the collider's own entity, is stored as null rather than left
        // out. This keeps slots 0 and 1 for A and 2 and 3 for B, which the loop's i < 2 depends
        // on, and stops an entity from hearing the same event twice.
        receivers_.push_back(Ref<Entity>(&a->entity()));
        receivers_.push_back(Ref<Entity>(ra && &ra->entity() != &a->entity() ? &ra->entity() : nullptr));
        receivers_.push_back(Ref<Entity>(&b->entity()));
        receivers_.push_back(Ref<Entity>(rb && &rb->entity() != &b->entity() ? &rb->entity() : nullptr));
        for (size_t i = 0; i < 4; ++i)
            if (Entity* e = receivers_[i].get(); e && e->activeInHierarchy())
                deliverTo(*e, ev, i < 2, i < 2 ? &forA : &forB);
    }
}

void PhysicsWorld::reportControllerHits(std::span<const ControllerHit> hits) {
    for (const ControllerHit& h : hits) {
        CharacterController* cc = h.controller.get();
        if (!cc || !h.collider) continue;
        // Only the controller's entity is told; the entity of the collider it hit gets no call
        // from here.
        forLiveComponents(cc->entity(), "onControllerColliderHit",
                          [&](Component& c) { c.onControllerColliderHit(h); });
    }
}

}  // namespace rs
