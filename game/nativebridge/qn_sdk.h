#pragma once
// The game's side of the native ad and services SDK. Every operation is a static call of the Java
// class "dir.oz.izez_irar.URAduzer" through the platform's Java bridge; ad results come back
// through a NativeCallback proxy and reach the handler on the main thread at the start of the
// next frame. Off Android nothing touches Java and each operation answers at once: handlers get
// ERROR before the call returns, the channel is NO and the e-mail address is empty.
#include <functional>
#include <string>

namespace game::QN {

// Result of an ad request, as the Java side reports it.
enum AdState : int {
    ERROR = 0,  // no ad was shown (also the answer off Android)
    SUCC = 1,   // watched to the end: the only value that grants a reward
    SHOW = 2,
    CLOSE = 3,
    CLICK = 4,
};

// The store the build was distributed through.
enum Channel : int {
    NO = 0,
    MI = 1,
    OPPO = 2,
};

using AdHandler = std::function<void(AdState)>;  // empty: no handler

// Stateless: no Java handle is kept between calls.
class Sdk {
public:
    static constexpr const char* JavaClass = "dir.oz.izez_irar.URAduzer";

    static void showBanner();
    static void showBanner(AdHandler handler);
    static void hideBanner();
    static void showInter();
    static void showInter(AdHandler handler);
    static void hideInter();
    static void showInterVideo();
    static void showInterVideo(AdHandler handler);
    static void showVideo(AdHandler handler);
    static void showPrivacy();
    static void showMoreGame();  // Java "jumpLeisureSubject"
    static Channel getChannel();
    static std::string getServiceEmail();

    // Maps the Java channel number: 1 MI, 2 OPPO, anything else NO.
    static Channel channelFromJava(int value);

    Sdk() = default;  // nothing creates one; every operation is static
};

}  // namespace game::QN
