// JAdsHandler: the switchboard of the maker's own promotion overlays, all panels of one canvas
// reserved for ads and drawn by a camera of its own that is on only while an overlay is up: the
// exit page, the second exit page, the big promotion ad, the small promotion banner, the
// more-games panel and the free-credit page. Screens ask through the services facade; each
// overlay opens only when its content is ready and the ad configuration allows it.
// Its object also carries the catalogue, the big ad and the small banner (found when it wakes),
// and it names the service objects that the ad controller switches on at start.
// Depends on engine/ui, engine/platform (links through the allow-list), game/ads (configuration,
// controller, JAds), game/promo, game/services (the service components it names).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class BigAd2017;
class SmallAd2017;
class JMoreGameList;
class JGameServices;
class JNotification;
class JFirebaseManager;

class JAdsHandler : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> canvas_Ads;
    static inline engine::Ref<JAdsHandler> instance;
    engine::Ref<BigAd2017> _bigAd2017;
    engine::Ref<SmallAd2017> _smallAd2017;
    engine::Ref<JMoreGameList> _moreGame2017;
    engine::Ref<engine::GameObject> adsParent;
    engine::Ref<JGameServices> gameServices;
    engine::Ref<JNotification> notifcation;
    engine::Ref<JFirebaseManager> firebaseManager;
    engine::Ref<engine::GameObject> exitPage;
    engine::Ref<engine::GameObject> bigAd;
    engine::Ref<engine::GameObject> smallAd;
    engine::Ref<engine::GameObject> camera_Ads;
    engine::Ref<engine::GameObject> exitpage2;
    engine::Ref<engine::GameObject> freeCreditPage;
    std::vector<engine::Ref<engine::GameObject>> moreGameContent;
    std::vector<engine::Ref<engine::GameObject>> exitPageInfoContent;
    std::string closeUrl;
    int noOfTimeClose = 0;

    void Awake() override;

    // Through the facade.
    void ShowExitPage();
    void ShowExitPage2();
    void ShowCBigAds();
    void ShowCBannerAds();
    void ShowMoreGame();
    void ShowFreeCredit();
    void HideAll();
    // Controls of the overlays.
    void OnCloseBigAd();
    void OpenAppStore();
    void OpenUrl(const std::string& url);
    void OnShowInfoExitPage();
    void ChangePositionOfCBanner(const std::string& type);
    // Internal.
    void HideAllToShow();
    void HideMoreGame();
    void HideBanner();
    void SetInfoContentVisibilityTo(bool val);

private:
    void showCanvas();
    void hideCanvas();
};

}  // namespace game
