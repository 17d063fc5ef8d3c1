/*
 * Holds the registry of reflected types and the value readers that the field codecs share.
 * Registrars declare types by name; the first lookup by name or listing then runs each type's
 * describe step, which fills its field and receiver tables, and typeOf() can trigger that step
 * earlier for one type. The readers turn a DataReader into vectors, colours, rotations, layers and
 * object references, and report bad input through that reader. Reference strings lead back into
 * the registry to find component types.
 */
#include "platform/core/reflect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"

namespace rs {

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::declare(const std::string& name) {
    for (auto& t : types_)
        if (t->name == name) throw std::logic_error("type registered twice: " + name);
    // Each TypeInfo is allocated on its own, so its address survives growth of the vector;
    // TypeOf<T>::info and the base links keep such pointers.
    types_.push_back(std::make_unique<TypeInfo>());
    types_.back()->name = name;
    // Makes the next find() or all() build again, so a type declared late is described too; types
    // already built return at once.
    allBuilt_ = false;
    return *types_.back();
}

void TypeRegistry::build(TypeInfo& info) {
    if (info.built) return;
    info.built = true;  // set first: a base() call on a cycle must not recurse forever
    // A base() call in the describe function reaches build() again through typeOf(), so, barring a
    // cycle, a base's tables are complete before they are copied.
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

std::string FieldRange::describe() const {
    auto num = [](double v) {
        std::string s = std::to_string(v);
        // to_string() gives six decimals: 0.500000 becomes 0.5, and 8.000000 becomes "8." and then
        // loses its point.
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    const double inf = std::numeric_limits<double>::infinity();
    if (min > -inf && max < inf) return "from " + num(min) + " to " + num(max);
    if (min > -inf) return "at least " + num(min);
    return "at most " + num(max);
}

namespace detail {
void rangeError(const DataReader& j, double, const FieldRange& range) {
    std::string limits = range.describe();
    j.expected((limits.rfind("at ", 0) == 0 ? "a value of " : "a value ") + limits);
}
}  // namespace detail

namespace {
template <size_t N>
std::array<float, N> readFloats(const DataReader& j, const char* what) {
    if (!j.isList() || j.size() != N) j.expected(what);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = j[i].asFloat();
    return out;
}
}  // namespace

Vec2 readVec2(const DataReader& j) {
    auto a = readFloats<2>(j, "[x, y]");
    return {a[0], a[1]};
}
Vec3 readVec3(const DataReader& j) {
    auto a = readFloats<3>(j, "[x, y, z]");
    return {a[0], a[1], a[2]};
}
Vec4 readVec4(const DataReader& j) {
    auto a = readFloats<4>(j, "[x, y, z, w]");
    return {a[0], a[1], a[2], a[3]};
}
void writeVec3(const Vec3& v, DataWriter& out) {
    out.beginList().value(v.x).value(v.y).value(v.z).endList();
}
Color readColor(const DataReader& j) {
    if (j.isList() && j.size() == 3) {
        auto a = readFloats<3>(j, "[r, g, b]");
        return {a[0], a[1], a[2], 1};
    }
    if (j.isString()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string& s = j.asString();
        // The digits are checked first because stoi() accepts signs and leading spaces and throws
        // its own exceptions on other text. "#ff8000" gives 1, 128/255 (about 0.502), 0 and an
        // alpha of 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            auto byte = [&](size_t at) {
                return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
            };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
        j.fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    }
    auto a = readFloats<4>(j, "a colour [r, g, b(, a)]");
    return {a[0], a[1], a[2], a[3]};
}
Quat readRotation(const DataReader& j) {
    if (j.isObject() && j.has("quat")) {
        DataReader quat = j["quat"];
        auto a = readFloats<4>(quat, "{\"quat\": [x, y, z, w]}");
        // The data lists w last, while this constructor takes it first.
        Quat q(a[3], a[0], a[1], a[2]);
        // Each part fits a float, but the sum of their squares may not.
        float len = glm::length(q);
        if (!std::isfinite(len) || len < 1e-6f) quat.fail("rotation quaternion has zero or no finite length");
        return glm::normalize(q);
    }
    return math::fromEuler(readVec3(j));
}

void FieldCodec<Quat>::write(const Quat& v, DataWriter& out, WriteContext&) {
    writeVec3(math::toEuler(v), out);
}

int readLayer(const DataReader& j, Engine& engine) {
    // -1 stands for no match, so a fraction, a number outside 0 to 31 and a value of another kind
    // all end in the one failure below.
    int layer = -1;
    if (j.isNumber()) {
        double d = j.asDouble();
        if (d >= 0 && d <= 31 && std::floor(d) == d) layer = static_cast<int>(d);
    } else if (j.isString()) {
        layer = engine.layerFromName(j.asString());
    }
    if (layer < 0 || layer > 31) j.fail("unknown layer " + j.text());
    return layer;
}

void FieldCodec<LayerMask>::read(const DataReader& j, LayerMask& v, ReadContext& c) {
    if (j.isNumber()) {
        // The bits as an unsigned number, or as a signed one (-1 for every layer).
        int64_t x = j.asInt64();
        if (x < INT32_MIN || x > UINT32_MAX) j.expected("a layer mask of 32 bits");
        // The cast wraps modulo 2^32, so -1 sets all 32 bits and -2147483648 sets just bit 31.
        v.bits = static_cast<uint32_t>(x);
        return;
    }
    if (!j.isList()) j.expected("a layer mask (bits or a list of layer names)");
    v.bits = 0;
    // Names and numbers may be mixed and repeated: [0, 3, 3] gives 1 | 8 = 9, and an empty list
    // gives 0.
    for (DataReader e : j.elements()) v.bits |= 1u << readLayer(e, c.engine());
}

namespace {
Object* resolveReference(const std::string& s, ReadContext& c, const TypeInfo* wanted, bool wantEntity) {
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
        // A type named after '#' wins over the field's own type, so a field of a base class can
        // pick one derived component.
        const TypeInfo* look = named ? named : wanted;
        if (!look) return &e;  // a plain object reference to an entity
        Component* comp = e.getComponent(*look);
        if (!comp) throw DataError("\"" + e.name() + "\" has no " + look->name + " (\"" + s + "\")");
        return comp;
    };
    // Tested before the split at '#', so an asset name may itself contain that character. The cast
    // below needs assetNamed() to return a Reflected object.
    if (s.rfind("asset:", 0) == 0) {
        Object* a = c.assetNamed(s.substr(6));
        if (wantEntity) throw DataError("\"" + s + "\" is an asset, not an entity");
        if (wanted && !static_cast<Reflected*>(a)->type().derivesFrom(*wanted))
            throw DataError("\"" + s + "\" is not a " + wanted->name);
        return a;
    }
    std::string typeName;
    std::string path = s;
    // "door/lock#Switch" splits into the path "door/lock" and the type "Switch"; with nothing
    // after the '#', the string reads as if it had no suffix.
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

}  // namespace

Object* readReference(const DataReader& j, ReadContext& c, const TypeInfo* wanted, bool wantEntity) {
    if (j.isNull()) return nullptr;
    if (!j.isString()) j.expected("a reference string");
    const std::string& s = j.asString();
    if (s.empty()) return nullptr;
    try {
        return resolveReference(s, c, wanted, wantEntity);
    } catch (const DataError& e) {
        // The resolver throws without knowing where the string stood in the data, so the error is
        // passed on through the reader of that value.
        j.rethrow(e);
    }
}

}  // namespace rs
