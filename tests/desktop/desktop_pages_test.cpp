// What the window draws when pages meet: one result page at a time in a level, the quit question
// above the promotion panels, and the stand-in full-screen ads.
#include "tests/desktop/desktop_fixture.h"

#include "app/desktop_services.h"
#include "engine/render/window.h"
#include "engine/time/time.h"
#include "engine/ui/ui_hit.h"
#include "game/ads/j_ads_handler.h"
#include "game/frontend/level_buttons.h"
#include "game/frontend/menu.h"
#include "game/play/game_manager.h"
#include "game/play/gear_manager.h"
#include "game/promo/j_more_game_list.h"
#include "kits/vehicle/drive_controls.h"
#include "game/progress/game_data.h"

namespace zvtest {
namespace {

class DesktopPages : public DesktopTest {
protected:
    // ZV_DESKTOP_DUMP=DIR keeps the frames a test judges, to look at.
    static void dump(const Pixels& p, const std::string& name) {
        const char* dir = std::getenv("ZV_DESKTOP_DUMP");
        std::string error;
        if (dir && *dir) engine::Window::writePng(std::string(dir) + "/" + name + ".png", p.rgba, p.width, p.height, error);
    }
    // Share of the region's pixels that changed visibly between two frames.
    static double changed(const Pixels& a, const Pixels& b, PixelRect r) {
        int n = 0, moved = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++n) {
                const std::uint8_t *p = a.at(x, y), *q = b.at(x, y);
                int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
                if (d > 12) ++moved;
            }
        return n ? static_cast<double>(moved) / n : 0;
    }
    static bool onCanvas(engine::GameObject* g) {
        const auto* rt = g ? g->getComponent<engine::RectTransform>() : nullptr;
        if (!rt || !g->activeInHierarchy()) return false;
        engine::Rect r = rt->worldRectOnCanvas();
        return r.x < 1920 && r.x + r.width > 0 && r.y < 1080 && r.y + r.height > 0;
    }
    void startLevel(int level) {
        prefs().setInt("Level", level);
        prefs().setInt("CarMode", 1);
        loadScene("InGame");
        seconds(1.5);
    }
    void clickButton(const std::string& op) {
        engine::Button* b = buttonFor(op);
        ASSERT_NE(b, nullptr) << op;
        engine::Rect r = rectOf(b);
        click(windowPoint({r.x + r.width / 2, r.y + r.height / 2}));
    }
};

// The time runs out while the crash offer is up: nothing is drawn under or over the offer, and
// declining it brings the level-failed page alone.
TEST_F(DesktopPages, ATimeOutUnderTheCrashOfferDrawsNoSecondPage) {
    ZV_OPEN_OR_SKIP();
    startLevel(2);
    game::GameManager* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    game::GameData::SetCanSavePlayerTo("true");
    gm->levelTime = 6;  // runs out two seconds after the offer is in
    gm->LevelFailedByCrash();
    seconds(3.3);
    ASSERT_TRUE(onCanvas(gm->saveMeCrash.get()));
    Pixels offer = pixels();
    dump(offer, "crash_offer");
    seconds(3);
    EXPECT_EQ(text("GameManager.timerText.text"), "00:00");
    Pixels later = pixels();
    dump(later, "crash_offer_after_time_out");
    EXPECT_FALSE(gm->isPageThere);
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get())) << "the time-out's offer came in under the crash offer";
    const PixelRect panel = toPixels(rectOf(gm->saveMeCrash->getComponent<engine::RectTransform>()));
    ASSERT_GT(panel.area(), 0);
    EXPECT_LT(changed(offer, later, panel), 0.001) << "the crash offer no longer looks as it did";

    clickButton("OnCancleSaveMeCrash");
    seconds(1.5);
    Pixels failed = pixels();
    dump(failed, "level_failed");
    EXPECT_EQ(gm->currentPage, "LevelFailed");
    EXPECT_TRUE(onCanvas(gm->levelFailedObj.get()));
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get()));
    EXPECT_FALSE(onCanvas(gm->saveMeCrash.get()));
    seconds(3);
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get())) << "the time-out's offer came after the ride had ended";
    EXPECT_LT(changed(failed, pixels(), toPixels(rectOf(gm->levelFailedObj->getComponent<engine::RectTransform>()))), 0.001);
}

// Back from the last level the list opens where that level's button is, at every window size.
TEST_F(DesktopPages, LevelListOpensAtTheLastLevelAfterItWasPlayed) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 600}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::DesktopOptions o = options();
        o.width = w;
        o.height = h;
        app_.reset();
        ZV_OPEN_WITH_OR_SKIP(o);
        prefs().setInt("Level", 23);  // stored when level 22 was cleared
        for (int n = 1; n <= 22; ++n) prefs().setString(game::GameData::levelUnlockKey(n, 1), "true");
        prefs().setString("ComeFrom", "Com");
        loadScene("Menu");
        seconds(1.5);
        ASSERT_EQ(text("Menu.currentPage"), "LevelSelection");
        dump(pixels(), "level_list_" + std::to_string(w) + "x" + std::to_string(h));
        game::LevelButtons* last = nullptr;
        for (game::LevelButtons* b : engine().findObjectsOfType<game::LevelButtons>())
            if (b->levelNo == 22) last = b;
        ASSERT_NE(last, nullptr);
        engine::Rect r = rectOf(last);
        engine::Rect view = rectOf(game::Menu::instance->contentLevelSelection->gameObject()->parent()->getComponent<engine::RectTransform>());
        EXPECT_GE(r.x, std::max(0.0f, view.x));
        EXPECT_LE(r.x + r.width, std::min(1920.0f, view.x + view.width));
        engine::Button* b = buttonFor("OnLevelClick", "22");
        ASSERT_NE(b, nullptr);
        click(windowPoint(rectOf(b).center()));
        seconds(0.3);
        EXPECT_EQ(game::GameData::GetLevel(), 22) << "the button shown is the one pressed";
    }
}

// Level 1 starts with the lever in park; driving off moves the knob to the drive stop.
TEST_F(DesktopPages, GearLeverShowsDriveOnceTheCarDrivesOff) {
    ZV_OPEN_OR_SKIP();
    startLevel(1);
    game::GearManager* lever = nullptr;
    for (game::GearManager* g : engine().findObjectsOfType<game::GearManager>()) lever = g;
    ASSERT_NE(lever, nullptr);
    auto near = [&](const engine::Ref<engine::GameObject>& stop) {
        engine::Vec2 k = rectOf(lever->gearObj->getComponent<engine::RectTransform>()).center();
        engine::Vec2 s = rectOf(stop->getComponent<engine::RectTransform>()).center();
        return std::hypot(k.x - s.x, k.y - s.y) < 10;
    };
    EXPECT_TRUE(near(lever->pointP));
    kits::DriveButton* gas = nullptr;
    for (kits::DriveButton* d : engine().findObjectsOfType<kits::DriveButton>())
        if (d->control == kits::DriveControl::Gas) gas = d;
    ASSERT_NE(gas, nullptr);
    mouseDown(windowPoint(rectOf(gas).center()));
    seconds(1.5);
    mouseUp(windowPoint(rectOf(gas).center()));
    frames(2);
    EXPECT_EQ(lever->currentPoint, "D");
    EXPECT_TRUE(near(lever->pointD)) << "the knob is not drawn at D";
}

// The settings page asks for the "other" placement, whose page code plays the video network's
// plain video: a house ad of our own games with its "Ad" mark and countdown that closes once the
// countdown ends and pays nothing. A video asked for coins is a rewarded one, and pays.
TEST_F(DesktopPages, StandInAdsShowHouseAdsOfTheKindThePlacementAsksFor) {
    ZV_OPEN_OR_SKIP();
    prefs().setString("IsSignInGoogleCreditGet", "true");  // the splash goes straight to the menu
    loadScene("Splash");
    // Past the video gap since the start, in long frames to spare the software renderer.
    for (int i = 0; i < 31 * 60 && engine::Time::time() < 31; ++i) app_->frame(1.0 / 20);
    ASSERT_EQ(engine().activeSceneName(), "Menu");
    const engine::ServiceScreens& ads = app_->screens();
    ASSERT_EQ(ads.adShowing(), "");
    if (buttonFor("OnClaimReward")) {  // a first start's daily reward
        clickButton("OnClaimReward");
        seconds(2);
    }
    const int coins = game::GameData::GetCoins();
    clickButton("OnSettingOpen");
    seconds(2.5);
    ASSERT_EQ(ads.adShowing(), "video rewardedVideo");
    EXPECT_FALSE(ads.adRewarded()) << "a plain video drawn as a rewarded one";
    EXPECT_FALSE(ads.adHouseGame().empty()) << "no house game to show";
    Pixels px = pixels();
    dump(px, "ad_plain_video");
    // The house picture fills the middle of the screen, and the yellow "Ad" mark sits on it.
    PixelRect picture = toPixels({400, 300, 1000, 500});
    Pixels crop;
    crop.width = picture.x1 - picture.x0;
    crop.height = picture.y1 - picture.y0;
    for (int y = picture.y0; y < picture.y1; ++y)
        for (int x = picture.x0; x < picture.x1; ++x) crop.rgba.insert(crop.rgba.end(), px.at(x, y), px.at(x, y) + 4);
    EXPECT_GT(distinctColours(crop), 40u) << "a blank card instead of a picture";
    EXPECT_GT(countNear(px, toPixels({300, 835, 110, 70}), {0.98f, 0.75f, 0.1f, 1}, 40), 50) << "no Ad mark";
    const SDL_Point close = windowPoint(engine::ServiceScreens::kAdClose.center());
    click(close);
    EXPECT_EQ(ads.adShowing(), "video rewardedVideo") << "closed before its countdown ended";
    seconds(engine::ServiceScreens::kInterstitialSeconds);
    click(close);
    EXPECT_EQ(ads.adShowing(), "");
    seconds(1);
    EXPECT_EQ(game::GameData::GetCoins(), coins) << "a plain video pays nothing";

    game::Menu::instance->OnWatchToGetCoins();
    seconds(1);
    ASSERT_EQ(ads.adShowing(), "video rewardedVideo");
    EXPECT_TRUE(ads.adRewarded());
    dump(pixels(), "ad_rewarded_video");
    seconds(engine::ServiceScreens::kRewardedSeconds);
    click(close);
    seconds(1.5);
    EXPECT_EQ(game::GameData::GetCoins(), coins + 500);
}

// Offline, the exit game's picture never arrives. Escape on the menu brings the quit question and
// the promotion exit page together: the question is drawn on top and readable, and the exit page
// alone shows no blank rectangle where its picture would be.
TEST_F(DesktopPages, QuitQuestionIsDrawnAbovePromotionPanelsWhosePictureDidNotArrive) {
    ZV_OPEN_OR_SKIP();
    prefs().setString("IsSignInGoogleCreditGet", "true");
    loadScene("Splash");
    for (int i = 0; i < 20 * 60 && engine::Time::time() < 15; ++i) app_->frame(1.0 / 20);
    ASSERT_EQ(engine().activeSceneName(), "Menu");
    if (buttonFor("OnClaimReward")) {
        clickButton("OnClaimReward");
        seconds(2);
    }
    game::JMoreGameList* list = game::JMoreGameList::instance.get();
    game::JAdsHandler* ads = game::JAdsHandler::instance.get();
    ASSERT_TRUE(list && ads);
    ASSERT_TRUE(list->isExitPicReady) << "the catalogue has not finished";
    ASSERT_TRUE(list->exitSprite);
    EXPECT_TRUE(list->exitSprite->sprite.empty()) << "offline, yet a picture arrived";

    key(SDL_SCANCODE_ESCAPE, true);
    frames(2);
    key(SDL_SCANCODE_ESCAPE, false);
    seconds(0.5);
    ASSERT_TRUE(ads->exitPage && ads->exitPage->activeInHierarchy()) << "the promotion exit page is not up";
    engine::Text* question = textShowing("Do you want to quit the game?");
    ASSERT_NE(question, nullptr);
    Pixels both = pixels();
    dump(both, "quit_question");
    // The question's panel colour all around its text: nothing of the exit page over it.
    engine::Rect q = rectOf(question);
    const engine::Color panel{0.08f, 0.1f, 0.18f, 1};
    for (engine::Rect strip : {engine::Rect{q.x, q.y + q.height - 12, q.width, 10}, engine::Rect{q.x, q.y + 2, q.width, 10}})
        EXPECT_GT(countNear(both, toPixels(strip), panel, 12), toPixels(strip).area() * 9 / 10) << "the quit panel is covered";
    for (const char* op : {"OnQuit", "HideExitPage"}) {
        engine::Button* b = buttonFor(op);
        ASSERT_NE(b, nullptr) << op;
        EXPECT_EQ(engine::UiHit::topButtonAt(engine(), rectOf(b).center()), b) << op << " is not on top";
    }

    clickButton("HideExitPage");
    seconds(0.5);
    ads->ShowExitPage();
    frames(3);
    Pixels alone = pixels();
    dump(alone, "exit_page_alone");
    const PixelRect pic = toPixels(rectOf(list->exitSprite.get()));
    EXPECT_LT(countNear(alone, pic, engine::Color::white(), 10), pic.area() / 20) << "a blank picture is drawn";
}

}  // namespace
}  // namespace zvtest
