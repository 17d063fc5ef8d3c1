#pragma once
// The engine's data files are JSON: scenes, templates, data assets, animator controllers and
// clips, the input map, physics settings, the build list, layers, input tapes and stored
// settings. All of them are read through DataReader, a view of one value of a parsed
// DataDocument that knows where the value sits, so every load error is one line naming the file
// and the path inside it:
//
//     scenes/Game.json: entities[5].components[0] (Helicopter).speed: expected a number, got string "fast"
//
// Syntax errors and numbers no double can hold (1e400) name the line and column instead.
// DataWriter builds a value (state dumps, tape lines, the settings file, scenes made by tests).
// The JSON library stays behind these classes, in data.cpp and detail/.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace rs {

// Bad scene data, settings or content. A reader's fail() makes the message "FILE: PATH: what"
// and remembers FILE; an error thrown without a place (by a ReadContext, say) is given one by
// the reader that was being read when it passed (DataReader::rethrow).
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
    DataError(const std::string& message, std::string file)
        : std::runtime_error(message), file_(std::move(file)) {}
    // The document the message already names; empty when it names no place yet.
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

namespace detail {
struct DataDocumentImpl;
struct DataAccess;
}  // namespace detail

class DataReader;
class DataWriter;

// A parsed file (or text), owning its values. Readers of it stay valid while it lives, moves
// included.
class DataDocument {
public:
    // Parses `text`; errors name `name` (a file path, or "<Something>" for text from memory).
    // Throws DataError on a syntax error, on a number outside the double range and on nesting
    // deeper than 512 levels.
    static DataDocument parse(std::string_view text, std::string name);
    // Reads and parses a file; "PATH: cannot open" when it cannot be read.
    static DataDocument readFile(const std::string& path);

    DataDocument(DataDocument&&) noexcept;
    DataDocument& operator=(DataDocument&&) noexcept;
    ~DataDocument();

    DataReader root() const;
    const std::string& name() const;

private:
    friend class DataWriter;
    explicit DataDocument(std::unique_ptr<detail::DataDocumentImpl> impl);
    std::unique_ptr<detail::DataDocumentImpl> impl_;
};

// One value inside a DataDocument: two pointers, cheap to copy. Every typed read checks the
// value's kind and range and fails with the value's place.
class DataReader {
public:
    enum class Kind : uint8_t { Null, Bool, Integer, Number, String, List, Object };

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    // A number written without a fraction or exponent ("3", not "3.0" or "1e3").
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const { return kind() == Kind::List; }
    bool isObject() const { return kind() == Kind::Object; }

    bool asBool() const;
    double asDouble() const;
    // A number a float can hold (1e39 is refused, not turned into infinity).
    float asFloat() const;
    // Whole numbers in range; 3.0 reads as 3, 3.5 and 1e10 are refused.
    int asInt() const { return asInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }
    int asInt(int min, int max) const;
    int64_t asInt64() const;
    uint64_t asUInt64() const;
    const std::string& asString() const;

    // Elements of a list or members of an object (0 for anything else).
    size_t size() const;
    bool empty() const { return size() == 0; }
    // A list's element; fails when this is not a list or the index is past its end.
    DataReader operator[](size_t index) const;
    // An object's member; fails with "missing KEY" when it is absent (use find() for optional
    // members).
    DataReader operator[](std::string_view key) const;
    bool has(std::string_view key) const;
    std::optional<DataReader> find(std::string_view key) const;
    // Fails unless this is an object whose keys are all in `allowed`.
    void allowKeys(std::initializer_list<std::string_view> allowed) const;

    // Calls fn(const std::string& key, const DataReader& value) for each member of an object, in
    // key order; fails when this is not an object.
    template <class F>
    void forEachMember(F&& fn) const {
        eachMember([](void* f, const std::string& key,
                      const DataReader& value) { (*static_cast<F*>(f))(key, value); },
                   &fn);
    }

    // for (DataReader e : list.elements()); fails when this is not a list.
    class Elements;
    Elements elements() const;

    // Throws DataError "FILE: PATH: message".
    [[noreturn]] void fail(std::string_view message) const;
    // "expected WHAT, got string \"fast\"".
    [[noreturn]] void expected(std::string_view what) const;
    // An error raised while this value was being read, given a place: one that already names a
    // place in this file stays as it is, any other (a message without a place, or one naming
    // another file, such as a broken template) gets this value's place in front.
    DataError locate(const DataError& error) const;
    [[noreturn]] void rethrow(const DataError& error) const { throw locate(error); }

    // "entities[5].components[0] (Helicopter).speed"; empty for the document's root.
    std::string path() const;
    const std::string& file() const;
    // For messages: `string "fast"`, `number 2.5`, `null`, `[1,2]` (long values are cut short).
    std::string describe() const;
    // The value as compact JSON text.
    std::string text() const;
    // Names this value in paths: "components[0] (Helicopter)".
    void label(std::string_view name) const;

private:
    friend class DataDocument;
    friend class DataWriter;
    friend struct detail::DataAccess;
    DataReader(const detail::DataDocumentImpl* doc, const void* node) : doc_(doc), node_(node) {}
    void eachMember(void (*fn)(void*, const std::string&, const DataReader&), void* ctx) const;

    const detail::DataDocumentImpl* doc_;
    const void* node_;
};

// The elements of a list, for range-for.
class DataReader::Elements {
public:
    class iterator {
    public:
        iterator(const DataReader* list, size_t i) : list_(list), i_(i) {}
        DataReader operator*() const { return (*list_)[i_]; }
        iterator& operator++() { return ++i_, *this; }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }

    private:
        const DataReader* list_;
        size_t i_;
    };
    iterator begin() const { return {&list_, 0}; }
    iterator end() const { return {&list_, list_.size()}; }

private:
    friend class DataReader;
    explicit Elements(const DataReader& list) : list_(list) {}
    DataReader list_;
};

// Builds one value, element by element:
//
//     DataWriter w;
//     w.beginObject().member("name", "Helicopter").key("position").beginList();
//     w.value(0).value(11.5).value(0).endList().endObject();
//     std::string text = w.text();
class DataWriter {
public:
    DataWriter();
    DataWriter(DataWriter&&) noexcept;
    DataWriter& operator=(DataWriter&&) noexcept;
    ~DataWriter();

    DataWriter& null();
    DataWriter& value(bool v);
    DataWriter& value(double v);
    DataWriter& value(float v) { return value(static_cast<double>(v)); }
    DataWriter& value(std::string_view v);
    DataWriter& value(const char* v) { return value(std::string_view(v)); }
    DataWriter& value(const std::string& v) { return value(std::string_view(v)); }
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) DataWriter& value(I v) {
        if constexpr (std::is_signed_v<I>)
            return integer(static_cast<int64_t>(v));
        else
            return unsignedInteger(static_cast<uint64_t>(v));
    }
    // A copy of a value read elsewhere.
    DataWriter& value(const DataReader& v);

    DataWriter& beginList();
    DataWriter& endList();
    DataWriter& beginObject();
    DataWriter& endObject();
    // Inside an object: the key of the next value.
    DataWriter& key(std::string_view k);
    template <class T>
    DataWriter& member(std::string_view k, const T& v) {
        key(k);
        return value(v);
    }

    // The finished value as JSON text (compact, or indented by `indent` spaces).
    std::string text(int indent = -1) const;
    // The finished value as a document named `name`; the writer is left empty.
    DataDocument document(std::string name);

private:
    DataWriter& integer(int64_t v);
    DataWriter& unsignedInteger(uint64_t v);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rs
