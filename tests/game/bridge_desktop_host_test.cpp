// The desktop stand-in for the Android host, reached through the same bridge operations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/ad_sponsor.h"
#include "bridge/desktop_host.h"
#include "bridge/host_call.h"
#include "bridge/kestro.h"
#include "bridge/kestro_native_jni.h"
#include "eng/director.h"
#include "eng/trace.h"

namespace {

// Each test starts without a Java VM, with a fresh director and an empty trace, and installs the
// host it needs itself. Calls then go in through Kestro, AdSponsor, KestroNativeJNI or
// bridge::hostCall, and the effect is read back from the return value, the trace,
// desktopHostState() or desktopHostOverlay(). The host is global, so TearDown uninstalls it to
// keep one test's options out of the next.
class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        bridge::setJavaVM(nullptr);
        eng::Director::get().reset();
        // Surface and design size fix the pixel conversion the icon checks rely on: 1080 / 768 =
        // 1.40625 across and 1920 / 1024 = 1.875 down.
        eng::Director::get().setSurfaceSize({1080, 1920});
        eng::Director::get().setDesignSize({768, 1024});
        eng::Trace::get().clear();
    }
    void TearDown() override { uninstallDesktopHost(); }

    // Sixty steps make one second of virtual time, so delays can be checked to the frame without
    // waiting.
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::get().step(1.0 / 60.0);
    }

    static std::vector<nlohmann::json> hostEvents() {
        std::vector<nlohmann::json> out;
        for (const std::string& line : eng::Trace::get().lines()) {
            // With exceptions turned off, a line that is not JSON comes back discarded and is
            // skipped instead of ending the test.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("ev", "") == "host") out.push_back(std::move(j));
        }
        return out;
    }
};

TEST_F(DesktopHost, InterstitialBecomesReadyAfterItsDelayInVirtualTime) {
    runFrames(30);  // the clock starts at install, not at program start
    installDesktopHost({.interstitialAfter = 3});
    // 3 s is 180 frames: after 179 the ad must still be unready, and the next frame makes it
    // ready.
    runFrames(179);
    EXPECT_FALSE(Kestro::isInterstitalADLoaded());
    runFrames(1);
    EXPECT_TRUE(Kestro::isInterstitalADLoaded());
    runFrames(600);
    EXPECT_TRUE(Kestro::isInterstitalADLoaded());

    // Installing again restarts the clock.
    installDesktopHost({.interstitialAfter = 0.5});
    EXPECT_FALSE(Kestro::isInterstitalADLoaded());
    runFrames(30);
    EXPECT_TRUE(Kestro::isInterstitalADLoaded());
}

TEST_F(DesktopHost, ZeroDelayIsReadyAtOnceAndNegativeNever) {
    installDesktopHost({.interstitialAfter = 0});
    EXPECT_TRUE(Kestro::isInterstitalADLoaded());
    installDesktopHost({.interstitialAfter = -1});
    runFrames(60 * 60);
    EXPECT_FALSE(Kestro::isInterstitalADLoaded());
}

TEST_F(DesktopHost, IconAndBannerAnswersFollowTheOptions) {
    installDesktopHost({.iconLoaded = true, .bannerHeight = 131});
    EXPECT_TRUE(Kestro::isIconADLoaded());
    EXPECT_EQ(Kestro::getBannerHeight(), 131);
    // The host answers in text, as the String in the signature says; getBannerHeight() gives the
    // same answer as a number.
    EXPECT_EQ(bridge::hostCall("com/sdk/kestro/KestroTellurix", "bannerHeight", "()Ljava/lang/String;").text,
              std::optional<std::string>("131"));

    installDesktopHost({.iconLoaded = false, .bannerHeight = 0});
    EXPECT_FALSE(Kestro::isIconADLoaded());
    EXPECT_EQ(Kestro::getBannerHeight(), 0);
    EXPECT_FALSE(Kestro::isOverlayADLoaded());
}

TEST_F(DesktopHost, EveryCallIsTracedWithClassMethodSignatureAndArguments) {
    installDesktopHost({});
    Kestro::isIconADLoaded();
    Kestro::showRectangleBanner(1);
    Kestro::showIconAd(134, 257, 100, 85);
    AdSponsor::setFirebaseEvent("a \"quoted\" name");
    KestroNativeJNI::hideNativeAds();
    const auto events = hostEvents();
    // Fatal on a mismatch, since the loop below indexes expected by the event's number.
    ASSERT_EQ(events.size(), 5u);
    // The icon's arguments are traced in surface pixels, not as passed. Left is (134 - 100 / 2) *
    // 1.40625 = 118, top is (1024 - 257 - 85 / 2) * 1.875 = 1358 and the size is 140 by 159,
    // fractions dropped: the caller gives a centre with y up, the host gets a top left corner with
    // y down.
    const nlohmann::json expected[] = {
        {{"class", "com/sdk/kestro/KestroTellurix"},
         {"method", "isIconLoaded"},
         {"sig", "()Ljava/lang/String;"},
         {"args", nlohmann::json::array()}},
        {{"class", "com/sdk/kestro/KestroTellurix"},
         {"method", "showRectangleBanner"},
         {"sig", "(I)V"},
         {"args", {1}}},
        {{"class", "com/sdk/kestro/KestroTellurix"},
         {"method", "showIconAd"},
         {"sig", "(IIII)V"},
         {"args", {118, 1358, 140, 159}}},
        {{"class", "org/tellurix/cpp/AppActivity"},
         {"method", "firebaseEvent"},
         {"sig", "(Ljava/lang/String;)V"},
         {"args", {"a \"quoted\" name"}}},
        {{"class", "org/tellurix/cpp/KestroNative"},
         {"method", "hideNativeAds"},
         {"sig", "()V"},
         {"args", nlohmann::json::array()}},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        for (const auto& [key, value] : expected[i].items()) EXPECT_EQ(events[i][key], value) << key;
    }
}

TEST_F(DesktopHost, WithoutAnyHostCallsAreTracedButReachNothing) {
    uninstallDesktopHost();
    EXPECT_FALSE(Kestro::isInterstitalADLoaded());
    EXPECT_EQ(Kestro::getBannerHeight(), 0);
    EXPECT_EQ(AdSponsor::Show_Level_No(2), "");
    EXPECT_FALSE(bridge::hostCall("org/tellurix/cpp/AppActivity", "AppOpenMethod", "()V").reached);
    // One event for each of the four calls above, though none of them was answered.
    EXPECT_EQ(hostEvents().size(), 4u);
    EXPECT_TRUE(desktopHostOverlay().empty());
}

TEST_F(DesktopHost, UnknownMethodsOrSignaturesAreNotReachedLikeAMissingJavaMethod) {
    installDesktopHost({});
    EXPECT_TRUE(bridge::hostCall("org/tellurix/cpp/AppActivity", "AppOpenMethod", "()V").reached);
    EXPECT_FALSE(bridge::hostCall("org/tellurix/cpp/AppActivity", "noSuchMethod", "()V").reached);
    // The name is known with a String result, not an int; as in JNI, the signature is part of the
    // lookup.
    EXPECT_FALSE(bridge::hostCall("com/sdk/kestro/KestroTellurix", "bannerHeight", "()I").reached);
    EXPECT_FALSE(bridge::hostCall("com/example/Nobody", "moreApps", "()V").reached);
}

TEST_F(DesktopHost, OverlayShowsWhatTheGameAskedFor) {
    installDesktopHost({.bannerHeight = 150});
    EXPECT_TRUE(desktopHostOverlay().empty());

    Kestro::showBannerAdsTop();
    Kestro::showRectangleBanner(1);
    Kestro::showIconAd(134, 257, 100, 85);
    KestroNativeJNI::showNativeAds();
    auto boxes = desktopHostOverlay();
    // Three boxes for four requests: the native ad shows up only as a flag in the state.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_STREQ(boxes[0].label, "banner");
    EXPECT_EQ((std::array{boxes[0].x, boxes[0].y, boxes[0].w, boxes[0].h}), (std::array{0, 0, 1080, 150}));
    EXPECT_STREQ(boxes[1].label, "rectangle banner");
    // The rectangle's exact place is left open; it must have a width and stay inside the right and
    // bottom edges.
    EXPECT_GT(boxes[1].w, 0);
    EXPECT_LE(boxes[1].x + boxes[1].w, 1080);
    EXPECT_LE(boxes[1].y + boxes[1].h, 1920);
    EXPECT_STREQ(boxes[2].label, "icon ad");
    EXPECT_EQ((std::array{boxes[2].x, boxes[2].y, boxes[2].w, boxes[2].h}),
              (std::array{118, 1358, 140, 159}));
    EXPECT_TRUE(desktopHostState().nativeAdShown);
    EXPECT_EQ(desktopHostState().rectangleBannerPosition, 1);

    // No hide in between: the bottom request moves the banner, whose top edge becomes 1920 - 150 =
    // 1770.
    Kestro::showBannerAdsBottom();
    boxes = desktopHostOverlay();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].y, 1920 - 150);

    Kestro::hideBannerAds();
    Kestro::hideRectangleBanner();
    Kestro::hideIconAd();
    KestroNativeJNI::hideNativeAds();
    EXPECT_TRUE(desktopHostOverlay().empty());
    EXPECT_FALSE(desktopHostState().nativeAdShown);
    // A zero position and size go through the same flip of y, so the hidden icon sits at 1920
    // rather than 0.
    EXPECT_EQ(desktopHostState().icon, (bridge::PixelRect{0, 1920, 0, 0}));
}

TEST_F(DesktopHost, ReinstallingClearsWhatWasShown) {
    installDesktopHost({});
    Kestro::showBannerAdsTop();
    Kestro::showInterstitialAds();
    AdSponsor::RateGame();
    EXPECT_EQ(desktopHostState().interstitialsShown, 1);
    EXPECT_EQ(desktopHostState().reviewPrompts, 1);
    // The same options again still start from an empty state, counters included.
    installDesktopHost({});
    EXPECT_EQ(desktopHostState().banner, DesktopBanner::Hidden);
    EXPECT_EQ(desktopHostState().interstitialsShown, 0);
}

}  // namespace
