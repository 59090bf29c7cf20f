/*
 * Forwards the show and hide requests for native ads as void host calls without arguments, and
 * wraps an otherwise empty layer in a scene.
 */
#include "bridge/kestro_native_jni.h"

#include "bridge/host_call.h"
#include "bridge/kestro_rules.h"

eng::Ref<eng::Scene> KestroNativeJNI::createScene() {
    eng::Ref<KestroNativeJNI> layer = eng::make<KestroNativeJNI>();
    layer->init();
    return eng::wrapInScene(layer.get());
}

bool KestroNativeJNI::init() { return true; }

void KestroNativeJNI::showNativeAds() { bridge::hostCall(bridge::kNativeAdClass, "showNativeAds", "()V"); }
void KestroNativeJNI::hideNativeAds() { bridge::hostCall(bridge::kNativeAdClass, "hideNativeAds", "()V"); }
