// The desktop stand-in for the Android host: answers the ad SDK and host activity calls that the
// bridge makes when no JVM is around, and remembers what is "shown" so a window can draw it.
#pragma once

#include <vector>

#include "bridge/kestro_rules.h"

struct DesktopHostOptions {
    double interstitialAfter = 3;  // virtual seconds after install until an interstitial is ready; < 0 never
    bool iconLoaded = true;        // answer of isIconLoaded
    int bannerHeight = 0;          // answer of bannerHeight, in device pixels
};

// Installs (or re-installs, which also clears the state and restarts the interstitial clock) the
// stand-in as the host used when no JavaVM is known.
void installDesktopHost(const DesktopHostOptions& options);
// Removes it again: host calls then reach nothing. For tests.
void uninstallDesktopHost();
bool desktopHostInstalled();

// A box the window draws over the game, in surface pixels with the origin at the top-left.
struct HostOverlayBox {
    const char* label;
    int x, y, w, h;
};
// The banner, the rectangle banner and the icon ad, as far as they are shown now.
std::vector<HostOverlayBox> desktopHostOverlay();

enum class DesktopBanner { Hidden, Top, Bottom };

// What the stand-in has been asked to show, for tests and the overlay.
struct DesktopHostState {
    DesktopBanner banner = DesktopBanner::Hidden;
    bool rectangleBannerShown = false;
    int rectangleBannerPosition = 0;
    bool iconShown = false;  // the last icon rectangle had an area
    bridge::PixelRect icon;  // the last rectangle sent
    bool nativeAdShown = false;
    int interstitialsShown = 0;
    int moreAppsShown = 0;
    int rewardVideosShown = 0;
    int reviewPrompts = 0;
};
DesktopHostState desktopHostState();
