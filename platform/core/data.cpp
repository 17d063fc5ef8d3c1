/*
 * Reads and writes JSON documents, with errors that name the file and the place in it.
 * DataDocument::parse runs text through Sax into a heap-held tree, and a DataReader points at one
 * node of it, so it must not outlive the document. A failed check goes through fail to errorAt,
 * which finds the node's path by searching down from the root. DataWriter builds the same kind of
 * tree from calls made in nesting order, and throws std::logic_error when that order is broken.
 */
#include "platform/core/data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/detail/json.h"

namespace rs {

using detail::DataAccess;
using detail::DataDocumentImpl;
using detail::Json;

namespace {

// Deeper nesting is refused while parsing, so nothing that walks a document recursively (the
// path of an error, the library's own text output) can run out of stack on a hostile file.
constexpr int kMaxDepth = 512;

// Text for messages: never throws on bytes that are not UTF-8.
std::string dumpOf(const Json& j, int indent = -1) {
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Builds the document with the library's own DOM builder and keeps what a failure needs for a
// one-line message: where it happened and what went wrong.
class Sax {
public:
    explicit Sax(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        // A number too large for a double arrives as this exception type. For [1e999] the position
        // is 6 and the token has 5 characters, so at_ becomes 1, where the number starts.
        if constexpr (std::is_same_v<Exception, nlohmann::detail::out_of_range>) {
            // The lexer stands just past the number: point at its first character.
            at_ = position - std::min(position, token.size());
            message_ = "number out of range: " + token;
        } else {
            at_ = position > 0 ? position - 1 : 0;  // the character that did not fit
            // "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..."
            std::string what = ex.what();
            size_t column = what.find("column ");
            size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
            size_t bracket = what.find("] ");
            message_ = colon != std::string::npos     ? what.substr(colon + 2)
                       : bracket != std::string::npos ? what.substr(bracket + 2)
                                                      : what;
        }
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    size_t at() const { return at_; }  // offset of the offending character
    const std::string& message() const { return message_; }

private:
    // Counts the open lists and objects: level 512 is accepted, level 513 refused. A refusal ends
    // the parse without a call to parse_error, so tooDeep_ is what tells it from a syntax error.
    bool deeper() {
        if (++depth_ <= kMaxDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    bool tooDeep_ = false;
    size_t at_ = 0;
    std::string message_ = "cannot be parsed";
};

std::string placeInText(std::string_view text, size_t at) {
    size_t end = std::min(at, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < end; ++i)
        if (text[i] == '\n') ++line, lineStart = i + 1;
    size_t column = end - lineStart + 1;
    bool oneLine = text.find('\n') == std::string_view::npos ||
                   text.find('\n') == text.size() - 1;  // a tape line, a one-line test scene
    return oneLine ? "column " + std::to_string(column)
                   : "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool plainKey(const std::string& key) {
    if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The path from `at` to `target`, appended to `out`; false when `target` is not below `at`.
bool pathTo(const DataDocumentImpl& doc, const Json& at, const Json* target, std::string& out) {
    if (&at == target) return true;
    // The length of the path so far. Cutting back to it drops the index, label or key of a branch
    // that does not hold the target before the next one is tried.
    const size_t mark = out.size();
    if (at.is_array()) {
        for (size_t i = 0; i < at.size(); ++i) {
            const Json& e = at[i];
            out += "[" + std::to_string(i) + "]";
            if (auto label = doc.labels.find(&e); label != doc.labels.end())
                out += " (" + label->second + ")";
            if (pathTo(doc, e, target, out)) return true;
            out.resize(mark);
        }
    } else if (at.is_object()) {
        for (auto it = at.begin(); it != at.end(); ++it) {
            if (plainKey(it.key()))
                out += (mark == 0 ? "" : ".") + it.key();
            else
                out += "[" + dumpOf(Json(it.key())) + "]";
            if (pathTo(doc, *it, target, out)) return true;
            out.resize(mark);
        }
    }
    return false;
}

}  // namespace

// ---- DataDocument -----------------------------------------------------------------------------

DataDocument::DataDocument(std::unique_ptr<DataDocumentImpl> impl) : impl_(std::move(impl)) {}
// Moving hands over the heap-held impl, so nodes keep their addresses and existing readers stay
// valid. Assigning over a document destroys the tree it held, and readers of that tree dangle.
DataDocument::DataDocument(DataDocument&&) noexcept = default;
DataDocument& DataDocument::operator=(DataDocument&&) noexcept = default;
DataDocument::~DataDocument() = default;

DataDocument DataDocument::parse(std::string_view text, std::string name) {
    auto impl = std::make_unique<DataDocumentImpl>();
    impl->name = std::move(name);
    Sax sax(impl->root);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &sax);
    } catch (const Json::exception& e) {
        throw DataError(impl->name + ": " + e.what(), impl->name);
    }
    if (!ok) {
        // Tested first because a depth refusal sets neither at() nor message().
        if (sax.tooDeep())
            throw DataError(impl->name + ": nested deeper than " + std::to_string(kMaxDepth) + " levels",
                            impl->name);
        throw DataError(impl->name + ": " + placeInText(text, sax.at()) + ": " + sax.message(), impl->name);
    }
    return DataDocument(std::move(impl));
}

DataDocument DataDocument::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot open", path);
    std::stringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw DataError(path + ": cannot read", path);
    return parse(buf.str(), path);
}

DataReader DataDocument::root() const {
    return DataAccess::reader(*impl_, impl_->root);
}

const std::string& DataDocument::name() const {
    return impl_->name;
}

// ---- DataReader -------------------------------------------------------------------------------

namespace {
const Json& J(const void* node) {
    return *static_cast<const Json*>(node);
}
}  // namespace

// Goes by how a number is stored, not by its value: 3 is Integer and 3.0 is Number, though asInt
// can take both.
DataReader::Kind DataReader::kind() const {
    switch (J(node_).type()) {
        case Json::value_t::boolean:
            return Kind::Bool;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return Kind::Integer;
        case Json::value_t::number_float:
            return Kind::Number;
        case Json::value_t::string:
            return Kind::String;
        case Json::value_t::array:
            return Kind::List;
        case Json::value_t::object:
            return Kind::Object;
        default:
            return Kind::Null;
    }
}

bool DataReader::asBool() const {
    const Json& j = J(node_);
    if (!j.is_boolean()) expected("true or false");
    return j.get<bool>();
}

double DataReader::asDouble() const {
    const Json& j = J(node_);
    if (!j.is_number()) expected("a number");
    double d = j.get<double>();
    if (!std::isfinite(d)) fail("number is not finite");
    return d;
}

float DataReader::asFloat() const {
    double d = asDouble();
    // Checked before the cast, since converting a double beyond the float range is undefined. 1e39
    // fails here, while 1e-60 passes and becomes 0.
    if (std::fabs(d) > static_cast<double>(FLT_MAX)) expected("a number from -3.4e38 to 3.4e38");
    return static_cast<float>(d);
}

int DataReader::asInt(int min, int max) const {
    const Json& j = J(node_);
    auto outOfRange = [&]() {
        expected("an integer from " + std::to_string(min) + " to " + std::to_string(max));
    };
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (max < 0 || u > static_cast<uint64_t>(max)) outOfRange();
        return static_cast<int>(u);
    }
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < min || x > max) outOfRange();
        return static_cast<int>(x);
    }
    // 3.0 is accepted as 3; 3.5 is not an integer.
    if (j.is_number_float()) {
        double d = j.get<double>();
        // NaN fails here because it never equals itself. Infinity passes and is stopped by the
        // range check, which must therefore come before the cast.
        if (std::floor(d) != d) expected("an integer");
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) outOfRange();
        return static_cast<int>(d);
    }
    expected("an integer");
}

int64_t DataReader::asInt64() const {
    const Json& j = J(node_);
    // Unsigned comes first because is_number_integer is true for unsigned values too, and
    // get<int64_t> would turn those above INT64_MAX negative.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) expected("a 64-bit integer");
        return static_cast<int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) != d) expected("an integer");
        // 2^63 is the first double past the range.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) expected("a 64-bit integer");
        return static_cast<int64_t>(d);
    }
    expected("an integer");
}

uint64_t DataReader::asUInt64() const {
    const Json& j = J(node_);
    if (j.is_number_unsigned()) return j.get<uint64_t>();
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < 0) expected("an integer of at least 0");
        return static_cast<uint64_t>(x);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) != d) expected("an integer");
        // 2^64 is exact as a double but 2^64 - 1 is not, so the upper limit itself is excluded.
        // -0.0 passes and gives 0.
        if (d < 0 || d >= 18446744073709551616.0) expected("an integer from 0 to 18446744073709551615");
        return static_cast<uint64_t>(d);
    }
    expected("an integer");
}

const std::string& DataReader::asString() const {
    const Json& j = J(node_);
    if (!j.is_string()) expected("a string");
    return j.get_ref<const std::string&>();
}

size_t DataReader::size() const {
    const Json& j = J(node_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}

DataReader DataReader::operator[](size_t index) const {
    const Json& j = J(node_);
    if (!j.is_array()) expected("a list");
    if (index >= j.size()) fail("the list has no element " + std::to_string(index));
    return {doc_, &j[index]};
}

// Looks for the reason only after the search fails: a non-object is reported as the wrong type, an
// object as lacking the key. Control cannot run off the end because fail always throws.
DataReader DataReader::operator[](std::string_view key) const {
    if (auto r = find(key)) return *r;
    if (!J(node_).is_object()) expected("an object");
    fail("missing \"" + std::string(key) + "\"");
}

bool DataReader::has(std::string_view key) const {
    const Json& j = J(node_);
    return j.is_object() && j.find(key) != j.end();
}

// Gives nullopt both for a missing key and for a node that is not an object. A member whose value
// is null is found, and its reader has Kind::Null.
std::optional<DataReader> DataReader::find(std::string_view key) const {
    const Json& j = J(node_);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    return DataReader(doc_, &*it);
}

void DataReader::allowKeys(std::initializer_list<std::string_view> allowed) const {
    const Json& j = J(node_);
    if (!j.is_object()) expected("an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            fail("unknown key \"" + it.key() + "\"");
}

void DataReader::eachMember(void (*fn)(void*, const std::string&, const DataReader&), void* ctx) const {
    const Json& j = J(node_);
    if (!j.is_object()) expected("an object");
    for (auto it = j.begin(); it != j.end(); ++it) fn(ctx, it.key(), DataReader(doc_, &*it));
}

DataReader::Elements DataReader::elements() const {
    if (!J(node_).is_array()) expected("a list");
    return Elements(*this);
}

namespace {
// Joins file, path and message, as in "level.json: items[2].hp: expected a number, got null". The
// root has an empty path, so that part is left out.
DataError errorAt(const DataReader& r, std::string_view message) {
    std::string where = r.path();
    return DataError(r.file() + ": " + (where.empty() ? "" : where + ": ") + std::string(message), r.file());
}
}  // namespace

void DataReader::fail(std::string_view message) const {
    throw errorAt(*this, message);
}

void DataReader::expected(std::string_view what) const {
    fail("expected " + std::string(what) + ", got " + describe());
}

// An error that already names this document passes unchanged, which keeps its more exact place.
// One with no file, or from another file, gets this node's file and path in front of its text.
DataError DataReader::locate(const DataError& error) const {
    if (!error.file().empty() && error.file() == doc_->name) return error;
    return errorAt(*this, error.what());
}

std::string DataReader::path() const {
    std::string out;
    pathTo(*doc_, doc_->root, &J(node_), out);
    return out;
}

const std::string& DataReader::file() const {
    return doc_->name;
}

// Scalars get their type in front, as in number 3.5; null, lists and objects are plain from their
// text. Value text over 60 bytes is cut to 57 plus three dots.
std::string DataReader::describe() const {
    const Json& j = J(node_);
    std::string text = dumpOf(j);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return j.is_primitive() && !j.is_null() ? std::string(j.type_name()) + " " + text : text;
}

std::string DataReader::text() const {
    return dumpOf(J(node_));
}

// Labels are keyed by node address, and a second label replaces the first. pathTo shows them for
// list elements, as in items[2] (Door), but not for object members or the root.
void DataReader::label(std::string_view name) const {
    doc_->labels.insert_or_assign(&J(node_), std::string(name));
}

// ---- DataWriter -------------------------------------------------------------------------------

struct DataWriter::Impl {
    Json root;
    bool written = false;
    // These point into root. They stay valid because values are added to the innermost container
    // only, so a list that moves its elements while growing has none of them open.
    std::vector<Json*> open;  // the lists and objects being filled, innermost last
    std::string key;
    bool haveKey = false;

    // Makes the slot for the next value and returns it for the caller to assign: the root once, a
    // new list element, or the member named by the waiting key. Repeating a key within an object
    // overwrites its earlier value.
    Json& place() {
        if (open.empty()) {
            if (written) throw std::logic_error("DataWriter: the value is already complete");
            written = true;
            return root;
        }
        Json& top = *open.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return top.back();
        }
        if (!haveKey) throw std::logic_error("DataWriter: a member needs a key");
        haveKey = false;
        return top[key];
    }
    void close(bool list) {
        // Refuses an end with nothing open, an end of the wrong kind, such as endList on an
        // object, and an end while a key still waits for its value.
        if (open.empty() || open.back()->is_array() != list || haveKey)
            throw std::logic_error("DataWriter: unbalanced end");
        open.pop_back();
    }
};

DataWriter::DataWriter() : impl_(std::make_unique<Impl>()) {}
DataWriter::DataWriter(DataWriter&&) noexcept = default;
DataWriter& DataWriter::operator=(DataWriter&&) noexcept = default;
DataWriter::~DataWriter() = default;

DataWriter& DataWriter::null() {
    impl_->place() = nullptr;
    return *this;
}
DataWriter& DataWriter::value(bool v) {
    impl_->place() = v;
    return *this;
}
DataWriter& DataWriter::value(double v) {
    impl_->place() = v;
    return *this;
}
DataWriter& DataWriter::value(std::string_view v) {
    impl_->place() = std::string(v);
    return *this;
}
DataWriter& DataWriter::integer(int64_t v) {
    impl_->place() = v;
    return *this;
}
DataWriter& DataWriter::unsignedInteger(uint64_t v) {
    impl_->place() = v;
    return *this;
}
// Puts the reader's whole subtree into the new slot. Labels stay behind, as they belong to nodes
// of the source document.
DataWriter& DataWriter::value(const DataReader& v) {
    impl_->place() = DataAccess::json(v);
    return *this;
}
DataWriter& DataWriter::beginList() {
    Json& j = impl_->place();
    // The slot must get its type before the next call, because place() and close() tell lists from
    // objects by the open value itself.
    j = Json::array();
    impl_->open.push_back(&j);
    return *this;
}
DataWriter& DataWriter::endList() {
    impl_->close(true);
    return *this;
}
DataWriter& DataWriter::beginObject() {
    Json& j = impl_->place();
    j = Json::object();
    impl_->open.push_back(&j);
    return *this;
}
DataWriter& DataWriter::endObject() {
    impl_->close(false);
    return *this;
}
// Records the key only; the member is created when the next value calls place(). A second key
// before that value throws.
DataWriter& DataWriter::key(std::string_view k) {
    if (impl_->open.empty() || !impl_->open.back()->is_object() || impl_->haveKey)
        throw std::logic_error("DataWriter: a key outside an object");
    impl_->key = std::string(k);
    impl_->haveKey = true;
    return *this;
}

// Leaves the writer unchanged, so it can be called again. With nothing written the root is still
// null and the text is "null".
std::string DataWriter::text(int indent) const {
    if (!impl_->open.empty()) throw std::logic_error("DataWriter: unfinished value");
    return dumpOf(impl_->root, indent);
}

// Hands over the tree without going through text, so numbers keep the types they were written
// with. The fresh Impl lets the writer build another value; with the old one, written would still
// be set and place() would throw.
DataDocument DataWriter::document(std::string name) {
    if (!impl_->open.empty()) throw std::logic_error("DataWriter: unfinished value");
    auto doc = std::make_unique<DataDocumentImpl>();
    doc->root = std::move(impl_->root);
    doc->name = std::move(name);
    impl_ = std::make_unique<Impl>();
    return DataDocument(std::move(doc));
}

}  // namespace rs
