#pragma once
// Reflection: each component or data-asset class declares its designer fields and its message
// receivers once, in one table, in its own .cpp:
//
//     RS_COMPONENT(Helicopter, "Helicopter") {
//         t.field("speed", &Helicopter::speed);
//         t.message("StepDown", &Helicopter::StepDown);
//     }
//
// That table drives the scene loader, template copying, the state dump and message dispatch.
// Code defaults are the constructor's; the table only names and types the fields.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/tick_phase.h"

namespace rs {

using Json = nlohmann::json;

class Engine;
class Entity;
class Component;
struct TypeInfo;

// Bad scene data, settings or content. Carries the path inside the file; the loader prefixes
// the file name.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object whose class has a type table: components and data assets.
class Reflected : public Object {
public:
    const TypeInfo& type() const { return *type_; }

private:
    friend struct TypeInfo;
    friend class Engine;
    const TypeInfo* type_ = nullptr;
};

// Resolves references while scene data is read.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual Engine& engine() = 0;
    // "path/to/entity" relative to the scene (or to the template root, "." being the root).
    virtual Entity* entityAt(const std::string& path) = 0;
    virtual Entity* templateNamed(const std::string& name) = 0;
    virtual Object* assetNamed(const std::string& name) = 0;
};

// Maps objects inside a copied tree to their copies; anything outside maps to itself.
class CopyContext {
public:
    virtual ~CopyContext() = default;
    virtual Object* remap(Object* original) = 0;
};

// Names objects for the state dump.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual Json reference(const Object* object) = 0;
};

// How one field type is read from scene data, written to a dump and copied. Specialise it for a
// new field type next to that type's declaration.
template <class T, class Enable = void>
struct FieldCodec;

struct LayerMask {
    uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

using MessageHandler = std::function<bool(Reflected&, const MessageArg&)>;

struct FieldInfo {
    std::string name;
    std::function<void(Reflected&, const Json&, ReadContext&)> read;
    std::function<Json(const Reflected&, WriteContext&)> write;
    std::function<void(const Reflected&, Reflected&, CopyContext&)> copy;
};

struct TypeInfo {
    std::string name;
    bool isComponent = false;
    const TypeInfo* base = nullptr;
    TickPhases phases;
    std::function<std::unique_ptr<Reflected>()> create;
    std::function<bool(const Object*)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MessageHandler> handlers;  // indexed by MessageId::id()
    std::vector<std::string> messageNames;
    std::function<void(TypeInfo&)> describe;
    bool built = false;

    const FieldInfo* field(const std::string& fieldName) const;
    const MessageHandler* handler(MessageId id) const {
        return id.id() < handlers.size() && handlers[id.id()] ? &handlers[id.id()] : nullptr;
    }
    bool derivesFrom(const TypeInfo& other) const;
    std::unique_ptr<Reflected> instantiate() const {
        auto r = create();
        r->type_ = this;
        return r;
    }
};

// Process-wide table of classes, filled by static registrars before main and finished on first
// use. It is type information, not game state: every engine instance shares it.
class TypeRegistry {
public:
    static TypeRegistry& get();
    const TypeInfo* find(const std::string& name);
    std::vector<const TypeInfo*> all();
    TypeInfo& declare(const std::string& name);
    void build(TypeInfo& info);

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    void buildAll();
    bool allBuilt_ = false;
};

template <class T>
struct TypeOf {
    static inline TypeInfo* info = nullptr;
};

template <class T>
const TypeInfo& typeOf() {
    if (!TypeOf<T>::info) throw std::logic_error("type used before it was registered");
    TypeRegistry::get().build(*TypeOf<T>::info);
    return *TypeOf<T>::info;
}

namespace detail {

template <class D>
bool argAs(const MessageArg& a, D& out);

template <class D>
bool argAs(const MessageArg& a, D& out) {
    if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&a)) return out = *f, true;
        if (auto* i = std::get_if<int>(&a)) return out = static_cast<float>(*i), true;
        return false;
    } else if constexpr (std::is_same_v<D, Entity*>) {
        if (auto* e = std::get_if<Ref<Entity>>(&a)) return out = e->get(), true;
        return false;
    } else if constexpr (std::is_same_v<D, Object*>) {
        if (auto* o = std::get_if<Ref<Object>>(&a)) return out = o->get(), true;
        if (auto* e = std::get_if<Ref<Entity>>(&a)) return out = reinterpret_cast<Object*>(e->get()), true;
        return false;
    } else if constexpr (std::is_same_v<D, Ref<Object>>) {
        if (auto* o = std::get_if<Ref<Object>>(&a)) return out = *o, true;
        return false;
    } else {
        if (auto* v = std::get_if<D>(&a)) return out = *v, true;
        return false;
    }
}

template <class T>
TickPhases phasesOf();

}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherit the base class's fields and receivers (the base must be registered too).
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = typeOf<B>();
        info_.base = &b;
        for (const FieldInfo& f : b.fields) info_.fields.push_back(f);
        if (info_.handlers.size() < b.handlers.size()) info_.handlers.resize(b.handlers.size());
        for (size_t i = 0; i < b.handlers.size(); ++i)
            if (b.handlers[i]) info_.handlers[i] = b.handlers[i];
        info_.messageNames.insert(info_.messageNames.end(), b.messageNames.begin(), b.messageNames.end());
        return *this;
    }

    template <class C, class F>
    TypeBuilder& field(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        for (FieldInfo& existing : info_.fields)
            if (existing.name == name) throw std::logic_error(std::string("field declared twice: ") + name);
        FieldInfo f;
        f.name = name;
        f.read = [member](Reflected& r, const Json& j, ReadContext& c) {
            FieldCodec<F>::read(j, static_cast<C&>(static_cast<T&>(r)).*member, c);
        };
        f.write = [member](const Reflected& r, WriteContext& c) {
            return FieldCodec<F>::write(static_cast<const C&>(static_cast<const T&>(r)).*member, c);
        };
        f.copy = [member](const Reflected& src, Reflected& dst, CopyContext& c) {
            FieldCodec<F>::copy(static_cast<const C&>(static_cast<const T&>(src)).*member,
                                static_cast<C&>(static_cast<T&>(dst)).*member, c);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field whose value from scene data goes through the class's setter, so the setter's
    // clamps and derived state hold for loaded values too. Dumps and copies use the member.
    template <class C, class F, class A>
    TypeBuilder& field(const char* name, F C::*member, void (C::*setter)(A)) {
        field(name, member);
        FieldInfo& f = info_.fields.back();
        f.read = [member, setter, decode = std::move(f.read)](Reflected& r, auto&&... in) {
            C& object = static_cast<C&>(static_cast<T&>(r));
            F kept = object.*member;
            try {
                decode(r, std::forward<decltype(in)>(in)...);  // into the member, then handed over
            } catch (...) {
                object.*member = std::move(kept);
                throw;
            }
            F value = std::move(object.*member);
            object.*member = std::move(kept);
            (object.*setter)(std::move(value));
        };
        return *this;
    }

    template <class C>
    TypeBuilder& message(const char* name, void (C::*method)()) {
        return bind(name, [method](Reflected& r, const MessageArg&) {
            (static_cast<C&>(static_cast<T&>(r)).*method)();
            return true;
        });
    }

    template <class C, class A>
    TypeBuilder& message(const char* name, void (C::*method)(A)) {
        using D = std::remove_cvref_t<A>;
        return bind(name, [method](Reflected& r, const MessageArg& a) {
            if constexpr (std::is_same_v<D, MessageArg>) {
                (static_cast<C&>(static_cast<T&>(r)).*method)(a);
                return true;
            } else {
                D v{};
                if (!detail::argAs<D>(a, v)) return false;
                (static_cast<C&>(static_cast<T&>(r)).*method)(v);
                return true;
            }
        });
    }

private:
    TypeBuilder& bind(const char* name, MessageHandler h) {
        MessageId id(name);
        if (info_.handlers.size() <= id.id()) info_.handlers.resize(id.id() + 1);
        info_.handlers[id.id()] = std::move(h);
        info_.messageNames.push_back(name);
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
struct TypeRegistrar {
    TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
        TypeInfo& info = TypeRegistry::get().declare(name);
        TypeOf<T>::info = &info;
        info.isComponent = std::is_base_of_v<Component, T>;
        info.create = [] { return std::unique_ptr<Reflected>(new T()); };
        info.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        info.describe = [describe](TypeInfo& i) {
            TypeBuilder<T> b(i);
            describe(b);
        };
        if constexpr (std::is_base_of_v<Component, T>) info.phases = detail::phasesOf<T>();
    }
};

#define RS_CAT_(a, b) a##b
#define RS_CAT(a, b) RS_CAT_(a, b)
#define RS_REFLECT_IMPL_(Type, Name, n)                                                            \
    static void RS_CAT(rsDescribe_, n)(::rs::TypeBuilder<Type> & t);                               \
    static const ::rs::TypeRegistrar<Type> RS_CAT(rsRegistrar_, n)(Name, &RS_CAT(rsDescribe_, n)); \
    static void RS_CAT(rsDescribe_, n)([[maybe_unused]] ::rs::TypeBuilder<Type> & t)

// Registers a component class under its scene-data name and opens its type table.
#define RS_COMPONENT(Type, Name) RS_REFLECT_IMPL_(Type, Name, __COUNTER__)
// Registers a data-asset class (a designer-edited object that lives outside the scene).
#define RS_ASSET(Type, Name) RS_REFLECT_IMPL_(Type, Name, __COUNTER__)

// ---- codecs for the basic field types -------------------------------------------------------

namespace detail {
[[noreturn]] void wrongType(const char* expected, const Json& got);
float readFloat(const Json& j);
}  // namespace detail

template <class T>
struct FieldCodecCopyByValue {
    static void copy(const T& src, T& dst, CopyContext&) { dst = src; }
};

template <>
struct FieldCodec<bool> : FieldCodecCopyByValue<bool> {
    static void read(const Json& j, bool& v, ReadContext&) {
        if (!j.is_boolean()) detail::wrongType("bool", j);
        v = j.get<bool>();
    }
    static Json write(bool v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<int> : FieldCodecCopyByValue<int> {
    static void read(const Json& j, int& v, ReadContext&);
    static Json write(int v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<float> : FieldCodecCopyByValue<float> {
    static void read(const Json& j, float& v, ReadContext&) { v = detail::readFloat(j); }
    static Json write(float v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> : FieldCodecCopyByValue<std::string> {
    static void read(const Json& j, std::string& v, ReadContext&) {
        if (!j.is_string()) detail::wrongType("string", j);
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : FieldCodecCopyByValue<E> {
    static void read(const Json& j, E& v, ReadContext& c) {
        int i = 0;
        FieldCodec<int>::read(j, i, c);
        v = static_cast<E>(i);
    }
    static Json write(E v, WriteContext&) { return static_cast<int>(v); }
};

Vec2 readVec2(const Json& j);
Vec3 readVec3(const Json& j);
Vec4 readVec4(const Json& j);
Color readColor(const Json& j);
Quat readRotation(const Json& j);  // [x, y, z] Euler degrees or {"quat": [x, y, z, w]}

template <>
struct FieldCodec<Vec2> : FieldCodecCopyByValue<Vec2> {
    static void read(const Json& j, Vec2& v, ReadContext&) { v = readVec2(j); }
    static Json write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vec3> : FieldCodecCopyByValue<Vec3> {
    static void read(const Json& j, Vec3& v, ReadContext&) { v = readVec3(j); }
    static Json write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vec4> : FieldCodecCopyByValue<Vec4> {
    static void read(const Json& j, Vec4& v, ReadContext&) { v = readVec4(j); }
    static Json write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <>
struct FieldCodec<Color> : FieldCodecCopyByValue<Color> {
    static void read(const Json& j, Color& v, ReadContext&) { v = readColor(j); }
    static Json write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldCodec<Quat> : FieldCodecCopyByValue<Quat> {
    static void read(const Json& j, Quat& v, ReadContext&) { v = readRotation(j); }
    static Json write(const Quat& v, WriteContext&);
};

template <>
struct FieldCodec<LayerMask> : FieldCodecCopyByValue<LayerMask> {
    // An int of layer bits, or a list of layer names or numbers.
    static void read(const Json& j, LayerMask& v, ReadContext& c);
    static Json write(const LayerMask& v, WriteContext&) { return v.bits; }
};

// References: "path/to/entity" (relative to the scene or template root), "template:NAME",
// "asset:NAME", "path#ComponentType" for a component; null or "" for none.
Object* readReference(const Json& j, ReadContext& c, const TypeInfo* componentType, bool wantEntity);

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, ReadContext& c) {
        const TypeInfo* wanted = nullptr;
        if constexpr (!std::is_same_v<T, Entity> && !std::is_same_v<T, Object>) wanted = &typeOf<T>();
        Object* o = readReference(j, c, wanted, std::is_same_v<T, Entity>);
        v = Ref<T>(static_cast<T*>(o));
    }
    static Json write(const Ref<T>& v, WriteContext& c) { return c.reference(v.get()); }
    static void copy(const Ref<T>& src, Ref<T>& dst, CopyContext& c) {
        dst = Ref<T>(static_cast<T*>(c.remap(const_cast<Object*>(static_cast<const Object*>(src.get())))));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, ReadContext& c) {
        if (!j.is_array()) detail::wrongType("list", j);
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = false;
                    FieldCodec<bool>::read(j[i], b, c);
                    v[i] = b;
                } else {
                    FieldCodec<T>::read(j[i], v[i], c);
                }
            } catch (const DataError& e) {
                throw DataError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static Json write(const std::vector<T>& v, WriteContext& c) {
        Json a = Json::array();
        for (const auto& x : v) {
            if constexpr (std::is_same_v<T, bool>)
                a.push_back(static_cast<bool>(x));
            else
                a.push_back(FieldCodec<T>::write(x, c));
        }
        return a;
    }
    static void copy(const std::vector<T>& src, std::vector<T>& dst, CopyContext& c) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>)
                dst[i] = src[i];
            else
                FieldCodec<T>::copy(src[i], dst[i], c);
        }
    }
};

}  // namespace rs
