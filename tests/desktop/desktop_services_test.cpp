// The outside services on screen: full-screen ads with their countdown and close button (a
// rewarded video pays only when watched to the end), toasts, the share sheet and its clipboard,
// the banner strip, the leaderboard, and the back key going to the screen on top.
#include "tests/desktop/desktop_fixture.h"

#include "engine/render/sdl_platform.h"
#include "kits/ads/ad_kit.h"
#include "kits/ads/display_ads.h"
#include "kits/services/native_plugin.h"
#include "kits/services/social_platform.h"

namespace zvtest {
namespace {

// Calls the service kits as the game would and checks what the app's service screens show and how
// they answer clicks and the back key. SetUp opens the app and loads the menu first, so each test
// has a live page under the overlay and can notice input that leaks through to it. Outcomes are
// read from the kits' callbacks and return values, from the state of app_->screens(), from the
// journal and from the drawn pixels.
class DesktopServices : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ZV_OPEN_OR_SKIP();
        loadScene("Menu");
        seconds(1);
    }
    SDL_Point adClose() { return windowPoint(engine::ServiceScreens::kAdClose.center()); }
    // The whole line must be equal: "ad google rewarded closed" would not match the line that ends
    // in "skipped".
    bool journalHas(const std::string& line) {
        for (const std::string& l : engine::Journal::lines())
            if (l == line) return true;
        return false;
    }
};

TEST_F(DesktopServices, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    std::vector<kits::AdOutcome> ends;
    // Both outcomes land in the one vector, in order, so the size checks also show that each ad
    // reported just once. A failed ASSERT in here returns from the lambda alone, not from the
    // test.
    auto show = [&] {
        ASSERT_TRUE(kits::AdKit::beginFullScreen("google", "rewarded", kits::AdFormat::Rewarded, [&](kits::AdOutcome o) { ends.push_back(o); }));
        frames(2);
        ASSERT_EQ(app_->screens().adShowing(), "google rewarded");
    };
    show();
    // The ad covers the whole window.
    Pixels px = pixels();
    EXPECT_LT(meanLuma(px, {0, 0, 1280, 60}), 30) << "the ad's dark backdrop is over the menu";
    // Skipped early: closed, no reward.
    seconds(1);
    click(adClose());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], kits::AdOutcome::Skipped);
    EXPECT_TRUE(journalHas("ad google rewarded closed skipped"));
    EXPECT_EQ(app_->screens().adShowing(), "");
    // Watched to the end, then closed: the reward.
    show();
    // The extra 0.2 s carries the clock clearly past the countdown, so rounding in the frame steps
    // cannot leave the video a moment short.
    seconds(engine::ServiceScreens::kRewardedSeconds + 0.2);
    EXPECT_TRUE(kits::AdKit::fullScreenBusy()) << "a watched ad waits for its close button";
    click(adClose());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], kits::AdOutcome::Finished);
    EXPECT_TRUE(journalHas("ad google rewarded closed finished"));
}

TEST_F(DesktopServices, InterstitialClosesOnlyAfterItsCountdownAndTakesTheBackKey) {
    std::vector<kits::AdOutcome> ends;
    ASSERT_TRUE(kits::AdKit::beginFullScreen("video", "video", kits::AdFormat::Interstitial, [&](kits::AdOutcome o) { ends.push_back(o); }));
    frames(2);
    // Both ways of closing are tried during the countdown, and neither may end the ad or reach the
    // menu.
    click(adClose());
    key(SDL_SCANCODE_ESCAPE, true);
    frames(2);
    key(SDL_SCANCODE_ESCAPE, false);
    frames(2);
    EXPECT_TRUE(ends.empty()) << "no close button yet";
    EXPECT_EQ(text("Menu.currentPage"), "Menu") << "the back key never reached the menu under the ad";
    EXPECT_FALSE(buttonFor("OnQuit")) << "no exit dialog under the ad";
    // The frames run so far have already used part of the countdown, so waiting its full length
    // gets past the end.
    seconds(engine::ServiceScreens::kInterstitialSeconds);
    key(SDL_SCANCODE_ESCAPE, true);
    frames(2);
    key(SDL_SCANCODE_ESCAPE, false);
    frames(2);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], kits::AdOutcome::Finished);
    EXPECT_FALSE(buttonFor("OnQuit"));
}

TEST_F(DesktopServices, ToastsShowAtTheBottomOneAfterAnother) {
    // Canvas rects are x, y, width, height with y going up, so y 100 lies near the bottom. This
    // brightness, taken before any toast, is the one to compare with.
    double before = meanLuma(pixels(), toPixels({860, 100, 200, 70}));
    kits::Toast::show("Saved!");
    // Queued while the first is still due, so it has to wait: it is current about 2.7 s in, and
    // about 3 s later none is left.
    kits::Toast::show("Second");
    frames(12);
    EXPECT_EQ(app_->screens().currentToast(), "Saved!");
    double during = meanLuma(pixels(), toPixels({860, 100, 200, 70}));
    // Compared as whole numbers, so a change from 41.2 to 41.9 would not count, but 41.9 to 42.1
    // would.
    EXPECT_NE(static_cast<int>(before), static_cast<int>(during)) << "the toast's pill is drawn";
    seconds(2.5);
    EXPECT_EQ(app_->screens().currentToast(), "Second");
    seconds(3);
    EXPECT_EQ(app_->screens().currentToast(), "");
}

TEST_F(DesktopServices, ShareSheetCopiesTheMessageToTheClipboard) {
    // An empty result means no error. The text holds a line break to show that it reaches the
    // clipboard unchanged.
    std::string err = kits::NativeShare::share("Zevrando", "Ride with me\nright now", nullptr, "");
    ASSERT_EQ(err, "");
    frames(2);
    EXPECT_TRUE(app_->screens().shareSheetOpen());
    EXPECT_EQ(engine::clipboardText(), "Ride with me\nright now");
    // The sheet is modal: a click on the menu behind it does not reach the menu.
    engine::Button* play = buttonFor("OnPlayAtMenu");
    ASSERT_NE(play, nullptr);
    engine::Vec2 playAt = rectOf(play).center();
    click(windowPoint({960, 300}));  // on the sheet, not on its button
    EXPECT_TRUE(app_->screens().shareSheetOpen());
    click(windowPoint({1380, 90}));  // Done
    EXPECT_FALSE(app_->screens().shareSheetOpen());
    // Gives a page change time to show, had a click got through to the menu.
    seconds(1);
    EXPECT_EQ(text("Menu.currentPage"), "Menu");
    (void)playAt;
}

TEST_F(DesktopServices, BannerSignInAndLeaderboard) {
    auto banner = kits::DisplayBanner::create("unit", kits::DisplayBanner::Size::Standard, kits::DisplayBanner::Position::Top);
    banner->loadAd({});
    frames(3);
    EXPECT_TRUE(app_->screens().bannerVisible());
    // With y going up, 990 to 1050 is close to the top of the 1080 high canvas.
    EXPECT_GT(meanLuma(pixels(), toPixels({700, 990, 500, 60})), 200) << "the white banner strip at the top";
    banner->hide();
    frames(2);
    EXPECT_FALSE(app_->screens().bannerVisible());

    kits::SocialPlatform::authenticate([](bool) {});
    frames(3);
    EXPECT_NE(app_->screens().signInCard(), "");
    kits::SocialPlatform::reportScore(4321, "board-1", [](bool) {});
    frames(2);
    kits::SocialPlatform::showLeaderboardUI();
    frames(2);
    EXPECT_TRUE(app_->screens().leaderboardOpen());
    EXPECT_GT(meanLuma(pixels(), toPixels({600, 300, 700, 100})), 180) << "the light leaderboard panel";
    key(SDL_SCANCODE_ESCAPE, true);
    frames(2);
    key(SDL_SCANCODE_ESCAPE, false);
    frames(2);
    EXPECT_FALSE(app_->screens().leaderboardOpen());
    EXPECT_FALSE(buttonFor("OnQuit")) << "the back key closed the leaderboard, not the game";
    // The social platform is used through static calls and is not part of app_, so it is reset
    // here, not left signed in for a later test.
    kits::SocialPlatform::reset();
}

}  // namespace
}  // namespace zvtest
