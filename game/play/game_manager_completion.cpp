// The level controller's completion: the finish, the braking run-out, unlocking, the score count-up
// and the buttons of the level-completed page.
#include "game/play/game_manager.h"

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/play/game_manager_common.h"
#include "game/play/ghost_run.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"
#include "game/services/j_firebase_manager.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Tween;

using namespace gm;

// ---- completion -----------------------------------------------------------------------------

void GameManager::OnFinished() {
    // The two routines run side by side and each waits one second first, so the page and the
    // braking start about together. The braking then takes at least another half second, so by its
    // end OnLevelCompleted has run and levelCompleted_ tells whether the completion was accepted.
    startRoutine(LoadLevelCompleteWithEffect(), "LoadLevelCompleteWithEffect");
    startRoutine(StartBreaking(), "StartBreaking");
}

// The effect appears and the in-game content goes at once; the page follows a second later. If
// another page is up by then, OnLevelCompleted turns the completion away and nothing is unlocked
// or scored.
engine::Routine GameManager::LoadLevelCompleteWithEffect() {
    LoadEffect();
    HideAllInGameContent();
    co_await engine::WaitForSeconds{1.0f};
    OnLevelCompleted();
}

engine::Routine GameManager::StartBreaking() {
    co_await engine::WaitForSeconds{1.0f};
    if (vehicleClass() == 3) {
        for (int i = 0; i < 50; ++i) {
            co_await engine::WaitForSeconds{0.01f};
            if (kits::BikeCamera* bc = bikeCam.get()) bc->SetBackwardAcceleration(-1);
        }
    } else {
        // Cars stop for real: the car ignores the pedals and brakes while the brake button shows
        // pressed over the same fifty steps as the bike. A completed level keeps it stopped.
        kits::CarController* car = nullptr;
        if (GameObject* p = player.get()) car = p->getComponentInChildren<kits::CarController>(true);
        // The raw pointer is used only before the next wait. After that the car is read through
        // the Ref, because the crash continue can destroy the vehicle while this routine sleeps.
        engine::Ref<kits::CarController> carRef(car);
        if (car) car->canControl = false;
        for (int i = 0; i < 50; ++i) {
            co_await engine::WaitForSeconds{0.01f};
            if (kits::DriveButton* b = breakControl.get()) b->pressing = true;
            if (kits::CarController* c = carRef.get()) c->canControl = false;
        }
        // levelCompleted_ is still false here when OnLevelCompleted found a page already up. The
        // run then did not count as completed, so the car gets its controls back.
        if (kits::CarController* c = carRef.get(); c && !levelCompleted_) c->canControl = true;
    }
    if (kits::BikeCamera* bc = bikeCam.get()) bc->SetBackwardAcceleration(0);
    if (vehicleCam.get())
        if (kits::DriveButton* b = breakControl.get()) b->pressing = false;
}

void GameManager::LoadEffect() {
    engine::Engine* e = engine::Engine::current();
    if (!e || fireEffectPref.empty()) return;
    GameObject* fx = e->instantiate(fireEffectPref);
    if (!fx) return;
    // The bike camera is used only when there is no car camera; with neither, the effect stays
    // where it was made.
    if (kits::CarCamera* vc = vehicleCam.get()) fx->transform.setPosition(vc->transform().position());
    else if (kits::BikeCamera* bc = bikeCam.get()) fx->transform.setPosition(bc->transform().position());
}

// isPageThere is both the guard and the latch, so a run is scored once at most. The order matters:
// UnLockNextLevel reports the total before SetScore adds this run to it, and SetScore must fill
// the animated values before TweenLevelCompleted starts the count-ups that read them.
void GameManager::OnLevelCompleted() {
    if (isPageThere) return;
    if (engine::AudioSource* s = bgSource.get()) s->volume = 0;
    if (isStartedBeap) stopRoutine(beapCouritne);
    UnLockNextLevel();
    isPageThere = true;
    levelCompleted_ = true;
    SetScore();
    HideAllInGameContent();
    setActive(blackFadeCom, true);
    setActive(LevelCompletedPanel, true);
    TweenLevelCompleted();
    setActive(levelcleared, true);
    // Level 15 still shows levelcleared; from 16 on gamewin and ratebyWin take its place.
    if (GameData::GetLevel() > 15) {
        setActive(levelcleared, false);
        setActive(gamewin, true);
        setActive(ratebyWin, true);
    }
}

void GameManager::UnLockNextLevel() {
    int n = nextLevelNumber();
    // Only a completion that opens a new level allows the lucky panel and sends the analytics;
    // replaying a level whose successor is already open does neither.
    if (!GameData::IsLevelUnlock(n, GameData::currentMode)) {
        canShowLuckyPanel = true;
        if (JFirebaseManager::instance) {
            callLive(&JFirebaseManager::AnalyticEventScore, GameData::GetTotalScore());
            callLive(&JFirebaseManager::AnalyticEventProgress, static_cast<float>(GameData::GetLevel() / 15));
        }
    }
    GameData::UnlockLevel(n, GameData::currentMode);
}

void GameManager::SetScore() {
    int level = GameData::GetLevel();
    int mode = GameData::currentMode;
    GameData::SetCurrentLevelStar(level, GameData::starCollected, mode);
    // SaveFor20Sec resets _startTime, so after a time continue only the seconds since that
    // continue count towards the score.
    int score = RunScore(engine::Time::timeAsDouble() - static_cast<double>(_startTime), GameData::starCollected);
    Log::debug("Score is " + std::to_string(score));
    // A tie counts as a best, so an equal score also passes true to the ghost recording.
    const bool best = score >= GameData::GetLevelBest(level, mode);
    if (best) GameData::SetLevelBest(score, level, mode);
    // The sum is made in 64 bits before clamping, so a large stored total cannot overflow the
    // addition.
    GameData::SetTotalScore(ClampedTotal(static_cast<std::int64_t>(score) + GameData::GetTotalScore()));
    Log::debug("Happing this ");
    animatedScore = score;
    animatedBestScore = GameData::GetLevelBest(level, mode);
    animatedTotalScore = GameData::GetTotalScore();
    // The best run's recording becomes the ghost, stored in this frame's commit with the best.
    callLive(&GhostRun::OnRunFinished, best);
}

void GameManager::TweenLevelCompleted() {
    if (musicOn())
        if (GameObject* p = LevelCompletedPanel.get())
            if (auto* a = p->getComponent<engine::AudioSource>()) a->setEnabled(true);
    setFade(fadeAnimator, true);
    moveLocal(lCpage.get(), {0, 0, 0}, 1, 0, kEaseBounce);
    if (PageTween* c = currancypanel.get()) c->TweenPage();
    currentPage = "LevelCompleted";
    startRoutine(Scoring(), "Scoring");
    startRoutine(BestScoring(), "BestScoring");
    startRoutine(TotalScoring(), "TotalScoring");
}

void GameManager::DeTweenLevelCompleted() {
    moveLocal(lCpage.get(), {0, -2024, 0}, 1, 0, kEaseBounce);
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
}

// The texts show 0, 1, ... threshold on successive frames and then the target; the values between
// would all be written within one frame, so only the last of them is written. A target of 0 waits
// one frame and shows 0, so what follows the count-up still comes.
engine::Routine GameManager::countUp(int target, int threshold, engine::Ref<engine::Text> a,
                                     engine::Ref<engine::Text> b, const char* startLog, const char* endLog) {
    if (startLog) Log::debug(startLog);
    co_await engine::WaitForSeconds{1.0f};
    // With target 5400 and threshold 3, v runs 0 to 3 with a wait before each, then 4 passes the
    // threshold and becomes 5400, written with no further wait. A target of 2 ends at 2 without
    // reaching the threshold. A negative target writes nothing.
    for (int v = 0; v <= target; ++v) {
        bool last = v > threshold;
        if (last) v = target;
        else co_await engine::WaitForSeconds{target > 0 ? 0.0001f / static_cast<float>(target) : 0.0f};
        std::string shown = std::to_string(v);
        setText(a, shown);
        setText(b, shown);
        // Leaving before the increment also keeps v from overflowing when the target is the
        // largest int.
        if (last || v == target) break;
    }
    if (endLog) Log::debug(endLog);
}

engine::Routine GameManager::Scoring() {
    co_await countUp(animatedScore, 3, scoreTxt, scoreBorderTxt, "Scoreing ", "End Scoreing ");
}

engine::Routine GameManager::BestScoring() {
    co_await countUp(animatedBestScore, 5, levelbestTxt, levelbestborderTxt, "Best Scoreing ", "End Scoreing ");
}

engine::Routine GameManager::TotalScoring() {
    // The rest of the page waits for this count-up: the stars light one at a time, 0.2 seconds
    // apart, and only then does the next button appear.
    co_await countUp(animatedTotalScore, 6, totalTxt, totalborderTxt, nullptr, nullptr);
    int lit = StarsToLight(GameData::starCollected, static_cast<int>(stars.size()));
    for (int i = 0; i < lit; ++i) {
        setActive(stars[static_cast<std::size_t>(i)], true);
        co_await engine::WaitForSeconds{0.2f};
    }
    // A kinematic body no longer answers to forces, so the car stays put behind the page. Without
    // a car camera the vehicle's body is left as it is.
    if (vehicleCam.get())
        if (GameObject* p = player.get())
            if (auto* rb = p->getComponent<engine::Rigidbody>()) rb->isKinematic = true;
    SubmitScoreToLead();
    setActive(nextBtnLC, true);
    // Past level 15 the routine ends here with its own ad, so no achievements are reported.
    if (GameData::GetLevel() > 15) {
        startRoutine(ShowAd("gameWin", 2, 2.45f), "ShowAd");
        co_return;
    }
    invoke<&GameManager::ShowCBannerAd>(0.0f);
    startRoutine(ShowAd("levelCom", 0.45f, 0.85f), "ShowAd");
    UnLockAch();
}

void GameManager::SubmitScoreToLead() {
    if (JAllCalls* f = facade()) f->SubmitScore(GameData::GetTotalScore());
}

void GameManager::UnLockAch() {
    JAllCalls* f = facade();
    if (!f) return;
    for (int n : AchievementsFor(prefInt("Level"), GameData::IsVehicleUnlock(3, 1))) f->UnlockAchivments(n);
}

void GameManager::OnHomeCom() {
    // A press while the loading panel is up is ignored, so LoadMenu is not started again over it.
    if (GameObject* l = loadingPanel.get(); l && l->activeInHierarchy()) return;
    if (JAllCalls* f = facade()) f->HideAll();
    OnClick();
    DeTweenLevelCompleted();
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnRetryCom() {
    OnClick();
    setActive(LevelCompletedPanel, false);
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
}

void GameManager::OnPlayCom() {
    // Stores the next level once, and only after a completion: a second press (or the back
    // button in play) must not skip a level or open one that was never unlocked.
    if (!levelCompleted_ || nextTaken_) return;
    nextTaken_ = true;
    OnClick();
    DeTweenLevelCompleted();
    GameData::SetLevel(nextLevelNumber());
    if (GameObject* badge = ifNoVip.get()) {
        // The animator goes off first, as it could otherwise keep writing the scale that the tween
        // is shrinking.
        if (auto* a = badge->getComponent<engine::Animator>()) a->setEnabled(false);
        scaleTo(badge, {0, 0, 0}, 0.5f, 0, kEaseLinear);
    }
    GameData::SetComeFrom("Com");
    // With startTime at 100, a press at 159 goes on to the lucky panel check, while one at 160
    // brings the minutes reward and restarts the interval from 160. The lucky check is not made on
    // that path.
    if (now() >= GameData::startTime + kMinutesEvery) {
        GameData::startTime = now();
        if (JAllCalls* f = facade()) f->ShowExitPage2();
        minutesOffered_ = true;
        moveLocal(minutesRewards.get(), {0, 0, 0}, 0.5f, 0, kEaseLinear);
    } else {
        CheckForLuckyPanelElseLoadMenu();
    }
}

void GameManager::OnBacKButton() {
    // currentPage holds this value from the start, before any page is shown, so OnPlayCom's own
    // guard is what makes an early back press harmless.
    if (currentPage == "LevelCompleted") {
        OnPlayCom();
        return;
    }
    if (currentPage != "LevelFailed") return;
    // The count is static and so outlives the scene. The first back press goes home, the second,
    // even on a later failure, brings the reward page instead and resets the count, so the two
    // outcomes alternate.
    ++levelFailedCount;
    if (levelFailedCount < 2) {
        OnHomeFail();
        return;
    }
    levelFailedCount = 0;
    if (PageTween* p = failedRewardPage.get()) p->TweenPage();
    shrinkPage(levelFailedObj.get());
}

}  // namespace game
