// Results reported by the Java side on other threads reach their handlers on the main thread, at
// the start of the next frame, through the bridge module.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fake_java_bridge.h"
#include "game/nativebridge/main_thread_results.h"
#include "game/nativebridge/native_callback.h"
#include "game/nativebridge/qn_sdk.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "support/temp_content.h"
#include "support/test_engine.h"

using game::QN::AdState;
using game::QN::Sdk;
namespace QN = game::QN;

namespace {

// Reads in its update what a result handler wrote to stored settings this frame.
class BridgeProbe : public rs::Component {
public:
    // The default -1 means no result has been stored yet, so each entry shows whether the handler
    // ran before this update.
    void update() override { seenInUpdate.push_back(engine().settings().getInt("ProbeResult", -1)); }
    std::vector<int> seenInUpdate;
};
// The ordering test's scene text creates the probe by this string, so the two must match.
RS_COMPONENT(BridgeProbe, "BridgeProbe") {}

// Records each state with the thread that delivered it. The handler captures this object by
// address, so a Heard must outlive every delivery that can still reach it.
struct Heard {
    std::vector<AdState> states;
    std::vector<std::thread::id> threads;
    QN::AdHandler handler() {
        return [this](AdState s) {
            states.push_back(s);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

// Gives null both when nothing was called and when the last call carried no proxy, so callers
// check the result before relying on it.
std::shared_ptr<rs::JavaProxy> lastProxy(bridgetest::FakeJavaBridge& java) {
    return java.calls.empty() ? nullptr : java.calls.back().proxy;
}

// The Java side reporting from one of its own threads.
void reportFromWorker(const std::shared_ptr<rs::JavaProxy>& proxy, std::vector<int> values) {
    // Capturing by reference is sound only because the thread is joined before this function
    // returns.
    std::thread worker([&] {
        for (int v : values) proxy->invoke("onResult", v);
    });
    // After the join every report has been made, in the order of the values, so the checks that
    // follow do not depend on timing.
    worker.join();
}

}  // namespace

TEST(BridgeHandoff, AResultFromAJavaThreadReachesTheHandlerOnTheMainThreadAtTheNextFrame) {
    // The fake is declared before the engine, so it is destroyed after it and the engine never
    // outlives the installed bridge.
    bridgetest::ScopedFakeBridge java;
    rstest::TestEngine te;
    Heard heard;
    Sdk::showInter(heard.handler());
    auto proxy = lastProxy(*java.fake);
    ASSERT_TRUE(proxy);

    reportFromWorker(proxy, {QN::CLOSE});
    EXPECT_TRUE(heard.states.empty()) << "handed over, not called on the reporting thread";
    te.frames(1);
    EXPECT_EQ(heard.states, std::vector<AdState>{QN::CLOSE});
    EXPECT_EQ(heard.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    te.frames(2);
    EXPECT_EQ(heard.states.size(), 1u) << "delivered once";
}

// The first frame has no result and the probe notes -1. The second starts with SUCC pending; if
// results were handled after the updates, the probe would note -1 again.
TEST(BridgeHandoff, ResultsAreHandledBeforeAnyComponentUpdatesInThatFrame) {
    bridgetest::ScopedFakeBridge java;
    rstest::TestEngine te;
    te.loadScene(R"({"entities": [{"name": "Probe", "components": [{"type": "BridgeProbe"}]}]})");
    rs::Engine& engine = te.engine();
    Sdk::showVideo([&engine](AdState s) { engine.settings().setInt("ProbeResult", s); });
    te.frames(1);
    reportFromWorker(lastProxy(*java.fake), {QN::SUCC});
    te.frames(1);
    auto* probe = engine.findObjectOfType<BridgeProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->seenInUpdate, (std::vector<int>{-1, QN::SUCC}));
}

// Nine values go in and five come out: 7, -1, 5 and 1000 are dropped without disturbing the order
// of the others.
TEST(BridgeHandoff, OnlyTheFiveAdStatesAreDeliveredInTheOrderReported) {
    bridgetest::ScopedFakeBridge java;
    rstest::TestEngine te;
    Heard heard;
    Sdk::showVideo(heard.handler());
    reportFromWorker(lastProxy(*java.fake),
                     {7, QN::SHOW, -1, QN::CLICK, 5, QN::ERROR, QN::SUCC, 1000, QN::CLOSE});
    te.frames(1);
    EXPECT_EQ(heard.states, (std::vector<AdState>{QN::SHOW, QN::CLICK, QN::ERROR, QN::SUCC, QN::CLOSE}));
}

TEST(BridgeHandoff, AProxyWithoutAHandlerAndOtherInterfaceMethodsDoNothing) {
    bridgetest::ScopedFakeBridge java;
    rstest::TestEngine te;
    Sdk::showBanner();
    auto proxy = lastProxy(*java.fake);
    ASSERT_TRUE(proxy);
    reportFromWorker(proxy, {QN::SUCC});
    // This runs on the main thread with a method name other than onResult, and must be ignored
    // rather than fail.
    proxy->invoke("somethingElse", 1);
    te.frames(1);

    // A handler set later through setListener hears the results reported from then on.
    Heard heard;
    // The cast relies on the Sdk passing a NativeCallback as its proxy. The listener is attached
    // to the same object Java already holds, so no new call is needed.
    static_cast<game::NativeCallback&>(*proxy).setListener(heard.handler());
    // The value is a valid state on purpose. If the method name were not checked, two SUCC entries
    // would be heard below instead of one.
    proxy->invoke("somethingElse", QN::SUCC);
    reportFromWorker(proxy, {QN::SUCC});
    te.frames(1);
    EXPECT_EQ(heard.states, std::vector<AdState>{QN::SUCC});
}

TEST(BridgeHandoff, AHandlerMayLoadASceneAndAskForAnotherAdWhoseResultComesAFrameLater) {
    bridgetest::ScopedFakeBridge java;
    // An empty "Menu": the game's own menu asks for ads of its own when it starts.
    rstest::TempContent content({"Menu"});
    rstest::TestEngine te({.contentDir = content.dir()});
    te.loadScene(R"({"entities": []})", "Start");
    rs::Engine& engine = te.engine();
    Heard banner;
    Sdk::showInter([&](AdState s) {
        if (s != QN::CLOSE) return;
        engine.scenes().load("Menu");
        Sdk::showBanner(banner.handler());
    });
    auto inter = lastProxy(*java.fake);
    reportFromWorker(inter, {QN::CLOSE});
    te.frames(1);
    EXPECT_EQ(engine.scenes().activeName(), "Menu");
    ASSERT_EQ(java->calls.back().method, "showBanner");
    auto bannerProxy = lastProxy(*java.fake);
    // Each request has its own proxy, which is what keeps the banner's result away from the
    // interstitial's handler.
    ASSERT_NE(bannerProxy, inter);
    reportFromWorker(bannerProxy, {QN::SHOW});
    EXPECT_TRUE(banner.states.empty());
    te.frames(1);
    EXPECT_EQ(banner.states, std::vector<AdState>{QN::SHOW});
}

TEST(BridgeHandoff, ResultsStillPendingWhenTheLastEngineGoesAreDropped) {
    bridgetest::ScopedFakeBridge java;
    Heard heard;
    std::shared_ptr<rs::JavaProxy> proxy;
    {
        rstest::TestEngine te;
        ASSERT_NE(te->module<game::NativeBridgeModule>(), nullptr);
        Sdk::showVideo(heard.handler());
        proxy = lastProxy(*java.fake);
        reportFromWorker(proxy, {QN::SUCC});
        // The count is static, not held by an engine, so it can still be read after this scope has
        // destroyed the engine.
        EXPECT_EQ(game::MainThreadResults::pending(), 1u);
    }
    EXPECT_EQ(game::MainThreadResults::pending(), 0u);
    // A second engine runs a frame to show that the old result is gone, not merely waiting for the
    // next engine to deliver it.
    rstest::TestEngine next;
    next.frames(1);
    EXPECT_TRUE(heard.states.empty());
}
