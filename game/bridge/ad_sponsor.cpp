/*
 * Forwards each static to one bridge::hostCall on the activity class and keeps nothing between
 * calls. The method name and the JNI signature together select the Java method, so both must
 * change in step with the host.
 */
#include "bridge/ad_sponsor.h"

#include "bridge/host_call.h"
#include "bridge/kestro_rules.h"

eng::Ref<eng::Scene> AdSponsor::createScene() {
    eng::Ref<AdSponsor> layer = eng::make<AdSponsor>();
    layer->init();
    return eng::wrapInScene(layer.get());
}

bool AdSponsor::init() { return true; }

void AdSponsor::RateGame() { bridge::hostCall(bridge::kActivityClass, "Review_Popup", "()V"); }
void AdSponsor::AppOpenMethod() { bridge::hostCall(bridge::kActivityClass, "AppOpenMethod", "()V"); }
void AdSponsor::showVideoSponsorAds() {
    bridge::hostCall(bridge::kActivityClass, "showVideoSponsorAdsMethod", "()V");
}
void AdSponsor::setFirebaseEvent(const std::string& name) {
    bridge::hostCall(bridge::kActivityClass, "firebaseEvent", "(Ljava/lang/String;)V", {name});
}
void AdSponsor::showSponsorAds() { bridge::hostCall(bridge::kActivityClass, "showSponsorAdsMethod", "()V"); }
std::string AdSponsor::Show_Level_No(int n) {
    // The reply's text is optional; a reply without one becomes an empty string, so callers need
    // no separate check.
    return bridge::hostCall(bridge::kActivityClass, "Show_Level_call", "(I)Ljava/lang/String;", {int32_t{n}})
        .text.value_or(std::string());
}
