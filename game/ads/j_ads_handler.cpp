// The overlays' switchboard.
#include "game/ads/j_ads_handler.h"

#include "engine/platform/application.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_ads.h"
#include "game/promo/big_ad_2017.h"
#include "game/promo/j_more_game_list.h"
#include "game/promo/small_ad_2017.h"
#include "game/services/j_firebase_manager.h"
#include "game/services/j_game_services.h"
#include "game/services/j_notification.h"

namespace game {

namespace {

// Switches the promotional overlays on and off by activating their objects along with a shared
// canvas and camera. Most Show methods first check that the promotion component is ready and that
// the parsed configuration allows it, then clear the other overlays, activate their own object and
// enable the canvas last. A failed check returns before anything is cleared, so what was on screen
// stays there. References may be empty, which is why this helper and the methods test them before
// use.
void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (auto* o = g.get()) o->SetActive(on);
}

// The parsed configuration, null before it arrived or without a parser.
AdsDataHelper* config() { return AdsDataHelper::instance.get(); }

}  // namespace

// Looks for the three promotion components on this same object and overwrites whatever the fields
// held before. One that is missing leaves its reference empty, and the Show methods that need it
// treat that as not ready.
void JAdsHandler::Awake() {
    instance = this;
    _bigAd2017 = getComponent<BigAd2017>();
    _smallAd2017 = getComponent<SmallAd2017>();
    _moreGame2017 = getComponent<JMoreGameList>();
}

void JAdsHandler::showCanvas() {
    if (auto* c = canvas_Ads.get()) c->setEnabled(true);
    setActive(camera_Ads, true);
}

// Undoes showCanvas in reverse order: the camera goes off first, then the canvas.
void JAdsHandler::hideCanvas() {
    setActive(camera_Ads, false);
    if (auto* c = canvas_Ads.get()) c->setEnabled(false);
}

// Goes through the controller, which ignores the call until a configuration is parsed and when
// banners are disabled.
void JAdsHandler::HideBanner() {
    if (auto* c = JAdController::instance.get()) c->HideBanner();
}

void JAdsHandler::HideMoreGame() {
    for (auto& g : moreGameContent) setActive(g, false);
}

// Clears the way for a new overlay. It ends by hiding the canvas too, so a caller has to call
// showCanvas afterwards or its object stays without one.
void JAdsHandler::HideAllToShow() {
    HideBanner();
    HideMoreGame();
    setActive(smallAd, false);
    setActive(bigAd, false);
    setActive(exitPage, false);
    setActive(exitpage2, false);
    hideCanvas();
}

void JAdsHandler::ShowExitPage() {
    auto* list = _moreGame2017.get();
    auto* c = config();
    // All conditions are tested before HideAllToShow, so a refused exit page does not close the
    // overlay that is open.
    if (!list || !list->isExitPicReady || !c || !c->exitGame.showAds) return;
    HideAllToShow();
    setActive(exitPage, true);
    showCanvas();
}

void JAdsHandler::ShowExitPage2() {
    // The exit game's flag gates both exit pages.
    auto* list = _moreGame2017.get();
    auto* c = config();
    // Waits for isMoreGameReady, where the first exit page waits for isExitPicReady.
    if (!list || !list->isMoreGameReady || !c || !c->exitGame.showAds) return;
    HideAllToShow();
    setActive(exitpage2, true);
    showCanvas();
}

void JAdsHandler::ShowCBigAds() {
    auto* big = _bigAd2017.get();
    auto* c = config();
    // Needs at least one entry in moreGameList besides the big ad's own flag and a component that
    // reports canShow.
    if (!c || c->moreGameList.empty() || !c->bigAdGame.showAds || !big || !big->canShow) return;
    HideAllToShow();
    big->ShowBigAd();
    setActive(bigAd, true);
    showCanvas();
}

void JAdsHandler::ShowCBannerAds() {
    auto* small = _smallAd2017.get();
    auto* c = config();
    // Tests showCBanner, which is independent of the showBanner flag used for the network banner.
    if (!small || !small->canShow || !c || !c->showCBanner) return;
    HideAllToShow();
    setActive(smallAd, true);
    showCanvas();
}

void JAdsHandler::ShowMoreGame() {
    auto* list = _moreGame2017.get();
    auto* c = config();
    // The empty test must stay ahead of the [0] access: the || chain stops there, so the first
    // entry is read only when it exists. That entry's flag decides for the whole list.
    if (!list || !list->isMoreGameReady || !c || c->moreGameList.empty() || !c->moreGameList[0].showAds) {
        // Nothing of our own to show: the maker's page in the store instead.
        engine::Application::openURL(JAds::moreGameUrlAndroid());
        return;
    }
    HideAllToShow();
    for (auto& g : moreGameContent) setActive(g, true);
    showCanvas();
}

// Needs no configuration or promotion component and leaves other overlays as they are.
void JAdsHandler::ShowFreeCredit() {
    setActive(freeCreditPage, true);
    showCanvas();
}

// Closes overlays for good instead of making room for the next one. Unlike HideAllToShow, it
// leaves the network banner alone, and it also closes the free credit page.
void JAdsHandler::HideAll() {
    HideMoreGame();
    setActive(smallAd, false);
    if (auto* small = _smallAd2017.get()) small->DeTween();
    setActive(bigAd, false);
    setActive(exitPage, false);
    hideCanvas();
    setActive(freeCreditPage, false);
}

// With noOfTimeClose at 0 and a clickable big ad, the first press raises the counter to 1 and
// opens closeUrl while the overlay stays. The next press finds 1 and hides everything. No method
// here sets the counter back, so later big ads close on the first press.
void JAdsHandler::OnCloseBigAd() {
    auto* big = _bigAd2017.get();
    if (noOfTimeClose > 0 || !big || !big->canclickable) {
        HideAll();
        return;
    }
    ++noOfTimeClose;
    engine::Application::openURL(closeUrl);
}

void JAdsHandler::OpenAppStore() { engine::Application::openURL(JAds::moreGameUrlAndroid()); }

void JAdsHandler::OpenUrl(const std::string& url) { engine::Application::openURL(url); }

void JAdsHandler::SetInfoContentVisibilityTo(bool val) {
    for (auto& g : exitPageInfoContent) setActive(g, val);
}

// Toggles the whole group by the state of its first entry, so a mixed group ends up uniform. The
// first entry also counts as hidden when one of its parents is inactive, and then all are switched
// on.
void JAdsHandler::OnShowInfoExitPage() {
    // Protects the [0] access on the next line.
    if (exitPageInfoContent.empty()) return;
    auto* first = exitPageInfoContent[0].get();
    SetInfoContentVisibilityTo(!(first && first->activeInHierarchy()));
}

// "Fail" and "Com" lead to the same position; any other text leaves the picture where it is.
void JAdsHandler::ChangePositionOfCBanner(const std::string& type) {
    if (type != "Fail" && type != "Com") return;
    auto* small = _smallAd2017.get();
    auto* pic = small ? small->adPic.get() : nullptr;
    // Each step passes null along, so a missing component, picture or rectangle ends in no move.
    auto* rt = pic ? pic->rectTransform() : nullptr;
    if (rt) rt->setAnchoredPosition({115.f, -47.f});
}

// Makes the references and operations reachable by name. showCanvas and hideCanvas are not listed,
// so they can only be called from code.
ZV_TYPE(JAdsHandler, engine::Behaviour) {
    t.field("canvas_Ads", &JAdsHandler::canvas_Ads);
    t.staticField("instance", &JAdsHandler::instance);
    t.field("_bigAd2017", &JAdsHandler::_bigAd2017);
    t.field("_smallAd2017", &JAdsHandler::_smallAd2017);
    t.field("_moreGame2017", &JAdsHandler::_moreGame2017);
    t.field("adsParent", &JAdsHandler::adsParent);
    t.field("gameServices", &JAdsHandler::gameServices);
    t.field("notifcation", &JAdsHandler::notifcation);
    t.field("firebaseManager", &JAdsHandler::firebaseManager);
    t.field("exitPage", &JAdsHandler::exitPage);
    t.field("bigAd", &JAdsHandler::bigAd);
    t.field("smallAd", &JAdsHandler::smallAd);
    t.field("camera_Ads", &JAdsHandler::camera_Ads);
    t.field("exitpage2", &JAdsHandler::exitpage2);
    t.field("freeCreditPage", &JAdsHandler::freeCreditPage);
    t.field("moreGameContent", &JAdsHandler::moreGameContent);
    t.field("exitPageInfoContent", &JAdsHandler::exitPageInfoContent);
    t.field("closeUrl", &JAdsHandler::closeUrl);
    t.field("noOfTimeClose", &JAdsHandler::noOfTimeClose);
    t.op("ShowExitPage", &JAdsHandler::ShowExitPage);
    t.op("ShowExitPage2", &JAdsHandler::ShowExitPage2);
    t.op("ShowCBigAds", &JAdsHandler::ShowCBigAds);
    t.op("ShowCBannerAds", &JAdsHandler::ShowCBannerAds);
    t.op("ShowMoreGame", &JAdsHandler::ShowMoreGame);
    t.op("ShowFreeCredit", &JAdsHandler::ShowFreeCredit);
    t.op("HideAll", &JAdsHandler::HideAll);
    t.op("OnCloseBigAd", &JAdsHandler::OnCloseBigAd);
    t.op("OpenAppStore", &JAdsHandler::OpenAppStore);
    t.op("OpenUrl", &JAdsHandler::OpenUrl);
    t.op("OnShowInfoExitPage", &JAdsHandler::OnShowInfoExitPage);
    t.op("ChangePositionOfCBanner", &JAdsHandler::ChangePositionOfCBanner);
    t.op("HideAllToShow", &JAdsHandler::HideAllToShow);
    t.op("HideMoreGame", &JAdsHandler::HideMoreGame);
    t.op("HideBanner", &JAdsHandler::HideBanner);
    t.op("SetInfoContentVisibilityTo", &JAdsHandler::SetInfoContentVisibilityTo);
}

}  // namespace game
