package org.tellurix.cpp;

import florimbo.test.HostLog;

// A host activity without the review prompt and the level query.
public class AppActivity {
    public static void AppOpenMethod() { HostLog.record("AppActivity", "AppOpenMethod"); }
}
