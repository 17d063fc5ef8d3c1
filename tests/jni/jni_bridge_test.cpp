// The native SDK bridge over the JNI backend, against the machine's JVM embedded in this program
// (started once, with -Xcheck:jni) and Java test doubles of the SDK class and its callback
// interface.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "game/nativebridge/qn_sdk.h"
#include "platform/backend/jni/embedded_jvm.h"
#include "platform/core/engine.h"
#include "platform/javabridge/javabridge.h"
#include "support/test_engine.h"

using game::QN::AdHandler;
using game::QN::AdState;
using game::QN::Sdk;
namespace QN = game::QN;

namespace {

// The same Java class answers the SDK calls and offers the test controls, so one name serves both
// the checks and the steering.
constexpr const char* kDouble = "dir.oz.izez_irar.URAduzer";

// Reading the recorded calls also empties the record, so one test step does not see the calls of
// the step before. A failed bridge call shows up as "<failed>" in the comparison.
std::string takeCalls() {
    return rs::javaBridge().callStaticString(kDouble, "takeCalls", {}).value_or("<failed>");
}
// A failed assertion here leaves this helper, not the test that called it, which runs on with the
// double in its earlier state.
void control(const char* method, rs::JavaArgs args = {}) {
    ASSERT_TRUE(rs::javaBridge().callStaticVoid(kDouble, method, args)) << method;
}

// Collects what a handler hears. The two vectors grow together and have no lock, so they rely on
// results arriving on the main thread.
struct Heard {
    std::vector<AdState> states;
    std::vector<std::thread::id> threads;
    // The handler captures this object by address, so a Heard must stay in place for as long as a
    // result may still reach it.
    AdHandler handler() {
        return [this](AdState s) {
            states.push_back(s);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

class JniBridgeTest : public ::testing::Test {
protected:
    // The JVM outlives the single test, and the double's settings with it, so they are reset here.
    // The bridge goes in first because control() and takeCalls() run through it; the final
    // takeCalls() throws away calls left over from earlier.
    void SetUp() override {
        std::string error;
        auto bridge = rs::jni::makeEmbeddedJvmBridge(&error);
        ASSERT_TRUE(bridge) << error;
        rs::setJavaBridge(std::move(bridge));
        control("failIn", {std::string()});
        control("setChannel", {0});
        control("setEmail", {std::string()});
        takeCalls();
    }
    // Runs before the fixture's members are destroyed, so the bridge goes while the engine in te
    // still exists.
    void TearDown() override { rs::setJavaBridge(nullptr); }

    // The count covers the engine's whole log, so a test compares it with zero or with a value
    // read just before its call.
    size_t errorLines() { return te.engine().log().count(rs::LogLevel::Error); }
    // Gives the newest line of whatever level, so read it directly after the call that should have
    // logged.
    std::string lastLogLine() {
        const auto& lines = te.engine().log().lines();
        return lines.empty() ? "" : lines.back().text;
    }

    rstest::TestEngine te;
};

}  // namespace

TEST_F(JniBridgeTest, TheJniBackendIsTheAndroidPath) {
    EXPECT_TRUE(rs::javaBridge().isAndroid());
}

TEST_F(JniBridgeTest, EachOperationCallsItsJavaMethodWithTheProxyOrNoArgument) {
    struct Case {
        std::function<void()> run;
        const char* javaSaw;
    };
    AdHandler ignore = [](AdState) {};
    // Operations that report a result hand Java a proxy even when the caller gives no handler or
    // an empty one, so the Java side need not expect null.
    const std::vector<Case> cases = {
        {[] { Sdk::showBanner(); }, "showBanner(proxy)"},
        {[&] { Sdk::showBanner(ignore); }, "showBanner(proxy)"},
        {[] { Sdk::hideBanner(); }, "hideBanner()"},
        {[] { Sdk::showInter(); }, "showInter(proxy)"},
        {[&] { Sdk::showInter(ignore); }, "showInter(proxy)"},
        {[] { Sdk::hideInter(); }, "hideInter()"},
        {[] { Sdk::showInterVideo(); }, "showInterVideo(proxy)"},
        {[&] { Sdk::showInterVideo(ignore); }, "showInterVideo(proxy)"},
        {[&] { Sdk::showVideo(ignore); }, "showVideo(proxy)"},
        {[&] { Sdk::showVideo(AdHandler{}); }, "showVideo(proxy)"},
        {[] { Sdk::showPrivacy(); }, "showPrivacy()"},
        {[] { Sdk::showMoreGame(); }, "jumpLeisureSubject()"},
        {[] { Sdk::getChannel(); }, "getChannel()"},
        {[] { Sdk::getServiceEmail(); }, "getServiceEmail()"},
    };
    for (const Case& c : cases) {
        c.run();
        // The exact match also proves that the operation made no second call, and it clears the
        // record for the next case.
        EXPECT_EQ(takeCalls(), c.javaSaw);
    }
    EXPECT_EQ(errorLines(), 0u) << lastLogLine();
}

TEST_F(JniBridgeTest, JavaSeesAProxyWithIdentityObjectMethods) {
    // Gives Java a proxy to hold; describeLast then examines the latest one it was given.
    Sdk::showInter();
    EXPECT_EQ(rs::javaBridge().callStaticString(kDouble, "describeLast", {}),
              "toString ok|hashCode ok|equals self|not equal to other");
}

TEST_F(JniBridgeTest, AResultReportedOnAJavaThreadReachesTheHandlerOnTheMainThreadAtTheNextFrame) {
    Heard heard;
    Sdk::showVideo(heard.handler());
    // One frame is enough below only if the report is already queued when this call returns. The
    // empty list after it shows that the handler did not run on the Java thread.
    control("reportOnWorker", {int(QN::SUCC)});
    EXPECT_TRUE(heard.states.empty());
    te.frames(1);
    EXPECT_EQ(heard.states, std::vector<AdState>{QN::SUCC});
    EXPECT_EQ(heard.threads, std::vector<std::thread::id>{std::this_thread::get_id()});

    // Reported on the main thread from inside a Java call: still handed to the next frame.
    control("reportHere", {int(QN::CLOSE)});
    // Still one entry: being on the main thread already is no shortcut, so a handler does not run
    // in the middle of a Java call.
    EXPECT_EQ(heard.states.size(), 1u);
    te.frames(1);
    EXPECT_EQ(heard.states, (std::vector<AdState>{QN::SUCC, QN::CLOSE}));
}

TEST_F(JniBridgeTest, ValuesOutsideTheAdStatesAreDropped) {
    Heard heard;
    Sdk::showInter(heard.handler());
    // A value wrongly let through would stand before CLOSE in the list. CLOSE itself shows that
    // dropped values do not use up the handler.
    for (int v : {7, -1, 5}) control("reportOnWorker", {v});
    control("reportOnWorker", {int(QN::CLOSE)});
    te.frames(1);
    EXPECT_EQ(heard.states, std::vector<AdState>{QN::CLOSE});
}

TEST_F(JniBridgeTest, TheChannelAndEmailAnswersAreConverted) {
    // 3 and 0 both become NO, so a number without a channel of its own falls back to it.
    const std::vector<std::pair<int, QN::Channel>> channels = {
        {1, QN::MI}, {2, QN::OPPO}, {3, QN::NO}, {0, QN::NO}};
    for (auto [value, expected] : channels) {
        control("setChannel", {value});
        EXPECT_EQ(Sdk::getChannel(), expected) << value;
    }
    struct Email {
        std::function<void()> set;
        std::string expected;
    };
    // A null Java string and an empty one both come back as "", so callers cannot tell them apart.
    const std::vector<Email> emails = {
        {[] { control("setEmail", {std::string("support@example.com")}); }, "support@example.com"},
        {[] { control("setEmail", {std::string()}); }, ""},
        {[] { control("setNullEmail"); }, ""},
    };
    for (const Email& e : emails) {
        e.set();
        EXPECT_EQ(Sdk::getServiceEmail(), e.expected);
    }
    EXPECT_EQ(errorLines(), 0u) << lastLogLine();
}

TEST_F(JniBridgeTest, AJavaExceptionIsClearedLoggedOnceAndAnsweredAsOffAndroid) {
    // Both answers differ from the fallbacks NO and "", so a fallback seen below cannot have come
    // from the double.
    control("setChannel", {2});
    control("setEmail", {std::string("support@example.com")});
    struct Case {
        const char* javaMethod;
        std::function<void()> run;  // checks the off-Android answer
    };
    const std::vector<Case> cases = {
        {"showVideo",
         [] {
             // No frame runs before the check, so ERROR has to arrive inside showVideo itself,
             // unlike a result reported by Java.
             Heard heard;
             Sdk::showVideo(heard.handler());
             EXPECT_EQ(heard.states, std::vector<AdState>{QN::ERROR}) << "at once, before returning";
         }},
        {"showPrivacy", [] { Sdk::showPrivacy(); }},
        {"getChannel", [] { EXPECT_EQ(Sdk::getChannel(), QN::NO); }},
        {"getServiceEmail", [] { EXPECT_EQ(Sdk::getServiceEmail(), ""); }},
    };
    for (const Case& c : cases) {
        control("failIn", {std::string(c.javaMethod)});
        // Read after arming the failure, so that the difference belongs to the tested call alone.
        size_t before = errorLines();
        c.run();
        EXPECT_EQ(errorLines(), before + 1) << c.javaMethod;
        EXPECT_NE(lastLogLine().find(std::string("URAduzer.") + c.javaMethod), std::string::npos)
            << lastLogLine();
        EXPECT_NE(lastLogLine().find("java.lang.IllegalStateException"), std::string::npos) << lastLogLine();
    }
    // An empty name disarms the failure. Getting OPPO, the 2 set at the top, also shows that no
    // exception was left pending, since JNI forbids most calls while one is.
    control("failIn", {std::string()});
    EXPECT_EQ(Sdk::getChannel(), QN::OPPO) << "the next call works again";
}

TEST_F(JniBridgeTest, MissingClassesMethodsAndInterfacesFailWithOneLine) {
    struct Probe final : rs::JavaProxy {
        Probe() : rs::JavaProxy("no.such.Interface") {}
        void invoke(const std::string&, int) override {}
    };
    rs::JavaBridge& bridge = rs::javaBridge();
    // The text on the left must appear in the logged line. getChannel does exist, but without
    // parameters: the lookup goes by signature, so passing a string finds nothing, and the line
    // shows the signature that was tried.
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"no.such.Type", [&] { return bridge.callStaticVoid("no.such.Type", "run", {}); }},
        {"noSuchMethod", [&] { return bridge.callStaticInt(kDouble, "noSuchMethod", {1}).has_value(); }},
        {"getChannel(Ljava/lang/String;)",
         [&] { return bridge.callStaticInt(kDouble, "getChannel", {std::string("x")}).has_value(); }},
        {"no.such.Interface", [&] { return bridge.createProxy(std::make_shared<Probe>()) != nullptr; }},
    };
    for (const auto& [what, call] : cases) {
        size_t before = errorLines();
        EXPECT_FALSE(call()) << what;
        EXPECT_EQ(errorLines(), before + 1) << what;
        EXPECT_NE(lastLogLine().find(what), std::string::npos) << lastLogLine();
    }
}

TEST_F(JniBridgeTest, AProxyForwardsMethodAndIntAndLivesAsLongAsJavaHoldsIt) {
    // invoke runs directly on the reporting thread, which may be a Java one, hence the mutex
    // around the list.
    struct Recorder final : rs::JavaProxy {
        Recorder() : rs::JavaProxy("com.qn.Interface.NativeCallback") {}
        void invoke(const std::string& method, int arg) override {
            std::lock_guard lock(mutex);
            seen.push_back(method + "(" + std::to_string(arg) + ")");
        }
        std::mutex mutex;
        std::vector<std::string> seen;
    };
    rs::JavaBridge& bridge = rs::javaBridge();
    auto recorder = std::make_shared<Recorder>();
    std::weak_ptr<Recorder> watch = recorder;
    rs::JavaObjectPtr object = bridge.createProxy(recorder);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->javaType(), "com.qn.Interface.NativeCallback");
    ASSERT_TRUE(bridge.callStaticVoid(kDouble, "showBanner", {object}));
    // With both C++ references gone, what keeps the recorder alive is the proxy held on the Java
    // side.
    object.reset();
    recorder.reset();

    // The proxy passes on 42 and -3 unchanged and without a frame; dropping unknown values and
    // waiting for the next frame belong to the Sdk layer above.
    control("reportOnWorker", {42});
    control("reportHere", {-3});
    ASSERT_FALSE(watch.expired()) << "Java still holds the proxy";
    EXPECT_EQ(watch.lock()->seen, (std::vector<std::string>{"onResult(42)", "onResult(-3)"}));

    // A garbage collection can be requested but not forced, so this tries up to 20 times and stops
    // once the recorder is gone.
    for (int attempt = 0; attempt < 20 && !watch.expired(); ++attempt) {
        control("forgetAndCollect");
        takeCalls();  // the release finishes on the main thread, at the next bridge call
    }
    EXPECT_TRUE(watch.expired()) << "released once Java let go of it";
}

// The JVM starts once, before the tests, because a process cannot hold a second one; the fixture
// then makes a new bridge to it for each test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rs::jni::EmbeddedJvmOptions options;
    std::stringstream path(RS_JNI_TEST_CLASSPATH);
    // The class path is split at colons, so "a.jar:b" gives the two entries "a.jar" and "b".
    for (std::string part; std::getline(path, part, ':');) options.classPath.push_back(part);
    options.checkJni = true;
    std::string error;
    if (!rs::jni::startEmbeddedJvm(options, &error)) {
        std::fprintf(stderr, "cannot start the Java VM: %s\n", error.c_str());
        return 1;
    }
    int result = RUN_ALL_TESTS();
    // -Xcheck:jni reports misuse as printed warnings, not as failures: make them fail the run.
    for (const std::string& line : rs::jni::embeddedJvmMessages()) {
        if (line.find("WARNING") == std::string::npos) continue;
        std::fprintf(stderr, "JVM reported: %s\n", line.c_str());
        result = 1;
    }
    rs::setJavaBridge(nullptr);
    return result;
}
