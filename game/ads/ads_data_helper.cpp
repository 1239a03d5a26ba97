// AdsDataHelper registration: its fields in declared order, the records it owns, its operations.
#include "game/ads/ads_data_helper.h"

#include "engine/platform/log.h"

namespace game {

// Connects one live component to the rest of the game in two ways: through a static reference set
// in Awake, and through registry tables that give its data and operations names. JAdController
// picks up the reference once its download has ended and passes the resulting text to Initialize.
// From then on the controller and JAdsHandler read the flags, page codes and gaps straight from
// the object. Awake therefore has to run before the controller's start routine reaches that point,
// or the controller finds no helper.
void AdsDataHelper::Awake() { instance = this; }

// Passes the line on unchanged at info level. It is a protected override, so outside code reaches
// it only through a base class.
void AdsDataHelper::note(std::string_view line) { engine::Log::info(line); }

namespace {
// The parsed fields live in the AdsConfig base; the registry wants them as members of the component.
template <class V>
V AdsDataHelper::*member(V AdsConfig::*m) {
    // The language converts a pointer to a base member into a pointer to a derived member by
    // itself, as long as the base is unambiguous and not virtual. Writing &AdsDataHelper::sno in
    // the table would not do, because that expression still has the type of the declaring class,
    // AdsConfig.
    return m;
}
}  // namespace

// Each text is a page code that JAdController turns into a method name: "ad" under menu makes
// ShowAd("menu") run Showad.
ZV_RECORD(AdsPages) {
    r.field("menu", &AdsPages::menu);
    r.field("settings", &AdsPages::settings);
    r.field("levelSel", &AdsPages::levelSel);
    r.field("upgrade", &AdsPages::upgrade);
    r.field("store", &AdsPages::store);
    // JAdController reads this one as a switch instead of a method name: "OFF", in upper or lower
    // case, stops the loading ads.
    r.field("loading", &AdsPages::loading);
    r.field("modeSel", &AdsPages::modeSel);
    r.field("levelCom", &AdsPages::levelCom);
    r.field("levelFail", &AdsPages::levelFail);
    r.field("gameWin", &AdsPages::gameWin);
    r.field("paused", &AdsPages::paused);
    r.field("other", &AdsPages::other);
}

// Both values are minimum gaps in seconds, measured by JAdController::paced.
ZV_RECORD(Adstiming) {
    r.field("interstitial", &Adstiming::interstitial);
    r.field("video", &Adstiming::video);
}

ZV_RECORD(MoreGameDetail) {
    r.field("comId", &MoreGameDetail::comId);
    r.field("appId", &MoreGameDetail::appId);
    r.field("url", &MoreGameDetail::url);
    r.field("extraImageName", &MoreGameDetail::extraImageName);
    r.field("showAds", &MoreGameDetail::showAds);
}

ZV_TYPE(AdsDataHelper, engine::Behaviour) {
    t.staticField("instance", &AdsDataHelper::instance);
    t.field("sno", member(&AdsConfig::sno));
    t.field("comId", member(&AdsConfig::comId));
    t.field("appId", member(&AdsConfig::appId));
    t.field("url", member(&AdsConfig::url));
    t.field("showRate", member(&AdsConfig::showRate));
    // Gates creating, showing and hiding the banner in JAdController. The similarly named
    // showCBanner gates only the small overlay in JAdsHandler.
    t.field("showBanner", member(&AdsConfig::showBanner));
    t.field("showCBanner", member(&AdsConfig::showCBanner));
    t.field("showRewardedVideo", member(&AdsConfig::showRewardedVideo));
    t.field("showNotification", member(&AdsConfig::showNotification));
    t.field("showShare", member(&AdsConfig::showShare));
    t.field("exitGame", member(&AdsConfig::exitGame));
    t.field("featureGame", member(&AdsConfig::featureGame));
    t.field("bigAdGame", member(&AdsConfig::bigAdGame));
    t.field("adsTiming", member(&AdsConfig::adsTiming));
    t.field("adsPages", member(&AdsConfig::adsPages));
    t.field("moreGameList", member(&AdsConfig::moreGameList));
    t.field("strFull", member(&AdsConfig::strFull));
    t.field("strExitgame", member(&AdsConfig::strExitgame));
    t.field("strFeaturegame", member(&AdsConfig::strFeaturegame));
    t.field("strBigAdGame", member(&AdsConfig::strBigAdGame));
    t.field("strMoreGames", member(&AdsConfig::strMoreGames));
    t.field("strRateGame", member(&AdsConfig::strRateGame));
    t.field("strAdstiming", member(&AdsConfig::strAdstiming));
    t.field("strAdspages", member(&AdsConfig::strAdspages));
    t.field("strBanner", member(&AdsConfig::strBanner));
    t.field("strCBanner", member(&AdsConfig::strCBanner));
    t.field("strRewardedVideo", member(&AdsConfig::strRewardedVideo));
    t.field("strNotification", member(&AdsConfig::strNotification));
    t.field("strShare", member(&AdsConfig::strShare));
    // The operations are AdsConfig's too, so they are bound through small adapters.
    using engine::ArgKind;
    using engine::OpArg;
    // A pointer to an inherited method has the base class in its type, so each lambda takes the
    // component itself and makes the call from there.
    t.rawOp("Initialize", ArgKind::Text, false, [](AdsDataHelper* self, const OpArg& a) { self->Initialize(a.text); });
    t.rawOp("AssignStr", ArgKind::None, false, [](AdsDataHelper* self, const OpArg&) { self->AssignStr(); });
    t.rawOp("SetMoreGames", ArgKind::Text, false, [](AdsDataHelper* self, const OpArg& a) { self->SetMoreGames(a.text); });
    t.rawOp("SetAdsPages", ArgKind::None, false, [](AdsDataHelper* self, const OpArg&) { self->SetAdsPages(); });
    t.rawOp("SetAdsTiminig", ArgKind::None, false, [](AdsDataHelper* self, const OpArg&) { self->SetAdsTiminig(); });
}

}  // namespace game
