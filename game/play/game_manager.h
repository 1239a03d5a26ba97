// GameManager: the level controller of the "InGame" scene. It switches the chosen level on, puts the
// chosen vehicle on the level's start marker with the matching camera and steering wheel, runs the
// countdown, the pause panel and the device back key, and carries every way a level ends:
// completion and scoring, the time-out continue offer, crashes with the crash continue, the
// level-failed page, the minutes reward and the lucky boxes, and the loading panel that leaves the
// scene. It is also the scene side of the driving controls (brake button layout, engine and brake
// sounds) and of the parking bay count.
// Depends on engine/core, engine/ui, engine/audio, engine/anim, engine/tween, the vehicle and
// motorbike kits (cameras, brake button, player lookup), game/progress (GameData),
// game/frontend/page_tween.h; outside services are reached through the facade JAllCalls or through
// their types (game/common/instances.h). Props and controls reach it as a LevelController.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "game/common/loading_tips.h"
#include "game/frontend/page_tween.h"
#include "game/play/level_controller.h"
#include "game/progress/game_data.h"

namespace kits {
class CarCamera;
class BikeCamera;
class DriveButton;
}  // namespace kits

namespace game {

class GameManager : public engine::Behaviour, public LevelController, public CoinsListener {
public:
    using ObjRef = engine::Ref<engine::GameObject>;
    using ObjList = std::vector<ObjRef>;
    using ImageList = std::vector<engine::Ref<engine::Image>>;

    // ---- class-wide ----
    static inline engine::Ref<GameManager> instance;  // set when the scene starts
    static inline int levelFailedCount = 0;           // back presses on the level-failed page, whole run

    // ---- level controller ----
    bool isPageThere = false;
    std::string currentPage = "LevelCompleted";
    float _startTime = 0;
    bool stopTimer = true;
    float levelTime = 60;
    float currentTime = 0;
    bool isStartedBeap = false;
    engine::RoutineHandle beapCouritne;
    std::vector<std::string> msg = loadingTips();
    ObjRef player;
    ObjList Levels;
    ObjList carPos;
    std::vector<engine::TemplateRef> rally, retro, bike;
    engine::SkyMaterial skybox1, skybox2;
    engine::Ref<kits::CarCamera> vehicleCam;
    engine::Ref<kits::BikeCamera> bikeCam;
    engine::Ref<engine::Image> carSteering, bikeSteering;
    engine::Ref<engine::AudioSource> bgSource;
    ObjRef canvasPages;
    ImageList InGameContent;
    ImageList ingameImages;
    ObjRef pausePanel;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::Text> CoinText;
    ObjRef loadingPanel;
    engine::Ref<engine::Text> loadingMsg;
    ObjRef luckyPanel;
    ObjRef youtubeSubs_LS, freecredit_LS;
    ObjRef lcPPage;

    // ---- completion and scoring ----
    int animatedScore = 0, animatedBestScore = 0, animatedTotalScore = 0;
    bool canShowLuckyPanel = false;
    engine::TemplateRef fireEffectPref;
    ObjRef LevelCompletedPanel;
    ObjRef blackFadeCom;
    ObjRef lCpage;
    ObjRef levelcleared, gamewin, ratebyWin;
    engine::Ref<engine::Text> scoreTxt, scoreBorderTxt;
    engine::Ref<engine::Text> levelbestTxt, levelbestborderTxt;
    engine::Ref<engine::Text> totalTxt, totalborderTxt;
    ObjList stars;
    ObjRef nextBtnLC;
    engine::Ref<engine::Animator> fadeAnimator;
    engine::Ref<PageTween> currancypanel;
    ObjRef ifNoVip;
    engine::Ref<kits::DriveButton> breakControl;

    // ---- failure, crash and continue ----
    std::string rewardFor;
    bool isCrashed = false;
    ObjRef saveMePanel;
    ObjRef saveMeCrash;
    ObjRef levelFailedObj;
    engine::Ref<PageTween> failedRewardPage;
    engine::Ref<engine::AudioSource> crashSound;
    ObjRef startCarSound;
    engine::Ref<engine::Canvas> canvasControl;

    // ---- lucky reward panel ----
    ObjRef minutesRewards;
    ObjRef coinsAnimationPack;
    ObjList luckyBoxes;
    ObjList rewardNo;
    ObjList exploder;
    ObjRef middlePos;
    ObjList luckyBtns, unluckyBtns;
    engine::Ref<engine::Text> textForBetterThenNExtTime;
    ObjRef titeLuckyPanel, bottomTextLuckyPanel;
    int luckyNo = 0;

    // ---- driving controls (scene side) ----
    ObjRef brakeNormal;
    engine::Ref<engine::Button> steeringBtn, accelBtn, arrowBtn;
    engine::Ref<engine::AudioSource> brakeSource;
    engine::Ref<engine::AudioSource> acceleration;
    bool isPressedAccel = false;
    engine::RoutineHandle accelRoutine;

    // ---- parking ----
    bool isFront = false, isback = false, isMiddle = false;
    bool isStay = false;
    engine::Ref<engine::Image> parkingImage;
    engine::RoutineHandle parkingRoutine;

    // ---- level props ----
    engine::Ref<engine::RawImage> directionImage;
    std::vector<std::shared_ptr<const engine::Picture>> dImage;

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- set-up, timer, pause, loading ----
    void CheckMusic();
    void SetSkyBox();
    void SetCar();
    void HideAllInGameContent();
    void ShowAllInGameContent();
    void SetAvailablityList();
    void UpdateCurency();
    void coinsChanged() override { UpdateCurency(); }
    void UpdateCurrency() {}  // the facade's focus hook; CoinText follows every coin change already
    void SetTimer();
    void StartGame() override;
    void StartTimer();
    void TimerHandler();
    void HandleBackEvent();
    void BeamFiveSecond();
    engine::Routine BeapNow();
    void CheckForLevelFailedByTime();
    void OnPauseBtn();
    void OnHidePause();
    void OnHomePause();
    void OnRetryPause();
    engine::Routine LoadMenu();
    engine::Routine LoadLevelAgain();
    engine::Routine ShowAd(std::string at, float xval, float yval);
    void OnClick();
    void OnSwitchCamera();
    void CheckSound();
    void FirstTimeSoundOn();
    void TryEnableLv();
    void CallBackOnYouTubeSubscripe();
    // Pass-throughs to the facade.
    void OnLeaderBoard();
    void OnAchievements();
    void OnShare();
    void OnMoreGame();
    void OnRateByWin();
    void OnRateNormal();
    void FreeCredit();
    void YouTubeScribeClick();
    void ShowBanner();
    void ShowCBannerAd();
    void HideBanner();

    // ---- completion and scoring ----
    void OnFinished() override;
    engine::Routine LoadLevelCompleteWithEffect();
    engine::Routine StartBreaking();
    void LoadEffect();
    void OnLevelCompleted();
    void UnLockNextLevel();
    void SetScore();
    void TweenLevelCompleted();
    void DeTweenLevelCompleted();
    engine::Routine Scoring();
    engine::Routine BestScoring();
    engine::Routine TotalScoring();
    void SubmitScoreToLead();
    void UnLockAch();
    void OnPlayCom();
    void OnRetryCom();
    void OnHomeCom();
    void OnBacKButton();

    // ---- failure, crash and continue ----
    void OnSaveMe();
    void OnUseCoinsToContinue();
    void OnWatchToContinue();
    void OnCloseSaveMe();
    void SaveFor20Sec();
    void LevelFailedByCrash() override;
    void LevelFailedByCrashDelay() override;
    void TweenSaveMeCrash();
    void DeTweenSaveMeCrash();
    void OnSaveMeCrash();
    void OnCancleSaveMeCrash();
    void OnSaveMeCallBackContinue();
    void ShowLevelFailed();
    void OnRetryFail();
    void OnHomeFail();
    void OnBackFail();
    void OnWatchToGetCoins();
    void OnCallBackVideo();

    // ---- lucky reward panel ----
    void CheckForLuckyPanelElseLoadMenu();
    void SwipeTheLuckyBoxes();
    void ShowRewards(int currentNo);
    engine::Routine ShowLuckyReward();
    void OnLucky();
    void OnUnlucky();
    void DisableLuckButtons();
    void OnClaim10Min();
    void XCoinsClaim();
    engine::Routine AnimateCoins();

    // ---- driving controls ----
    void CheckControl(int index) override;
    void ChangeController(int index);
    void EnableSteering();
    void Accelerat();
    void OnReleaseAccel();
    void OnBrake();
    engine::Routine IncreaseVolue();
    engine::Routine DownVolue();

    // ---- parking ----
    void OnPark(const std::string& currentCol) override;
    void OnNotPark(const std::string& currentCol) override;
    void OnParkGear() override;
    void StopParking();
    void OnLeavePark() override;
    engine::Routine CheckForParking();

    // ---- level props ----
    void ShowDirection(int d) override;
    kits::BikeCamera* bikeCamera() const override { return bikeCam.get(); }

    // ---- the rules, as plain functions (tables and formulas the scene code uses) ----
    // Seconds allowed for the raw value stored under "Level"; outside 0..20 it is 340.
    static float LevelSeconds(int rawLevel);
    // "{0:0}:{1:00}" of whole minutes and seconds of what is left, e.g. 125.7 -> "2:05".
    static std::string TimerDisplay(float secondsLeft);
    // trunc(seconds of the run) x stars x 20, kept within 32 bits (0 for a negative run).
    static int RunScore(double runSeconds, int starCount);
    // A sum of scores kept within 32 bits.
    static int ClampedTotal(std::int64_t total);
    // Achievement numbers of a completion (levels up to 15), in the order they are reported.
    static std::vector<int> AchievementsFor(int rawLevel, bool vehicle3OfClass1Unlocked);
    // For the shuffle draw r (1..6): the recorded place (1..3) each of boxes 1, 2 and 3 goes to.
    static std::array<int, 3> LuckyOrder(int r);
    // Star images lit by a count: never more than there are images, never negative.
    static int StarsToLight(int starCount, int imageCount);
    // The list entry to play for a stored number: the number when the list has a live entry there,
    // else 1 (entry 0 is never used).
    static int EntryOrFirst(int number, std::size_t listSize, bool entryPresent);

    // The vehicle template of a class and number, as the set-up and the crash continue choose it.
    const engine::TemplateRef* vehicleTemplate(int carMode, int vehicleNo) const;

private:
    engine::Routine countUp(int target, int threshold, engine::Ref<engine::Text> a, engine::Ref<engine::Text> b,
                            const char* startLog, const char* endLog);
    engine::GameObject* spawnVehicle(engine::Vec3 position, engine::Quat rotation);
    void followWithCarCamera(engine::GameObject* vehicle);
    void reportMissingFields() const;
    void setBrakeLayout(int index);
    void showLoadingTip();
    bool musicOn() const;
    bool soundOn() const;
    void say(const std::string& message) const;
    void resumeFromSaveMe();
    // A crash not yet settled by its offer or the level-failed page (the time-out waits for it).
    bool crashUnsettled() const;

    bool levelCompleted_ = false;   // OnLevelCompleted ran: the next button may store the next level
    bool nextTaken_ = false;        // the next button acted once
    bool saveMeShown_ = false;      // the continue offer is up and unanswered
    bool minutesOffered_ = false;   // the minutes reward is in and not yet paid
    int delayedCrashes_ = 0;        // crash reports still waiting out their second
    bool warnedSign_ = false;
};

}  // namespace game
