// The outside services on screen (see desktop_services.h).
#include "app/desktop_services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/log.h"
#include "engine/render/sdl_platform.h"
#include "engine/scene_io/scene_io.h"
#include "engine/web/picture.h"
#include "kits/ads/ad_kit.h"
#include "kits/services/social_platform.h"

namespace engine {

namespace {

// Canvas units on a 1920 by 1080 canvas with y growing upwards, so the sheet at y 0 rises from the
// bottom edge. Drawing and hit tests use these same rects, which keeps each button where it is
// pressed.
constexpr Rect kSheet{360, 0, 1200, 520};
constexpr Rect kSheetDone{1260, 40, 240, 100};
constexpr Rect kBoardPanel{410, 120, 1100, 840};
constexpr Rect kBoardClose{1330, 860, 140, 80};

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The share line keeps line breaks as the two characters \n.
std::string unescapeLines(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The length test keeps a lone backslash at the end of the text as it is, with no read
        // past the last character.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A file that can't be opened gives null without a message, while one that can't be decoded gives
// null and a warning. loadHouseGames copes with both.
std::shared_ptr<const Picture> readPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto p = decodePicture(bytes, PictureLimits{}, error);
    if (!p) Log::warn("house ad picture " + file.string() + " " + error);
    return p;
}

// The largest rect of the picture's shape that fits in `box`, centred in it.
Rect fitted(Rect box, const Picture& p) {
    // The smaller of the two scales wins. A 1920x1080 picture in a 1320x743 box has scales 0.6875
    // and about 0.688, so it becomes 1320 by 742.5 and is moved up by 0.25 to stay centred.
    float k = std::min(box.width / static_cast<float>(p.width), box.height / static_cast<float>(p.height));
    float w = p.width * k, h = p.height * k;
    return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

void adMark(UiRenderer& ui, Rect r) {
    ui.rect(r, {0.98f, 0.75f, 0.1f, 1}, 8);
    ui.text(r, "Ad", static_cast<int>(r.height * 0.62f), {0.1f, 0.1f, 0.1f, 1}, TextAnchor::MiddleCenter);
}

}  // namespace

// Journal lines recorded before this call are passed over, so old toasts or share sheets don't
// appear at the start.
void ServiceScreens::start() { journalMark_ = Journal::total(); }

// The banner, the toasts and the sign-in card are left out on purpose: the game stays playable
// under them.
bool ServiceScreens::modal() const { return ad_.active || share_.open || board_ != Board::None; }

// `shown` keeps growing while a finished ad waits to be closed, so the difference is held at 0.
double ServiceScreens::adSecondsLeft() const { return ad_.active ? std::max(0.0, ad_.length - ad_.shown) : 0.0; }

// The journal is read first, then the ad slot is compared with the ad on screen, and the timers
// move last. Anything that appears in this call is therefore charged this frame's dt at once.
void ServiceScreens::update(double dt) {
    clock_ += dt;
    for (const std::string& l : Journal::since(journalMark_)) onJournal(l);
    journalMark_ = Journal::total();

    std::string up = kits::AdKit::fullScreenShowing();
    // The slot stays filled for as long as the ad is up, so the test of active is what keeps the
    // countdown from starting again each frame.
    if (!up.empty() && !ad_.active) {
        auto sp = up.find(' ');
        // A fresh Ad also clears `pressing`, so a press begun on an earlier ad can't close this
        // one.
        ad_ = Ad{};
        ad_.active = true;
        ad_.network = up.substr(0, sp);
        ad_.kind = sp == std::string::npos ? std::string() : up.substr(sp + 1);
        ad_.rewarded = kits::AdKit::fullScreenFormat() == kits::AdFormat::Rewarded;
        ad_.length = ad_.rewarded ? kRewardedSeconds : kInterstitialSeconds;
        ad_.house = nextHouseGame();
    } else if (up.empty() && ad_.active) {
        // The slot is already empty here, so the ad is dropped without reporting an outcome to the
        // kit.
        ad_.active = false;  // ended by the game or a script
    }
    if (ad_.active) ad_.shown += dt;

    if (!toasts_.empty()) {
        // Only the front toast ages. Those behind it keep their full time until they reach the
        // screen.
        toasts_.front().age += dt;
        if (toasts_.front().age >= toasts_.front().seconds) toasts_.pop_front();
    }
    if (signIn_.seconds > 0) signIn_.seconds -= dt;
}

// Turns one journal line into screen state. Lines that match no branch are ignored, and the
// prefixes include their space so that a longer first word doesn't match.
void ServiceScreens::onJournal(const std::string& line) {
    if (startsWith(line, "toast ")) {
        std::string t = line.substr(6);
        // Longer texts stay longer: 5 bytes give 1.95, raised to 2 seconds, 50 give 3.3, and from
        // 74 on the limit of 4 applies.
        toasts_.push_back({t, std::clamp(1.8 + static_cast<double>(t.size()) * 0.03, 2.0, 4.0), 0});
        // A seventh toast pushes out the front one, which is the one being shown, so a burst can't
        // hold back newer messages for long.
        if (toasts_.size() > 6) toasts_.pop_front();
    } else if (startsWith(line, "share ")) {
        std::string rest = line.substr(6);
        // Only the first bar separates, so the message may contain more of them. Without a bar the
        // whole text is the caption and the message is empty.
        auto bar = rest.find('|');
        share_.open = true;
        share_.caption = unescapeLines(rest.substr(0, bar));
        share_.message = bar == std::string::npos ? std::string() : unescapeLines(rest.substr(bar + 1));
        share_.copied = setClipboardText(share_.message);
    } else if (line == "leaderboard shown") {
        board_ = Board::Leaderboard;
    } else if (line == "achievements shown") {
        board_ = Board::Achievements;
        // Set before the request, so a callback that runs at once still leaves the flag false. The
        // callback captures `this`, so the object must still exist when the list arrives.
        achievementsLoading_ = true;
        kits::SocialPlatform::loadAchievements([this](std::vector<kits::AchievementInfo> list) {
            achievements_.clear();
            for (const auto& a : list) achievements_.emplace_back(a.id, a.percentCompleted);
            achievementsLoading_ = false;
        });
    } else if (line == "signin ok" || line == "signin failed") {
        signIn_.ok = line == "signin ok";
        signIn_.text = signIn_.ok ? "Signed in to game services" : "Could not sign in to game services";
        signIn_.seconds = 3;
    } else if (startsWith(line, "score ")) {
        std::string rest = line.substr(6);
        // The number follows the last space, so a board name may contain spaces: "score level one
        // 900" gives "level one" and 900. A line without that space is dropped.
        auto sp = rest.rfind(' ');
        if (sp != std::string::npos) {
            long long v = std::atoll(rest.c_str() + sp + 1);
            auto& best = bestScores_[rest.substr(0, sp)];
            best = std::max(best, v);
        }
    } else if (startsWith(line, "achievement ")) {
        std::string rest = line.substr(12);
        auto sp = rest.rfind(' ');
        // Unlike scores, the latest report replaces the earlier one, even when it is lower.
        if (sp != std::string::npos) reportedProgress_[rest.substr(0, sp)] = std::atof(rest.c_str() + sp + 1);
    } else if (line == "ad google banner shown") {
        // Shows are counted, and the house game is chosen only when the count leaves 0, so a
        // second show doesn't swap the picture under the player.
        if (banners_++ == 0) bannerHouse_ = nextHouseGame();
    } else if (line == "ad google banner hidden") {
        // Held at 0 so that a hide with no show before it doesn't cancel the next show.
        banners_ = std::max(0, banners_ - 1);
    } else if (startsWith(line, "url ")) {
        toasts_.push_back({"Opening " + line.substr(4) + " in the browser", 2.5, 0});
    }
}

// Settles the ad by the time it was shown. A rewarded ad closed at 4.2 of 5 seconds ends as
// Skipped and at 5 as Finished, while an interstitial closed early stays up and the kit hears
// nothing.
void ServiceScreens::closeAd(bool byUser) {
    if (!ad_.active) return;
    bool watched = ad_.shown >= ad_.length;
    kits::AdOutcome o = watched ? kits::AdOutcome::Finished : kits::AdOutcome::Skipped;
    if (!ad_.rewarded && !watched) return;  // an interstitial's close button appears when its time is up
    // Cleared before the kit is told, so if endFullScreen leads back into this object, the ad
    // already reads as closed.
    ad_.active = false;
    if (!kits::AdKit::endFullScreen(o) && byUser) Log::warn("the ad on screen was already gone");
}

bool ServiceScreens::pointerDown(Vec2 p) {
    pointer_ = p;
    if (ad_.active) {
        // The press only arms the close control. pointerUp closes the ad if the release is on it
        // too, so sliding off cancels.
        ad_.pressing = kAdClose.contains(p);
        return true;
    }
    // The press is swallowed here so that the game below doesn't get it; these screens act on the
    // release.
    if (share_.open || board_ != Board::None) return true;
    // A banner takes its own taps (it would open the advertiser's page; the stand-in has none).
    if (banners_ > 0 && kBanner.contains(p)) return true;
    return false;
}

bool ServiceScreens::pointerUp(Vec2 p) {
    pointer_ = p;
    // Ad, then share sheet, then board: the reverse of the drawing order, so the topmost screen
    // gets the pointer. back() uses the same order.
    if (ad_.active) {
        if (ad_.pressing && kAdClose.contains(p)) closeAd(true);
        ad_.pressing = false;
        return true;
    }
    if (share_.open) {
        // A release outside the sheet closes it just as Done does; one elsewhere on the sheet is
        // taken and does nothing.
        if (kSheetDone.contains(p) || !kSheet.contains(p)) share_.open = false;
        return true;
    }
    if (board_ != Board::None) {
        if (kBoardClose.contains(p) || !kBoardPanel.contains(p)) board_ = Board::None;
        return true;
    }
    return banners_ > 0 && kBanner.contains(p);
}

bool ServiceScreens::back() {
    if (ad_.active) {
        closeAd(true);
        return true;  // the back key never reaches the game under an ad
    }
    if (share_.open) {
        share_.open = false;
        return true;
    }
    if (board_ != Board::None) {
        board_ = Board::None;
        return true;
    }
    return false;
}

bool ServiceScreens::confirm() {
    if (ad_.active) {
        // Unlike back(), this never skips a rewarded ad: before the time is up the button is taken
        // without effect, so the reward isn't lost by a stray press.
        if (ad_.shown >= ad_.length) closeAd(true);
        return true;
    }
    return back();
}

// ---- drawing ---------------------------------------------------------------------------------

void ServiceScreens::button(UiRenderer& ui, Rect r, const std::string& label, Color c) {
    // Hover makes the face 15 percent brighter, with each channel held at 1. The darker copy drawn
    // 6 units lower forms the button's edge.
    Color face = hover(r) ? Color{std::min(1.0f, c.r * 1.15f), std::min(1.0f, c.g * 1.15f), std::min(1.0f, c.b * 1.15f), c.a} : c;
    ui.rect({r.x, r.y - 6, r.width, r.height}, {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}, 18);
    ui.rect(r, face, 18, 0.35f);
    ui.text(r, label, 40, Color::white(), TextAnchor::MiddleCenter);
}

// Later calls paint over earlier ones, so the order sets what covers what: banner and card, board,
// share sheet, ad, and the toast above them all.
void ServiceScreens::draw(UiRenderer& ui) {
    if (banners_ > 0 && !ad_.active) {
        Rect b{480, 972, 960, 104};
        ui.rect({b.x, b.y - 4, b.width, b.height}, {0, 0, 0, 0.25f}, 10);
        ui.rect(b, {0.98f, 0.98f, 1.0f, 0.97f}, 10);
        adMark(ui, {b.x + 14, b.y + 34, 56, 36});
        // A house banner: one of our games, its icon and a line.
        float textX = b.x + 86;
        // The text starts further right only when there is an icon. With no house game, or one
        // without an icon, it moves left to close the gap.
        if (const HouseGame* g = houseGame(bannerHouse_); g && g->icon) {
            ui.picture({b.x + 84, b.y + 8, 88, 88}, g->icon, Color::white());
            textX = b.x + 190;
        }
        ui.text({textX, b.y, b.x + b.width - 20 - textX, b.height}, "More stunt games from our studio: free to play", 32,
                {0.15f, 0.17f, 0.22f, 1}, TextAnchor::MiddleLeft);
    }
    if (signIn_.seconds > 0) {
        // Full strength until the last half second, then a fade: 0.25 seconds left gives 0.5.
        float a = static_cast<float>(std::min(1.0, signIn_.seconds * 2));
        Rect c{560, 830, 800, 110};
        ui.rect({c.x, c.y - 5, c.width, c.height}, {0, 0, 0, 0.25f * a}, 24);
        ui.rect(c, {0.12f, 0.14f, 0.18f, 0.95f * a}, 24);
        ui.circle({c.x + 60, c.y + 55}, 34, signIn_.ok ? Color{0.2f, 0.75f, 0.35f, a} : Color{0.85f, 0.25f, 0.2f, a});
        ui.text({c.x + 26, c.y + 21, 68, 68}, signIn_.ok ? "P" : "!", 40, {1, 1, 1, a}, TextAnchor::MiddleCenter);
        ui.text({c.x + 120, c.y, c.width - 140, c.height}, signIn_.text, 36, {1, 1, 1, a}, TextAnchor::MiddleLeft);
    }
    if (board_ != Board::None) drawBoard(ui);
    if (share_.open) drawShare(ui);
    if (ad_.active) drawAd(ui);
    if (!toasts_.empty()) {
        const Toast& t = toasts_.front();
        // Fades in over 0.15 seconds and out over 0.3. For a 2.5 second toast, both age 0.075 and
        // age 2.35 give half strength.
        float a = static_cast<float>(std::clamp(std::min(t.age / 0.15, (t.seconds - t.age) / 0.3), 0.0, 1.0));
        // The width is estimated from the byte count, not measured: 20 bytes give 480 units, and
        // the limits 320 and 1700 keep short texts from looking cramped and long ones on the
        // canvas.
        float w = std::clamp(static_cast<float>(t.text.size()) * 19.0f + 100, 320.0f, 1700.0f);
        Rect r{960 - w / 2, 90, w, 96};
        ui.rect(r, {0.08f, 0.08f, 0.1f, 0.88f * a}, 48);
        ui.text({r.x + 30, r.y, r.width - 60, r.height}, t.text, 34, {1, 1, 1, a}, TextAnchor::MiddleCenter);
    }
}

void ServiceScreens::drawAd(UiRenderer& ui) {
    ui.rect({0, 0, 1920, 1080}, {0.03f, 0.03f, 0.05f, 1});
    // The creative: a house ad, the big picture of one of our own games, below the countdown and
    // close control.
    Rect box{300, 165, 1320, 743};
    Rect shown = box;
    const HouseGame* g = houseGame(ad_.house);
    if (g && g->picture) {
        // `shown` shrinks to the picture itself, so the mark below sits on the picture's upper
        // left corner and not on the empty border.
        shown = fitted(box, *g->picture);
        ui.picture(shown, g->picture, Color::white());
    } else {
        ui.rect(box, {0.16f, 0.2f, 0.3f, 1}, 24, 0.5f);
        ui.text(box, "More stunt games from our studio", 72, Color::white(), TextAnchor::MiddleCenter);
    }
    adMark(ui, {shown.x + 16, shown.y + shown.height - 60, 70, 44});

    const bool done = ad_.shown >= ad_.length;
    // Rounded up, so 2.1 seconds left reads 3 and the count doesn't reach 0 before the ad is done.
    const int left = static_cast<int>(std::ceil(std::max(0.0, ad_.length - ad_.shown)));
    if (ad_.rewarded) {
        std::string note = done ? "Reward granted" : "Reward in " + std::to_string(left) + (left == 1 ? " second" : " seconds");
        ui.text({box.x, 60, box.width, 80}, note, 44, Color::white(), TextAnchor::MiddleCenter);
    }
    // How much of the ad is left.
    float t = ad_.length > 0 ? static_cast<float>(std::min(1.0, ad_.shown / ad_.length)) : 1.0f;
    Rect bar{box.x, 145, box.width, 10};
    ui.rect(bar, {1, 1, 1, 0.2f}, 5);
    // The bright part grows with the time already shown: 1.25 of 5 seconds fills 330 of the 1320
    // units.
    ui.rect({bar.x, bar.y, bar.width * t, bar.height}, {1, 1, 1, 0.85f}, 5);

    Rect c = kAdClose;
    if (!done) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", left);
        ui.circle({c.x + c.width - 60, c.y + c.height / 2}, 48, {1, 1, 1, 0.18f});
        ui.text({c.x + c.width - 110, c.y + c.height / 2 - 50, 100, 100}, num, 52, Color::white(), TextAnchor::MiddleCenter);
        if (ad_.rewarded) {  // skippable at once, without the reward
            ui.rect({c.x - 200, c.y + 20, 300, 80}, {1, 1, 1, hover(c) ? 0.3f : 0.18f}, 40);
            ui.text({c.x - 200, c.y + 20, 300, 80}, "Skip", 40, Color::white(), TextAnchor::MiddleCenter);
        }
    } else {
        ui.circle({c.x + c.width / 2, c.y + c.height / 2}, 50, {1, 1, 1, hover(c) ? 0.45f : 0.3f});
        ui.text(c, "\xC3\x97", 80, Color::white(), TextAnchor::MiddleCenter);
    }
}

// Our own games, from the promotion pictures the project ships: read when the first ad shows.
void ServiceScreens::loadHouseGames() {
    if (houseLoaded_) return;
    // Set before reading, so a missing or empty folder is looked at once and not again for every
    // ad or banner.
    houseLoaded_ = true;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SceneIO::assetRoot()) / "promo" / "imgads";
    const std::string suffix = "BigAdLandscape.jpg";
    std::error_code ec;
    std::vector<std::string> ids;
    // With the error code, a folder that can't be opened gives an empty loop instead of an
    // exception, and the ads fall back to plain text.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        // The name must be longer than the suffix, so no game gets an empty id:
        // "fooBigAdLandscape.jpg" gives "foo".
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            ids.push_back(name.substr(0, name.size() - suffix.size()));
    }
    // Directory order isn't specified; sorting makes the turn of the games the same on each run.
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) {
        HouseGame g{id, readPicture(dir / (id + suffix)), readPicture(dir / (id + "icon.jpg"))};
        // A game needs its big picture to be kept, while a null icon is allowed because draw()
        // tests for it.
        if (g.picture) house_.push_back(std::move(g));
    }
}

int ServiceScreens::nextHouseGame() {
    loadHouseGames();
    if (house_.empty()) return -1;
    // Ads and banners share this counter, so they take turns through one list: three games give 0,
    // 1, 2, 0. The empty case has to return first, or this would divide by zero.
    return houseTurn_++ % static_cast<int>(house_.size());
}

const ServiceScreens::HouseGame* ServiceScreens::houseGame(int index) const {
    // Null for -1 and for any index outside the list, which lets callers pass on the result of
    // nextHouseGame unchecked.
    return index >= 0 && index < static_cast<int>(house_.size()) ? &house_[static_cast<std::size_t>(index)] : nullptr;
}

void ServiceScreens::drawBoard(UiRenderer& ui) {
    ui.rect({0, 0, 1920, 1080}, {0, 0, 0, 0.6f});
    Rect p = kBoardPanel;
    ui.rect(p, {0.96f, 0.97f, 0.99f, 1}, 30);
    bool lb = board_ == Board::Leaderboard;
    ui.rect({p.x, p.y + p.height - 130, p.width, 130}, {0.13f, 0.55f, 0.3f, 1}, 30);
    // A square strip over the lower 40 units of the header hides its rounded bottom corners, so it
    // meets the panel in a straight line.
    ui.rect({p.x, p.y + p.height - 130, p.width, 40}, {0.13f, 0.55f, 0.3f, 1});
    ui.text({p.x + 50, p.y + p.height - 130, p.width - 250, 130}, lb ? "Leaderboard" : "Achievements", 60, Color::white(),
            TextAnchor::MiddleLeft);
    button(ui, kBoardClose, "\xC3\x97", {0.1f, 0.4f, 0.22f, 1});
    // The upper limit of the rows, which moves down 120 for each one. It starts at 760 and the
    // loops stop below 180, so after 640, 520, 400, 280 and 160 five rows have been drawn.
    float y = p.y + p.height - 200;
    Color ink{0.12f, 0.14f, 0.18f, 1};
    if (lb) {
        if (bestScores_.empty())
            ui.text({p.x + 50, y - 100, p.width - 100, 100}, "No score reported yet. Finish a level!", 40, ink,
                    TextAnchor::MiddleLeft);
        int rank = 1;
        for (const auto& [board, best] : bestScores_) {
            Rect row{p.x + 40, y - 110, p.width - 80, 100};
            ui.rect(row, {0.88f, 0.92f, 0.9f, 1}, 20);
            ui.text({row.x + 30, row.y, 90, row.height}, std::to_string(rank++), 48, {0.13f, 0.55f, 0.3f, 1},
                    TextAnchor::MiddleLeft);
            ui.text({row.x + 130, row.y + 50, 600, 50}, "You", 40, ink, TextAnchor::MiddleLeft);
            ui.text({row.x + 130, row.y, 600, 50}, board, 26, {0.4f, 0.42f, 0.48f, 1}, TextAnchor::MiddleLeft);
            ui.text({row.x + 500, row.y, row.width - 530, row.height}, std::to_string(best), 52, ink, TextAnchor::MiddleRight);
            y -= 120;
            if (y < p.y + 60) break;
        }
    } else {
        // Works on a copy, so the entries added below don't pile up in achievements_ from frame to
        // frame. Where an id is in both, the loaded percentage is shown and the reported one is
        // left out.
        std::vector<std::pair<std::string, double>> list = achievements_;
        for (const auto& [id, pct] : reportedProgress_)
            if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.first == id; })) list.emplace_back(id, pct);
        if (list.empty())
            ui.text({p.x + 50, y - 100, p.width - 100, 100}, achievementsLoading_ ? "Loading..." : "No achievement yet.", 40,
                    ink, TextAnchor::MiddleLeft);
        for (const auto& [id, pct] : list) {
            Rect row{p.x + 40, y - 110, p.width - 80, 100};
            bool done = pct >= 100;
            ui.rect(row, done ? Color{0.99f, 0.93f, 0.7f, 1} : Color{0.9f, 0.91f, 0.94f, 1}, 20);
            ui.circle({row.x + 55, row.y + 50}, 32, done ? Color{0.98f, 0.75f, 0.1f, 1} : Color{0.7f, 0.72f, 0.78f, 1});
            ui.text({row.x + 110, row.y + 45, 700, 50}, id, 32, ink, TextAnchor::MiddleLeft);
            Rect bar{row.x + 110, row.y + 20, 600, 18};
            ui.rect(bar, {0.78f, 0.8f, 0.85f, 1}, 9);
            // Clamped so that odd percentages stay inside the track: 50 fills 300 of 600 units,
            // and 150 fills it exactly.
            ui.rect({bar.x, bar.y, bar.width * static_cast<float>(std::clamp(pct / 100.0, 0.0, 1.0)), bar.height},
                    {0.13f, 0.55f, 0.3f, 1}, 9);
            char txt[32];
            std::snprintf(txt, sizeof txt, "%.0f%%", std::clamp(pct, 0.0, 100.0));
            ui.text({row.x + 740, row.y, row.width - 770, row.height}, txt, 44, ink, TextAnchor::MiddleRight);
            y -= 120;
            if (y < p.y + 60) break;
        }
    }
}

void ServiceScreens::drawShare(UiRenderer& ui) {
    ui.rect({0, 0, 1920, 1080}, {0, 0, 0, 0.5f});
    Rect s = kSheet;
    ui.rect({s.x, s.y, s.width, s.height + 40}, {0.97f, 0.97f, 0.99f, 1}, 40);
    ui.rect({s.x + s.width / 2 - 60, s.y + s.height - 10, 120, 10}, {0.75f, 0.76f, 0.8f, 1}, 5);
    Color ink{0.12f, 0.14f, 0.18f, 1};
    ui.text({s.x + 60, s.y + s.height - 110, s.width - 120, 80}, share_.caption.empty() ? "Share" : share_.caption, 48, ink,
            TextAnchor::MiddleLeft);
    Rect msg{s.x + 60, s.y + 170, s.width - 120, 220};
    ui.rect(msg, {0.9f, 0.91f, 0.94f, 1}, 20);
    ui.text({msg.x + 24, msg.y + 10, msg.width - 48, msg.height - 20}, share_.message, 30, ink, TextAnchor::UpperLeft);
    // 740 units wide, so the note ends at x 1160, clear of the Done button that starts at 1260.
    ui.text({s.x + 60, s.y + 40, 740, 100},
            share_.copied ? "The message is on the clipboard: paste it anywhere." : "The clipboard is not available.", 32,
            {0.35f, 0.38f, 0.45f, 1}, TextAnchor::MiddleLeft);
    button(ui, kSheetDone, "Done", {0.16f, 0.45f, 0.9f, 1});
}

}  // namespace engine
