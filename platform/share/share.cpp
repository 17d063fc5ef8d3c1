/*
 * Counts each share, remembers its subject and text, and logs both; an override of share() can
 * still call remember().
 */
#include "platform/share/share.h"

#include "platform/core/log.h"

namespace rs {

void ShareSheet::remember(const std::string& subject, const std::string& text) {
    ++count_;
    lastSubject_ = subject;
    lastText_ = text;
}

void ShareSheet::share(const std::string& subject, const std::string& text) {
    remember(subject, text);
    log_.info("share: {} | {}", subject, text);
}

}  // namespace rs
