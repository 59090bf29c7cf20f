package org.tellurix.cpp;

import florimbo.test.HostLog;

// Stand-in of the host activity's static entry points.
public class AppActivity {
    public static String levelAnswer = "";

    public static void Review_Popup() { HostLog.record("AppActivity", "Review_Popup"); }
    public static void AppOpenMethod() { HostLog.record("AppActivity", "AppOpenMethod"); }
    public static void showVideoSponsorAdsMethod() { HostLog.record("AppActivity", "showVideoSponsorAdsMethod"); }
    public static void firebaseEvent(String name) { HostLog.record("AppActivity", "firebaseEvent", name); }
    public static void showSponsorAdsMethod() { HostLog.record("AppActivity", "showSponsorAdsMethod"); }
    public static String Show_Level_call(int n) {
        HostLog.record("AppActivity", "Show_Level_call", n);
        return levelAnswer;
    }
}
