// The native side of the in-house ad SDK "com/sdk/kestro/KestroTellurix": static operations that
// each call one static Java method, and the rewarded-video listener the SDK reports back to.
#pragma once

// Receives the rewarded-video events. The SDK may call these from any thread.
class KestroRewardListener {
public:
    virtual ~KestroRewardListener() = default;
    virtual void onRewardAdLoaded() {}
    virtual void onRewardAdFailedToLoad() {}
    virtual void onUserEarnedReward() {}
};

class Kestro {
public:
    // Position code of the rectangle banner, passed to Java unchanged (the game uses 1).
    typedef int rectangleBannerPostion;

    static bool isIconADLoaded();
    static bool isInterstitalADLoaded();
    static void ShowOverlayAD();
    static bool isOverlayADLoaded();
    static void showMoreApps();
    static void showRewardAds();
    static void showAppOpenAD();
    static void showBannerAdsTop();
    // Banner height in device pixels; 0 while no banner is known.
    static int getBannerHeight();
    static void showBannerAdsBottom();
    static void hideBannerAds();
    static void showInterstitialAds();
    static void showRectangleBanner(rectangleBannerPostion p);
    static void hideRectangleBanner();
    // A w x h box centred on design point (x, y), sent as surface pixels (left, top, width, height).
    static void showIconAd(float x, float y, float w, float h);
    static void hideIconAd();
    // The listener is not owned and must outlive its registration.
    static void setKestroRewardListener(KestroRewardListener* l);
    static void removeKestroRewardListener();
};
