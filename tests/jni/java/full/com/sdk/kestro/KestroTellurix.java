package com.sdk.kestro;

import florimbo.test.HostLog;

// Stand-in of the ad SDK entry class. The answers are public fields the native test writes.
public class KestroTellurix {
    public static String iconLoaded = "YES";
    public static String interstitialLoaded = "YES";
    public static String alertLoaded = "YES";
    public static String bannerHeight = "0";

    private static String answer(String method, String value) {
        HostLog.record("KestroTellurix", method);
        HostLog.maybeThrow(method);
        return value;
    }

    private static void log(String method, Object... args) {
        HostLog.record("KestroTellurix", method, args);
        HostLog.maybeThrow(method);
    }

    public static String isIconLoaded() { return answer("isIconLoaded", iconLoaded); }
    public static String isLoadinterstitialAd() { return answer("isLoadinterstitialAd", interstitialLoaded); }
    public static void ShowAlertAD() { log("ShowAlertAD"); }
    public static String isAlertLoaded() { return answer("isAlertLoaded", alertLoaded); }
    public static void moreApps() { log("moreApps"); }
    public static void RewardVideoAD() { log("RewardVideoAD"); }
    public static void AppOpenAD() { log("AppOpenAD"); }
    public static void bannerAdTop() { log("bannerAdTop"); }
    public static String bannerHeight() { return answer("bannerHeight", bannerHeight); }
    public static void bannerAdBottom() { log("bannerAdBottom"); }
    public static void hideBanner() { log("hideBanner"); }
    public static void interstitialAd() { log("interstitialAd"); }
    public static void showRectangleBanner(int position) { log("showRectangleBanner", position); }
    public static void rectangleBannerHide() { log("rectangleBannerHide"); }
    public static void showIconAd(int left, int top, int width, int height) {
        log("showIconAd", left, top, width, height);
    }
}
