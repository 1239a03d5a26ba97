// Big promotion ad: download with a fallback address, picture and tap action, store link for the
// handler's close control.
#include "game/promo/big_ad_2017.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_ads.h"
#include "game/ads/j_ads_handler.h"
#include "game/promo/j_more_game_list.h"
#include "game/promo/promo_pictures.h"
#include "game/services/keep_alive.h"

namespace game {

// Loads one large promotion picture and puts it on an image that opens a store page when tapped.
// Initialize runs FetchData, which turns the configuration's big-ad game into a one-entry list and
// starts CreateBigAd; that routine downloads the picture and ends in AddImages, which decides
// canShow. CallBackFinishWork and StarCheckingUnInStallGames swap the list and start the same
// routine again. The starters share loading_, and stop it before starting, since two runs would
// write the same holders.
std::string BigAd2017::imageFolder() const {
    if (auto* c = JAdController::instance.get()) return c->imagePathUrl;
    return JAds::imagePathUrl();
}

// With gameId "g7" and playMod "L" the name is "g7BigAdL.jpg". Only the name gets encoded, so the
// folder must bring its own trailing separator.
std::string BigAd2017::firstAddress(const JMoreGameClass& g) const {
    return promo::pictureUrl(imageFolder(), g.gameId + "BigAd" + playMod + ".jpg");
}
// Tried only when the first address brings no picture; it does not depend on playMod.
std::string BigAd2017::secondAddress(const JMoreGameClass& g) const {
    return promo::pictureUrl(imageFolder(), g.gameId + ".jpg");
}

// FetchData appends to fetchedList, so the list is emptied first to leave exactly one entry.
void BigAd2017::Initialize() {
    keepAlive(gameObject());
    fetchedList.clear();
    FetchData();
}

void BigAd2017::FetchData() {
    auto* config = AdsDataHelper::instance.get();
    if (!config) {
        engine::Log::warn("big ad: no ad configuration to load from");
        return;
    }
    maxCount = 1;
    moreGamesTextues.assign(1, {});
    fetchedList.push_back(JMoreGameClass::from(config->bigAdGame));
    _UnInstalledList = fetchedList;
    stopRoutine(loading_);
    loading_ = startRoutine(CreateBigAd(), "CreateBigAd");
}

// Parameters are taken by value because the routine outlives a suspension and must own them.
engine::Routine BigAd2017::LoadTextureSpecial(engine::Ref<engine::RawImage> holder, std::string imglink,
                                              std::string imglink2) {
    co_await promo::loadPicture(holder, std::move(imglink), std::move(imglink2));
}

// A failed download is no error here: the holder just keeps no texture, and AddImages then leaves
// canShow false.
engine::Routine BigAd2017::CreateBigAd() {
    moreGamesTextues.assign(_UnInstalledList.size(), {});
    for (std::size_t i = 0; i < moreGamesTextues.size() && i < _UnInstalledList.size(); ++i) {
        engine::Ref<engine::RawImage> holder = promo::copyHolder(GuiTextuerHolder.get());
        moreGamesTextues[i] = holder;
        if (!holder) {
            engine::Log::warn("big ad: no picture holder template");
            continue;
        }
        const JMoreGameClass game = _UnInstalledList[i];
        co_await LoadTextureSpecial(holder, firstAddress(game), secondAddress(game));
    }
    AddImages();
}

// Only entry 0 is shown, whatever the length of the list.
void BigAd2017::AddImages() {
    // Cleared first, so a reload that fails also withdraws the readiness of an earlier picture.
    canShow = false;
    if (moreGamesTextues.empty() || _UnInstalledList.empty()) return;
    auto* holder = moreGamesTextues[0].get();
    if (!holder || !holder->texture) return;
    engine::Sprite picture = promo::ConvertTextureToSprite(holder->texture);
    auto* pic = bigAdPic.get();
    if (pic) pic->sprite = picture;
    if (auto* b = pic && pic->gameObject() ? pic->gameObject()->getComponent<engine::Button>() : nullptr) {
        const std::string url = _UnInstalledList[0].marketUrl;
        // The link is captured by value, so replacing the list later does not change what this
        // action opens.
        b->addListener("OpenUrl", url, [url] { engine::Application::openURL(url); });
    }
    canShow = !picture.empty();
}

// canShow is not tested here; the caller has to do it.
void BigAd2017::ShowBigAd() {
    if (auto* pic = bigAdPic.get(); pic && pic->gameObject()) pic->gameObject()->SetActive(true);
    if (auto* h = JAdsHandler::instance.get(); h && !_UnInstalledList.empty()) h->closeUrl = _UnInstalledList[0].marketUrl;
}

// The counter is static, so the limit of one opening holds for all instances together: the first
// accepted tap moves it from 0 to 1 and later ones return early.
void BigAd2017::OnClickAble() {
    if (!canclickable || noOfClickDone != 0) return;
    engine::Application::openURL(JAds::moreGameUrlAndroid());
    ++noOfClickDone;
}

void BigAd2017::OpenUrl(const std::string& url) { engine::Application::openURL(url); }

void BigAd2017::CallBackFinishWork() {
    auto* list = JMoreGameList::instance.get();
    if (!list || list->_UnInstalledList.empty()) {
        engine::Log::warn("big ad: the catalogue offers no game to show instead");
        return;
    }
    // fetchedList stays untouched, which lets StarCheckingUnInStallGames return to the configured
    // game.
    _UnInstalledList = {list->_UnInstalledList[0]};
    stopRoutine(loading_);
    loading_ = startRoutine(CreateBigAd(), "CreateBigAd");
}

void BigAd2017::StarCheckingUnInStallGames() {
    _UnInstalledList = fetchedList;
    stopRoutine(loading_);
    loading_ = startRoutine(CreateBigAd(), "CreateBigAd");
}

ZV_TYPE(BigAd2017, engine::Behaviour) {
    t.field("canShow", &BigAd2017::canShow);
    t.field("fetchedList", &BigAd2017::fetchedList);
    t.field("_UnInstalledList", &BigAd2017::_UnInstalledList);
    t.field("maxCount", &BigAd2017::maxCount);
    t.field("moreGamesTextues", &BigAd2017::moreGamesTextues);
    t.field("GuiTextuerHolder", &BigAd2017::GuiTextuerHolder);
    t.field("bigAdPic", &BigAd2017::bigAdPic);
    t.field("playMod", &BigAd2017::playMod);
    t.field("canclickable", &BigAd2017::canclickable);
    t.staticField("noOfClickDone", &BigAd2017::noOfClickDone);
    t.op("Initialize", &BigAd2017::Initialize);
    t.op("ShowBigAd", &BigAd2017::ShowBigAd);
    t.op("OnClickAble", &BigAd2017::OnClickAble);
    t.op("OpenUrl", &BigAd2017::OpenUrl);
    t.op("CallBackFinishWork", &BigAd2017::CallBackFinishWork);
    t.op("StarCheckingUnInStallGames", &BigAd2017::StarCheckingUnInStallGames);
    t.op("FetchData", &BigAd2017::FetchData);
    t.op("AddImages", &BigAd2017::AddImages);
}

}  // namespace game
