#pragma once
// Stored settings: ints, floats and strings by key, kept in one JSON file in the data folder.
// Writes stay in memory until flush(), which replaces the file atomically (temporary file,
// fsync, rename, fsync of the folder): a crash at any moment leaves either the previous or the
// new complete file. A damaged file is renamed aside, never deleted, and play starts from the
// defaults.
//
// Nothing waits for an explicit flush for long: the first change after a save starts a short
// delay (flushDelay), and the engine's once-a-frame flushIfDue() writes everything changed by then
// in one go. A phone ends a background app without a word, and a desktop process can be killed,
// so a change reaches the disk within about that delay, while a value changed every frame still
// costs one write per delay, not one per frame.
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace rs {

class Log;

class Settings {
public:
    using Value = std::variant<int, float, std::string>;

    Settings() = default;  // in memory only until open()
    // Opens (and creates) DIR/settings.json. Returns false only when the folder cannot be made.
    bool open(const std::string& dataDir, Log* log);
    const std::string& path() const { return path_; }

    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    const std::map<std::string, Value>& values() const { return values_; }
    void deleteKey(const std::string& key);
    void deleteAll();
    // Writes the file if anything changed since the last flush. Returns false (and logs one
    // line) if the file could not be written; the values stay in memory for the next try.
    bool flush();
    bool dirty() const { return dirty_; }
    // Flushes when the oldest unsaved change is flushDelay seconds old (a failed write waits as
    // long again before the next try). Returns true when it wrote the file.
    bool flushIfDue();
    double flushDelay() const { return flushDelay_; }
    void setFlushDelay(double seconds) { flushDelay_ = seconds > 0 ? seconds : 0; }
    // Monotonic seconds that time the delay; the wall clock unless a test sets its own.
    using Clock = std::function<double()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // The default data folder: $XDG_DATA_HOME/rotorsiege, else ~/.local/share/rotorsiege.
    static std::string defaultDataDir();

private:
    void markDirty();
    double now() const;

    std::map<std::string, Value> values_;
    std::string path_;
    Log* log_ = nullptr;
    bool dirty_ = false;
    double dirtySince_ = 0;
    double flushDelay_ = 0.5;
    Clock clock_;
};

}  // namespace rs
