// Menu pages on the screen, and the scenario commands that check them (see menu_pages.h).
#include "testkit/menu_pages.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/scenario.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_hit.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/frontend/page_tween.h"

namespace game {

namespace {

// Tells which menu pages a player can see, and checks that while pressing the menu's buttons at
// random. MenuPages::shown() asks the live menu about each page through the two up() overloads,
// which rest on onScreen(). "menu pages" compares that list with the wanted one, while "menu
// monkey" loops through wait, check, pick a button and click. Pages may overlap while they change,
// so the monkey judges them only when MenuPages::settled() says nothing is moving or waiting.
constexpr float kCanvasW = 1920, kCanvasH = 1080;

// Switched on, with a size, and at least partly on the canvas.
bool onScreen(const engine::GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* rt = g->getComponent<engine::RectTransform>();
    if (!rt) return false;
    // The visible part is the right edge cut to the canvas minus the left edge cut to it, and the
    // same for height. With x 1900 and width 200, w is 1920 - 1900 = 20 and the object counts;
    // with x 1920, w is 0 and it doesn't. A rect wholly outside gives a negative value, which
    // fails the same test.
    engine::Rect r = rt->worldRectOnCanvas();
    const float w = std::min(r.x + r.width, kCanvasW) - std::max(r.x, 0.0f);
    const float h = std::min(r.y + r.height, kCanvasH) - std::max(r.y, 0.0f);
    return r.width > 1 && r.height > 1 && w > 1 && h > 1;
}

// Lets shown() ask about a plain object and a PageTween in the same way; an empty reference counts
// as not up.
bool up(const engine::Ref<engine::GameObject>& g) { return onScreen(g.get()); }

// A page tween's page is up when its root is on and one of its elements is in.
bool up(const engine::Ref<PageTween>& p) {
    const PageTween* page = p.get();
    if (!page || !page->gameObject()->activeInHierarchy()) return false;
    for (const TweenComponentDetail& d : page->tweeContents) {
        const engine::GameObject* g = d.tweenObj.get();
        if (!g || !g->activeInHierarchy()) continue;
        // For an animator element the "In" flag decides alone, wherever its rect is. One without
        // an Animator or with the flag off doesn't end the search, as a later element may still be
        // in.
        if (d.tweenType == TweenType::animator) {
            if (auto* a = g->getComponent<engine::Animator>(); a && a->GetBool("In")) return true;
        } else if (onScreen(g)) {
            return true;
        }
    }
    return false;
}

// The presses a player makes inside the menus (nothing that leaves the scene or the app).
const char* const kPresses[] = {
    // car menu
    "OnPlayAtMenu", "OnSettingOpen", "OnSettingsClose", "OnShop", "OnShopClose", "HandleBackEvent",
    "OnLevelSeletionClose", "OnLevelClick", "OnPlayerSelectionClose", "OnNextPlayer", "OnPrePlayer", "OnTapCars",
    "SetControl", "BuyCarusingCoins",
    // bike menu
    "PlayAtMenu", "SettingAtMenu", "StoreClick", "LevelClick", "BackButn", "NextClick", "PreviousClick", "TapStore",
    "BuyBike",
    // popups and the daily reward over either
    "OnStore", "OnClosePopUP", "OnClaimReward", "HideExitPage"};

// Names a press for the failure story by its first onClick entry, or else by its first listener,
// with the argument after a space. Further entries aren't shown.
std::string labelOf(const engine::Button& b) {
    if (!b.onClick.empty())
        return b.onClick.front().operation + (b.onClick.front().hasArgument ? " " + b.onClick.front().argument : "");
    if (!b.listeners().empty())
        return b.listeners().front().operation +
               (b.listeners().front().hasArgument ? " " + b.listeners().front().argument : "");
    return "?";
}

// The buttons of the list a finger can press now: shown, interactable and on top.
std::vector<engine::Button*> pressable(engine::Engine& e) {
    std::vector<engine::Button*> out;
    e.forEachComponent([&](engine::Component* c) {
        auto* b = dynamic_cast<engine::Button*>(c);
        if (!b || !b->isInteractable() || !b->isActiveAndEnabled()) return;
        bool listed = false;
        for (const char* op : kPresses) listed = listed || b->runsOperation(op);
        if (!listed) return;
        auto* rt = b->getComponent<engine::RectTransform>();
        if (!rt || !onScreen(b->gameObject())) return;
        // The hit test at the button's centre drops buttons covered there by something else, such
        // as another button of an open popup.
        if (engine::UiHit::topButtonAt(e, rt->worldRectOnCanvas().center()) == b) out.push_back(b);
    }, false);
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) return "no page";
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Accepts any words, so a misspelt page name is noticed only when the command runs and the lists
// differ.
std::string checkPages(const std::vector<std::string>&) { return {}; }

void runPages(engine::ScenarioContext& ctx, const std::vector<std::string>& a) {
    std::vector<std::string> want;
    for (const std::string& w : a) want.push_back(engine::unquoteWord(w));
    const std::vector<std::string> got = MenuPages::shown();
    // Vector equality also compares order, so a script must name pages in the order shown() adds
    // them: "Menu Settings" can match, "Settings Menu" can't.
    if (got == want) ctx.pass();
    else ctx.fail(joined(want) + " up", joined(got) + " up");
}

std::string checkMonkey(const std::vector<std::string>& a) {
    double s = 0;
    if (a.size() == 1 && !engine::isQuotedWord(a[0]) && engine::parseScenarioNumber(a[0], s) && s > 0 && s <= 3600)
        return {};
    return "needs menu monkey SECONDS (above 0, at most 3600)";
}

void runMonkey(engine::ScenarioContext& ctx, const std::vector<std::string>& a) {
    double seconds = 0;
    // The result isn't tested here: checkMonkey has to have accepted the same word.
    engine::parseScenarioNumber(a[0], seconds);
    std::deque<std::string> history;  // the last presses, for the failure message
    auto story = [&] {
        std::string s;
        for (const std::string& h : history) s += (s.empty() ? "" : "; ") + h;
        return s;
    };
    auto check = [&]() -> bool {
        const std::vector<std::string> got = MenuPages::shown();
        // No page at all passes too; the rule is at most one.
        if (got.size() <= 1) return true;
        ctx.fail("at most one page up once the tweens ended", joined(got) + " up after: " + story());
        return false;
    };
    // The end is in game time, so the run doesn't depend on how fast the frames are computed. The
    // last wait may run past it.
    const double end = engine::Time::timeAsDouble() + seconds;
    int presses = 0, checks = 0;
    while (engine::Time::timeAsDouble() < end) {
        // A moment from a frame to a second: page changes are 0.15 to 0.65 s long.
        ctx.runFrames(engine::Random::range(1, 61));
        // A check is skipped, not failed, while a page change is under way; the next pass tries
        // again.
        if (MenuPages::settled()) {
            ++checks;
            if (!check()) return;
        }
        // Collected anew after each wait, because the frames just run may have hidden, covered or
        // removed buttons.
        std::vector<engine::Button*> can = pressable(ctx.engine());
        // Can't spin forever: each pass has already run at least one frame, so game time moves on
        // towards the end.
        if (can.empty()) continue;
        engine::Button* b = can[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(can.size())))];
        char at[32];
        std::snprintf(at, sizeof at, "%.2f s ", engine::Time::timeAsDouble());
        // Recorded before the click, so the story includes the press that led to a failure and the
        // label is read before the click changes anything.
        history.push_back(at + labelOf(*b));
        // Keeps the last ten presses; the eleventh pushes out the first.
        if (history.size() > 10) history.pop_front();
        b->click();
        ++presses;
    }
    // The last change plays out.
    for (int f = 0; f < 10 * 60 && !MenuPages::settled(); ++f) ctx.runFrames(1);
    // The wait above gives up after 10 * 60 = 600 frames. Still being busy then is a failure of
    // its own, and check() would judge pages in mid-change.
    if (!MenuPages::settled()) return ctx.fail("the menu settled after the presses", "tweens still running");
    if (!check()) return;
    // A run without a press has tested nothing, so it must not pass.
    if (presses == 0) return ctx.fail("presses on the menu", "no button of the menu could be pressed");
    // The added one is the final check after the loop, which the counter doesn't include.
    engine::Log::info("menu monkey: " + std::to_string(presses) + " presses, " + std::to_string(checks + 1) +
                      " checks of the pages");
    ctx.pass();
}

ZV_ON_REGISTER(menu_page_commands) {
    engine::ScenarioCommands::add({"menu pages", checkPages, runPages});
    engine::ScenarioCommands::add({"menu monkey", checkMonkey, runMonkey});
}

}  // namespace

std::vector<std::string> MenuPages::shown() {
    std::vector<std::string> out;
    // The car menu is asked first, and the bike menu only when there is no car menu instance. The
    // order of the tests below is the order of the result.
    if (Menu* m = Menu::instance.get()) {
        // The title is judged by its scale, not its rect: an active title shrunk to 0.5 or less
        // counts as gone.
        if (auto* title = m->title_Menu.get(); title && title->activeInHierarchy() && title->transform.localScale.x > 0.5f)
            out.push_back("Menu");
        if (up(m->settingPanel)) out.push_back("Settings");
        if (up(m->storePage)) out.push_back("Shop");
        if (up(m->levelSelectPage)) out.push_back("LevelSelection");
        if (up(m->playAtPlayerSelection)) out.push_back("PlayerSelection");
    } else if (MenuZevrando* z = MenuZevrando::instance.get()) {
        if (up(z->menuPage)) out.push_back("Menu");
        if (up(z->settingsPage)) out.push_back("Settings");
        if (up(z->storepage)) out.push_back("Store");
        if (up(z->levelSelectionPage)) out.push_back("LevelSelection");
        if (up(z->bikeSelaction)) out.push_back("BikeSelection");
    }
    return out;
}

bool MenuPages::settled() {
    // Counts the engine's tweens as a whole, so a running tween outside the menu also delays the
    // checks.
    if (engine::Tween::count() > 0) return false;
    // A delayed page change has no tween yet, so the count above misses it. A new delayed page
    // method of Menu must be added to this list, or checks may run just before its page moves.
    if (Menu* m = Menu::instance.get())
        if (m->isInvoking<&Menu::TweenMenu>() || m->isInvoking<&Menu::TweenSettings>() ||
            m->isInvoking<&Menu::TweenStore>() || m->isInvoking<&Menu::TweenLevelSelection>() ||
            m->isInvoking<&Menu::TweenPlayerSelection>())
            return false;
    return true;
}

}  // namespace game
