#pragma once
// The engine log: plain single lines with a level, written to stderr and kept in a capture that
// tests read.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace rs {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    void write(LogLevel level, std::string text);
    template <class... A>
    void info(fmt::format_string<A...> f, A&&... a) {
        write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void warning(fmt::format_string<A...> f, A&&... a) {
        write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void error(fmt::format_string<A...> f, A&&... a) {
        write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    // Lines are echoed to stderr unless quiet (tests keep their output readable). Every line is
    // kept in lines() whatever the echo level, so a quiet terminal loses nothing a test or a
    // debugger reads.
    void setEcho(bool echo) { echo_ = echo; }
    void setMinimumEchoLevel(LogLevel level) { minEcho_ = level; }
    LogLevel minimumEchoLevel() const { return minEcho_; }
    // Echoed lines carry this time (the engine gives its game time), so a terminal log can be
    // lined up with a replay or a dump.
    void setEchoTime(std::function<double()> time) { echoTime_ = std::move(time); }
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    size_t count(LogLevel level) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    bool echo_ = true;
    LogLevel minEcho_ = LogLevel::Info;
    std::function<double()> echoTime_;
};

const char* toString(LogLevel level);

// A line written the first time only (until reset), for a fault that would otherwise repeat every
// frame or every shot: keep one as a member next to the code that reports it.
class LogOnce {
public:
    template <class... A>
    void warning(Log& log, fmt::format_string<A...> f, A&&... a) {
        if (!logged_) log.warning(f, std::forward<A>(a)...);
        logged_ = true;
    }
    template <class... A>
    void error(Log& log, fmt::format_string<A...> f, A&&... a) {
        if (!logged_) log.error(f, std::forward<A>(a)...);
        logged_ = true;
    }
    bool logged() const { return logged_; }
    // The next fault is reported again (a new scene, a new setup).
    void reset() { logged_ = false; }

private:
    bool logged_ = false;
};

}  // namespace rs
