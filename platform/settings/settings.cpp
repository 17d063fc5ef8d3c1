#include "platform/settings/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/data.h"
#include "platform/core/log.h"

namespace rs {
namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Parses the stored file; throws on anything that is not a flat object of ints, floats and
// strings, so a damaged file is never half-read. A number out of its type's range (an int past
// 2147483647, a float past 3.4e38) is damage too: reading it would store something else.
std::map<std::string, Settings::Value> parseFile(const std::string& text, const std::string& path) {
    DataDocument doc = DataDocument::parse(text, path);
    DataReader j = doc.root();
    if (!j.isObject() || !j.has("values") || !j["values"].isObject()) j.fail("not a settings file");
    std::map<std::string, Settings::Value> out;
    j["values"].forEachMember([&](const std::string& k, const DataReader& v) {
        if (v.isInteger())
            out[k] = v.asInt();
        else if (v.isNumber())
            out[k] = v.asFloat();
        else if (v.isObject() && v.has("f") && v["f"].isNumber())
            out[k] = v["f"].asFloat();
        else if (v.isString())
            out[k] = v.asString();
        else
            v.fail("unsupported type " + v.describe());
    });
    return out;
}

}  // namespace

std::string Settings::defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/rotorsiege";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rotorsiege";
    return "./rotorsiege-data";
}

bool Settings::open(const std::string& dataDir, Log* log) {
    log_ = log;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        if (log_) log_->error("settings: cannot create data folder {}: {}", dataDir, ec.message());
        return false;
    }
    path_ = (fs::path(dataDir) / "settings.json").string();
    // A temporary file left by a save that was cut short is incomplete by definition.
    fs::remove(path_ + ".tmp", ec);
    std::ifstream in(path_, std::ios::binary);
    if (!in) return true;  // first run
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        values_ = parseFile(buf.str(), path_);
    } catch (const DataError& e) {
        // Keep the damaged file for inspection and start from the defaults.
        std::string aside = path_ + ".damaged-" + std::to_string(::time(nullptr));
        for (int i = 1; fs::exists(aside); ++i)
            aside = path_ + ".damaged-" + std::to_string(::time(nullptr)) + "-" + std::to_string(i);
        fs::rename(path_, aside, ec);
        if (log_)
            log_->warning("settings: damaged file ({}); kept as {}, starting from defaults", e.what(), aside);
        values_.clear();
    }
    return true;
}

int Settings::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}
float Settings::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}
std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}
void Settings::setInt(const std::string& key, int value) {
    values_[key] = value;
    markDirty();
}
void Settings::setFloat(const std::string& key, float value) {
    values_[key] = value;
    markDirty();
}
void Settings::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    markDirty();
}
void Settings::deleteKey(const std::string& key) {
    if (values_.erase(key)) markDirty();
}
void Settings::deleteAll() {
    values_.clear();
    markDirty();
}

double Settings::now() const {
    if (clock_) return clock_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Settings::markDirty() {
    // The delay runs from the oldest unsaved change: later changes ride along in the same write.
    if (!dirty_) dirtySince_ = now();
    dirty_ = true;
}

bool Settings::flushIfDue() {
    if (!dirty_ || path_.empty()) return false;
    const double t = now();
    if (t - dirtySince_ < flushDelay_) return false;
    if (flush()) return true;
    dirtySince_ = t;  // a full disk is not retried every frame
    return false;
}

bool Settings::flush() {
    if (!dirty_ || path_.empty()) return true;
    DataWriter w;
    w.beginObject().member("version", 1).key("values").beginObject();
    for (const auto& [k, v] : values_) {
        w.key(k);
        if (auto* i = std::get_if<int>(&v)) w.value(*i);
        // Floats are tagged so that 2.0 reads back as a float, not an int.
        else if (auto* f = std::get_if<float>(&v))
            w.beginObject().member("f", *f).endObject();
        else
            w.value(std::get<std::string>(v));
    }
    std::string text = w.endObject().endObject().text(1) + "\n";
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path_.c_str()) == 0;
    if (ok) {
        // Make the rename itself durable.
        std::string dir = fs::path(path_).parent_path().string();
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        dirty_ = false;
        return true;
    }
    if (log_) log_->error("settings: cannot write {}: {}", path_, std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace rs
