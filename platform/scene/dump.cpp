/*
 * Writes the engine's entities as JSON text and hashes that text. One pass over the entities feeds
 * a DataWriter, and each reflected field writes itself through its type table, with PathWriter at
 * hand for object references. Those come out as names and paths rather than addresses, so separate
 * runs can be compared.
 */
#include "platform/scene/dump.h"

#include "platform/core/engine.h"

namespace rs {
namespace {

class PathWriter : public WriteContext {
public:
    // A component is written as its entity's path, '#' and its type: a Helicopter on an entity
    // with path "Base" gives "Base#Helicopter", or "template:Base#Helicopter" on a prototype.
    void reference(const Object* object, DataWriter& out) override {
        if (!object)
            out.null();
        else if (auto* e = dynamic_cast<const Entity*>(object))
            out.value((e->isPrototype() ? "template:" : "") + e->path());
        else if (auto* c = dynamic_cast<const Component*>(object))
            out.value((c->entity().isPrototype() ? "template:" : "") + c->entity().path() + "#" +
                      c->type().name);
        else if (auto* a = dynamic_cast<const DataAsset*>(object))
            out.value("asset:" + a->name());
        else
            out.value("?");
    }
};

void quat(const Quat& q, DataWriter& out) {
    out.beginList().value(q.x).value(q.y).value(q.z).value(q.w).endList();
}

}  // namespace

std::string dumpState(Engine& engine, int indent) {
    PathWriter refs;
    DataWriter w;
    // Keys in the library's order (sorted), so the text is what it always was.
    w.beginObject().key("entities").beginList();
    engine.forEachEntity([&](Entity& e) {
        const Transform& t = e.transform();
        w.beginObject();
        // A new member belongs at its sorted place; the text, and with it the hash, depends on the
        // order of these calls.
        w.member("activeInHierarchy", e.activeInHierarchy()).member("activeSelf", e.activeSelf());
        w.key("components").beginList();
        for (const auto& c : e.components()) {
            if (c->destroyed()) continue;
            w.beginObject().member("enabled", c->enabled()).key("fields").beginObject();
            for (const FieldInfo& f : c->type().fields) {
                w.key(f.name);
                f.write(*c, w, refs);
            }
            w.endObject().member("type", c->type().name).endObject();
        }
        w.endList();
        w.member("layer", e.layer()).member("path", e.path()).key("position");
        writeVec3(t.position(), w);
        w.key("rotation");
        quat(t.rotation(), w);
        w.key("scale");
        writeVec3(t.lossyScale(), w);
        w.member("tag", e.tag()).endObject();
    });
    w.endList();
    w.member("frame", engine.time().frameCount()).member("scene", engine.scenes().activeName());
    w.member("time", engine.time().time()).endObject();
    return w.text(indent);
}

uint64_t stateHash(Engine& engine) {
    std::string text = dumpState(engine);
    uint64_t h = 1469598103934665603ull;
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash. The product wraps modulo 2^64.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace rs
