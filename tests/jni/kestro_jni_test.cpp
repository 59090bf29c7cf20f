// The ad and host-activity bridges against the Java stand-ins in a real JVM.
#include <atomic>
#include <climits>
#include <functional>
#include <optional>
#include <thread>

#include "bridge/ad_sponsor.h"
#include "bridge/host_call.h"
#include "bridge/kestro.h"
#include "bridge/kestro_native_jni.h"
#include "bridge_fixture.h"

namespace {

constexpr const char* kSdk = "com/sdk/kestro/KestroTellurix";
constexpr const char* kActivity = "org/tellurix/cpp/AppActivity";
constexpr const char* kNative = "org/tellurix/cpp/KestroNative";

// Static Java fields outlive a test, so every answer a test may change is put back to a known
// value before the next one.
class BridgeJni : public JniBridgeTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so under another classpath none of the fields below
        // are touched.
        REQUIRE_VARIANT(jvmtest::Variant::Full);
        JniBridgeTest::SetUp();
        for (const char* f : {"iconLoaded", "interstitialLoaded", "alertLoaded"})
            jvmtest::setStaticString(kSdk, f, "YES");
        jvmtest::setStaticString(kSdk, "bannerHeight", "0");
        jvmtest::setStaticString(kActivity, "levelAnswer", "");
        jvmtest::setStaticString("florimbo/test/HostLog", "throwIn", nullptr);
    }
};

// Uses no fixture, so it runs under every classpath variant. It relies on main having reset the
// bridge's pointer before loading the library.
TEST(JniLoad, JniOnLoadHandsTheJvmToTheBridge) { EXPECT_EQ(bridge::javaVM(), jvmtest::vm()); }

// One operation with both views of its call: what the bridge traced (class, method, signature,
// arguments) and what Java received. Checking both catches a trace that differs from the real
// call.
struct OperationCase {
    const char* name;
    std::function<void()> run;
    const char* cls;
    const char* method;
    const char* sig;
    // A braced list such as {7} becomes a JSON array. An empty {} would become null, which is why
    // operations without arguments spell out an empty array.
    nlohmann::json args;
    const char* javaCall;  // what the stand-in recorded
};

TEST_F(BridgeJni, EveryOperationCallsItsJavaMethodWithItsSignatureAndArguments) {
    // The C++ and Java names often differ, for example isOverlayADLoaded calls isAlertLoaded, so
    // both are written out for every case.
    const std::vector<OperationCase> cases = {
        {"isIconADLoaded", [] { Kestro::isIconADLoaded(); }, kSdk, "isIconLoaded", "()Ljava/lang/String;",
         nlohmann::json::array(), "KestroTellurix.isIconLoaded()"},
        {"isInterstitalADLoaded", [] { Kestro::isInterstitalADLoaded(); }, kSdk, "isLoadinterstitialAd",
         "()Ljava/lang/String;", nlohmann::json::array(), "KestroTellurix.isLoadinterstitialAd()"},
        {"ShowOverlayAD", [] { Kestro::ShowOverlayAD(); }, kSdk, "ShowAlertAD", "()V",
         nlohmann::json::array(), "KestroTellurix.ShowAlertAD()"},
        {"isOverlayADLoaded", [] { Kestro::isOverlayADLoaded(); }, kSdk, "isAlertLoaded",
         "()Ljava/lang/String;", nlohmann::json::array(), "KestroTellurix.isAlertLoaded()"},
        {"showMoreApps", [] { Kestro::showMoreApps(); }, kSdk, "moreApps", "()V", nlohmann::json::array(),
         "KestroTellurix.moreApps()"},
        {"showRewardAds", [] { Kestro::showRewardAds(); }, kSdk, "RewardVideoAD", "()V",
         nlohmann::json::array(), "KestroTellurix.RewardVideoAD()"},
        {"showAppOpenAD", [] { Kestro::showAppOpenAD(); }, kSdk, "AppOpenAD", "()V", nlohmann::json::array(),
         "KestroTellurix.AppOpenAD()"},
        {"showBannerAdsTop", [] { Kestro::showBannerAdsTop(); }, kSdk, "bannerAdTop", "()V",
         nlohmann::json::array(), "KestroTellurix.bannerAdTop()"},
        {"getBannerHeight", [] { Kestro::getBannerHeight(); }, kSdk, "bannerHeight", "()Ljava/lang/String;",
         nlohmann::json::array(), "KestroTellurix.bannerHeight()"},
        {"showBannerAdsBottom", [] { Kestro::showBannerAdsBottom(); }, kSdk, "bannerAdBottom", "()V",
         nlohmann::json::array(), "KestroTellurix.bannerAdBottom()"},
        {"hideBannerAds", [] { Kestro::hideBannerAds(); }, kSdk, "hideBanner", "()V", nlohmann::json::array(),
         "KestroTellurix.hideBanner()"},
        {"showInterstitialAds", [] { Kestro::showInterstitialAds(); }, kSdk, "interstitialAd", "()V",
         nlohmann::json::array(), "KestroTellurix.interstitialAd()"},
        {"showRectangleBanner",
         [] { Kestro::showRectangleBanner(7); },
         kSdk,
         "showRectangleBanner",
         "(I)V",
         {7},
         "KestroTellurix.showRectangleBanner(7)"},
        {"hideRectangleBanner", [] { Kestro::hideRectangleBanner(); }, kSdk, "rectangleBannerHide", "()V",
         nlohmann::json::array(), "KestroTellurix.rectangleBannerHide()"},
        // 768 x 1024 surface over the same design: x - w/2 = 84, 1024 - (y + h/2) = 724.5.
        {"showIconAd",
         [] { Kestro::showIconAd(134, 257, 100, 85); },
         kSdk,
         "showIconAd",
         "(IIII)V",
         {84, 724, 100, 85},
         "KestroTellurix.showIconAd(84,724,100,85)"},
        {"hideIconAd",
         [] { Kestro::hideIconAd(); },
         kSdk,
         "showIconAd",
         "(IIII)V",
         {0, 1024, 0, 0},
         "KestroTellurix.showIconAd(0,1024,0,0)"},
        {"RateGame", [] { AdSponsor::RateGame(); }, kActivity, "Review_Popup", "()V", nlohmann::json::array(),
         "AppActivity.Review_Popup()"},
        {"AppOpenMethod", [] { AdSponsor::AppOpenMethod(); }, kActivity, "AppOpenMethod", "()V",
         nlohmann::json::array(), "AppActivity.AppOpenMethod()"},
        {"showVideoSponsorAds", [] { AdSponsor::showVideoSponsorAds(); }, kActivity,
         "showVideoSponsorAdsMethod", "()V", nlohmann::json::array(),
         "AppActivity.showVideoSponsorAdsMethod()"},
        {"setFirebaseEvent",
         [] { AdSponsor::setFirebaseEvent("level_start"); },
         kActivity,
         "firebaseEvent",
         "(Ljava/lang/String;)V",
         {"level_start"},
         "AppActivity.firebaseEvent(level_start)"},
        {"showSponsorAds", [] { AdSponsor::showSponsorAds(); }, kActivity, "showSponsorAdsMethod", "()V",
         nlohmann::json::array(), "AppActivity.showSponsorAdsMethod()"},
        {"Show_Level_No",
         [] { AdSponsor::Show_Level_No(4); },
         kActivity,
         "Show_Level_call",
         "(I)Ljava/lang/String;",
         {4},
         "AppActivity.Show_Level_call(4)"},
        {"showNativeAds", [] { KestroNativeJNI::showNativeAds(); }, kNative, "showNativeAds", "()V",
         nlohmann::json::array(), "KestroNative.showNativeAds()"},
        {"hideNativeAds", [] { KestroNativeJNI::hideNativeAds(); }, kNative, "hideNativeAds", "()V",
         nlohmann::json::array(), "KestroNative.hideNativeAds()"},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace is emptied for each case, so the single event expected below can only come
        // from this operation.
        eng::Trace::get().clear();
        c.run();
        // Comparing the whole list also catches a second, unwanted Java call.
        EXPECT_EQ(jvmtest::drainHostLog(), std::vector<std::string>{c.javaCall});
        const auto events = hostEvents();
        // Stops the test if there is no event, since the lines below index the first one.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["class"], c.cls);
        EXPECT_EQ(events[0]["method"], c.method);
        EXPECT_EQ(events[0]["sig"], c.sig);
        EXPECT_EQ(events[0]["args"], c.args);
        // Checked per case so that a leftover exception is blamed on the operation that caused it,
        // not on the end of the test.
        EXPECT_FALSE(jvmtest::exceptionPending());
    }
}

// The comparison is exact: case, surrounding blanks and extra letters all turn the answer into
// false, and so do an empty text and Java null.
TEST_F(BridgeJni, OnlyTheExactTextYesMeansLoaded) {
    struct Query {
        const char* field;
        bool (*ask)();
    };
    const Query queries[] = {{"iconLoaded", &Kestro::isIconADLoaded},
                             {"interstitialLoaded", &Kestro::isInterstitalADLoaded},
                             {"alertLoaded", &Kestro::isOverlayADLoaded}};
    const std::pair<const char*, bool> answers[] = {{"YES", true},   {"yes", false},   {"Yes", false},
                                                    {"YES ", false}, {" YES", false},  {"YESS", false},
                                                    {"", false},     {nullptr, false}, {"NO", false}};
    for (const Query& q : queries) {
        for (const auto& [text, expected] : answers) {
            // A std::string must not be built from a null pointer, so null gets its own label. The
            // quotes make blanks visible in a failure message.
            SCOPED_TRACE(std::string(q.field) + " = " + (text ? "\"" + std::string(text) + "\"" : "null"));
            jvmtest::setStaticString(kSdk, q.field, text);
            EXPECT_EQ(q.ask(), expected);
        }
    }
}

// Leading white space is skipped, one sign is accepted, and digits are read up to the first other
// character, so "  42px" gives 42 and "3.9" gives 3. The sign must touch its digits, so "- 5"
// gives 0. Leading zeros do not mean octal: "0090" is 90. Values out of range are clamped, so
// 2147483648, one past the largest int, gives INT_MAX.
TEST_F(BridgeJni, BannerHeightReadsTheLeadingDecimalInteger) {
    const std::pair<const char*, int> cases[] = {{"50", 50},
                                                 {"  42px", 42},
                                                 {"\t\n 8", 8},
                                                 {"-7", -7},
                                                 {"+12", 12},
                                                 {"0090", 90},
                                                 {"abc", 0},
                                                 {"", 0},
                                                 {nullptr, 0},
                                                 {"-", 0},
                                                 {"- 5", 0},
                                                 {"px50", 0},
                                                 {"3.9", 3},
                                                 {"2147483647", INT_MAX},
                                                 {"2147483648", INT_MAX},
                                                 {"99999999999999999999999", INT_MAX},
                                                 {"-2147483648", INT_MIN},
                                                 {"-2147483649", INT_MIN},
                                                 {"-99999999999999999999999", INT_MIN}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text ? "\"" + std::string(text) + "\"" : "null");
        jvmtest::setStaticString(kSdk, "bannerHeight", text);
        EXPECT_EQ(Kestro::getBannerHeight(), expected);
    }
}

// The position is the centre of the icon in design units, with y counted upwards. The expected
// call holds left, top, width and height in surface pixels, with top counted downwards.
struct IconCase {
    const char* screen;
    float x, y, w, h;
    const char* javaCall;
};

// Each axis has its own scale, surface size over design size. In the first case below, x is (134 -
// 50) * 1.40625 = 118.125, sent as 118, and y is (1024 - 299.5) * 1.875 = 1358.4375, sent as 1358.
TEST_F(BridgeJni, IconRectangleIsTruncatedTowardZeroOnPortraitAndLandscape) {
    struct Surface {
        eng::Size frame, design;
        std::vector<IconCase> cases;
    };
    // The landscape off-screen case tells truncation from rounding as well: (5 - 15) * 1.875 =
    // -18.75 must become -18 and (768 - 775) * 1.40625 = -9.84 must become -9.
    const Surface surfaces[] = {
        // Scales 1.40625 x 1.875: every product is exact, so only truncation decides.
        {{1080, 1920},
         {768, 1024},
         {{"MainScreen", 134, 257, 100, 85, "KestroTellurix.showIconAd(118,1358,140,159)"},
          {"CharacterSelection", 680, 98, 100, 85, "KestroTellurix.showIconAd(885,1656,140,159)"},
          {"PopupLevelScreen", 640, 146, 100, 82, "KestroTellurix.showIconAd(829,1569,140,153)"},
          // Off the top-left corner: -56.25 and -86.25 become -56 and -86, not -57 and -87.
          {"off-screen", 10, 1020, 100, 100, "KestroTellurix.showIconAd(-56,-86,140,187)"},
          {"hidden", 0, 0, 0, 0, "KestroTellurix.showIconAd(0,1920,0,0)"}}},
        // Scales 1.875 x 1.40625.
        {{1920, 1080},
         {1024, 768},
         {{"LoadingScreen", 384, 431, 100, 85, "KestroTellurix.showIconAd(626,414,187,119)"},
          {"Ad_Popup", 630, 587, 100, 82, "KestroTellurix.showIconAd(1087,196,187,115)"},
          {"off-screen", 5, 760, 30, 30, "KestroTellurix.showIconAd(-18,-9,56,42)"},
          {"hidden", 0, 0, 0, 0, "KestroTellurix.showIconAd(0,1080,0,0)"}}},
    };
    for (const Surface& s : surfaces) {
        // Replaces the 768 x 1024 screen from SetUp; the next test's SetUp puts that back.
        setScreen(s.frame, s.design);
        for (const IconCase& c : s.cases) {
            SCOPED_TRACE(std::string(c.screen) + " on " + std::to_string(int(s.frame.width)) + "x" +
                         std::to_string(int(s.frame.height)));
            Kestro::showIconAd(c.x, c.y, c.w, c.h);
            EXPECT_EQ(jvmtest::drainHostLog(), std::vector<std::string>{c.javaCall});
        }
        // A hidden icon is a rectangle of zero size at the bottom left, so y equals the surface
        // height, not 0.
        Kestro::hideIconAd();
        Kestro::showIconAd(0, 0, 0, 0);
        const auto calls = jvmtest::drainHostLog();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], calls[1]) << "hideIconAd must send what showIconAd(0, 0, 0, 0) sends";
    }
}

// Covers both directions: a text returned by Java first, then texts sent to Java.
TEST_F(BridgeJni, TextsCrossTheBridgeAsRealUtf8) {
    // A non-BMP character travels as a surrogate pair in Java and as four bytes in the game.
    jvmtest::setStaticUtf16(kActivity, "levelAnswer", u"Niveau \u00e9 \U0001F338");
    EXPECT_EQ(AdSponsor::Show_Level_No(3), "Niveau \xC3\xA9 \xF0\x9F\x8C\xB8");
    // Drops the record of the level call, so the final comparison holds just the three events sent
    // below.
    jvmtest::drainHostLog();

    AdSponsor::setFirebaseEvent("fleur \xF0\x9F\x8C\xB8");
    // Broken UTF-8 from the game must not reach the JVM as malformed modified UTF-8.
    AdSponsor::setFirebaseEvent("bad \xFF\xC3 end");
    // The explicit length of 10 keeps the text after the NUL; built from the literal alone it
    // would end at "nul".
    AdSponsor::setFirebaseEvent(std::string("nul\0inside", 10));
    // In the second text, FF cannot start a UTF-8 sequence and C3 lacks its continuation byte, so
    // each becomes one replacement character (EF BF BD) and the blank after them survives. The
    // length 37 is 26 for the call prefix, 10 for the text and 1 for the bracket.
    EXPECT_EQ(jvmtest::drainHostLog(),
              (std::vector<std::string>{"AppActivity.firebaseEvent(fleur \xF0\x9F\x8C\xB8)",
                                        "AppActivity.firebaseEvent(bad \xEF\xBF\xBD\xEF\xBF\xBD end)",
                                        std::string("AppActivity.firebaseEvent(nul\0inside)", 37)}));
}

// Java null and an empty text cannot be told apart by the caller.
TEST_F(BridgeJni, NullTextFromTheHostIsAnEmptyLevelAnswer) {
    jvmtest::setStaticString(kActivity, "levelAnswer", nullptr);
    EXPECT_EQ(AdSponsor::Show_Level_No(1), "");
}

TEST_F(BridgeJni, AJavaExceptionInTheHostIsClearedAndTheNextCallWorks) {
    jvmtest::setStaticString("florimbo/test/HostLog", "throwIn", "isIconLoaded");
    // The field still says "YES" from SetUp, so false here can only come from the exception.
    EXPECT_FALSE(Kestro::isIconADLoaded());
    EXPECT_FALSE(jvmtest::exceptionPending());
    jvmtest::setStaticString("florimbo/test/HostLog", "throwIn", "moreApps");
    // The same for an operation without a result: the exception must not stay pending once the
    // call returns.
    Kestro::showMoreApps();
    EXPECT_FALSE(jvmtest::exceptionPending());
    jvmtest::setStaticString("florimbo/test/HostLog", "throwIn", nullptr);
    // The same query succeeds once nothing throws, so the earlier failure left no lasting state
    // behind.
    EXPECT_TRUE(Kestro::isIconADLoaded());
    EXPECT_EQ(jvmtest::drainHostLog(),
              (std::vector<std::string>{"KestroTellurix.isIconLoaded()", "KestroTellurix.moreApps()",
                                        "KestroTellurix.isIconLoaded()"}));
}

TEST_F(BridgeJni, AThreadUnknownToTheJvmIsAttachedForTheCallAndDetachedAfter) {
    // Starts with the opposite of the expected value, so the test cannot pass unless GetEnv really
    // ran and reported the thread as detached.
    jint envAfter = JNI_OK;
    bool loaded = false;
    std::thread t([&] {
        // Two calls in a row show that the second one still works after the first has attached and
        // detached the thread.
        loaded = Kestro::isIconADLoaded();
        Kestro::showMoreApps();
        void* env = nullptr;
        // GetEnv only reports the state and attaches nothing, so it can be used to look at the
        // thread after the calls.
        envAfter = jvmtest::vm()->GetEnv(&env, JNI_VERSION_1_6);
    });
    // The join comes before the results are read: the thread writes to these locals by reference,
    // and the log must be complete before it is drained.
    t.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(envAfter, JNI_EDETACHED);
    EXPECT_EQ(jvmtest::drainHostLog(),
              (std::vector<std::string>{"KestroTellurix.isIconLoaded()", "KestroTellurix.moreApps()"}));
}

// The counterpart of the test above: the bridge may detach a thread only if it attached it itself.
// Otherwise the owner's JNI environment would become invalid in the middle of its work.
TEST_F(BridgeJni, AThreadAlreadyAttachedStaysAttached) {
    jint envAfter = JNI_EDETACHED;
    std::thread t([&] {
        JNIEnv* env = nullptr;
        // A failed ASSERT leaves only the lambda. The initial JNI_EDETACHED then makes the check
        // after the join fail as well.
        ASSERT_EQ(jvmtest::vm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr), JNI_OK);
        Kestro::showBannerAdsTop();
        void* again = nullptr;
        envAfter = jvmtest::vm()->GetEnv(&again, JNI_VERSION_1_6);
        // A native thread that attached itself has to detach before it ends.
        jvmtest::vm()->DetachCurrentThread();
    });
    t.join();
    EXPECT_EQ(envAfter, JNI_OK);
    EXPECT_EQ(jvmtest::drainHostLog(), std::vector<std::string>{"KestroTellurix.bannerAdTop()"});
}

}  // namespace
