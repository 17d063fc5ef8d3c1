#include "platform/core/log.h"

#include <cstdio>

namespace rs {

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string text) {
    // One event, one line: embedded line breaks would split a message in a log reader.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (echo_ && level >= minEcho_) {
        if (echoTime_)
            std::fprintf(stderr, "[%s %.3fs] %s\n", toString(level), echoTime_(), text.c_str());
        else
            std::fprintf(stderr, "[%s] %s\n", toString(level), text.c_str());
    }
    // Keep the capture bounded on very long runs.
    if (lines_.size() >= 100000) lines_.erase(lines_.begin(), lines_.begin() + 50000);
    lines_.push_back({level, std::move(text)});
}

bool Log::contains(const std::string& fragment) const {
    for (const Line& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t Log::count(LogLevel level) const {
    size_t n = 0;
    for (const Line& l : lines_) n += l.level == level;
    return n;
}

}  // namespace rs
