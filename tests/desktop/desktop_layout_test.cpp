// What every screen draws fits: each page state a player can reach (both menus with their pages,
// locked and open level cards, vehicle pages of each class, every popup kind, the in-game HUD of
// each steering scheme, pause and every result page) is walked in the window, and
//   - no button, text, timer, arrow or gauge lies under the ad banner strip at the top;
//   - each text, laid out by the real font renderer at several window sizes, stays inside its
//     rect (a button's label keeps a margin from the button's sides) and clear of its siblings;
//   - buttons of one panel do not overlap.
// Depends on desktop_fixture.h, the scenario commands (states are written as script lines), the
// popup and the services screens.
#include "tests/desktop/desktop_fixture.h"

#include <functional>
#include <sstream>

#include "engine/platform/settings.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/frontend/page_tween.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/rewards/j_free_credit.h"
#include "game/rewards/pop_up_manager.h"
#include "kits/ads/display_ads.h"

namespace zvtest {
namespace {

using engine::GameObject;
using engine::Rect;

bool overlaps(Rect a, Rect b, float by = 0.5f) {
    return a.x + by < b.x + b.width && b.x + by < a.x + a.width && a.y + by < b.y + b.height && b.y + by < a.y + a.height;
}
Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}
bool empty(Rect r) { return !(r.width > 0.5f) || !(r.height > 0.5f); }
std::string str(Rect r) {
    std::ostringstream o;
    o << "[" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.width) << "x" << std::lround(r.height) << "]";
    return o.str();
}

// One element as drawn: the part of its rect on the canvas and inside the scroll views around it.
struct Shown {
    GameObject* g = nullptr;
    Rect rect;     // clipped
    Rect full;     // unclipped
    bool drawn = false;  // paints something (a visible graphic)
};

class DesktopLayout : public DesktopTest, public engine::ScenarioContext {
protected:
    static constexpr Rect kCanvas{0, 0, 1920, 1080};

    // ---- states written as script lines (the runner's own commands) ----
    engine::Engine& engine() override { return app_->engine(); }
    int line() const override { return 0; }
    double fps() const override { return 60; }
    void runFrames(long n) override {
        // The world is drawn once at the end: updates alone are enough to play tweens and timers.
        for (long i = 0; i < n; ++i) app_->update(1.0 / 60);
    }
    void pass() override {}
    void fail(const std::string& expected, const std::string& found) override {
        ADD_FAILURE() << state_ << ": script: " << expected << " / " << found;
    }
    void play(const std::string& lines) {
        std::istringstream in(lines);
        std::string l;
        while (std::getline(in, l)) {
            std::vector<std::string> words;
            if (l.empty() || !engine::splitScenarioLine(l, words) || words.empty()) continue;
            std::size_t from = 0;
            const engine::ScenarioCommand* c = engine::ScenarioCommands::match(words, from);
            ASSERT_NE(c, nullptr) << l;
            std::vector<std::string> args(words.begin() + static_cast<long>(from), words.end());
            std::string e = c->check(args);
            ASSERT_TRUE(e.empty()) << l << ": " << e;
            c->run(*this, args);
        }
    }

    // ---- what is on the screen ----
    std::vector<Shown> shown() {
        std::vector<Shown> out;
        std::function<void(GameObject*, Rect)> visit = [&](GameObject* g, Rect clip) {
            if (!g->activeSelf() || g->isDestroying()) return;
            auto* rt = g->getComponent<engine::RectTransform>();
            if (rt) {
                engine::Vec2 s = engine::canvasScaleOf(g);
                if (std::fabs(s.x) < 0.05f || std::fabs(s.y) < 0.05f) return;  // scaled away
                Shown e{g, intersect(rt->worldRectOnCanvas(), clip), rt->worldRectOnCanvas()};
                for (const auto& c : g->components()) {
                    auto* gr = dynamic_cast<engine::Graphic*>(c.get());
                    if (gr && gr->enabled && gr->color.a > 0.02f) {
                        auto* t = dynamic_cast<engine::Text*>(gr);
                        if (!t || !t->text.empty()) e.drawn = true;
                    }
                }
                if (!empty(e.rect)) out.push_back(e);
            }
            if (auto* sr = g->getComponent<engine::ScrollRect>(); sr && sr->enabled) {
                const engine::RectTransform* view = sr->viewport ? sr->viewport.get() : rt;
                if (view) clip = intersect(clip, view->worldRectOnCanvas());
            }
            for (const auto& ch : g->children()) visit(ch.get(), clip);
        };
        std::function<void(GameObject*)> find = [&](GameObject* g) {
            if (!g->activeSelf() || g->isDestroying()) return;
            if (const auto* c = g->getComponent<engine::Canvas>(); c && c->enabled) return visit(g, kCanvas);
            for (const auto& ch : g->children()) find(ch.get());
        };
        for (const auto& r : engine().roots()) find(r.get());
        return out;
    }
    static engine::Text* textOf(GameObject* g) {
        auto* t = g->getComponent<engine::Text>();
        return t && t->enabled && !t->text.empty() && t->color.a > 0.02f ? t : nullptr;
    }
    static engine::Selectable* selectableOf(GameObject* g) {
        auto* s = g->getComponent<engine::Selectable>();
        return s && s->enabled ? s : nullptr;
    }
    // Something a player must see or press: buttons and other controls, texts, pictures drawn
    // from outside (the direction sign) and filled gauges.
    static bool mustStayClear(const Shown& e) {
        if (selectableOf(e.g) || textOf(e.g)) return true;
        if (auto* raw = e.g->getComponent<engine::RawImage>(); raw && raw->enabled) return true;
        auto* img = e.g->getComponent<engine::Image>();
        return img && img->enabled && img->type == engine::ImageType::Filled && img->color.a > 0.02f;
    }
    Rect textRect(const Shown& e) {
        auto* t = textOf(e.g);
        return app_->uiRenderer().textRectOnCanvas(*t, *e.g->getComponent<engine::RectTransform>());
    }

    // ---- the checks ----
    void checkBanner(const std::vector<Shown>& all) {
        const Rect banner = engine::ServiceScreens::kBanner;
        for (const Shown& e : all) {
            if (!mustStayClear(e)) continue;
            Rect r = textOf(e.g) && !selectableOf(e.g) ? textRect(e) : e.rect;
            if (!empty(r) && overlaps(r, banner))
                ADD_FAILURE() << state_ << ": \"" << e.g->path() << "\" " << str(r) << " lies under the banner " << str(banner);
        }
    }
    // An opaque picture drawn later over the whole of `r` hides it.
    static bool hidden(const std::vector<Shown>& all, std::size_t i, Rect r) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            auto* img = all[j].g->getComponent<engine::Image>();
            if (!img || !img->enabled || img->color.a < 0.95f || all[j].g->transform.isChildOf(&all[i].g->transform)) continue;
            Rect c = all[j].rect;
            if (c.x <= r.x && c.y <= r.y && c.x + c.width >= r.x + r.width && c.y + c.height >= r.y + r.height) return true;
        }
        return false;
    }
    void checkTexts(const std::vector<Shown>& all, const std::string& size) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Shown& e = all[i];
            engine::Text* t = textOf(e.g);
            if (!t) continue;
            Rect ink = textRect(e);
            if (empty(ink) || hidden(all, i, ink)) continue;
            const float tol = 2.0f / app_->canvasMapping().scale;  // a pixel of rounding each side
            // A label filling a button keeps clear of the button's sides; a text filling its
            // parent answers for the parent (its siblings are the parent's).
            Rect box = e.full;
            float margin = selectableOf(e.g) ? std::max(6.0f, t->fontSize * 0.2f) : 0;
            GameObject* owner = e.g;
            while (owner->parent()) {
                auto* prt = owner->parent()->getComponent<engine::RectTransform>();
                if (!prt || owner->parent()->getComponent<engine::Canvas>()) break;
                Rect pr = prt->worldRectOnCanvas();
                if (std::fabs(pr.width - box.width) > 1 || std::fabs(pr.height - box.height) > 1 ||
                    std::fabs(pr.x - box.x) > 1 || std::fabs(pr.y - box.y) > 1)
                    break;
                owner = owner->parent();
                if (selectableOf(owner)) margin = std::max(6.0f, t->fontSize * 0.2f);
            }
            int lines = 0;
            app_->uiRenderer().textRectOnCanvas(*t, *e.g->getComponent<engine::RectTransform>(), &lines);
            if (margin > 0 && lines > 1 && t->text.find('\n') == std::string::npos)
                ADD_FAILURE() << state_ << " at " << size << ": the label \"" << t->text << "\" of \"" << owner->path()
                              << "\" wraps into " << lines << " lines";
            std::string what = state_ + " at " + size + ": \"" + e.g->path() + "\" \"" + t->text + "\" drawn " + str(ink);
            if (ink.x < box.x + margin - tol || ink.x + ink.width > box.x + box.width - margin + tol)
                ADD_FAILURE() << what << " leaves the sides of its rect " << str(box) << (margin > 0 ? " (or touches its button's)" : "");
            if (ink.y < box.y - tol || ink.y + ink.height > box.y + box.height + tol)
                ADD_FAILURE() << what << " leaves the top or bottom of its rect " << str(box);
            // Siblings of the text (and of its button) that paint: none may lie under its letters.
            GameObject* parent = owner->parent();
            if (!parent) continue;
            for (std::size_t k = 0; k < all.size(); ++k) {
                const Shown& o = all[k];
                if (o.g == owner || o.g == e.g || o.g->parent() != parent || !o.drawn) continue;
                engine::Text* ot = textOf(o.g);
                if (ot && ot->text == t->text) continue;  // an outline copy drawn under it
                Rect orect = ot && !selectableOf(o.g) ? textRect(o) : o.rect;
                if (empty(orect) || hidden(all, k, orect)) continue;
                Rect of = ot && !selectableOf(o.g) ? orect : o.full;
                bool under = of.x <= e.full.x && of.y <= e.full.y && of.x + of.width >= e.full.x + e.full.width &&
                             of.y + of.height >= e.full.y + e.full.height;
                if (under && !ot) continue;  // a plate the text sits on
                // Two texts side by side keep at least a space between them.
                Rect gap = ink;
                if (ot) {
                    float sp = t->fontSize * 0.25f;
                    gap = {ink.x - sp, ink.y, ink.width + 2 * sp, ink.height};
                }
                if (overlaps(gap, orect, tol))
                    ADD_FAILURE() << what << " overlaps its sibling \"" << o.g->path() << "\" " << str(orect);
            }
        }
    }
    void checkButtons(const std::vector<Shown>& all) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!selectableOf(all[i].g)) continue;
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (selectableOf(all[j].g) && all[j].g->parent() == all[i].g->parent() && overlaps(all[i].rect, all[j].rect, 1))
                    ADD_FAILURE() << state_ << ": buttons \"" << all[i].g->path() << "\" " << str(all[i].rect) << " and \""
                                  << all[j].g->path() << "\" " << str(all[j].rect) << " overlap";
        }
    }

    // On a play-time canvas (one that carries no page) nothing a player reads or presses lies on
    // another: controls, gauges, the timer, texts with rects of their own.
    void checkHud(const std::vector<Shown>& all) {
        auto rootCanvas = [](GameObject* g) {
            GameObject* c = nullptr;
            for (; g; g = g->parent())
                if (g->getComponent<engine::Canvas>()) c = g;
            return c;
        };
        auto hasPage = [](GameObject* canvas) {
            std::function<bool(GameObject*)> any = [&](GameObject* g) {
                if (g->getComponent<game::PageTween>()) return true;
                for (const auto& ch : g->children())
                    if (any(ch.get())) return true;
                return false;
            };
            return any(canvas);
        };
        std::vector<const Shown*> items;
        for (const Shown& e : all) {
            if (!e.drawn) continue;
            GameObject* c = rootCanvas(e.g);
            if (!c || hasPage(c)) continue;
            bool label = textOf(e.g) && e.g->parent() &&
                         e.g->parent()->getComponent<engine::RectTransform>()->worldRectOnCanvas() == e.full;
            bool panel = e.g->getComponent<engine::Image>() && !e.g->children().empty() && e.full.width < kCanvas.width;
            if ((mustStayClear(e) && !label) || panel)
                items.push_back(&e);
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                GameObject *a = items[i]->g, *b = items[j]->g;
                if (a->transform.isChildOf(&b->transform) || b->transform.isChildOf(&a->transform)) continue;
                if (overlaps(items[i]->rect, items[j]->rect, 1))
                    ADD_FAILURE() << state_ << ": \"" << a->path() << "\" " << str(items[i]->rect) << " and \"" << b->path()
                                  << "\" " << str(items[j]->rect) << " lie on each other";
            }
    }

    void resize(int w, int h) {
        SDL_SetWindowSize(app_->window().sdl(), w, h);
        for (int i = 0; i < 3; ++i) app_->frame(1.0 / 60);
    }
    // Checks the screen as it is now at each window size.
    void checkAll(const std::string& state) {
        state_ = state;
        app_->frame(1.0 / 60);
        // ZV_LAYOUT_SHOTS=DIR keeps a picture of each state, to look at what the checks saw.
        if (const char* dir = std::getenv("ZV_LAYOUT_SHOTS")) {
            std::string file = state;
            for (char& c : file)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            app_->writeScreenshot(std::string(dir) + "/" + file + ".png");
        }
        std::vector<Shown> all = shown();
        ASSERT_FALSE(all.empty()) << state << ": nothing on the screen";
        checkBanner(all);
        checkButtons(all);
        checkHud(all);
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 600}}) {
            resize(w, h);
            checkTexts(shown(), std::to_string(w) + "x" + std::to_string(h));
        }
        resize(1280, 720);
    }
    struct State {
        std::string name;
        std::string script;
    };
    void walk(const std::vector<State>& states) {
        for (const State& s : states) {
            state_ = s.name;
            play(s.script);
            checkAll(s.name);
        }
    }
    void popups(const std::string& scene) {
        using game::TypeOfButton;
        using game::TypeOfMessage;
        const std::pair<TypeOfButton, TypeOfMessage> kinds[] = {
            {TypeOfButton::yesNo, TypeOfMessage::levelisUnlock_Succ}, {TypeOfButton::yesNo, TypeOfMessage::playerIsUnlock_Succ},
            {TypeOfButton::yesNo, TypeOfMessage::insufficentCoins},   {TypeOfButton::yesNo, TypeOfMessage::GetCoins_Succ},
            {TypeOfButton::yesNo, TypeOfMessage::GetGems_Succ},       {TypeOfButton::retry, TypeOfMessage::pleaseWait},
            {TypeOfButton::yesNo, TypeOfMessage::insufficentGems},    {TypeOfButton::ok, TypeOfMessage::facebookloginSucc},
            {TypeOfButton::ok, TypeOfMessage::googleloginsucc},       {TypeOfButton::ok, TypeOfMessage::youtubsubsSucc},
            {TypeOfButton::ok, TypeOfMessage::noVideo},
        };
        for (auto [b, m] : kinds) {
            ASSERT_TRUE(game::PopUpManager::instance) << scene;
            game::PopUpManager::instance->SetMessage(b, m);
            runFrames(90);
            checkAll(scene + " popup " + std::to_string(static_cast<int>(m)));
            game::PopUpManager::instance->OnClosePopUP();
            runFrames(60);
        }
    }

    std::string state_;
};

// Progress that shows every kind of level card: open with stars, open without, locked.
const char* kProgress = R"(set text DailyReward "2099-01-01 00:00:00"
set int Coins 123456
set text IsLevelUnlock2OfMode1 "true"
set text IsLevelUnlock3OfMode1 "true"
set int CurrentLevelStar1OfMode1 3
set int CurrentLevelStar2OfMode1 1
)";

TEST_F(DesktopLayout, CarMenuPagesCardsVehiclesAndPopups) {
    ZV_OPEN_OR_SKIP();
    play(kProgress);
    walk({
        {"car menu", "scene Menu\nwait 2.5"},
        {"settings", "click OnSettingOpen\nwait 1.2"},
        {"settings, tilt chosen", "click SetControl 1\nwait 0.5"},
        {"shop", "click OnSettingsClose\nwait 1\nclick OnShop\nwait 1.2"},
    });
    // The free-credit panel, as the ad switchboard brings it in.
    game::PageTween* credits = nullptr;
    for (game::JFreeCredit* f : engine().findObjectsOfType<game::JFreeCredit>())
        credits = f->getComponent<game::PageTween>();
    ASSERT_NE(credits, nullptr);
    credits->TweenPage();
    walk({{"free credits", "wait 1.2"}});
    credits->DeTweenPage();
    walk({
        {"level selection", "click OnShopClose\nwait 1\nclick OnPlayAtMenu\nwait 1.5"},
        {"bike page", "click OnLevelClick 1\nwait 1.5"},
        {"bike page, locked bike", "click OnNextPlayer\nwait 1"},
        {"rally page", "click OnTapCars 1\nwait 1"},
        {"rally page, locked car", "click OnNextPlayer\nwait 1"},
        {"retro page, closed", "click OnTapCars 2\nwait 1"},
        {"exit dialog", "click HandleBackEvent\nwait 1.5\nclick HandleBackEvent\nwait 1.5\nkey escape\nwait 1"},
    });
    play("key escape\nwait 1");
    popups("car menu");
}

TEST_F(DesktopLayout, RetroPageOpenAndFirstVisitPanels) {
    ZV_OPEN_OR_SKIP();
    play(kProgress);
    walk({
        {"retro page, open", "set text IsLevelUnlock5OfMode1 \"true\"\nset int CarMode 2\nscene Menu\nwait 2.5\nclick OnPlayAtMenu\nwait 1.5\nclick OnLevelClick 1\nwait 1.5"},
        {"daily reward", "set text DailyReward \"\"\nscene Menu\nwait 3"},
    });
}

TEST_F(DesktopLayout, BikeMenuPages) {
    ZV_OPEN_OR_SKIP();
    ASSERT_TRUE(engine::Settings::set("game.menu", "bike"));
    play(kProgress);
    walk({
        {"bike menu", "scene Menu\nwait 2.5"},
        {"bike menu settings", "click SettingAtMenu\nwait 1.2"},
        {"bike menu store", "click BackButn\nwait 1\nclick StoreClick\nwait 1.2"},
        {"bike menu levels", "click BackButn\nwait 1\nclick PlayAtMenu\nwait 1.5"},
        {"bike menu bikes", "click LevelClick 1\nwait 1.5"},
        {"bike menu locked bike", "click NextClick\nwait 1"},
    });
    popups("bike menu");
    engine::Settings::reset();
}

TEST_F(DesktopLayout, PlayAndResultPages) {
    ZV_OPEN_OR_SKIP();
    play(kProgress);
    walk({
        {"sign-in page", "scene SignInPage\nwait 1"},
        {"rally car in play, arrows", "set int Level 1\nset int CarMode 1\nset int Controls 0\nscene InGame\nwait 2.5"},
        {"tilt", "click ChangeController 1\nwait 0.5"},
        {"wheel", "click ChangeController 2\nwait 0.5"},
        {"paused", "click OnPauseBtn\nwait 1"},
        {"time up", "click OnHidePause\nwait 0.5\ncall GameManager.OnSaveMe\nwait 1.5"},
        {"level failed", "click OnCloseSaveMe\nwait 1.5"},
    });
    // Back on a second failed level brings the free-coins offer.
    game::GameManager::levelFailedCount = 1;
    walk({
        {"failed reward page", "call GameManager.OnBacKButton\nwait 1.5"},
        {"crash offer", "set int Level 3\nscene InGame\nwait 2\nplace player at tag:SavePoint 0\nwait 0.2\ncall GameManager.LevelFailedByCrash\nwait 3.5"},
        {"level cleared", "scene InGame\nwait 2\nplace player at OnFinished\nwait 6"},
    });
    // More than a minute since the last offer: next brings the minutes reward.
    game::GameData::startTime = -100;
    walk({
        {"minutes reward", "click OnPlayCom\nwait 1.5"},
        {"lucky boxes", "set int Level 4\nscene InGame\nwait 2\nplace player at OnFinished\nwait 6\nclick OnPlayCom\nwait 1.5"},
        {"lucky box opened", "click ShowRewards 2\nwait 1.5"},
        {"loading", "click OnLucky\nwait 0.3"},
        {"bike in play, parking level", "set int Level 5\nset int CarMode 3\nscene InGame\nwait 2.5"},
        {"game won", "set int Level 16\nset int CarMode 1\nscene InGame\nwait 2\nplace player at OnFinished\nwait 6"},
    });
    popups("in play");
}

// The banner really drawn over a level: the controls near the top still show their own colours.
TEST_F(DesktopLayout, BannerUpInPlayCoversNoControl) {
    ZV_OPEN_OR_SKIP();
    play(std::string(kProgress) + "set int Level 1\nset int CarMode 1\nscene InGame\nwait 2.5");
    auto banner = kits::DisplayBanner::create("unit", kits::DisplayBanner::Size::Standard, kits::DisplayBanner::Position::Top);
    banner->loadAd({});
    frames(3);
    ASSERT_TRUE(app_->screens().bannerVisible());
    Pixels px = pixels();
    EXPECT_GT(meanLuma(px, toPixels({700, 990, 500, 60})), 200) << "the banner is drawn";
    for (const char* op : {"ChangeCamera", "OnPauseBtn", "ChangeController"}) {
        engine::Button* b = buttonFor(op);
        ASSERT_NE(b, nullptr) << op;
        auto* img = b->getComponent<engine::Image>();
        PixelRect r = toPixels(rectOf(b));
        EXPECT_GT(countNear(px, r, img->color, 40), r.area() / 4) << op << " shows its own face";
    }
    banner->hide();
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

// The chosen steering scheme's button is left not interactable; it must read as chosen, brighter
// than the others, not greyed out as a disabled one.
TEST_F(DesktopLayout, ChosenSteeringSchemeLooksChosen) {
    ZV_OPEN_OR_SKIP();
    auto face = [&](const char* op, int arg) {
        for (engine::Button* b : engine().findObjectsOfType<engine::Button>())
            if (b->runsOperation(op, std::to_string(arg))) return meanLuma(pixels(), toPixels(rectOf(b)));
        ADD_FAILURE() << "no button runs " << op << " " << arg;
        return 0.0;
    };
    play(std::string(kProgress) + "scene Menu\nwait 2.5\nclick OnSettingOpen\nwait 1.2\nclick SetControl 1\nwait 0.5");
    app_->frame(1.0 / 60);
    EXPECT_GT(face("SetControl", 1), face("SetControl", 0) + 20) << "tilt, the chosen one, stands out in the settings";
    EXPECT_GT(face("SetControl", 1), face("SetControl", 2) + 20);
    // In play the scheme chosen in the settings (tilt) carries on.
    play("set int Level 1\nset int CarMode 1\nscene InGame\nwait 2.5");
    app_->frame(1.0 / 60);
    engine::Button* chosen = nullptr;
    std::vector<engine::Button*> others;
    for (engine::Button* b : engine().findObjectsOfType<engine::Button>())
        if (b->runsOperation("ChangeController")) (b->interactable ? others.push_back(b) : void(chosen = b));
    ASSERT_NE(chosen, nullptr) << "one scheme button is the chosen one";
    ASSERT_EQ(others.size(), 2u);
    EXPECT_TRUE(chosen->runsOperation("ChangeController", std::string("1")));
    Pixels px = pixels();
    for (engine::Button* o : others)
        EXPECT_GT(meanLuma(px, toPixels(rectOf(chosen))), meanLuma(px, toPixels(rectOf(o))) + 20)
            << "the chosen scheme stands out in play";
}

}  // namespace
}  // namespace zvtest
