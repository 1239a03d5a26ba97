// The more-games catalogue: downloads in their order and timing, then the pictures and tap actions.
#include "game/promo/j_more_game_list.h"

#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_ads.h"
#include "game/promo/promo_pictures.h"
#include "game/promo/small_ad_2017.h"

namespace game {

namespace {

// Downloads the promoted games' pictures and places them, with tap actions, on the feature slot,
// the exit slot, the panel icons and the exit tiles. FetchData fills the lists and starts three
// routines: one each for the feature and exit pictures, and CreateMoreGames for the icons. Placing
// happens only at the end of CreateMoreGames, through SetFeaturePic, SetExitPic and AddToScroller.
// Position j means the same game in _UnInstalledList, moreGamesTextues, moreGameSprite and
// moreGameIcons, so a failed download leaves a gap instead of shifting the rest.
engine::Button* buttonOf(engine::Image* img) {
    if (!img || !img->gameObject()) return nullptr;
    return img->gameObject()->getComponent<engine::Button>();
}

// Adds a tap action opening `url` to the image's button (none when it has no button).
void addOpenAction(engine::Image* img, const std::string& url) {
    if (auto* b = buttonOf(img)) b->addListener("OpenUrl", url, [url] { engine::Application::openURL(url); });
}

// Null both for an index past the end and for an unset reference, so the panel may have fewer
// icons than there are games.
template <class T>
T* at(std::vector<engine::Ref<T>>& v, std::size_t i) {
    return i < v.size() ? v[i].get() : nullptr;
}

}  // namespace

// A later instance takes over the slot from an earlier one.
void JMoreGameList::Awake() { instance = this; }

std::string JMoreGameList::featureAddress(const JMoreGameClass& g) const {
    return promo::pictureUrl(images_Link, g.gameId + "feature.jpg");
}
std::string JMoreGameList::exitAddress(const JMoreGameClass& g) const {
    return promo::pictureUrl(images_Link, g.gameId + "exitpic.jpg");
}
// Besides the panel icons, this is the fallback for the feature and exit pictures. With gameId
// "g7" and appExtraImageName "_b" the name is "g7_b.jpg".
std::string JMoreGameList::iconAddress(const JMoreGameClass& g) const {
    return promo::pictureUrl(images_Link, g.gameId + g.appExtraImageName + ".jpg");
}

// To be run once: entries are appended to fetchedList without clearing it. images_Link has to be
// set before any routine starts, because the address methods read it.
void JMoreGameList::FetchData() {
    // The controller's copy of the image folder; the same setting when it is not there.
    if (auto* c = JAdController::instance.get()) images_Link = c->imagePathUrl;
    else images_Link = JAds::imagePathUrl();
    auto* config = AdsDataHelper::instance.get();
    if (!config) {
        engine::Log::warn("more games: no ad configuration to build the catalogue from");
        return;
    }
    fetchedFeatureGame = JMoreGameClass::from(config->featureGame);
    startRoutine(CreateFeatureImage(), "CreateFeatureImage");
    fetchedExitGame = JMoreGameClass::from(config->exitGame);
    startRoutine(CreateExitImage(), "CreateExitImage");
    // Counts the control entry too: with 6 configured entries this is 6, while fetchedList gets 5.
    noOfMoreGames = static_cast<int>(config->moreGameList.size());
    // Entry 0 is the control entry of the more-games screen, not a game.
    for (std::size_t i = 1; i < config->moreGameList.size(); ++i)
        fetchedList.push_back(JMoreGameClass::from(config->moreGameList[i]));
    _UnInstalledList = fetchedList;
    moreGamesRoutine_ = startRoutine(CreateMoreGames(), "CreateMoreGames");
}

// Reloads the icons only, including the initial wait; the feature and exit routines are not
// restarted. The old run is stopped first because both would fill moreGamesTextues.
void JMoreGameList::StarCheckingUnInStallGames() {
    _UnInstalledList = fetchedList;
    stopRoutine(moreGamesRoutine_);
    moreGamesRoutine_ = startRoutine(CreateMoreGames(), "CreateMoreGames");
}

void JMoreGameList::OpenUrl(const std::string& url) { engine::Application::openURL(url); }

// Can run a second time from CreateMoreGames with a substitute game; featureTexture then refers to
// the new holder. Without a holder the reference stays null and SetFeaturePic does nothing.
engine::Routine JMoreGameList::CreateFeatureImage() {
    featureTexture = promo::copyHolder(GuiTextuerHolder.get());
    featureMarketUrl = fetchedFeatureGame.marketUrl;
    if (!featureTexture) {
        engine::Log::warn("more games: no picture holder template for the feature picture");
        co_return;
    }
    co_await LoadTextureSpecial(featureTexture, featureAddress(fetchedFeatureGame), iconAddress(fetchedFeatureGame));
}

engine::Routine JMoreGameList::CreateExitImage() {
    exitTexture = promo::copyHolder(GuiTextuerHolder.get());
    exitMarketUrl = fetchedExitGame.marketUrl;
    if (!exitTexture) {
        engine::Log::warn("more games: no picture holder template for the exit picture");
        co_return;
    }
    co_await LoadTextureSpecial(exitTexture, exitAddress(fetchedExitGame), iconAddress(fetchedExitGame));
}

// With an empty second address loadPicture gives up after one attempt, so an icon has no fallback.
engine::Routine JMoreGameList::LoadTexture(engine::Ref<engine::RawImage> holder, std::string imglink) {
    co_await promo::loadPicture(holder, std::move(imglink), {});
}

engine::Routine JMoreGameList::LoadTextureSpecial(engine::Ref<engine::RawImage> holder, std::string imglink,
                                                  std::string imglink2) {
    co_await promo::loadPicture(holder, std::move(imglink), std::move(imglink2));
}

engine::Routine JMoreGameList::CreateMoreGames() {
    co_await engine::WaitForSeconds{2};
    // Sized after the wait and before the first download, one null entry per game.
    moreGamesTextues.assign(_UnInstalledList.size(), {});
    // One icon request open at a time.
    for (std::size_t i = 0; i < moreGamesTextues.size() && i < _UnInstalledList.size(); ++i) {
        engine::Ref<engine::RawImage> holder = promo::copyHolder(GuiTextuerHolder.get());
        moreGamesTextues[i] = holder;
        // The entry stays null and AddToScroller skips it; the later games keep their positions.
        if (!holder) continue;
        co_await LoadTexture(holder, iconAddress(_UnInstalledList[i]));
    }
    // The feature slot falls back to catalogue game 0 and the exit slot to game 1, so the two
    // substitutes come from different entries. With a single game the exit slot keeps its
    // configured one.
    if (isFeatureGameAlreadyInsatll && !_UnInstalledList.empty()) {
        fetchedFeatureGame = _UnInstalledList[0];
        // Awaited, so the substitute's download has ended before SetFeaturePic reads the holder.
        co_await CreateFeatureImage();
    }
    if (isExitGameAlreadyInsatll && _UnInstalledList.size() >= 2) {
        fetchedExitGame = _UnInstalledList[1];
        co_await CreateExitImage();
    }
    SetFeaturePic();
    SetExitPic();
    AddToScroller();
}

// `holder` must not be null; both callers check it. An empty picture leaves the target's own
// sprite in place, or disables the target if it has none.
void JMoreGameList::placePicture(engine::RawImage* holder, engine::Image* target, std::function<std::string()> link) {
    if (!target) return;
    promo::placeInSlot(target, promo::ConvertTextureToSprite(holder->texture));
    if (auto* b = buttonOf(target)) {
        engine::Ref<JMoreGameList> self(this);
        // link() is called twice for different ends: now for the text registered with the action,
        // and again at the tap for the address really opened. The tap does nothing when the
        // catalogue is gone.
        b->addListener("OpenUrl", link(), [self, link] {
            if (auto* s = self.get()) s->OpenUrl(link());
        });
    }
}

void JMoreGameList::SetFeaturePic() {
    auto* holder = featureTexture.get();
    if (!holder) return;
    isFeaturePicReady = true;  // also without an image: the slot exists
    engine::Ref<JMoreGameList> self(this);
    // Reads the game at the tap instead of copying its link, so a substituted feature game is
    // followed. featureMarketUrl plays no part in this.
    placePicture(holder, featureSprite.get(), [self] {
        auto* s = self.get();
        return s ? s->fetchedFeatureGame.marketUrl : std::string();
    });
}

// Same scheme as SetFeaturePic: without a holder isExitPicReady stays as it was.
void JMoreGameList::SetExitPic() {
    auto* holder = exitTexture.get();
    if (!holder) return;
    isExitPicReady = true;
    engine::Ref<JMoreGameList> self(this);
    placePicture(holder, exitSprite.get(), [self] {
        auto* s = self.get();
        return s ? s->fetchedExitGame.marketUrl : std::string();
    });
}

void JMoreGameList::AddToScroller() {
    // One sprite per game; games without a picture keep an empty one.
    moreGameSprite.assign(_UnInstalledList.size(), {});
    // Icons and tiles no game's picture reaches show what the panel brings, or nothing.
    for (std::size_t j = 0; j < moreGameIcons.size(); ++j) promo::placeInSlot(at(moreGameIcons, j), {});
    for (std::size_t j = 0; j < exitPics.size(); ++j) promo::placeInSlot(at(exitPics, j), {});
    // With 6 games, 5 icons and 4 exit tiles, game 4 gets an icon but no tile, and game 5 gets
    // neither, though its sprite is still stored.
    for (std::size_t j = 0; j < _UnInstalledList.size(); ++j) {
        auto* holder = at(moreGamesTextues, j);
        if (!holder || !holder->texture) continue;
        engine::Sprite picture = promo::ConvertTextureToSprite(holder->texture);
        if (picture.empty()) continue;
        moreGameSprite[j] = picture;
        engine::Image* icon = at(moreGameIcons, j);
        promo::placeInSlot(icon, picture);
        const std::string link = _UnInstalledList[j].marketUrl;
        // The banner is given game 0 or nothing: if that download failed, no later game takes its
        // place.
        if (j == 0)
            if (auto* small = SmallAd2017::instance.get()) small->SetPics(picture, link);
        SetExitPage2Pics(static_cast<int>(j), picture, link);
        addOpenAction(icon, link);
        // One placed game is enough for readiness, and nothing in this method clears the flag
        // again.
        isMoreGameReady = true;
    }
}

// Positions 0 to 3 are accepted, so game 4 and later are ignored. The tile and its download image
// open the same link, but only the tile gets the picture.
void JMoreGameList::SetExitPage2Pics(int currentPic, const engine::Sprite& newSprite, const std::string& urlToOpen) {
    if (currentPic < 0 || currentPic > 3) return;
    const auto i = static_cast<std::size_t>(currentPic);
    engine::Image* tile = at(exitPics, i);
    promo::placeInSlot(tile, newSprite);
    addOpenAction(tile, urlToOpen);
    addOpenAction(at(downloadPics, i), urlToOpen);
}

ZV_RECORD(JMoreGameClass) {
    r.field("marketUrl", &JMoreGameClass::marketUrl);
    r.field("gameId", &JMoreGameClass::gameId);
    r.field("comId", &JMoreGameClass::comId);
    r.field("appExtraImageName", &JMoreGameClass::appExtraImageName);
}

// Of the operations registered here, FetchData, Initialize and StarCheckingUnInStallGames start
// loading; the routines themselves and their handle are not registered.
ZV_TYPE(JMoreGameList, engine::Behaviour) {
    t.staticField("instance", &JMoreGameList::instance);
    t.field("noOfMoreGames", &JMoreGameList::noOfMoreGames);
    t.field("images_Link", &JMoreGameList::images_Link);
    t.field("fetchedList", &JMoreGameList::fetchedList);
    t.field("_UnInstalledList", &JMoreGameList::_UnInstalledList);
    t.field("fetchedFeatureGame", &JMoreGameList::fetchedFeatureGame);
    t.field("fetchedExitGame", &JMoreGameList::fetchedExitGame);
    t.field("featureMarketUrl", &JMoreGameList::featureMarketUrl);
    t.field("exitMarketUrl", &JMoreGameList::exitMarketUrl);
    t.field("GuiTextuerHolder", &JMoreGameList::GuiTextuerHolder);
    t.field("featureTexture", &JMoreGameList::featureTexture);
    t.field("exitTexture", &JMoreGameList::exitTexture);
    t.field("moreGamesTextues", &JMoreGameList::moreGamesTextues);
    t.field("moreGameSprite", &JMoreGameList::moreGameSprite);
    t.field("featureSprite", &JMoreGameList::featureSprite);
    t.field("exitSprite", &JMoreGameList::exitSprite);
    t.field("moreGameIcons", &JMoreGameList::moreGameIcons);
    t.field("exitPics", &JMoreGameList::exitPics);
    t.field("downloadPics", &JMoreGameList::downloadPics);
    t.field("isFeatureGameAlreadyInsatll", &JMoreGameList::isFeatureGameAlreadyInsatll);
    t.field("isExitGameAlreadyInsatll", &JMoreGameList::isExitGameAlreadyInsatll);
    t.field("isFeaturePicReady", &JMoreGameList::isFeaturePicReady);
    t.field("isExitPicReady", &JMoreGameList::isExitPicReady);
    t.field("isMoreGameReady", &JMoreGameList::isMoreGameReady);
    t.op("FetchData", &JMoreGameList::FetchData);
    t.op("Initialize", &JMoreGameList::Initialize);
    t.op("StarCheckingUnInStallGames", &JMoreGameList::StarCheckingUnInStallGames);
    t.op("OpenUrl", &JMoreGameList::OpenUrl);
    t.op("SetFeaturePic", &JMoreGameList::SetFeaturePic);
    t.op("SetExitPic", &JMoreGameList::SetExitPic);
    t.op("AddToScroller", &JMoreGameList::AddToScroller);
}

}  // namespace game
