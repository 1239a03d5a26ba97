// Small promotion banner: picture and tap action, a new random catalogue game after each close.
#include "game/promo/small_ad_2017.h"

#include "engine/platform/application.h"
#include "engine/platform/random.h"
#include "game/promo/j_more_game_list.h"

namespace game {

namespace {
// Keeps the banner's picture and its tap target in step: SetPics installs the first pair and opens
// the canShow gate, and both DeTween and Close run GetANewPic, which draws an entry of the live
// JMoreGameList and replaces picture and link. The count the draw uses is taken in SetPics, so
// GetANewPic checks the drawn index against the list as it is now.
engine::Button* buttonOf(const engine::Ref<engine::Image>& img) {
    auto* i = img.get();
    return i && i->gameObject() ? i->gameObject()->getComponent<engine::Button>() : nullptr;
}
}  // namespace

void SmallAd2017::Awake() { instance = this; }

void SmallAd2017::SetPics(const engine::Sprite& newSprite, const std::string& urlToOpen) {
    canShow = true;
    if (auto* pic = adPic.get()) pic->sprite = newSprite;
    if (auto* b = buttonOf(adPic)) b->addListener("OpenUrl", urlToOpen, [urlToOpen] { engine::Application::openURL(urlToOpen); });
    auto* list = JMoreGameList::instance.get();
    currentMoreGameCount = list ? static_cast<int>(list->_UnInstalledList.size()) : 0;
}

void SmallAd2017::GetANewPic() {
    if (!canShow) return;
    const int pick = engine::Random::range(0, currentMoreGameCount);
    auto* list = JMoreGameList::instance.get();
    if (!list || pick < 0) return;
    const auto i = static_cast<std::size_t>(pick);
    // The two lists are checked separately because the count may be older than either. With a
    // count of 5 and a pick of 4, a sprite list of 3 entries ends here, and the present picture
    // and link stay together.
    if (i >= list->moreGameSprite.size() || i >= list->_UnInstalledList.size() || list->moreGameSprite[i].empty()) return;
    if (auto* pic = adPic.get()) pic->sprite = list->moreGameSprite[i];
    if (auto* b = buttonOf(adPic)) {
        // Without this the previous game's listener would stay, and one tap would open both pages.
        b->removeAllListeners();
        // A copy for the listener to own, so the tap does not depend on the catalogue entry still
        // being there.
        const std::string url = list->_UnInstalledList[i].marketUrl;
        b->addListener("OpenUrl", url, [url] { engine::Application::openURL(url); });
    }
}

void SmallAd2017::DeTween() { GetANewPic(); }
void SmallAd2017::Close() { GetANewPic(); }
void SmallAd2017::OpenUrl(const std::string& url) { engine::Application::openURL(url); }

ZV_TYPE(SmallAd2017, engine::Behaviour) {
    t.staticField("instance", &SmallAd2017::instance);
    t.field("canShow", &SmallAd2017::canShow);
    t.field("currentMoreGameCount", &SmallAd2017::currentMoreGameCount);
    t.field("adPic", &SmallAd2017::adPic);
    // SetPics takes a picture, which no caller by name can give: the catalogue calls it directly.
    t.op("DeTween", &SmallAd2017::DeTween);
    t.op("Close", &SmallAd2017::Close);
    t.op("OpenUrl", &SmallAd2017::OpenUrl);
    t.op("GetANewPic", &SmallAd2017::GetANewPic);
}

}  // namespace game
