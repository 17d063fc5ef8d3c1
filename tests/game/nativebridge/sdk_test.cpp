// QN::Sdk against its answers off Android and against a recording Java side.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fake_java_bridge.h"
#include "game/nativebridge/main_thread_results.h"
#include "game/nativebridge/native_callback.h"
#include "game/nativebridge/qn_sdk.h"

using game::QN::AdHandler;
using game::QN::AdState;
using game::QN::Sdk;
namespace QN = game::QN;

namespace {

// Runs the Sdk's operations from two tables, one for calls given a handler and one for calls
// without, so that each rule is checked on every row. The fake bridge decides whether the platform
// counts as Android and which step fails, and its call list shows what reached Java. No engine
// runs here, so a handler is heard only if the Sdk calls it directly or a test calls the action
// stored on the proxy.
struct HandlerOp {
    const char* name;  // the Java method it calls
    std::function<void(AdHandler)> run;
};
// The off-Android, proxy and failure tests all loop over this table, so an operation added here is
// covered by the three of them.
const std::vector<HandlerOp> kHandlerOps = {
    {"showBanner", [](AdHandler h) { Sdk::showBanner(std::move(h)); }},
    {"showInter", [](AdHandler h) { Sdk::showInter(std::move(h)); }},
    {"showInterVideo", [](AdHandler h) { Sdk::showInterVideo(std::move(h)); }},
    {"showVideo", [](AdHandler h) { Sdk::showVideo(std::move(h)); }},
};

// An operation called without a handler. passesProxy says whether Java is still given a callback
// object in that case.
struct PlainOp {
    const char* javaMethod;
    bool passesProxy;
    std::function<void()> run;
};
// The Java name is not always the Sdk's own: showMoreGame calls jumpLeisureSubject, so a rename on
// one side must leave the other alone.
const std::vector<PlainOp> kPlainOps = {
    {"showBanner", true, [] { Sdk::showBanner(); }},
    {"hideBanner", false, [] { Sdk::hideBanner(); }},
    {"showInter", true, [] { Sdk::showInter(); }},
    {"hideInter", false, [] { Sdk::hideInter(); }},
    {"showInterVideo", true, [] { Sdk::showInterVideo(); }},
    {"showPrivacy", false, [] { Sdk::showPrivacy(); }},
    {"jumpLeisureSubject", false, [] { Sdk::showMoreGame(); }},
    {"getChannel", false, [] { Sdk::getChannel(); }},
    {"getServiceEmail", false, [] { Sdk::getServiceEmail(); }},
};

class SdkTest : public ::testing::Test {
protected:
    // The pending results are static and no engine is here to deliver them, so a leftover would be
    // counted by a later test.
    void TearDown() override { game::MainThreadResults::clear(); }
};

}  // namespace

TEST_F(SdkTest, OffAndroidHandlersHearErrorBeforeTheCallReturnsAndJavaIsNeverTouched) {
    bridgetest::ScopedFakeBridge java;
    java->android = false;
    for (const HandlerOp& op : kHandlerOps) {
        // The list is read straight after the operation returns, so an error delivered any later
        // would leave it empty and fail the test.
        std::vector<AdState> heard;
        op.run([&](AdState s) { heard.push_back(s); });
        EXPECT_EQ(heard, std::vector<AdState>{QN::ERROR}) << op.name;
    }
    for (const PlainOp& op : kPlainOps) op.run();
    // Calling an empty std::function throws, so each operation has to test its handler before
    // reporting the error.
    for (const HandlerOp& op : kHandlerOps) op.run(AdHandler{});  // absent handler: nothing
    EXPECT_EQ(Sdk::getChannel(), QN::NO);
    EXPECT_EQ(Sdk::getServiceEmail(), "");
    EXPECT_TRUE(java->calls.empty());
    // Nothing is pending because the error went straight to the handler and was not queued for a
    // later frame.
    EXPECT_EQ(game::MainThreadResults::pending(), 0u);
}

// No fake is installed here, so this covers the backend that is in place by default, which
// ScopedFakeBridge also restores when it ends.
TEST_F(SdkTest, TheDesktopBackendIsNotAndroid) {
    EXPECT_FALSE(rs::javaBridge().isAndroid());
    std::vector<AdState> heard;
    Sdk::showVideo([&](AdState s) { heard.push_back(s); });
    EXPECT_EQ(heard, std::vector<AdState>{QN::ERROR});
    EXPECT_EQ(Sdk::getChannel(), QN::NO);
    EXPECT_EQ(Sdk::getServiceEmail(), "");
}

TEST_F(SdkTest, OnAndroidEachOperationCallsItsJavaMethodWithTheProxyOrNothing) {
    bridgetest::ScopedFakeBridge java;
    for (const PlainOp& op : kPlainOps) {
        // Clearing before each row makes a size of one mean exactly one Java call for this
        // operation.
        java->calls.clear();
        op.run();
        ASSERT_EQ(java->calls.size(), 1u) << op.javaMethod;
        const bridgetest::FakeCall& call = java->calls[0];
        EXPECT_EQ(call.className, "dir.oz.izez_irar.URAduzer");
        EXPECT_EQ(call.method, op.javaMethod);
        if (op.passesProxy) {
            EXPECT_EQ(call.argTypes, std::vector<std::string>{"com.qn.Interface.NativeCallback"})
                << op.javaMethod;
            // The cast gives null for a missing proxy as well as for one of another type, so the
            // next check covers both.
            auto* cb = dynamic_cast<game::NativeCallback*>(call.proxy.get());
            ASSERT_NE(cb, nullptr);
            EXPECT_FALSE(cb->callbackAction) << "no handler was given";
        } else {
            EXPECT_TRUE(call.argTypes.empty()) << op.javaMethod;
        }
    }
}

TEST_F(SdkTest, OnAndroidTheHandlerRidesOnTheProxyAndIsNotCalledByTheBridge) {
    bridgetest::ScopedFakeBridge java;
    for (const HandlerOp& op : kHandlerOps) {
        java->calls.clear();
        int heard = 0;
        op.run([&](AdState) { ++heard; });
        ASSERT_EQ(java->calls.size(), 1u);
        EXPECT_EQ(java->calls[0].method, op.name);
        auto* cb = dynamic_cast<game::NativeCallback*>(java->calls[0].proxy.get());
        ASSERT_NE(cb, nullptr) << op.name;
        EXPECT_EQ(heard, 0) << op.name;
        ASSERT_TRUE(cb->callbackAction);
        // Calling the action directly skips invoke and its queue, which is why the count rises
        // without a frame.
        cb->callbackAction(QN::SUCC);
        EXPECT_EQ(heard, 1) << op.name;
    }
}

TEST_F(SdkTest, WhenJavaFailsTheOperationsAnswerAsOffAndroid) {
    struct Case {
        const char* what;
        bool failCalls, failProxies;
    };
    // The two failures strike at different points: a missing proxy stops the operation before Java
    // can be given a callback, while a failed call happens with the proxy already made. The
    // handler must hear one ERROR either way.
    for (Case c : {Case{"the call throws", true, false}, Case{"no proxy can be made", false, true}}) {
        bridgetest::ScopedFakeBridge java;
        java->failCalls = c.failCalls;
        java->failProxies = c.failProxies;
        // Usable answers are set on purpose. A 2 would otherwise read as OPPO, so NO below can
        // only come from the failed call.
        java->intAnswer = 2;
        java->stringAnswer = "help@example.com";
        for (const HandlerOp& op : kHandlerOps) {
            std::vector<AdState> heard;
            op.run([&](AdState s) { heard.push_back(s); });
            EXPECT_EQ(heard, std::vector<AdState>{QN::ERROR}) << op.name << ": " << c.what;
        }
        // Neither of these two passes a proxy, so failing to make one does not affect them and
        // they are checked only when calls fail.
        if (c.failCalls) {
            EXPECT_EQ(Sdk::getChannel(), QN::NO);
            EXPECT_EQ(Sdk::getServiceEmail(), "");
        }
    }
}

TEST_F(SdkTest, ChannelNumbersMapOneToMiTwoToOppoAndEverythingElseToNo) {
    bridgetest::ScopedFakeBridge java;
    // Besides the two known numbers, the cases take the neighbours 0 and 3, a negative and a very
    // large value, so a range test or an unchecked cast to the enum would be caught.
    const std::vector<std::pair<int, QN::Channel>> cases = {{1, QN::MI}, {2, QN::OPPO}, {0, QN::NO},
                                                            {3, QN::NO}, {-1, QN::NO},  {1 << 30, QN::NO}};
    for (auto [java_value, expected] : cases) {
        java->intAnswer = java_value;
        EXPECT_EQ(Sdk::getChannel(), expected) << java_value;
    }
}

TEST_F(SdkTest, ServiceEmailIsTheJavaStringWithNullAndEmptyAsEmpty) {
    bridgetest::ScopedFakeBridge java;
    // The nullopt row is the answer for a Java null, which callers must not be able to tell from
    // an empty string.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"support@example.com", "support@example.com"}, {"", ""}, {std::nullopt, ""}};
    for (const auto& [answer, expected] : cases) {
        java->stringAnswer = answer;
        EXPECT_EQ(Sdk::getServiceEmail(), expected);
    }
}
