#pragma once
// The share sheet. On a phone it opens the system sheet; on the desktop the window backend copies
// the subject and text to the clipboard, and a headless run writes a log line.
#include <string>

namespace rs {

class Log;

class ShareSheet {
public:
    explicit ShareSheet(Log& log) : log_(log) {}
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& subject, const std::string& text);
    int shareCount() const { return count_; }
    const std::string& lastSubject() const { return lastSubject_; }
    const std::string& lastText() const { return lastText_; }

protected:
    void remember(const std::string& subject, const std::string& text);
    Log& log_;

private:
    int count_ = 0;
    std::string lastSubject_, lastText_;
};

}  // namespace rs
