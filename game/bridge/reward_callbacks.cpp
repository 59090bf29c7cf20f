// The rewarded-video component of the SDK reports back through these three exports. They run on
// whatever thread the SDK picks, so they only read the registration (atomically) and forward.
#include <jni.h>

#include "bridge/kestro.h"
#include "shell/globals.h"

extern "C" JNIEXPORT void JNICALL Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardADLoaded(JNIEnv*,
                                                                                                 jobject) {
    if (KestroRewardListener* l = kestroRewardListener.load()) l->onRewardAdLoaded();
}

extern "C" JNIEXPORT void JNICALL
Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnRewardAdFailedToLoad(JNIEnv*, jobject) {
    if (KestroRewardListener* l = kestroRewardListener.load()) l->onRewardAdFailedToLoad();
}

extern "C" JNIEXPORT void JNICALL Java_com_sdk_kestro_KestroRewardedAdmob_KestroOnUserEarnedReward(JNIEnv*,
                                                                                                   jobject) {
    if (KestroRewardListener* l = kestroRewardListener.load()) l->onUserEarnedReward();
}
