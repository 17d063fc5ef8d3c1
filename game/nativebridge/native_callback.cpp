/*
 * Turns the integer reported by the Java side into a queued delivery: invoke matches the method
 * name, onResult checks the value, and the queued lambda calls the handler later on the main
 * thread.
 */
#include "game/nativebridge/native_callback.h"

#include "game/nativebridge/main_thread_results.h"

namespace game {

NativeCallback::NativeCallback() : rs::JavaProxy(InterfaceName) {}

void NativeCallback::onResult(int adState) {
    static constexpr QN::AdState kStates[] = {QN::ERROR, QN::SUCC, QN::SHOW, QN::CLOSE, QN::CLICK};
    for (QN::AdState state : kStates) {
        // A value such as 7 matches no state, so the loop ends with nothing posted.
        if (adState != state) continue;
        // Not owned by a shared_ptr: nothing could keep it alive until delivery.
        std::shared_ptr<NativeCallback> self = weak_from_this().lock();
        if (!self) return;
        MainThreadResults::post([self = std::move(self), state] {
            if (self->callbackAction) self->callbackAction(state);
        });
        return;
    }
}

void NativeCallback::invoke(const std::string& method, int arg) {
    if (method == "onResult") onResult(arg);
}

}  // namespace game
