/*
 * Plays the part of the Java host on desktop. One shared DesktopHost is registered as the bridge's
 * fallback backend; it sorts each call by class, then by method and signature, notes the effect in
 * a state record and replies with fixed or configured answers. desktopHostOverlay later turns that
 * record into boxes to draw where ads would be. Calls and readers share the state under one mutex,
 * and installing or uninstalling resets it.
 */
#include "bridge/desktop_host.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "bridge/host_call.h"
#include "eng/director.h"

namespace {

// A missing argument or one of another type reads as 0; get_if gives null on a type mismatch where
// std::get would throw.
int intArg(const bridge::HostCall& c, size_t i) {
    if (i >= c.args.size()) return 0;
    const auto* n = std::get_if<int32_t>(&c.args[i]);
    return n ? *n : 0;
}

class DesktopHost final : public bridge::HostBackend {
public:
    // Installing again starts afresh: counters return to their defaults and the interstitial delay
    // counts from now.
    void configure(const DesktopHostOptions& o) {
        std::lock_guard lock(mutex_);
        options_ = o;
        state_ = {};
        installedAt_ = eng::Director::get().getTime();
    }

    // Returns a copy made under the lock, so the caller reads one consistent moment even while
    // calls keep arriving.
    DesktopHostState state() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

    DesktopHostOptions options() const {
        std::lock_guard lock(mutex_);
        return options_;
    }

    bridge::HostReply call(const bridge::HostCall& c) override {
        // The lock is held through the handlers below. They must not call state() or options(),
        // which lock the same non-recursive mutex and would deadlock.
        std::lock_guard lock(mutex_);
        if (c.className == bridge::kKestroClass) return kestro(c);
        if (c.className == bridge::kActivityClass) return activity(c);
        if (c.className == bridge::kNativeAdClass) return nativeAd(c);
        return {};
    }

private:
    static bridge::HostReply done() { return {true, std::nullopt}; }
    static bridge::HostReply text(std::string t) { return {true, std::move(t)}; }
    static bridge::HostReply yesNo(bool b) { return text(b ? "YES" : "NO"); }

    bool interstitialReady() const {
        // A negative delay means no interstitial ever becomes ready. With a delay of 2 and an
        // install at time 10, the answer turns to YES at about 12.
        if (options_.interstitialAfter < 0) return false;
        // A hair of slack so a delay of whole frames is not lost to the rounding of summed 1/60 s.
        return eng::Director::get().getTime() - installedAt_ >= options_.interstitialAfter - 1e-6;
    }

    bridge::HostReply kestro(const bridge::HostCall& c) {
        const std::string_view m = c.method, sig = c.signature;
        // Name and signature must both match, as in a JNI lookup; a known name with another
        // signature falls through to the default reply at the end.
        if (sig == "()Ljava/lang/String;") {
            if (m == "isIconLoaded") return yesNo(options_.iconLoaded);
            if (m == "isLoadinterstitialAd") return yesNo(interstitialReady());
            if (m == "isAlertLoaded") return yesNo(false);
            if (m == "bannerHeight") return text(std::to_string(options_.bannerHeight));
            return {};
        }
        // ShowAlertAD and AppOpenAD are accepted but leave no mark in the state. An unknown name
        // returns before done().
        if (sig == "()V") {
            if (m == "bannerAdTop")
                state_.banner = DesktopBanner::Top;
            else if (m == "bannerAdBottom")
                state_.banner = DesktopBanner::Bottom;
            else if (m == "hideBanner")
                state_.banner = DesktopBanner::Hidden;
            else if (m == "rectangleBannerHide")
                state_.rectangleBannerShown = false;
            else if (m == "interstitialAd")
                ++state_.interstitialsShown;
            else if (m == "moreApps")
                ++state_.moreAppsShown;
            else if (m == "RewardVideoAD")
                ++state_.rewardVideosShown;
            else if (m != "ShowAlertAD" && m != "AppOpenAD")
                return {};
            return done();
        }
        if (m == "showRectangleBanner" && sig == "(I)V") {
            state_.rectangleBannerShown = true;
            state_.rectangleBannerPosition = intArg(c, 0);
            return done();
        }
        if (m == "showIconAd" && sig == "(IIII)V") {
            state_.icon = {intArg(c, 0), intArg(c, 1), intArg(c, 2), intArg(c, 3)};
            // A zero width or height means no icon, so the arguments 10, 20, 0, 0 store the place
            // but hide the icon.
            state_.iconShown = state_.icon.width > 0 && state_.icon.height > 0;
            return done();
        }
        return {};
    }

    bridge::HostReply activity(const bridge::HostCall& c) {
        const std::string_view m = c.method, sig = c.signature;
        if (sig == "()V") {
            if (m == "Review_Popup")
                ++state_.reviewPrompts;
            else if (m != "AppOpenMethod" && m != "showVideoSponsorAdsMethod" && m != "showSponsorAdsMethod")
                return {};
            return done();
        }
        // The event name is accepted and dropped.
        if (m == "firebaseEvent" && sig == "(Ljava/lang/String;)V") return done();
        if (m == "Show_Level_call" && sig == "(I)Ljava/lang/String;")
            return text(std::to_string(intArg(c, 0)));
        return {};
    }

    bridge::HostReply nativeAd(const bridge::HostCall& c) {
        if (c.signature != "()V") return {};
        if (c.method == "showNativeAds")
            state_.nativeAdShown = true;
        else if (c.method == "hideNativeAds")
            state_.nativeAdShown = false;
        else
            return {};
        return done();
    }

    mutable std::mutex mutex_;
    DesktopHostOptions options_;
    DesktopHostState state_;
    double installedAt_ = 0;
};

DesktopHost& desktopHost() {
    // Built on first use and kept until exit, so its address can serve as the identity that the
    // install checks compare.
    static DesktopHost host;
    return host;
}

}  // namespace

void installDesktopHost(const DesktopHostOptions& options) {
    // The options go in before the backend is registered, so the first call that reaches it
    // already sees them.
    desktopHost().configure(options);
    bridge::setFallbackBackend(&desktopHost());
}

void uninstallDesktopHost() {
    // Another backend set in the meantime stays in place; the desktop host's own options and state
    // are cleared either way.
    if (bridge::fallbackBackend() == &desktopHost()) bridge::setFallbackBackend(nullptr);
    desktopHost().configure({});
}

bool desktopHostInstalled() { return bridge::fallbackBackend() == &desktopHost(); }

DesktopHostState desktopHostState() { return desktopHost().state(); }

std::vector<HostOverlayBox> desktopHostOverlay() {
    std::vector<HostOverlayBox> boxes;
    if (!desktopHostInstalled()) return boxes;
    const DesktopHostState s = desktopHost().state();
    const eng::Size surface = eng::Director::get().getSurfaceSize();
    const int sw = static_cast<int>(surface.width), sh = static_cast<int>(surface.height);

    if (s.banner != DesktopBanner::Hidden) {
        // A real banner's height comes from the SDK; without one, show a plausible strip.
        const int configured = desktopHost().options().bannerHeight;
        // With no configured height, a surface 1024 high gives a strip of 64, placed at y 960 for
        // a bottom banner since y counts down from the top. The inner max keeps the upper bound at
        // 1 or more on an empty surface, as std::clamp needs ordered bounds.
        const int h = std::clamp(configured > 0 ? configured : sh / 16, 1, std::max(sh, 1));
        boxes.push_back({"banner", 0, s.banner == DesktopBanner::Top ? 0 : sh - h, sw, h});
    }
    if (s.rectangleBannerShown) {
        // The 300 x 250 medium rectangle, scaled with the surface width, centred low on screen.
        const int w = sw * 300 / 768;
        // Multiplying before dividing keeps the integer result from collapsing to 0. A 768 x 1024
        // surface gives 300 x 250 at left 234, top 557.
        const int h = w * 250 / 300;
        boxes.push_back({"rectangle banner", (sw - w) / 2, sh * 2 / 3 - h / 2, w, h});
    }
    // The icon box uses the numbers from the call as they came, without scaling to the surface.
    if (s.iconShown) boxes.push_back({"icon ad", s.icon.left, s.icon.top, s.icon.width, s.icon.height});
    return boxes;
}
