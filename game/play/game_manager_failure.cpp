// The level controller's failure: crash and time-out, the save-me offers (coins or a video), the
// level-failed page and the coins video.
#include "game/ads/j_video_ads.h"
#include "game/play/game_manager.h"

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/play/fall_handler.h"
#include "game/play/game_manager_common.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"
#include "kits/effects/particles.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Tween;
using engine::Vec3;

using namespace gm;

// ---- failure, crash and continue --------------------------------------------------------------

void GameManager::OnSaveMe() {
    setCanvas(canvasControl, false);
    setFade(fadeAnimator, true);
    HideAllInGameContent();
    panelIn(saveMePanel);
    saveMeShown_ = true;
    if (kits::CarCamera* vc = vehicleCam.get()) vc->playerCar = nullptr;
}

// The continue offer was paid for: the panel leaves and the ride goes on with more time.
void GameManager::resumeFromSaveMe() {
    saveMeShown_ = false;
    panelOut(saveMePanel);
    setFade(fadeAnimator, false);
    SaveFor20Sec();
    ShowAllInGameContent();
    setCanvas(canvasControl, true);
    isPageThere = false;
}

void GameManager::OnUseCoinsToContinue() {
    // Only while the offer is up: a press at any other time must not take coins.
    if (!saveMeShown_) return;
    if (!GameData::SpendCoins(kContinuePrice)) {
        say("Not Enough Coins");
        return;
    }
    resumeFromSaveMe();
}

void GameManager::OnWatchToContinue() {
    OnClick();
    rewardFor = "Time";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

void GameManager::SaveFor20Sec() {
    if (engine::Text* tx = timerText.get()) tx->color = engine::Color::white();
    levelTime = kContinueSeconds;
    _startTime = now();
    stopTimer = false;
    if (GameObject* s = startCarSound.get())
        if (auto* a = s->getComponent<engine::AudioSource>()) a->Play();
}

void GameManager::OnCloseSaveMe() {
    OnClick();
    saveMeShown_ = false;
    panelUp(saveMePanel);
    isPageThere = false;
    ShowLevelFailed();
}

void GameManager::LevelFailedByCrash() {
    if (isPageThere) return;
    // The wreck goes up once per crash, not again for each contact after it.
    if (GameObject* p = player.get(); p && !isCrashed) kits::Effects::burst(kits::Burst::Crash, p->transform.position());
    isCrashed = true;
    HideBanner();
    if (engine::AudioSource* s = crashSound.get()) s->Play();
    bool canSave = GameData::canSavePlayer();
    invoke(2.0f, [this, canSave] {
        if (!canSave) {
            ShowLevelFailed();
            return;
        }
        // The offer does not come in over a page that went up in the meantime.
        if (!isPageThere) TweenSaveMeCrash();
    });
}

void GameManager::LevelFailedByCrashDelay() {
    // The rider is already down: a time-out in this second must wait for the crash as well.
    ++delayedCrashes_;
    invoke(1.0f, [this] {
        --delayedCrashes_;
        LevelFailedByCrash();
    });
}

bool GameManager::crashUnsettled() const { return isCrashed || delayedCrashes_ > 0; }

void GameManager::TweenSaveMeCrash() {
    setFade(fadeAnimator, true);
    panelIn(saveMeCrash);
    setCanvas(canvasControl, false);
}

void GameManager::DeTweenSaveMeCrash() { panelOut(saveMeCrash); }

void GameManager::OnSaveMeCrash() {
    rewardFor = "SavePlayer";
    callLive(&JVideoAds::GiveRewards);
}

void GameManager::OnCancleSaveMeCrash() {
    DeTweenSaveMeCrash();
    ShowLevelFailed();
}

void GameManager::OnSaveMeCallBackContinue() {
    isCrashed = false;
    DeTweenSaveMeCrash();
    setFade(fadeAnimator, false);
    if (GameObject* old = player.get()) engine::Destroy(old);
    Quat rot = GameData::savedRotation;
    if (rot.x == 0 && rot.y == 0 && rot.z == 0 && rot.w == 0) rot = Quat{};  // never saved: upright
    player = spawnVehicle(GameData::savedposition + Vec3{0, 5, 0}, rot);
    // The fall zone the last fall switched off must catch the next one.
    fallHandler::Rearm();
    setCanvas(canvasControl, true);
    engine::Engine* e = engine::Engine::current();
    kits::CarCamera* activeCarCam = e ? e->findObjectOfType<kits::CarCamera>() : nullptr;
    if (activeCarCam) {
        GameObject* p = player.get();
        activeCarCam->playerCar = p ? p->getComponentInChildren<kits::CarController>(true) : nullptr;
    } else if (kits::BikeCamera* bc = bikeCam.get()) {
        bc->target = player;
    }
    if (GameData::starCollected > 2) --GameData::starCollected;
}

void GameManager::ShowLevelFailed() {
    if (isPageThere) return;
    if (isStartedBeap) stopRoutine(beapCouritne);
    if (kits::CarCamera* vc = vehicleCam.get()) vc->playerCar = nullptr;
    if (engine::AudioSource* s = bgSource.get()) s->volume = 0;
    invoke<&GameManager::ShowCBannerAd>(0.35f);
    startRoutine(ShowAd("levelFail", 0.45f, 0.65f), "ShowAd");
    isPageThere = true;
    HideAllInGameContent();
    if (musicOn())
        if (GameObject* p = levelFailedObj.get())
            if (auto* a = p->getComponent<engine::AudioSource>()) a->setEnabled(true);
    panelIn(levelFailedObj);
    currentPage = "LevelFailed";
    if (PageTween* c = currancypanel.get()) c->TweenPage();
    setFade(fadeAnimator, true);
}

void GameManager::OnRetryFail() {
    OnClick();
    panelOut(levelFailedObj);
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
}

void GameManager::OnHomeFail() {
    OnClick();
    shrinkPage(levelFailedObj.get());
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnBackFail() { OnHomeFail(); }

void GameManager::OnWatchToGetCoins() {
    rewardFor = "Coins";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

void GameManager::OnCallBackVideo() {
    if (rewardFor == "Coins") {
        GameData::AddCoins(kVideoCoins);
        say("Successfully get 500 coins");
    }
    if (rewardFor == "Time") resumeFromSaveMe();
    if (rewardFor == "SavePlayer") {
        rewardFor = "";
        OnSaveMeCallBackContinue();
    }
    if (rewardFor == "XCoins") {
        rewardFor = "";
        minutesOffered_ = false;
        GameData::AddCoins(kVideoCoins);
        startRoutine(AnimateCoins(), "AnimateCoins");
        say("Successfully get coins");
    }
}

}  // namespace game
