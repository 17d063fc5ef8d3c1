#pragma once
#include "platform/core/detail/internal.h"
// The one guard around the engine's calls into component hooks (lifecycle, ticks, physics reports,
// animator calls): an exception a hook throws becomes one error line naming the class, the hook
// and the entity ("Helicopter.update on \"Player\" failed: ..."), and the caller goes on, so one
// faulty component never stops the frame or leaves the engine's lists half walked.
#include <exception>
#include <utility>

namespace rs {
class Component;
}

namespace rs::detail {

void reportCallbackFailure(const Component& component, const char* hook, const std::exception& error);

template <class F>
void guardedCall(const Component& component, const char* hook, F&& call) {
    try {
        std::forward<F>(call)();
    } catch (const std::exception& e) {
        reportCallbackFailure(component, hook, e);
    }
}

}  // namespace rs::detail
