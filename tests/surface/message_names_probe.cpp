// Compiled by tests.cmake, not linked into a test program. Named messages are sent and received by
// MessageId only, so a name spelled as a bare string (where a typo would compile and silently
// never meet its receiver) is refused. Built as is, it must compile; with RS_PROBE_SEND_LITERAL or
// RS_PROBE_RECEIVE_LITERAL it must not.
#include "game/common/messages.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/reflect.h"

namespace probe {

struct Listener : rs::Component {
    void ApplyDamage(float) {}
};

RS_COMPONENT(Listener, "ProbeListener") {
#ifdef RS_PROBE_RECEIVE_LITERAL
    t.message("ApplyDamage", &Listener::ApplyDamage);
#else
    t.message(game::msg::ApplyDamage, &Listener::ApplyDamage);
#endif
}

[[maybe_unused]] bool hit(rs::Entity& e) {
#ifdef RS_PROBE_SEND_LITERAL
    return e.sendMessage("ApplyDamage", 1.0f);
#else
    return e.sendMessage(game::msg::ApplyDamage, 1.0f);
#endif
}

}  // namespace probe
