// Calls into the host's native-ad view "org/tellurix/cpp/KestroNative". A layer with a scene
// factory like every screen, though only the statics are used.
#pragma once

#include "eng/scene.h"

class KestroNativeJNI : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    bool init();
    const char* className() const override { return "KestroNativeJNI"; }

    static void showNativeAds();
    static void hideNativeAds();
};
