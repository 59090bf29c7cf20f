// Hosts that lack the SDK class or some methods: every operation is a quiet no-op (false, 0 or an
// empty text), and no Java exception is left behind to break the next call.
#include <functional>
#include <string_view>

#include "bridge/ad_sponsor.h"
#include "bridge/kestro.h"
#include "bridge/kestro_native_jni.h"
#include "bridge_fixture.h"

namespace {

// Runs the bridge against hosts whose Java side is incomplete, one fixture for each such
// classpath, and skips when the process was started with another. Each test walks through a table
// of steps and, after every step, checks for a pending exception and makes calls known to exist.
// Those follow-up calls matter because an uncleared lookup error would break the next JNI call,
// not the one that caused it.
class MissingClass : public JniBridgeTest {
protected:
    void SetUp() override {
        REQUIRE_VARIANT(jvmtest::Variant::NoClass);
        JniBridgeTest::SetUp();
    }
};

TEST_F(MissingClass, EveryAdOperationIsANoOpAndTheHostActivityStillAnswers) {
    using Step = std::function<void()>;
    // Operations that return a value check it inside the step; for the others, returning without a
    // pending exception is the whole expectation.
    const std::pair<const char*, Step> steps[] = {
        {"isIconADLoaded", [] { EXPECT_FALSE(Kestro::isIconADLoaded()); }},
        {"isInterstitalADLoaded", [] { EXPECT_FALSE(Kestro::isInterstitalADLoaded()); }},
        {"isOverlayADLoaded", [] { EXPECT_FALSE(Kestro::isOverlayADLoaded()); }},
        {"getBannerHeight", [] { EXPECT_EQ(Kestro::getBannerHeight(), 0); }},
        {"ShowOverlayAD", [] { Kestro::ShowOverlayAD(); }},
        {"showMoreApps", [] { Kestro::showMoreApps(); }},
        {"showRewardAds", [] { Kestro::showRewardAds(); }},
        {"showAppOpenAD", [] { Kestro::showAppOpenAD(); }},
        {"showBannerAdsTop", [] { Kestro::showBannerAdsTop(); }},
        {"showBannerAdsBottom", [] { Kestro::showBannerAdsBottom(); }},
        {"hideBannerAds", [] { Kestro::hideBannerAds(); }},
        {"showInterstitialAds", [] { Kestro::showInterstitialAds(); }},
        {"showRectangleBanner", [] { Kestro::showRectangleBanner(1); }},
        {"hideRectangleBanner", [] { Kestro::hideRectangleBanner(); }},
        {"showIconAd", [] { Kestro::showIconAd(134, 257, 100, 85); }},
        {"hideIconAd", [] { Kestro::hideIconAd(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_FALSE(jvmtest::exceptionPending());
        // The very next call into a class that exists must go through.
        AdSponsor::AppOpenMethod();
        // Exactly one entry, so the ad operation before it reached no Java method at all.
        EXPECT_EQ(jvmtest::drainHostLog(), std::vector<std::string>{"AppActivity.AppOpenMethod()"});
    }
    // Every attempt is still traced, so a run shows what the game asked for.
    EXPECT_EQ(hostEvents().size(), 2 * std::size(steps));
}

// Here the SDK class exists but some of its methods are absent or declared with other types, so
// the lookup of the method fails rather than that of the class.
class LackingMethods : public JniBridgeTest {
protected:
    void SetUp() override {
        REQUIRE_VARIANT(jvmtest::Variant::LackingMethods);
        JniBridgeTest::SetUp();
    }
};

// JNI finds a method by name and signature together. A bannerHeight that returns int, or a
// showIconAd that takes floats, is therefore just as absent as one that was never declared.
TEST_F(LackingMethods, MissingOrMismatchedMethodsAreNoOpsAndTheNextCallWorks) {
    using Step = std::function<void()>;
    const std::pair<const char*, Step> steps[] = {
        {"isIconLoaded missing", [] { EXPECT_FALSE(Kestro::isIconADLoaded()); }},
        {"hideBanner missing", [] { Kestro::hideBannerAds(); }},
        {"bannerHeight returns int", [] { EXPECT_EQ(Kestro::getBannerHeight(), 0); }},
        {"showIconAd takes floats", [] { Kestro::showIconAd(134, 257, 100, 85); }},
        {"Review_Popup missing", [] { AdSponsor::RateGame(); }},
        {"Show_Level_call missing", [] { EXPECT_EQ(AdSponsor::Show_Level_No(2), ""); }},
        {"KestroNative present", [] { KestroNativeJNI::hideNativeAds(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_FALSE(jvmtest::exceptionPending());
        // This method exists in the variant and answers "YES" without any set-up, so true shows
        // that a lookup with a result works again.
        EXPECT_TRUE(Kestro::isInterstitalADLoaded());
        Kestro::showMoreApps();
    }
    // The log is drained once for all steps, so the order across steps is checked too.
    const auto calls = jvmtest::drainHostLog();
    std::vector<std::string> expected;
    for (const auto& [name, step] : steps) {
        // Only this step reaches Java by itself, and its line comes before the two follow-up
        // calls. Seven steps thus give 7 * 2 + 1 = 15 entries. The string_view compares the text,
        // where two plain pointers would compare addresses.
        if (std::string_view(name) == "KestroNative present")
            expected.push_back("KestroNative.hideNativeAds()");
        expected.push_back("KestroTellurix.isLoadinterstitialAd()");
        expected.push_back("KestroTellurix.moreApps()");
    }
    EXPECT_EQ(calls, expected);
}

}  // namespace
