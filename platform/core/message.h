#pragma once
// Named messages: a method called by name on every component of an entity (or of the entity and
// then each parent), with at most one argument. Names are interned once into small integer ids;
// each component class binds ids to its receivers in its type table, so a delivery is an array
// lookup per component, never a string comparison.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace rs {

class Entity;

class MessageId {
public:
    MessageId() = default;
    explicit MessageId(std::string_view name);  // interns
    uint32_t id() const { return id_; }
    const std::string& name() const;
    bool valid() const { return id_ != 0; }
    bool operator==(const MessageId&) const = default;

private:
    uint32_t id_ = 0;
};

// The argument of a message: none, bool, int, float, 3-vector, string, entity or any object.
using MessageArg =
    std::variant<std::monostate, bool, int, float, Vec3, std::string, Ref<Entity>, Ref<Object>>;

enum class SendOptions { DontRequireReceiver, RequireReceiver };

const char* argTypeName(const MessageArg& arg);

}  // namespace rs
