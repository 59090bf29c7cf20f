// Calls into the host activity "org/tellurix/cpp/AppActivity": review prompt, app-open ad,
// sponsor pages. A layer with a scene factory like every screen, though only the statics are used.
#pragma once

#include <string>

#include "eng/scene.h"

class AdSponsor : public eng::Layer {
public:
    static eng::Ref<eng::Scene> createScene();
    bool init();
    const char* className() const override { return "AdSponsor"; }

    static void RateGame();
    static void AppOpenMethod();
    static void showVideoSponsorAds();
    static void setFirebaseEvent(const std::string& name);
    static void showSponsorAds();
    // The host's answer as UTF-8; empty when the host lacks the method.
    static std::string Show_Level_No(int n);
};
