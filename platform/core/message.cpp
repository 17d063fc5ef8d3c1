#include "platform/core/message.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace rs {
namespace {

// The name table is process-wide type information, like the component registry: ids must agree
// between the constants in game/common and every engine instance. It only ever grows.
struct NameTable {
    std::mutex mutex;
    std::unordered_map<std::string, uint32_t> ids;
    std::vector<std::unique_ptr<std::string>> names{};
    NameTable() { names.push_back(std::make_unique<std::string>()); }
};

NameTable& table() {
    static NameTable t;
    return t;
}

}  // namespace

MessageId::MessageId(std::string_view name) {
    NameTable& t = table();
    std::lock_guard lock(t.mutex);
    auto [it, inserted] = t.ids.try_emplace(std::string(name), static_cast<uint32_t>(t.names.size()));
    if (inserted) t.names.push_back(std::make_unique<std::string>(name));
    id_ = it->second;
}

const std::string& MessageId::name() const {
    NameTable& t = table();
    std::lock_guard lock(t.mutex);
    return *t.names.at(id_);
}

const char* argTypeName(const MessageArg& arg) {
    static const char* names[] = {"none", "bool", "int", "float", "vector", "string", "entity", "object"};
    return names[arg.index()];
}

}  // namespace rs
