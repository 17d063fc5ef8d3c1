#pragma once
// Copying entity trees: the one mechanism behind template instances, Engine::instantiate and
// template prototypes. Field values are copied through the type tables; references that point
// into the copied tree are remapped to the copies, the rest keep their targets.
#include <memory>
#include <vector>

namespace rs {

class Engine;
class Entity;

struct ClonedTree {
    Entity* root = nullptr;
    std::vector<std::unique_ptr<Entity>> nodes;  // root first, then pre-order
};

// The copy is detached: not in the scene, not live, no callbacks. asPrototype marks it as a
// template prototype.
ClonedTree cloneTree(Engine& engine, const Entity& original, bool asPrototype);

}  // namespace rs
