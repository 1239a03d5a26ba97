// Menu: the controller of the car menu scene. It owns the pages (main menu, settings, shop, level
// selection, vehicle page) and moves between them with direct tweens and delayed shows, asks the
// ad layer for each page's placement, plays the click sound and the menu music, shows the coins,
// stores the steering scheme, pays the menu's rewarded videos and finally loads "InGame" behind
// the loading screen.
// The vehicle page's members are implemented in vehicle_selection.cpp.
// Depends on engine/core, engine/ui, engine/anim, engine/audio, game/progress (GameData),
// game/services (JAllCalls), game/frontend/level_buttons.h; the popup and the other services are
// reached by name (game/common/instances.h).
#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "game/common/loading_tips.h"
#include "game/frontend/level_buttons.h"
#include "game/progress/game_data.h"
#include "game/rewards/pop_up_manager.h"

namespace game {

class Menu : public engine::Behaviour, public CoinsListener {
public:
    using ObjRef = engine::Ref<engine::GameObject>;
    using ObjList = std::vector<ObjRef>;

    static inline engine::Ref<Menu> instance;
    // Main-menu showings in this app run; picks the big promotion ad or the "menu" placement.
    static inline int countSBig = 0;

    // Seconds an accepted click holds back the next one.
    static constexpr float kClickCooldown = 0.35f;

    // ---- controller and navigation ----
    engine::Ref<engine::Text> coinsTxt;
    engine::Ref<engine::AudioSource> bgSource;
    std::string currentPage;
    std::string lastPage;
    ObjRef title_Menu, playBtn_Menu, settings_Menu, store_Menu, leaderboard_Menu, achievement_Menu;
    ObjRef topBa_Playerr;
    engine::Ref<engine::Animator> fadeObj;
    engine::Ref<engine::Button> arrBtn, tiltBtn, steerBtn;
    ObjRef settingPanel, storePage, exitPage, loadingPage;
    engine::Ref<engine::Text> loadingMsg;
    std::vector<std::string> msg = loadingTips();
    std::string rewardFor;
    float clicktime = 0;
    ObjRef freecredit_LS, youtubeSubs_LS;

    // ---- vehicle page ----
    ObjList rallyCars, retroCars, bikes;
    int indexRallycar = 1, indexRetroCar = 1, indexBike = 1;
    ObjList tapType;
    std::vector<int> priceIndex1 = defaultPrices(1);
    std::vector<int> priceIndex2 = defaultPrices(2);
    std::vector<int> priceIndex3 = defaultPrices(3);
    engine::Ref<engine::Text> priceText;
    std::vector<int> watchNTime = defaultVehicleVideos();
    engine::Ref<engine::Text> watchToUnlockCarNText;
    int watchCount = 0;
    int watchCount_ = 0;
    int currentPlayerIndex = 0;
    ObjRef unlockItem, lockItem;
    ObjList unlockSubItem, lockSubItem;
    ObjRef nextPlayerBtn, prePlayerBtn, playAtPlayerSelection;
    ObjRef messagePlayerUnlock;
    ObjRef cam;
    ObjRef defaultCar;

    // ---- level selection ----
    ObjRef levelSelectPage;
    engine::Ref<engine::Animator> fadeLS;
    engine::Ref<engine::RectTransform> contentLevelSelection;
    bool isSetAlready = false;
    engine::Ref<LevelButtons> CurrentlevelBtn;
    int levelToUnlock = 0;
    std::vector<int> levelWatchCount = defaultLevelVideos();

    // The tables as the game ships them.
    static std::vector<int> defaultPrices(int vehicleClass);  // 26 entries by vehicle number
    static std::vector<int> defaultVehicleVideos();           // 32 entries by vehicle number
    static std::vector<int> defaultLevelVideos();             // 23 entries by level number
    // The category's highest vehicle number (1: 20, 2: 5, 3: 9), 0 for an unknown class.
    static int highestVehicle(int vehicleClass);
    // Where the level list scrolls for current level L; false when it stays where it is.
    static bool levelScrollX(int level, float& x);

    void Awake() override;
    void Start() override;
    void Update() override;

    // Coins, music, click sound and the click check.
    void UpdateCurrency();
    void coinsChanged() override { UpdateCurrency(); }
    void OnCallBackWhatsAppGroupShare();
    void CheckBgMusic();
    void OnClick();
    bool ClickCheck();  // OnClick, then true when the cooldown since the last accepted click is over

    // Pages.
    void TweenMenu();
    void DeTweenMenu();
    void TweenTopBar();
    void DeTweenTopBar();
    void TweenSettings();
    void DeTweenSettings();
    void TweenStore();
    void DeTweenStore();
    void OnPlayAtMenu();
    void OnSettingOpen();
    void OnSettingsClose();
    void OnLevelSeletionClose();
    void OnShop();
    void OnShopClose();
    void HandleBackEvent();
    void OnClaimDailyReward();

    // Exit dialog.
    void HandleExitPage();
    void ShowExitPage();
    void HideExitPage();
    void OnQuit();

    // Ads and services.
    engine::Routine ShowAd(std::string at, float xval, float yval);
    void ShowAdvanceAd();
    void ShowCBigAd();
    void OnRate();
    void OnMoreGame();
    void OnLeaderBoard();
    void OnAchievements();
    void SignInGoogle();
    void SignInFacebook();
    void YouTubeScribeClick();
    void OnWhatsAppShareGroup();
    void OnWhatsAppShareNormal();
    void FreeCredit();
    void ShowBanner();
    void HideBanner();
    void ShowExitPage2();
    void OnShare();

    // Steering scheme.
    void SetControl(int control);
    void CheckControl(int control);

    // Rewarded videos and credits.
    void OnWatchToGetCoins();
    void ShowRewardVideo();
    void OnCallBackVideo();
    void CallBackOnYouTubeSubscripe();
    void SetAvailablityList();

    // Loading the level.
    engine::Routine LoadGame();
    void StartLoadGame();

    // ---- vehicle page (vehicle_selection.cpp) ----
    void SetCarIndex();
    void SetCarMode();
    int GetCurrentPlayerIndex();
    int GetPrice();
    void TweenPlayerSelection();
    void DeTweenPlayerSelection();
    void OnPlayerSelectionClose();
    void CheckPlayerDetail();
    void SetPlayerButtons();
    void OnNextPlayer();
    void OnPrePlayer();
    void OnTapCars(int mode);
    void BuyCarusingCoins();
    void OnWatchToUnlockCar();
    void OnPlayAt_Player();

    // ---- level selection ----
    void TweenLevelSelection();
    void DeTweenLevelSelection();
    void SetPosition();
    void OnLevelClick(int levelNo, LevelButtons* lb);
    // The watch button of a locked level: its chain of rewarded videos opens that level.
    void OnWatchToUnlockLevel(int levelNo);
    LevelButtons* levelButton(int levelNo) const;  // the page's button of that level, or null
    void CallBackUnlockLevelByVideo();

private:
    // At most one page is up: a page coming in first sends out every other one still up (a show
    // delayed behind a later click would otherwise leave two).
    void showOnly(const char* page);
    void hidden(const char* page) { shownPages_.erase(page); }
    std::set<std::string> shownPages_;

    void startAd(const std::string& at, float xval, float yval);
    void popUp(TypeOfButton buttons, TypeOfMessage message);
    void carVideoPaid();
    void levelVideoPaid();
    int remainingVideos(int vehicleNo) const;  // videos still needed to open vehicle n
    void showRemaining(int vehicleNo);
    static engine::GameObject* objectAt(const ObjList& list, int index);
    int& currentIndex();  // the index of the stored vehicle class (bikes for any other class)
    const ObjList& currentObjects();
    const std::vector<int>& currentPrices();
    void resetIndexes();
};

}  // namespace game
