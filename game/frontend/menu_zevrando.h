// MenuZevrando: the bikes-only menu controller, the second controller a menu scene may carry.
// Every page is a PageTween brought in and out at once; one bike list browsed with next and
// previous (locks under vehicle class 1 of the store), level texts it refreshes itself, a single
// back button, and the same facade calls and ad placements as the car menu with shorter waits.
// Depends on engine/core, engine/ui, engine/audio, engine/routine, game/frontend/page_tween.h,
// game/progress (GameData), game/services (JAllCalls), game/rewards (PopUpManager).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "game/frontend/page_tween.h"
#include "game/progress/game_data.h"

namespace game {

class MenuZevrando : public engine::Behaviour, public CoinsListener {
public:
    static inline engine::Ref<MenuZevrando> instance;
    // Main-menu showings in this app run (its own, apart from the car menu's).
    static inline int countSBig = 0;
    // Bike locks live under this class of the store.
    static constexpr int kBikeMode = 1;
    static constexpr float kLoadSeconds = 3.0f;

    engine::Ref<engine::AudioSource> menuBg;
    engine::Ref<engine::AudioSource> buttonClick;
    engine::Ref<PageTween> menuPage, settingsPage, storepage, levelSelectionPage, bikeSelaction, LoadingPage, currencyPanel;
    std::string Currentpage;
    std::string Lastpage;
    engine::Ref<engine::Text> CoinText;
    std::vector<engine::Ref<engine::Text>> levelsNo;
    engine::Ref<engine::GameObject> mainbike;
    std::vector<engine::Ref<engine::GameObject>> bikes;
    int bikeIndex = 1;
    std::vector<int> bikePrices;
    std::vector<float> bikeMaxSpeedStarsValue, bikeAccelarationStarsValue, bikeHandelingStarsValue, bikeBrakingStarsValue;
    engine::Ref<engine::Text> bikePriceText;
    engine::Ref<engine::Button> bikePriceButton;
    engine::Ref<engine::Image> maxSpeedStars, accelerationStars, handlingStars, brakingStars;

    void Start() override;

    // Buttons.
    void PlayAtMenu();
    void SettingAtMenu();
    void StoreClick();
    void LevelClick(int levelNo);
    void NextClick();
    void PreviousClick();
    void BuyBike();
    void PlayAtBike();
    void BackButn();
    void OnRate();
    void OnMoreGame();
    void ShowCBigAd();
    void OnLeaderBoard();
    void OnAchievements();
    void ShowBanner();
    void HideBanner();

    // Called by other scripts.
    void OnClaimDailyReward();
    void OnCallBackSignWithGoogle() {}

    void UpdateCurency();
    void coinsChanged() override { UpdateCurency(); }
    // The menu music follows "Music" (the music switch calls this too).
    void CheckBgMusic();
    void CheckLevelSelection();
    void CheckBikeSelection();
    void DisableAllBikes();
    void ButtonClip();
    void ShowAdvanceAd();
    engine::Routine ShowAd(std::string at, float xval, float yval);
    engine::Routine LoadScene();

private:
    void request(const char* at);  // a page's ad request, 0.5 to 0.8 s
    bool bikeShown() const;        // bikeIndex names an entry of `bikes`
    // The five pages; at most one is up: bringing one in takes out every other one still up.
    std::array<engine::Ref<PageTween>*, 5> pages();
    void pageIn(engine::Ref<PageTween>& page);
    void pageOut(engine::Ref<PageTween>& page);
    unsigned pagesUp_ = 0;  // bit i: pages()[i] is in
};

}  // namespace game
