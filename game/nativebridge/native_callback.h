#pragma once
// The proxy the Java SDK reports ad results through: it implements the Java interface
// "com.qn.Interface.NativeCallback" (one method, onResult(int)). The Java side may call it on any
// thread and any number of times; each valid result is queued and handed to callbackAction on
// the engine's main thread at the start of the next frame (see MainThreadResults).
//
// Create it with std::make_shared (the bridge does): a queued result keeps its proxy alive until
// it is delivered, and callbackAction is only ever read on the main thread.
#include <memory>

#include "game/nativebridge/qn_sdk.h"
#include "platform/javabridge/javabridge.h"

namespace game {

class NativeCallback : public rs::JavaProxy, public std::enable_shared_from_this<NativeCallback> {
public:
    static constexpr const char* InterfaceName = "com.qn.Interface.NativeCallback";

    NativeCallback();

    // The caller's result handler (empty: results are dropped). Main thread only.
    QN::AdHandler callbackAction;

    void setListener(QN::AdHandler handler) { callbackAction = std::move(handler); }
    // A result from the Java side, any thread: values 0..4 are queued for the handler, any other
    // value is dropped. The handler is looked up when the result is delivered.
    void onResult(int adState);

    void invoke(const std::string& method, int arg) override;
};

}  // namespace game
