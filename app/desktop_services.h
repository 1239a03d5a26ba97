// The outside services on screen: what a phone would show for the stand-in kits. The kits record
// every effect that leaves the game in the platform journal, and the ad kit holds the one
// full-screen ad slot; these screens follow both, so no kit needs to know there is a screen.
//   full-screen ad   what a network would fill the slot with: a house ad (the big promotion
//                    picture of one of our own games, in turn) with a small "Ad" mark, a
//                    countdown and a close control; an interstitial or plain video can be closed
//                    once its countdown ends, a rewarded one can be skipped at any time (no
//                    reward) and pays only when watched to the end (closed then as finished)
//   banner           a house banner strip while the display network's banner is shown
//   toast            short messages at the bottom, one after another
//   share sheet      the caption and message, copied to the clipboard
//   leaderboard      the scores reported this run, best first; achievements with their progress
//   sign-in          a card with the sign-in outcome
//   links            a note that the link goes to the browser
// Modal screens (ad, share sheet, leaderboard, achievements) take the pointer and the back key.
// Depends on engine/platform (journal), engine/render/ui_renderer.h, kits/ads/ad_kit.h,
// kits/services/social_platform.h, engine/render/sdl_platform.h (clipboard).
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/web/picture.h"

namespace engine {

class ServiceScreens {
public:
    // Canvas layout of the full-screen ad's close button (tests press it).
    static constexpr Rect kAdClose{1700, 900, 160, 120};
    // The network banner's strip at the top of the canvas (scenes keep their controls clear of it).
    static constexpr Rect kBanner{480, 970, 960, 110};
    static constexpr double kInterstitialSeconds = 3;
    static constexpr double kRewardedSeconds = 5;

    // Starts reading the journal from now.
    void start();
    // Once a frame with the frame's real time.
    void update(double dt);
    bool modal() const;

    // Pointer in canvas units. True when a screen took it.
    bool pointerDown(Vec2 p);
    bool pointerUp(Vec2 p);
    void pointerMove(Vec2 p) { pointer_ = p; }
    // The back key: closes the top screen (an ad only once it may be closed). True when taken.
    bool back();
    // The gamepad's A button on a modal screen: its main button.
    bool confirm();

    void draw(UiRenderer& ui);

    // What is up, for tests and the window title. The network and kind are the kit's names for
    // the slot; none of them is drawn.
    std::string adShowing() const { return ad_.active ? ad_.network + " " + ad_.kind : std::string(); }
    double adSecondsLeft() const;
    bool adRewarded() const { return ad_.rewarded; }
    // The game the house ad on screen shows, empty when none (or no pictures were found).
    std::string adHouseGame() const {
        const HouseGame* g = ad_.active ? houseGame(ad_.house) : nullptr;
        return g ? g->id : std::string();
    }
    bool bannerVisible() const { return banners_ > 0; }
    std::string currentToast() const { return toasts_.empty() ? std::string() : toasts_.front().text; }
    bool shareSheetOpen() const { return share_.open; }
    const std::string& lastShared() const { return share_.message; }
    bool leaderboardOpen() const { return board_ == Board::Leaderboard; }
    bool achievementsOpen() const { return board_ == Board::Achievements; }
    std::string signInCard() const { return signIn_.seconds > 0 ? signIn_.text : std::string(); }

private:
    void onJournal(const std::string& line);
    void closeAd(bool byUser);
    void drawAd(UiRenderer& ui);
    void drawBoard(UiRenderer& ui);
    void drawShare(UiRenderer& ui);
    void button(UiRenderer& ui, Rect r, const std::string& label, Color c);
    bool hover(Rect r) const { return r.contains(pointer_); }

    struct HouseGame {
        std::string id;
        std::shared_ptr<const Picture> picture, icon;
    };
    void loadHouseGames();
    int nextHouseGame();  // -1 without pictures
    const HouseGame* houseGame(int index) const;
    std::vector<HouseGame> house_;
    bool houseLoaded_ = false;
    int houseTurn_ = 0;
    int bannerHouse_ = -1;

    std::size_t journalMark_ = 0;
    Vec2 pointer_{-1, -1};
    double clock_ = 0;

    struct Ad {
        bool active = false;
        std::string network, kind;
        bool rewarded = false;
        int house = -1;      // the house game shown
        double shown = 0;    // seconds on screen
        double length = 0;   // countdown
        bool pressing = false;
    } ad_;
    int banners_ = 0;
    struct Toast {
        std::string text;
        double seconds = 0;
        double age = 0;
    };
    std::deque<Toast> toasts_;
    struct Share {
        bool open = false;
        std::string caption, message;
        bool copied = false;
    } share_;
    enum class Board { None, Leaderboard, Achievements } board_ = Board::None;
    std::map<std::string, long long> bestScores_;
    std::vector<std::pair<std::string, double>> achievements_;
    bool achievementsLoading_ = false;
    std::map<std::string, double> reportedProgress_;
    struct SignIn {
        std::string text;
        bool ok = false;
        double seconds = 0;
    } signIn_;
};

}  // namespace engine
