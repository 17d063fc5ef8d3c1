#pragma once
// Entity: name, tag, layer, active flags, a transform and an ordered list of components. What
// activation and destruction do to its components is written in ARCHITECTURE.md ("Lifecycle").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace rs {

struct ClonedTree;

class Engine;
namespace detail {
class EngineState;
}

class Entity : public Object {
public:
    Entity(Engine& engine, std::string name);
    ~Entity() override;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer < 0 || layer > 31 ? 0 : layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Template prototypes are never live: they are only copied.
    bool isPrototype() const { return prototype_; }
    bool persistent() const;
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* addComponent(const TypeInfo& type);
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(typeOf<T>()));
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* getComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this entity first. Inactive children are skipped unless asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !prototype_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->entity().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This entity, then each parent.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->entity().getComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInParent() const {
        std::vector<T*> out;
        for (const Transform* t = &transform_; t; t = t->parent())
            for (T* c : t->entity().getComponents<T>()) out.push_back(c);
        return out;
    }

    // Named messages. Each returns whether any component received it; with RequireReceiver an
    // undelivered message writes one error line to the engine log.
    bool sendMessage(MessageId name, const MessageArg& arg = {},
                     SendOptions options = SendOptions::DontRequireReceiver);
    bool sendMessageUpwards(MessageId name, const MessageArg& arg = {},
                            SendOptions options = SendOptions::DontRequireReceiver);
    bool broadcastMessage(MessageId name, const MessageArg& arg = {},
                          SendOptions options = SendOptions::DontRequireReceiver);

private:
    friend class detail::EngineState;
    friend class Transform;
    friend class SceneLoader;
    friend ClonedTree cloneTree(Engine&, const Entity&, bool);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && !prototype_) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (Transform* c : transform_.children()) c->entity().collectInChildren<T>(out, includeInactive);
    }
    bool deliver(MessageId name, const MessageArg& arg);
    void reparent(Entity* parent, bool keepWorldPose);

    Engine& engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool prototype_ = false;
    bool registered_ = false;      // counted in the engine's roots
    bool pendingDestroy_ = false;  // queued for the end of the frame or a delay
    bool dying_ = false;           // destroy callbacks are running or have run
    double destroyAt_ = -1;
    size_t ownedIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return entity_->getComponent<T>();
}

}  // namespace rs
