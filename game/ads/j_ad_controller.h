// JAdController: decides whether and which ads the game shows. At start it fetches the ad
// configuration (falling back to the built-in text), has it parsed, starts the maker's own
// promotions, switches the ad networks and outside services on only on devices above a minimum
// OS version, and initialises the networks. Then it serves the facade: placement requests (page
// code -> "Show" + code handler, most of them paced on one of three clocks), loading-screen and
// direct interstitials, the banner and the entries of the rewarded chain. Waterfalls try the
// networks in a fixed order until one shows an ad; an absent network ends a waterfall.
// Depends on engine/core, engine/web, engine/platform, the ad adapters and AdsDataHelper of
// game/ads, and by name (game/common/instances.h) on the placement handler and the facade.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "game/ads/ads_data_helper.h"

namespace game {

class JAdController : public engine::Behaviour {
public:
    static inline engine::Ref<JAdController> instance;

    std::string initializeType = "0";
    engine::Ref<AdsDataHelper> adsHelper;
    std::string imagePathUrl;
    engine::TextAsset defaultServerData;
    float lowestAndroidVersion = 5;
    std::string shouldShowAdcolony;
    float previousTime = 0;
    float previousTimec = 0;
    float previousTimeu = 0;

    void Awake() override;
    void Start() override;

    // Facade entries.
    void ShowAd(const std::string& at);
    void ShowLoadingAds();
    void ShowDirectAds();
    void ShowBanner();
    void HideBanner();
    void GiveRewards();
    void ShowRewardedAdGoolge();
    void ShowRewardedAdApplovin();
    void ShowRewardedAdChartboost();
    void ShowInterstialAppLovin();

    // Show handlers by page code.
    void Show0() {}
    void Showad();
    void Showapl();
    void Showui();
    void Showu();
    void Showc();
    // Waterfalls and the rest of the "Show" family.
    void ShowAdmob();
    void ShowAdColony();
    void ShowChartBoost();

    bool ShouldEnableAds();
    void InitializeAds();
    void CreateBanner();

    // The page code a placement name selects; null for names without one.
    static const std::string* pageCodeFor(const AdsPages& pages, std::string_view at);

private:
    enum class Network { Google, Reward, Video };

    engine::Routine StartRoutine();
    engine::Routine FetchConfiguration();
    engine::Routine CreatesAds();
    void startPromotionsAndServices();
    // The parsed configuration, null until it arrived.
    AdsDataHelper* parsed() const;
    Adstiming timing() const;
    // Runs `action` when `gap` seconds have passed on `clock`, then sets the clock to now.
    template <class F>
    void paced(float& clock, int gap, F&& action);
    bool showInterstitial(Network n, bool& absent);
    void waterfall(std::initializer_list<Network> order);
    void runShowHandler(const std::string& code);

    std::string serverData_;
};

}  // namespace game
