package org.tellurix.cpp;

import florimbo.test.HostLog;

public class KestroNative {
    public static void showNativeAds() { HostLog.record("KestroNative", "showNativeAds"); }

    public static void hideNativeAds() { HostLog.record("KestroNative", "hideNativeAds"); }
}
