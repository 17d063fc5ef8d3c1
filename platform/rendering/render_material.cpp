// Materials and the small value types of scene data that name render resources.
#include <algorithm>
#include <array>

#include "platform/rendering/rendering.h"

namespace rs {
namespace {

// Converts the render values of scene data to and from their text form and keeps a material's
// named values. Enumerations are stored as names looked up in small tables; light types, text
// anchors and clear modes can also be read as numbers, so the place of a name in those tables must
// equal its enum value. Readers report bad data through the DataReader, with the accepted names in
// the message for enumerations. Material getters fall back to a default when a name is not stored.
struct ShaderName {
    ShaderKind kind;
    const char* name;
};
// Searched by kind or by name, so the order is free. A new shader also needs a case in
// shaderDeclares and a place in the error text of the ShaderKind reader.
constexpr std::array<ShaderName, 4> kShaders{{{ShaderKind::Lit, "Lit"},
                                              {ShaderKind::Unlit, "Unlit"},
                                              {ShaderKind::Transparent, "Transparent"},
                                              {ShaderKind::Skybox, "Skybox"}}};

// Properties each shader declares, so "has property" answers as the shader would.
bool shaderDeclares(ShaderKind k, const std::string& n) {
    // Declaring a name does not mean a value is stored: a Lit material has the property "_Color"
    // even while getColor still returns the default Color{}.
    switch (k) {
        case ShaderKind::Lit:
            return n == "_Color" || n == "_EmissionColor" || n == "_EmissionFactor" || n == "_DamageFX" ||
                   n == "_FrozenMix" || n == "_BurningMix" || n == "_Tile" || n == "_MainTex";
        case ShaderKind::Unlit:
            return n == "_Color" || n == "_MainTex";
        case ShaderKind::Transparent:
            return n == "_Color" || n == "_TintColor" || n == "_MainTex";
        case ShaderKind::Skybox:
            return n == "_Rotation" || n == "_Exposure" || n == "_SkyTint" || n == "_HorizonColor" ||
                   n == "_GroundColor" || n == "_SunColor";
    }
    return false;
}

// Besides naming the values, this order gives the row and column that anchorFraction computes from
// the number.
constexpr std::array<const char*, 9> kAnchors{"UpperLeft",  "UpperCenter",  "UpperRight",
                                              "MiddleLeft", "MiddleCenter", "MiddleRight",
                                              "LowerLeft",  "LowerCenter",  "LowerRight"};

template <class E, size_t N>
E enumFromName(const DataReader& j, const std::array<const char*, N>& names, const char* what) {
    if (j.isInteger()) {
        int64_t i = j.asInt64();
        // The range is checked before the cast: for the nine anchors 4 gives MiddleCenter, while 9
        // and -1 drop through to the error below. Names must match exactly, including case.
        if (i >= 0 && i < static_cast<int64_t>(N)) return static_cast<E>(i);
    } else if (j.isString()) {
        for (size_t i = 0; i < N; ++i)
            if (j.asString() == names[i]) return static_cast<E>(i);
    }
    // Reached when neither a number nor a name matched. Nothing is returned after the fail call,
    // so it must not come back.
    std::string list;
    for (size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
    j.fail(std::string("expected a ") + what + " (" + list + "), got " + j.text());
}

}  // namespace

void FieldCodec<SpriteRef>::read(const DataReader& j, SpriteRef& v, ReadContext&) {
    // Null and an empty string both mean no sprite; any other name has to pass the content name
    // check before it is stored.
    if (j.isNull()) return v.name.clear();
    if (!j.isString()) j.expected("a sprite name");
    const std::string& s = j.asString();
    if (!s.empty() && !isSafeContentName(s, true))
        j.fail("sprite name \"" + s + "\" is not a plain content name");
    v.name = s;
}

void FieldCodec<ShaderKind>::read(const DataReader& j, ShaderKind& v, ReadContext&) {
    // Takes names only: a number, unlike for the other enumerations here, ends in the error, as
    // does an unknown name.
    if (j.isString())
        for (const ShaderName& s : kShaders)
            if (j.asString() == s.name) return void(v = s.kind);
    j.fail("expected a shader (Lit, Unlit, Transparent, Skybox), got " + j.text());
}
void FieldCodec<ShaderKind>::write(ShaderKind v, DataWriter& out, WriteContext&) {
    for (const ShaderName& s : kShaders)
        if (s.kind == v) return void(out.value(s.name));
    // A kind that is not in the table is written as Lit, which keeps the output readable by the
    // reader above.
    out.value("Lit");
}

void FieldCodec<MeshRef>::read(const DataReader& j, MeshRef& v, ReadContext&) {
    if (!j.isString()) j.expected("a mesh name");
    const std::string& s = j.asString();
    // No exception is made for null or an empty name as there is for sprites: null is refused
    // above, and an empty name goes through this check like any other.
    if (!isSafeContentName(s, true)) j.fail("mesh name \"" + s + "\" is not a plain content name");
    v.name = s;
}

void FieldCodec<LightType>::read(const DataReader& j, LightType& v, ReadContext&) {
    static const std::array<const char*, 2> names{"Directional", "Point"};
    v = enumFromName<LightType>(j, names, "light type");
}

void FieldCodec<TextAnchor>::read(const DataReader& j, TextAnchor& v, ReadContext&) {
    v = enumFromName<TextAnchor>(j, kAnchors, "text anchor");
}
void FieldCodec<TextAnchor>::write(TextAnchor v, DataWriter& out, WriteContext&) {
    // The value is used as an index without a check, so it must be 0 to 8; values that came
    // through the reader are.
    out.value(kAnchors[static_cast<size_t>(v)]);
}

Vec2 anchorFraction(TextAnchor a) {
    // x runs from left to right and y from bottom to top: UpperLeft (0) gives (0, 1), MiddleCenter
    // (4) gives (0.5, 0.5) and LowerRight (8) gives (1, 0).
    int i = static_cast<int>(a);
    // The anchors are a 3 x 3 grid: i % 3 is the column, i / 3 the row (a whole number on purpose).
    return {static_cast<float>(i % 3) * 0.5f,
            1.0f - static_cast<float>(i / 3) * 0.5f};  // NOLINT(bugprone-integer-division): the row
}

void FieldCodec<ClearFlags>::read(const DataReader& j, ClearFlags& v, ReadContext&) {
    static const std::array<const char*, 4> names{"Skybox", "SolidColor", "Depth", "Nothing"};
    v = enumFromName<ClearFlags>(j, names, "clear mode");
}
void FieldCodec<ClearFlags>::write(ClearFlags v, DataWriter& out, WriteContext&) {
    // Must list the same names in the same order as the reader's table, or a saved mode would load
    // as another one.
    static const std::array<const char*, 4> names{"Skybox", "SolidColor", "Depth", "Nothing"};
    out.value(names[static_cast<size_t>(v)]);
}

Material::Material() = default;

bool Material::hasProperty(const std::string& name) const {
    // A value stored under a name the shader does not declare counts as well.
    return shaderDeclares(shader, name) || floats.values.count(name) || colors.values.count(name);
}

float Material::getFloat(const std::string& name) const {
    auto it = floats.values.find(name);
    // A missing value reads as 0, just like a stored 0.
    return it == floats.values.end() ? 0.0f : it->second;
}

Color Material::getColor(const std::string& name) const {
    auto it = colors.values.find(name);
    return it == colors.values.end() ? Color{} : it->second;
}

Color Material::color() const {
    // The first name found wins, so "_TintColor" counts only when neither of the others is stored.
    for (const char* n : {"_Color", "_BaseColor", "_TintColor"})
        if (auto it = colors.values.find(n); it != colors.values.end()) return it->second;
    return Color{};
}

void Material::setColorMain(const Color& c) {
    // Writes the name color() looks for first, so the new colour is what color() returns even if
    // the other names are stored too.
    setColor("_Color", c);
}

// Both value sets are replaced, not merged: a name stored only in this material is gone
// afterwards.
void Material::copyValuesFrom(const Material& other) {
    shader = other.shader;
    texture = other.texture;
    floats = other.floats;
    colors = other.colors;
}

// copyValuesFrom takes these same four members; a new one has to be added there too, or a
// renderer's instance would lack it.
RS_ASSET(Material, "Material") {
    t.field("shader", &Material::shader);
    t.field("texture", &Material::texture);
    t.field("floats", &Material::floats);
    t.field("colors", &Material::colors);
}

}  // namespace rs
