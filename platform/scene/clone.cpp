/*
 * Copies an entity tree in two passes. The first walks the originals with an explicit stack,
 * creates bare entities and components, links them and enters each pair in the remapper's map. The
 * second copies the components' fields, asking the remapper about references. The caller receives
 * ownership of the new entities in one flat list, while the parent links are plain pointers.
 */
#include "platform/scene/clone.h"

#include <unordered_map>

#include "platform/core/engine.h"

namespace rs {

namespace {

class Remapper : public CopyContext {
public:
    std::unordered_map<const Object*, Object*> map;
    Object* remap(Object* original) override {
        if (!original) return nullptr;
        auto it = map.find(original);
        // A target outside the tree is not in the map and is returned unchanged; so is a destroyed
        // component of the tree, which the walk skips.
        return it == map.end() ? original : it->second;
    }
};

}  // namespace

ClonedTree cloneTree(Engine& engine, const Entity& original, bool asPrototype) {
    ClonedTree out;
    Remapper remap;
    std::vector<std::pair<const Component*, Component*>> pairs;

    // Structure first, so every reference target exists before fields are copied.
    struct Item {
        const Entity* src;
        Entity* parent;
    };
    std::vector<Item> stack{{&original, nullptr}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const Entity& src = *it.src;
        auto copy = std::make_unique<Entity>(engine, src.name());
        Entity& dst = *copy;
        dst.setTag(src.tag());
        dst.setLayer(src.layer());
        dst.activeSelf_ = src.activeSelf();
        dst.prototype_ = asPrototype;
        dst.transform_.localPosition_ = src.transform().localPosition();
        dst.transform_.localRotation_ = src.transform().localRotation();
        dst.transform_.localScale_ = src.transform().localScale();
        if (it.parent) {
            dst.transform_.parent_ = &it.parent->transform_;
            it.parent->transform_.children_.push_back(&dst.transform_);
        }
        remap.map[&src] = &dst;
        for (const auto& c : src.components()) {
            if (c->destroyed()) continue;
            std::unique_ptr<Reflected> r = c->type().instantiate();
            auto* cc = static_cast<Component*>(r.release());
            cc->entity_ = &dst;
            cc->enabled_ = c->enabled();
            engine.objects().add(cc);
            dst.components_.emplace_back(cc);
            remap.map[c.get()] = cc;
            pairs.emplace_back(c.get(), cc);
        }
        if (!out.root) out.root = &dst;
        out.nodes.push_back(std::move(copy));
        const auto& ch = src.transform().children();
        // Pushed last to first, so the stack gives them back in order: children B, C go in as C,
        // B; B comes off first and is the first to join the parent's list.
        for (size_t i = ch.size(); i-- > 0;)
            if (!ch[i]->entity().destroyed()) stack.push_back({&ch[i]->entity(), &dst});
    }
    for (auto& [src, dst] : pairs)
        for (const FieldInfo& f : src->type().fields) f.copy(*src, *dst, remap);
    return out;
}

}  // namespace rs
