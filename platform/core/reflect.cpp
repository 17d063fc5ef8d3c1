#include "platform/core/reflect.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"

namespace rs {

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::declare(const std::string& name) {
    for (auto& t : types_)
        if (t->name == name) throw std::logic_error("type registered twice: " + name);
    types_.push_back(std::make_unique<TypeInfo>());
    types_.back()->name = name;
    allBuilt_ = false;
    return *types_.back();
}

void TypeRegistry::build(TypeInfo& info) {
    if (info.built) return;
    info.built = true;  // set first: a base() call on a cycle must not recurse forever
    if (info.describe) info.describe(info);
}

void TypeRegistry::buildAll() {
    if (allBuilt_) return;
    for (auto& t : types_) build(*t);
    allBuilt_ = true;
}

const TypeInfo* TypeRegistry::find(const std::string& name) {
    buildAll();
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
    buildAll();
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

const FieldInfo* TypeInfo::field(const std::string& fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

bool TypeInfo::derivesFrom(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace detail {

[[noreturn]] void wrongType(const char* expected, const Json& got) {
    throw DataError(std::string("expected ") + expected + ", got " + got.type_name() +
                    (got.is_primitive() ? " " + got.dump() : ""));
}

float readFloat(const Json& j) {
    if (!j.is_number()) wrongType("a number", j);
    double d = j.get<double>();
    if (!std::isfinite(d)) throw DataError("number is not finite");
    return static_cast<float>(d);
}

}  // namespace detail

void FieldCodec<int>::read(const Json& j, int& v, ReadContext&) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) throw DataError("integer out of range: " + j.dump());
        v = static_cast<int>(x);
        return;
    }
    // 3.0 is accepted as 3; 3.5 is not an int.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) == d && std::fabs(d) < 2147483647.0) {
            v = static_cast<int>(d);
            return;
        }
    }
    detail::wrongType("an integer", j);
}

namespace {
template <size_t N>
std::array<float, N> readFloats(const Json& j, const char* what) {
    if (!j.is_array() || j.size() != N) throw DataError(std::string("expected ") + what);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = detail::readFloat(j[i]);
    return out;
}
}  // namespace

Vec2 readVec2(const Json& j) {
    auto a = readFloats<2>(j, "[x, y]");
    return {a[0], a[1]};
}
Vec3 readVec3(const Json& j) {
    auto a = readFloats<3>(j, "[x, y, z]");
    return {a[0], a[1], a[2]};
}
Vec4 readVec4(const Json& j) {
    auto a = readFloats<4>(j, "[x, y, z, w]");
    return {a[0], a[1], a[2], a[3]};
}
Color readColor(const Json& j) {
    if (j.is_array() && j.size() == 3) {
        auto a = readFloats<3>(j, "[r, g, b]");
        return {a[0], a[1], a[2], 1};
    }
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            auto byte = [&](size_t at) {
                return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
            };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
        throw DataError("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    }
    auto a = readFloats<4>(j, "a colour [r, g, b(, a)]");
    return {a[0], a[1], a[2], a[3]};
}
Quat readRotation(const Json& j) {
    if (j.is_object() && j.contains("quat")) {
        auto a = readFloats<4>(j["quat"], "{\"quat\": [x, y, z, w]}");
        Quat q(a[3], a[0], a[1], a[2]);
        if (glm::length(q) < 1e-6f) throw DataError("rotation quaternion has zero length");
        return glm::normalize(q);
    }
    return math::fromEuler(readVec3(j));
}

Json FieldCodec<Quat>::write(const Quat& v, WriteContext&) {
    Vec3 e = math::toEuler(v);
    return Json::array({e.x, e.y, e.z});
}

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& v, ReadContext& c) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        v.bits = static_cast<uint32_t>(x);
        return;
    }
    if (!j.is_array()) detail::wrongType("a layer mask (bits or a list of layer names)", j);
    v.bits = 0;
    for (const Json& e : j) {
        int layer = -1;
        if (e.is_number_integer())
            layer = e.get<int>();
        else if (e.is_string())
            layer = c.engine().layerFromName(e.get<std::string>());
        if (layer < 0 || layer > 31) throw DataError("unknown layer " + e.dump());
        v.bits |= 1u << layer;
    }
}

Object* readReference(const Json& j, ReadContext& c, const TypeInfo* wanted, bool wantEntity) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) detail::wrongType("a reference string", j);
    std::string s = j.get<std::string>();
    if (s.empty()) return nullptr;
    auto componentOn = [&](Entity& e, const std::string& typeName) -> Object* {
        if (wantEntity) {
            if (!typeName.empty())
                throw DataError("an entity reference cannot name a component: \"" + s + "\"");
            return &e;
        }
        const TypeInfo* named = nullptr;
        if (!typeName.empty()) {
            named = TypeRegistry::get().find(typeName);
            if (!named) throw DataError("unknown component type \"" + typeName + "\" in \"" + s + "\"");
            if (wanted && !named->derivesFrom(*wanted))
                throw DataError("\"" + s + "\" is not a " + wanted->name);
        }
        const TypeInfo* look = named ? named : wanted;
        if (!look) return &e;  // a plain object reference to an entity
        Component* comp = e.getComponent(*look);
        if (!comp) throw DataError("\"" + e.name() + "\" has no " + look->name + " (\"" + s + "\")");
        return comp;
    };
    if (s.rfind("asset:", 0) == 0) {
        Object* a = c.assetNamed(s.substr(6));
        if (wantEntity) throw DataError("\"" + s + "\" is an asset, not an entity");
        if (wanted && !static_cast<Reflected*>(a)->type().derivesFrom(*wanted))
            throw DataError("\"" + s + "\" is not a " + wanted->name);
        return a;
    }
    std::string typeName;
    std::string path = s;
    if (size_t hash = s.find('#'); hash != std::string::npos) {
        typeName = s.substr(hash + 1);
        path = s.substr(0, hash);
    }
    if (path.rfind("template:", 0) == 0) {
        Entity* proto = c.templateNamed(path.substr(9));
        return componentOn(*proto, typeName);
    }
    Entity* e = c.entityAt(path);
    return componentOn(*e, typeName);
}

}  // namespace rs
