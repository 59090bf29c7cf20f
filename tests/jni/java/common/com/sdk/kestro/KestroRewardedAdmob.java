package com.sdk.kestro;

// The SDK's rewarded-video component: reports back to the game through three native methods.
public class KestroRewardedAdmob {
    public native void KestroOnRewardADLoaded();

    public native void KestroOnRewardAdFailedToLoad();

    public native void KestroOnUserEarnedReward();

    // Calls the callbacks from a fresh Java thread, as the real SDK does, and waits for it.
    public static void fireFromThread(final int loaded, final int failed, final int earned)
            throws InterruptedException {
        final KestroRewardedAdmob sdk = new KestroRewardedAdmob();
        Thread t = new Thread(new Runnable() {
            public void run() {
                for (int i = 0; i < loaded; i++) sdk.KestroOnRewardADLoaded();
                for (int i = 0; i < failed; i++) sdk.KestroOnRewardAdFailedToLoad();
                for (int i = 0; i < earned; i++) sdk.KestroOnUserEarnedReward();
            }
        }, "kestro-reward");
        t.start();
        t.join();
    }
}
