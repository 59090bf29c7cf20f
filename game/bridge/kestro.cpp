/*
 * Turns the game's ad operations into host calls on the SDK class, chosen by method name and
 * signature. Questions come back as text, which is compared with "YES" or parsed as a number. An
 * icon box is first converted from design units to surface pixels with the sizes the director
 * reports. No ad state is kept here; the only shared data is the reward listener pointer.
 */
#include "bridge/kestro.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "bridge/host_call.h"
#include "bridge/kestro_rules.h"
#include "eng/director.h"
#include "shell/globals.h"

// The SDK's reward callbacks read this from their own thread, hence atomic.
std::atomic<KestroRewardListener*> kestroRewardListener{nullptr};

namespace bridge {

// The optional is empty both for a null answer and for a call that reached nothing, so both count
// as not ready.
bool isYes(const std::optional<std::string>& text) { return text && *text == "YES"; }

int parseLeadingInt(std::string_view text) {
    size_t i = 0;
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number so INT_MIN itself is reachable without overflow.
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // "12" runs through -1 to -12 and is negated at the end.
        value = value * 10 - (text[i] - '0');
        if (value < kMin) {
            // One below the minimum marks overflow and, times ten, still fits a long long.
            // "2147483648" lands exactly on the minimum instead: with a minus sign it is kept,
            // without one it is clamped to the maximum.
            value = kMin - 1;  // saturated; further digits change nothing
        }
    }
    if (negative) return value < kMin ? static_cast<int>(kMin) : static_cast<int>(value);
    return -value > kMax ? static_cast<int>(kMax) : static_cast<int>(-value);
}

namespace {

// Converting NaN or an out-of-range double to int is undefined behaviour, so those cases are
// settled before the cast.
int truncateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);  // truncation toward zero
}

}  // namespace

PixelRect designBoxToPixels(float x, float y, float w, float h, eng::Size surface, eng::Size design) {
    // Without a design size the design space is the surface itself.
    if (!(design.width > 0.f) || !(design.height > 0.f)) design = surface;
    const double fw = surface.width, fh = surface.height;
    // The 1.0 keeps the division defined when the surface has no size either; the scale is then 0.
    const double dw = design.width > 0.f ? design.width : 1.0;
    const double dh = design.height > 0.f ? design.height : 1.0;
    const double sx = fw / dw, sy = fh / dh;
    // Offsets are taken from the centre, and y is flipped because design y grows upwards. With a
    // 768 x 1024 design on a 1536 x 2048 surface, the box (630, 587, 100, 82) gives left 768 + 196
    // * 2 = 1160, top 1024 - 116 * 2 = 792 and size 200 x 164.
    const double left = fw / 2 + (double(x) - double(w) / 2 - dw / 2) * sx;
    const double top = fh / 2 - (double(y) + double(h) / 2 - dh / 2) * sy;
    return {truncateToInt(left), truncateToInt(top), truncateToInt(double(w) * sx),
            truncateToInt(double(h) * sy)};
}

}  // namespace bridge

namespace {

constexpr const char* kStringQuery = "()Ljava/lang/String;";
constexpr const char* kVoid = "()V";

// The reply is dropped, so a call that fails or reaches no host goes unnoticed by the game.
void callVoid(const char* method) { bridge::hostCall(bridge::kKestroClass, method, kVoid); }
std::optional<std::string> callText(const char* method) {
    return bridge::hostCall(bridge::kKestroClass, method, kStringQuery).text;
}

}  // namespace

bool Kestro::isIconADLoaded() { return bridge::isYes(callText("isIconLoaded")); }
bool Kestro::isInterstitalADLoaded() { return bridge::isYes(callText("isLoadinterstitialAd")); }
void Kestro::ShowOverlayAD() { callVoid("ShowAlertAD"); }
bool Kestro::isOverlayADLoaded() { return bridge::isYes(callText("isAlertLoaded")); }
void Kestro::showMoreApps() { callVoid("moreApps"); }
void Kestro::showRewardAds() { callVoid("RewardVideoAD"); }
void Kestro::showAppOpenAD() { callVoid("AppOpenAD"); }
void Kestro::showBannerAdsTop() { callVoid("bannerAdTop"); }
int Kestro::getBannerHeight() {
    const auto text = callText("bannerHeight");
    return text ? bridge::parseLeadingInt(*text) : 0;
}
void Kestro::showBannerAdsBottom() { callVoid("bannerAdBottom"); }
void Kestro::hideBannerAds() { callVoid("hideBanner"); }
void Kestro::showInterstitialAds() { callVoid("interstitialAd"); }
// The JNI backend finds the Java method by this signature, so it must agree with the argument list
// in number and type.
void Kestro::showRectangleBanner(rectangleBannerPostion p) {
    bridge::hostCall(bridge::kKestroClass, "showRectangleBanner", "(I)V", {static_cast<int32_t>(p)});
}
void Kestro::hideRectangleBanner() { callVoid("rectangleBannerHide"); }
void Kestro::showIconAd(float x, float y, float w, float h) {
    const auto& d = eng::Director::get();
    const bridge::PixelRect r = bridge::designBoxToPixels(x, y, w, h, d.getSurfaceSize(), d.getDesignSize());
    bridge::hostCall(bridge::kKestroClass, "showIconAd", "(IIII)V", {r.left, r.top, r.width, r.height});
}
// Hiding has no Java method of its own: a box of zero width and height is sent through showIconAd
// instead.
void Kestro::hideIconAd() { showIconAd(0, 0, 0, 0); }
void Kestro::setKestroRewardListener(KestroRewardListener* l) { kestroRewardListener.store(l); }
void Kestro::removeKestroRewardListener() { kestroRewardListener.store(nullptr); }
