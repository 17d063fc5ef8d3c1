#include "platform/scene/dump.h"

#include "platform/core/engine.h"

namespace rs {
namespace {

class PathWriter : public WriteContext {
public:
    Json reference(const Object* object) override {
        if (!object) return nullptr;
        if (auto* e = dynamic_cast<const Entity*>(object))
            return (e->isPrototype() ? "template:" : "") + e->path();
        if (auto* c = dynamic_cast<const Component*>(object))
            return (c->entity().isPrototype() ? "template:" : "") + c->entity().path() + "#" + c->type().name;
        if (auto* a = dynamic_cast<const DataAsset*>(object)) return "asset:" + a->name();
        return "?";
    }
};

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

}  // namespace

Json dumpState(Engine& engine) {
    PathWriter writer;
    Json entities = Json::array();
    engine.forEachEntity([&](Entity& e) {
        Json comps = Json::array();
        for (const auto& c : e.components()) {
            if (c->destroyed()) continue;
            Json fields = Json::object();
            for (const FieldInfo& f : c->type().fields) fields[f.name] = f.write(*c, writer);
            comps.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", fields}});
        }
        const Transform& t = e.transform();
        Quat q = t.rotation();
        entities.push_back({{"path", e.path()},
                            {"tag", e.tag()},
                            {"layer", e.layer()},
                            {"activeSelf", e.activeSelf()},
                            {"activeInHierarchy", e.activeInHierarchy()},
                            {"position", vec(t.position())},
                            {"rotation", Json::array({q.x, q.y, q.z, q.w})},
                            {"scale", vec(t.lossyScale())},
                            {"components", comps}});
    });
    return {{"scene", engine.scenes().activeName()},
            {"frame", engine.time().frameCount()},
            {"time", engine.time().time()},
            {"entities", entities}};
}

uint64_t stateHash(Engine& engine) {
    std::string text = dumpState(engine).dump();
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace rs
