#include "game/nativebridge/qn_sdk.h"

#include <memory>

#include "game/nativebridge/native_callback.h"
#include "platform/javabridge/javabridge.h"

namespace game::QN {
namespace {

// A show operation with a result: the handler rides on a fresh proxy passed as the only
// argument. When the call cannot be made (off Android, or the Java side failed: the backend has
// logged it), the handler hears ERROR at once, as off Android.
// The callers move their handler in; the proxy keeps a copy and this one answers when the call
// cannot be made.
void showWithHandler(const char* method, AdHandler handler) {  // NOLINT(performance-unnecessary-value-param)
    rs::JavaBridge& bridge = rs::javaBridge();
    if (bridge.isAndroid()) {
        auto callback = std::make_shared<NativeCallback>();
        callback->callbackAction = handler;
        if (rs::JavaObjectPtr proxy = bridge.createProxy(callback))
            if (bridge.callStaticVoid(Sdk::JavaClass, method, {proxy})) return;
    }
    if (handler) handler(ERROR);
}

void callPlain(const char* method) {
    rs::JavaBridge& bridge = rs::javaBridge();
    if (bridge.isAndroid()) bridge.callStaticVoid(Sdk::JavaClass, method, {});
}

}  // namespace

void Sdk::showBanner() {
    showBanner(AdHandler{});
}
void Sdk::showBanner(AdHandler handler) {
    showWithHandler("showBanner", std::move(handler));
}
void Sdk::hideBanner() {
    callPlain("hideBanner");
}
void Sdk::showInter() {
    showInter(AdHandler{});
}
void Sdk::showInter(AdHandler handler) {
    showWithHandler("showInter", std::move(handler));
}
void Sdk::hideInter() {
    callPlain("hideInter");
}
void Sdk::showInterVideo() {
    showInterVideo(AdHandler{});
}
void Sdk::showInterVideo(AdHandler handler) {
    showWithHandler("showInterVideo", std::move(handler));
}
void Sdk::showVideo(AdHandler handler) {
    showWithHandler("showVideo", std::move(handler));
}
void Sdk::showPrivacy() {
    callPlain("showPrivacy");
}
void Sdk::showMoreGame() {
    callPlain("jumpLeisureSubject");
}

Channel Sdk::channelFromJava(int value) {
    switch (value) {
        case MI:
            return MI;
        case OPPO:
            return OPPO;
        default:
            return NO;
    }
}

Channel Sdk::getChannel() {
    rs::JavaBridge& bridge = rs::javaBridge();
    if (!bridge.isAndroid()) return NO;
    std::optional<int> value = bridge.callStaticInt(JavaClass, "getChannel", {});
    return value ? channelFromJava(*value) : NO;
}

std::string Sdk::getServiceEmail() {
    rs::JavaBridge& bridge = rs::javaBridge();
    if (!bridge.isAndroid()) return {};
    return bridge.callStaticString(JavaClass, "getServiceEmail", {}).value_or(std::string());
}

}  // namespace game::QN
