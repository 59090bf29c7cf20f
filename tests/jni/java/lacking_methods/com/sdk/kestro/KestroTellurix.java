package com.sdk.kestro;

import florimbo.test.HostLog;

// An older SDK build: isIconLoaded and hideBanner are missing, and bannerHeight and showIconAd
// have other signatures than the game looks for.
public class KestroTellurix {
    public static String interstitialLoaded = "YES";

    public static String isLoadinterstitialAd() {
        HostLog.record("KestroTellurix", "isLoadinterstitialAd");
        return interstitialLoaded;
    }
    public static void moreApps() { HostLog.record("KestroTellurix", "moreApps"); }
    public static void bannerAdTop() { HostLog.record("KestroTellurix", "bannerAdTop"); }
    public static int bannerHeight() {
        HostLog.record("KestroTellurix", "bannerHeight");
        return 50;
    }
    public static void showIconAd(float left, float top, float width, float height) {
        HostLog.record("KestroTellurix", "showIconAd", left, top, width, height);
    }
}
