#pragma once
// Reflection: each component or data-asset class declares its designer fields and its message
// receivers once, in one table, in its own .cpp:
//
//     RS_COMPONENT(Helicopter, "Helicopter") {
//         t.field("speed", &Helicopter::speed);
//         t.message(msg::StepDown, &Helicopter::StepDown);
//     }
//
// Receivers are bound by MessageId, like the senders, so the names live as constants in one place
// and a misspelled one does not compile.
//
// That table drives the scene loader, template copying, the state dump and message dispatch.
// Code defaults are the constructor's; the table only names and types the fields. A numeric
// field may carry the range a designer's value must fall in; a value outside it is a load error
// naming the field, never a silent clamp:
//
//     t.field("ammo", &Gun::ammo, rs::atLeast(0));
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/data.h"
#include "platform/core/math.h"
#include "platform/core/message.h"
#include "platform/core/object.h"
#include "platform/core/tick_phase.h"

namespace rs {

class Engine;
class Entity;
class Component;
struct TypeInfo;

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
    // Writes the reference to `object` (null for none).
    virtual void reference(const Object* object, DataWriter& out) = 0;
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

// The values a numeric field accepts from data (both ends included).
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool limited() const {
        return min > -std::numeric_limits<double>::infinity() ||
               max < std::numeric_limits<double>::infinity();
    }
    bool contains(double v) const { return v >= min && v <= max; }
    // "at least 0", "from 1 to 8", "at most 5".
    std::string describe() const;
};
inline FieldRange atLeast(double min) {
    return {min, std::numeric_limits<double>::infinity()};
}
inline FieldRange between(double min, double max) {
    return {min, max};
}

struct FieldInfo {
    std::string name;
    FieldRange range;
    std::function<void(Reflected&, const DataReader&, ReadContext&)> read;
    std::function<void(const Reflected&, DataWriter&, WriteContext&)> write;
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

template <class F>
struct IsNumberList : std::false_type {};
template <class N>
struct IsNumberList<std::vector<N>> : std::bool_constant<std::is_arithmetic_v<N>> {};

// Fails at `j` when a value read from it lies outside `range`.
void rangeError(const DataReader& j, double value, const FieldRange& range);
template <class F>
void checkRange(const DataReader& j, const F& v, const FieldRange& range) {
    if constexpr (std::is_arithmetic_v<F>) {
        if (!range.contains(static_cast<double>(v))) rangeError(j, static_cast<double>(v), range);
    } else {
        for (size_t i = 0; i < v.size(); ++i)
            if (!range.contains(static_cast<double>(v[i])))
                rangeError(j[i], static_cast<double>(v[i]), range);
    }
}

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
        FieldInfo& f = add<C, F>(name, member);
        f.read = [member](Reflected& r, const DataReader& j, ReadContext& c) {
            FieldCodec<F>::read(j, static_cast<C&>(static_cast<T&>(r)).*member, c);
        };
        return *this;
    }

    // A number (or a list of numbers) that must fall in `range` when read from data.
    template <class C, class F>
    requires(std::is_arithmetic_v<F> || detail::IsNumberList<F>::value) TypeBuilder& field(const char* name,
                                                                                           F C::*member,
                                                                                           FieldRange range) {
        FieldInfo& f = add<C, F>(name, member);
        f.range = range;
        f.read = [member, range](Reflected& r, const DataReader& j, ReadContext& c) {
            F v{};
            FieldCodec<F>::read(j, v, c);
            detail::checkRange(j, v, range);
            static_cast<C&>(static_cast<T&>(r)).*member = std::move(v);
        };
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
    TypeBuilder& message(const MessageId& name, void (C::*method)()) {
        return bind(name, [method](Reflected& r, const MessageArg&) {
            (static_cast<C&>(static_cast<T&>(r)).*method)();
            return true;
        });
    }

    template <class C, class A>
    TypeBuilder& message(const MessageId& name, void (C::*method)(A)) {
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
    template <class C, class F>
    FieldInfo& add(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        for (FieldInfo& existing : info_.fields)
            if (existing.name == name) throw std::logic_error(std::string("field declared twice: ") + name);
        FieldInfo& f = info_.fields.emplace_back();
        f.name = name;
        f.write = [member](const Reflected& r, DataWriter& out, WriteContext& c) {
            FieldCodec<F>::write(static_cast<const C&>(static_cast<const T&>(r)).*member, out, c);
        };
        f.copy = [member](const Reflected& src, Reflected& dst, CopyContext& c) {
            FieldCodec<F>::copy(static_cast<const C&>(static_cast<const T&>(src)).*member,
                                static_cast<C&>(static_cast<T&>(dst)).*member, c);
        };
        return f;
    }
    TypeBuilder& bind(const MessageId& id, MessageHandler h) {
        // An unnamed id is a name constant read before it was initialised: no message would ever
        // reach this receiver.
        if (!id.valid()) throw std::logic_error("receiver bound to an unnamed message");
        if (info_.handlers.size() <= id.id()) info_.handlers.resize(id.id() + 1);
        info_.handlers[id.id()] = std::move(h);
        info_.messageNames.push_back(id.name());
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
//
// A codec reads a field from a DataReader (whose typed reads and fail() name the place, so a
// codec never adds the path itself), writes it to a DataWriter and copies it.

template <class T>
struct FieldCodecCopyByValue {
    static void copy(const T& src, T& dst, CopyContext&) { dst = src; }
};

template <>
struct FieldCodec<bool> : FieldCodecCopyByValue<bool> {
    static void read(const DataReader& j, bool& v, ReadContext&) { v = j.asBool(); }
    static void write(bool v, DataWriter& out, WriteContext&) { out.value(v); }
};

template <>
struct FieldCodec<int> : FieldCodecCopyByValue<int> {
    static void read(const DataReader& j, int& v, ReadContext&) { v = j.asInt(); }
    static void write(int v, DataWriter& out, WriteContext&) { out.value(v); }
};

template <>
struct FieldCodec<float> : FieldCodecCopyByValue<float> {
    static void read(const DataReader& j, float& v, ReadContext&) { v = j.asFloat(); }
    static void write(float v, DataWriter& out, WriteContext&) { out.value(v); }
};

template <>
struct FieldCodec<std::string> : FieldCodecCopyByValue<std::string> {
    static void read(const DataReader& j, std::string& v, ReadContext&) { v = j.asString(); }
    static void write(const std::string& v, DataWriter& out, WriteContext&) { out.value(v); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : FieldCodecCopyByValue<E> {
    // With a fixed underlying type every int read from data is a value of the enum; without one,
    // a number past its enumerators would be undefined behaviour.
    static_assert(
        requires { E{std::underlying_type_t<E>{}}; },
        "an enum field needs a fixed underlying type (enum class E, or enum E : int)");
    static void read(const DataReader& j, E& v, ReadContext&) { v = static_cast<E>(j.asInt()); }
    static void write(E v, DataWriter& out, WriteContext&) { out.value(static_cast<int>(v)); }
};

Vec2 readVec2(const DataReader& j);
Vec3 readVec3(const DataReader& j);
Vec4 readVec4(const DataReader& j);
Color readColor(const DataReader& j);
Quat readRotation(const DataReader& j);  // [x, y, z] Euler degrees or {"quat": [x, y, z, w]}
// A layer by number (0-31) or by the name content/layers.json gives it.
int readLayer(const DataReader& j, Engine& engine);
void writeVec3(const Vec3& v, DataWriter& out);

template <>
struct FieldCodec<Vec2> : FieldCodecCopyByValue<Vec2> {
    static void read(const DataReader& j, Vec2& v, ReadContext&) { v = readVec2(j); }
    static void write(const Vec2& v, DataWriter& out, WriteContext&) {
        out.beginList().value(v.x).value(v.y).endList();
    }
};
template <>
struct FieldCodec<Vec3> : FieldCodecCopyByValue<Vec3> {
    static void read(const DataReader& j, Vec3& v, ReadContext&) { v = readVec3(j); }
    static void write(const Vec3& v, DataWriter& out, WriteContext&) { writeVec3(v, out); }
};
template <>
struct FieldCodec<Vec4> : FieldCodecCopyByValue<Vec4> {
    static void read(const DataReader& j, Vec4& v, ReadContext&) { v = readVec4(j); }
    static void write(const Vec4& v, DataWriter& out, WriteContext&) {
        out.beginList().value(v.x).value(v.y).value(v.z).value(v.w).endList();
    }
};
template <>
struct FieldCodec<Color> : FieldCodecCopyByValue<Color> {
    static void read(const DataReader& j, Color& v, ReadContext&) { v = readColor(j); }
    static void write(const Color& v, DataWriter& out, WriteContext&) {
        out.beginList().value(v.r).value(v.g).value(v.b).value(v.a).endList();
    }
};
template <>
struct FieldCodec<Quat> : FieldCodecCopyByValue<Quat> {
    static void read(const DataReader& j, Quat& v, ReadContext&) { v = readRotation(j); }
    static void write(const Quat& v, DataWriter& out, WriteContext&);
};

template <>
struct FieldCodec<LayerMask> : FieldCodecCopyByValue<LayerMask> {
    // An int of layer bits, or a list of layer names or numbers.
    static void read(const DataReader& j, LayerMask& v, ReadContext& c);
    static void write(const LayerMask& v, DataWriter& out, WriteContext&) { out.value(v.bits); }
};

// References: "path/to/entity" (relative to the scene or template root), "template:NAME",
// "asset:NAME", "path#ComponentType" for a component; null or "" for none.
Object* readReference(const DataReader& j, ReadContext& c, const TypeInfo* componentType, bool wantEntity);

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const DataReader& j, Ref<T>& v, ReadContext& c) {
        const TypeInfo* wanted = nullptr;
        if constexpr (!std::is_same_v<T, Entity> && !std::is_same_v<T, Object>) wanted = &typeOf<T>();
        Object* o = readReference(j, c, wanted, std::is_same_v<T, Entity>);
        v = Ref<T>(static_cast<T*>(o));
    }
    static void write(const Ref<T>& v, DataWriter& out, WriteContext& c) { c.reference(v.get(), out); }
    static void copy(const Ref<T>& src, Ref<T>& dst, CopyContext& c) {
        dst = Ref<T>(static_cast<T*>(c.remap(const_cast<Object*>(static_cast<const Object*>(src.get())))));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const DataReader& j, std::vector<T>& v, ReadContext& c) {
        if (!j.isList()) j.expected("a list");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            DataReader e = j[i];
            try {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = false;
                    FieldCodec<bool>::read(e, b, c);
                    v[i] = b;
                } else {
                    FieldCodec<T>::read(e, v[i], c);
                }
            } catch (const DataError& error) {
                e.rethrow(error);
            }
        }
    }
    static void write(const std::vector<T>& v, DataWriter& out, WriteContext& c) {
        out.beginList();
        for (const auto& x : v) {
            if constexpr (std::is_same_v<T, bool>)
                out.value(static_cast<bool>(x));
            else
                FieldCodec<T>::write(x, out, c);
        }
        out.endList();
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
