// The monkey's runs and actions. Its own random numbers come from the seed; the game's are seeded
// the same way the runner seeds them, so a seed replays the same session (up to the moments at
// which web requests end, which depend on the machine).
#include "tests/soak/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_hit.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/play/autopilot.h"
#include "game/play/mobile_drive_buttons.h"
#include "game/progress/game_data.h"
#include "kits/ads/ad_kit.h"
#include "kits/vehicle/drive_controls.h"
#include "tests/support/immutable.h"

namespace soak {

namespace {

using engine::Vec2;

// Buttons that move the game on; the monkey favours them now and then so that every scene is
// reached in a short run as well as in a long one.
const char* const kForward[] = {"OnGuest",     "onSigIn",        "OnPlayAtMenu", "OnLevelClick",  "OnPlayAt_Player",
                                "OnPlayCom",   "ShowRewards",    "OnLucky",      "OnUnlucky",     "OnClaim10Min",
                                "PlayAtMenu",  "LevelClick",     "PlayAtBike",   "OnRetryFail",   "OnCloseSaveMe",
                                "OnHomeFail",  "OnHidePause",    "OnClaimReward"};
// Buttons that send the player out of the app (a share sheet, a store or channel page).
const char* const kOutward[] = {"Share", "WhatsApp", "Subscrib", "YouTube", "Youtube", "OpenUrl", "Rate", "MoreGame",
                                "OpenAppStore", "LikeFB", "FreeCredit"};
const char* const kKeys[] = {"up", "down", "left", "right", "space", "shift", "c", "f", "s", "return"};

// Matches parts of names, so "Share" also finds longer operations that contain it. Case counts.
bool matchesAny(const std::string& op, const char* const* names, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (op.find(names[i]) != std::string::npos) return true;
    return false;
}

// Without a RectTransform the centre is the canvas origin, which still counts as on screen in
// tapButton; the hit test there then decides.
Vec2 centreOf(const engine::Component* c) {
    auto* rt = c->gameObject()->getComponent<engine::RectTransform>();
    return rt ? rt->worldRectOnCanvas().center() : Vec2{0, 0};
}

// Describes a button for the ledger before it is clicked. It collects the operations from both
// onClick and the listeners, and looks up the price of the vehicle now selected, because the click
// itself may change the selection.
Action actionFor(engine::Button* b) {
    Action a;
    a.kind = "tap";
    for (const engine::ClickAction& c : b->onClick) a.ops.emplace_back(c.operation, c.hasArgument ? c.argument : "");
    for (const engine::ClickListener& l : b->listeners()) a.ops.emplace_back(l.operation, l.hasArgument ? l.argument : "");
    if (a.runs("BuyCarusingCoins"))
        if (game::Menu* m = game::Menu::instance.get()) a.price = carMenuPrice(game::GameData::GetCarMode(), m->GetCurrentPlayerIndex());
    // The selected index is checked against the price list first; outside it the action keeps its
    // default price.
    if (a.runs("BuyBike"))
        if (game::MenuZevrando* z = game::MenuZevrando::instance.get())
            if (z->bikeIndex >= 0 && z->bikeIndex < static_cast<int>(z->bikePrices.size()))
                a.price = z->bikePrices[static_cast<std::size_t>(z->bikeIndex)];
    return a;
}

// A forward button; a level button only for a level that is open.
bool movesOn(const Action& a) {
    for (const auto& [op, arg] : a.ops) {
        if (!matchesAny(op, kForward, std::size(kForward))) continue;
        // A locked level only rules out this operation; the loop goes on, since another operation
        // on the same button may still move the game on.
        if (op == "OnLevelClick" || op == "LevelClick") {
            int n = std::atoi(arg.c_str());
            if (!game::GameData::IsLevelUnlock(n, 1)) continue;
        }
        return true;
    }
    return false;
}

}  // namespace

// What one start of the game needs, from setUp until playRun returns. Tasks hold the second half
// of things begun earlier, such as releasing a pedal or coming back to the app.
struct Monkey::Run {
    std::unique_ptr<engine::ScenarioRunner> runner;
    engine::Engine* e = nullptr;
    double nextAction = 0;
    // Time at which the present full-screen ad was first seen, or -1 while none is up.
    double adUpSince = -1;
    bool away = false;
    // Set by the task that ends an absence and handed to the ledger for exactly one frame.
    bool focusReturns = false;
    std::string scene;
    struct Task {
        double at;
        std::function<void()> fn;
    };
    std::vector<Task> tasks;
    double now() const { return engine::Time::unscaledTimeAsDouble(); }
    // The delay counts from now, and the task runs before the first frame that starts at or after
    // that time. A task must not call this itself: the loop that runs the remaining tasks at the
    // end of playRun iterates over the same vector.
    void later(double seconds, std::function<void()> fn) { tasks.push_back({now() + seconds, std::move(fn)}); }
};

// The generator is seeded from options_, not from the parameter, which has been moved from by
// then. This works because options_ is declared before rng_.
Monkey::Monkey(MonkeyOptions options, std::ostream& out) : options_(std::move(options)), out_(out), rng_(options_.seed) {}

// Every random choice of the monkey draws from rng_, so an added, removed or reordered draw
// changes the rest of the session for a given seed. The standard leaves the distributions'
// algorithms open, so another standard library may also replay a seed differently.
double Monkey::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
// Gives 0 to n - 1. For n of 1 or less it returns 0 without using up a random number.
int Monkey::pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
bool Monkey::chance(double p) { return uniform(0, 1) < p; }

// Plays one run after another on the same data folder until the time is used up, then prints the
// totals. The small tolerance keeps rounding in played_ from starting one more run of almost no
// length. With 300 s to play, a first run of 250 s leaves 50 s for the second.
int Monkey::run() {
    engine::Log::setCaptureLimit(2000);
    if (!options_.verbose)
        engine::Log::setEchoLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
    int index = 0;
    while (played_ < options_.gameSeconds - 1e-6 && readOnlyRefused_.empty()) {
        double seconds = std::min(options_.gameSeconds - played_, uniform(240, 1200));
        // Short runs, so the game also restarts on the read-only store.
        if (options_.readOnlyHalfWay) seconds = std::min(seconds, options_.gameSeconds * 0.3);
        playRun(index++, seconds);
    }
    game::Autopilot::setEnabled(false);
    if (options_.readOnlyHalfWay) {
        // The folder is made writable again before anything can return, on the refused path too;
        // otherwise its files could not be removed or replaced later.
        testsupport::setFolderImmutable(options_.dataDir, false);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(options_.dataDir, ec))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                storeProblems_.push_back("the store was moved aside as damaged: " + e.path().string());
        if (!readOnlyRefused_.empty()) {
            out_ << "soak: skipped: the store cannot be made read-only here (" << readOnlyRefused_ << ")\n";
            return 77;
        }
    }
    out_ << "soak: seed " << options_.seed << ", " << static_cast<long long>(played_) << " s of game time in " << index
         << " runs of the game, " << frames_ << " frames, " << levelsFinished_ << " levels finished\n";
    out_ << "soak: scenes entered:";
    for (const auto& [s, n] : scenes_) out_ << " " << s << " " << n;
    out_ << "\nsoak: actions:";
    for (const auto& [a, n] : actions_) out_ << " " << a << " " << n;
    out_ << "\nsoak: most pressed:";
    std::vector<std::pair<int, std::string>> top;
    // The count goes first in the pair, so sorting backwards puts the most pressed operation at
    // the front; equal counts fall in reverse order of name.
    for (const auto& [op, n] : taps_) top.emplace_back(n, op);
    std::sort(top.rbegin(), top.rend());
    for (std::size_t i = 0; i < top.size() && i < 12; ++i) out_ << " " << top[i].second << " " << top[i].first;
    out_ << " (" << taps_.size() << " different)\n";
    ledger_.report(out_);
    if (options_.readOnlyHalfWay)
        out_ << "soak: the store was read-only from half-way on, " << coinsWhenReadOnly_ << " coins saved in it\n";
    for (const std::string& p : storeProblems_) out_ << "soak: store: " << p << "\n";
    return ledger_.ok() && storeProblems_.empty() ? 0 : 1;
}

// Starts the game, plays it frame by frame and leaves the shared state clean for the next run.
// Within one pass the order is: due tasks, ads, an action, then the frame between the ledger's
// beforeFrame and afterFrame.
void Monkey::playRun(int index, double seconds) {
    engine::RunnerOptions o;
    o.headless = true;
    o.dataDir = options_.dataDir;
    o.assets = options_.assets;
    // Each run gets its own seed, yet one that follows from the first: with seed 7 the runs use 7,
    // 8, 9.
    o.seed = options_.seed + static_cast<std::uint32_t>(index);
    // Index 2, 5, 8 and so on take the bike menu, so a soak that ends within two runs does not
    // reach it.
    o.sets = {std::string("game.menu=") + (index % 3 == 2 ? "bike" : "car")};
    Run r;
    std::ostringstream sink;
    r.runner = std::make_unique<engine::ScenarioRunner>(o, sink, sink);
    std::string error;
    if (!r.runner->setUp(error)) {
        out_ << "soak: the game cannot start: " << error << "\n";
        played_ = options_.gameSeconds;
        return;
    }
    engine::Journal::clear();
    r.e = &r.runner->engine();
    char label[48];
    std::snprintf(label, sizeof label, "run %d", index + 1);
    if (options_.verbose) out_ << "soak: " << label << ", " << seconds << " s, menu " << o.sets[0] << "\n";
    // Only the first run sets the balance, as later ones must carry on with what was saved. It has
    // to precede beginRun, or the ledger would see a balance moved without a coin change.
    if (index == 0 && options_.startCoins >= 0) game::setPrefInt("Coins", static_cast<int>(options_.startCoins));
    ledger_.beginRun(label);
    // Checked before start, while the balance is still the one read from the store and the game
    // has not had a frame to change it.
    if (storeReadOnly_) checkReadOnlyStore(r);
    r.runner->start(false);
    const double start = r.now();
    r.nextAction = start + 0.5;
    while (r.now() - start < seconds && !engine::Application::quitRequested()) {
        const double now = r.now();
        for (std::size_t i = 0; i < r.tasks.size();) {
            if (r.tasks[i].at <= now) {
                // The function is moved out before its entry is erased, as erasing destroys the
                // entry. The index then stays, because the next task has moved into this place.
                auto fn = std::move(r.tasks[i].fn);
                r.tasks.erase(r.tasks.begin() + static_cast<std::ptrdiff_t>(i));
                fn();
            } else {
                ++i;
            }
        }
        if (kits::AdKit::fullScreenBusy()) {
            if (r.adUpSince < 0) r.adUpSince = now;
        } else {
            r.adUpSince = -1;
        }
        // A full-screen ad left up too long gets closed, as a player would.
        if (r.adUpSince >= 0 && now - r.adUpSince > 8 && !r.away) handleAds(r);
        if (now >= r.nextAction && !r.away) {
            act(r);
            r.nextAction = now + uniform(0.1, 2.5);
        }
        // The task that ends an absence ran earlier in this pass, so the ledger learns of the
        // returning focus before the frame that handles it. Clearing the flag afterwards keeps
        // later frames from using the same excuse.
        ledger_.beforeFrame(r.focusReturns);
        r.focusReturns = false;
        // The counter is not reset here, so only its growth during this frame is added.
        const int finishedBefore = game::Autopilot::ridesFinished;
        r.runner->runFrames(1);
        ++frames_;
        ledger_.afterFrame();
        // Half-way is measured over all runs: of 1000 s with 280 s already played, it comes 220 s
        // into this run. The test repeats after each frame, as makeStoreReadOnly puts it off while
        // changes are unsaved.
        if (options_.readOnlyHalfWay && !storeReadOnly_ && played_ + r.now() - start >= options_.gameSeconds / 2)
            makeStoreReadOnly(r);
        levelsFinished_ += game::Autopilot::ridesFinished - finishedBefore;
        const std::string& scene = r.e->activeSceneName();
        // The remembered name starts empty, so the first scene is counted too. Loading the same
        // scene again is not seen as a change.
        if (scene != r.scene) {
            r.scene = scene;
            ++scenes_[scene];
            if (options_.verbose) out_ << "  [" << now - start << " s] scene " << scene << "\n";
        }
    }
    played_ += r.now() - start;
    if (engine::Application::quitRequested()) count("quit by the game's own button");
    // Let go of whatever is held before the game closes.
    for (auto& t : r.tasks) t.fn();
    // The autopilot, the screen controls and the tilt are not part of this run's own state, so
    // they are reset here and cannot carry over into the next run.
    game::Autopilot::setEnabled(false);
    kits::ScreenControls::reset();
    engine::Input::setAcceleration({0, 0, 0});
}

// Each weight is taken off the roll in turn, and the first step that makes it negative wins. A
// roll of 60 in a level leaves 14, then -2, and drives; elsewhere driving has weight 0, so it goes
// 14, 14, 5, 1, -2 and moves the clock. The weights add up to 90 in a level and 71 outside.
void Monkey::act(Run& r) {
    const bool inLevel = r.scene == "InGame";
    double roll = uniform(0, 100);
    if ((roll -= 46) < 0) return tapButton(r);
    if ((roll -= inLevel ? 16 : 0) < 0) return drive(r);
    if ((roll -= 9) < 0) return pressKey(r);
    if ((roll -= 4) < 0) return leaveApp(r);
    if ((roll -= 3) < 0) return moveClock(r);
    if ((roll -= 8) < 0) return handleAds(r);
    if ((roll -= inLevel ? 4 : 1) < 0) return toggleAutopilot(r);
    count("wait");
    r.nextAction = r.now() + uniform(1, 8);
}

void Monkey::tapButton(Run& r) {
    std::vector<engine::Button*> live;
    r.e->forEachComponent([&](engine::Component* c) {
        if (auto* b = dynamic_cast<engine::Button*>(c); b && b->isInteractable()) live.push_back(b);
    }, false);
    if (live.empty()) return count("tap: nothing to press");
    std::shuffle(live.begin(), live.end(), rng_);
    if (chance(0.3)) {
        // Brings the forward buttons to the front while keeping the shuffled order within both
        // groups, so the choice among them stays random.
        std::stable_partition(live.begin(), live.end(), [](engine::Button* b) { return movesOn(actionFor(b)); });
    }
    engine::Button* target = nullptr;
    // Takes the first of up to eight candidates that is the topmost button at its own centre, so
    // one hidden under a popup is passed over. The limits are the canvas size.
    for (std::size_t i = 0; i < live.size() && i < 8 && !target; ++i) {
        Vec2 at = centreOf(live[i]);
        bool onScreen = at.x >= 0 && at.y >= 0 && at.x <= 1920 && at.y <= 1080;
        if (onScreen && engine::UiHit::topButtonAt(*r.e, at) == live[i]) target = live[i];
    }
    bool stray = false;
    if (!target) {
        // In 15 of 100 such cases the first live button is clicked although nothing showed it to
        // be in reach.
        if (!chance(0.15)) return count("tap: nothing in reach");
        target = live.front();
        stray = true;
    }
    // Recorded before the click, which may change the scene and remove the button; target is not
    // used after it.
    Action a = actionFor(target);
    for (const auto& o : a.ops) ++taps_[o.first];
    count(stray ? "tap (covered)" : "tap");
    if (options_.verbose) out_ << "  tap " << a.text() << (stray ? " (covered)" : "") << "\n";
    bool outward = std::any_of(a.ops.begin(), a.ops.end(),
                               [](const auto& o) { return matchesAny(o.first, kOutward, std::size(kOutward)); });
    // The ledger gets a pointer to a local, so it must be cleared before this method returns. Coin
    // changes made inside click are judged against this action.
    ledger_.setAction(&a);
    target->click();
    ledger_.setAction(nullptr);
    if (outward && chance(0.6)) leaveApp(r);
}

void Monkey::drive(Run& r) {
    if (game::Autopilot::enabled) return count("drive: the autopilot has the controls");
    game::MobileDriveButtons* m = game::MobileDriveButtons::agent.get();
    if (!m) return;
    // Of eight equal choices, 0 to 5 hold a control, 6 turns the wheel and 7 tilts. Gas stands in
    // the list twice, so it comes up twice as often as the arrows.
    int what = pick(8);
    if (what < 6) {
        static const kits::DriveControl controls[] = {kits::DriveControl::Gas,  kits::DriveControl::Gas,
                                                      kits::DriveControl::Brake, kits::DriveControl::Left,
                                                      kits::DriveControl::Right, kits::DriveControl::Boost};
        kits::DriveButton* b = nullptr;
        switch (controls[what]) {
            case kits::DriveControl::Gas: b = m->gasButton.get(); break;
            case kits::DriveControl::Brake: b = chance(0.5) ? m->brakeButton.get() : m->handbrakeButton.get(); break;
            case kits::DriveControl::Left: b = m->leftButton.get(); break;
            case kits::DriveControl::Right: b = m->rightButton.get(); break;
            default: b = m->NOSButton.get(); break;
        }
        if (!b || !b->isActiveAndEnabled()) return count("drive: control hidden");
        count("drive: hold a pedal or arrow");
        b->OnPress();
        // The button may be gone when the release is due, for instance after a change of scene, so
        // the task keeps a Ref and checks it instead of a bare pointer.
        engine::Ref<kits::DriveButton> held(b);
        r.later(uniform(0.1, 4), [held] {
            if (kits::DriveButton* p = held.get()) p->OnRelease();
        });
        return;
    }
    if (what == 6) {
        kits::SteeringWheel* w = nullptr;
        // If both wheels are active the later one in the list, the bike's, is taken.
        for (kits::SteeringWheel* s : {m->steeringWheel.get(), m->bikeSteering.get()})
            if (s && s->isActiveAndEnabled()) w = s;
        if (!w) return count("drive: no wheel shown");
        count("drive: turn the wheel");
        Vec2 c = w->wheelCenter();
        // The drag begins half a radius from the centre along y, and the angle is measured from
        // there: 0 degrees ends where it began, 90 degrees at half a radius along x.
        w->beginDrag({c.x, c.y + w->radius * 0.5f});
        float angle = static_cast<float>(uniform(-150, 150)) / 57.2958f;
        engine::Ref<kits::SteeringWheel> held(w);
        Vec2 to{c.x + w->radius * 0.5f * std::sin(angle), c.y + w->radius * 0.5f * std::cos(angle)};
        r.later(0.05, [held, to] {
            if (kits::SteeringWheel* p = held.get()) p->drag(to);
        });
        // The shortest hold, 0.3 s, is longer than the 0.05 s before the drag, so the wheel is let
        // go only after it was turned.
        r.later(uniform(0.3, 3), [held] {
            if (kits::SteeringWheel* p = held.get()) p->endDrag();
        });
        return;
    }
    count("drive: tilt");
    engine::Vec3 acc = engine::Input::acceleration();
    // Only x is replaced, here and when the tilt ends, so the other two axes keep their values.
    engine::Input::setAcceleration({static_cast<float>(uniform(-1, 1)), acc.y, acc.z});
    r.later(uniform(0.5, 4), [] {
        engine::Vec3 a = engine::Input::acceleration();
        engine::Input::setAcceleration({0, a.y, a.z});
    });
}

// The back key gets 60 of 100 presses; the ten others share the rest, about 4 each.
void Monkey::pressKey(Run& r) {
    if (chance(0.6)) {
        count("key: back");
        engine::Input::queueKeyTap("escape");
        return;
    }
    const char* k = kKeys[pick(static_cast<int>(std::size(kKeys)))];
    count(std::string("key: ") + k);
    if (chance(0.5)) {
        engine::Input::queueKeyTap(k);
        return;
    }
    engine::Input::queueKeyDown(k);
    std::string key = k;
    r.later(uniform(0.2, 3), [key] { engine::Input::queueKeyUp(key); });
}

// Takes the focus away and plans its return. Of 100 absences about 40 last under 3 s, 36 last 3 to
// 19 s and 24 last 20 to 40 s. Frames go on meanwhile, but playRun neither acts nor closes ads.
void Monkey::leaveApp(Run& r) {
    if (r.away) return;
    count("leave the app");
    r.away = true;
    r.e->queueFocus(false);
    // Back after a glance, after a few seconds, or after watching something.
    double away = chance(0.4) ? uniform(0.3, 2.9) : chance(0.6) ? uniform(3, 19) : uniform(20, 40);
    // The bare pointer holds because the task is stored inside that same Run and cannot outlive
    // it.
    Run* run = &r;
    r.later(away, [run] {
        run->away = false;
        run->focusReturns = true;
        run->e->queueFocus(true);
    });
}

void Monkey::moveClock(Run&) {
    // Steps in seconds, from half a minute to two days; two of the eight go back, by an hour and
    // by a day.
    static const std::int64_t moves[] = {30, 600, 3600, 6 * 3600, 86400, 2 * 86400, -3600, -86400};
    std::int64_t s = moves[pick(static_cast<int>(std::size(moves)))];
    count(s > 0 ? "clock forward" : "clock back");
    engine::DeviceClock::advance(s);
}

void Monkey::handleAds(Run& r) {
    if (kits::AdKit::fullScreenBusy()) {
        // Read before endFullScreen, while the ad is still the one showing.
        const std::string what = kits::AdKit::fullScreenShowing();
        double roll = uniform(0, 1);
        kits::AdOutcome outcome = roll < 0.6 ? kits::AdOutcome::Finished : roll < 0.85 ? kits::AdOutcome::Skipped
                                                                                       : kits::AdOutcome::Failed;
        count(std::string("ad ") + kits::adOutcomeName(outcome));
        if (options_.verbose) out_ << "  ad " << what << " " << kits::adOutcomeName(outcome) << "\n";
        Action a;
        a.kind = "ad " + what + " " + kits::adOutcomeName(outcome);
        // The ledger hears of the ad before endFullScreen, so a reward paid inside that call
        // already finds its evidence.
        ledger_.adEnded(what);
        ledger_.setAction(&a);
        kits::AdKit::endFullScreen(outcome);
        ledger_.setAction(nullptr);
        r.adUpSince = -1;
        return;
    }
    // With no ad up, about a third of the calls change whether one of the networks has an ad to
    // give, so the game meets both answers.
    if (!chance(0.35)) return count("ads: nothing on screen");
    static const char* const nets[] = {"google", "video", "reward"};
    const char* net = nets[pick(3)];
    bool ready = chance(0.6);
    count(std::string("ads: ") + net + (ready ? " ready" : " empty"));
    kits::AdKit::setFill(net, "", ready);
}

void Monkey::makeStoreReadOnly(Run& r) {
    // Unsaved changes would make the balance in memory differ from the stored one, and
    // coinsWhenReadOnly_ must equal what a restart reads back.
    if (r.e->prefs().dirty()) return;  // after a frame whose changes are all saved
    std::string why = testsupport::setFolderImmutable(options_.dataDir, true);
    if (!why.empty()) {
        // A refusal may come after some files were already changed, so the flag is taken off
        // again.
        testsupport::setFolderImmutable(options_.dataDir, false);
        readOnlyRefused_ = why;
        played_ = options_.gameSeconds;
        return;
    }
    storeReadOnly_ = true;
    coinsWhenReadOnly_ = game::GameData::GetCoins();
    count("store made read-only");
}

// A run on the read-only store shows what was saved before it became read-only.
void Monkey::checkReadOnlyStore(Run& r) {
    const engine::Prefs& p = r.e->prefs();
    if (!p.isOpen() || !p.readOnly())
        storeProblems_.push_back("the read-only store was not opened read-only");
    // Coins earned after the switch live only in memory, so every later run must start from the
    // same saved balance.
    if (game::GameData::GetCoins() != coinsWhenReadOnly_)
        storeProblems_.push_back("a run on the read-only store starts with " + std::to_string(game::GameData::GetCoins()) +
                                 " coins, the store holds " + std::to_string(coinsWhenReadOnly_));
}

// When off, it always goes on; when on, half the calls leave it so.
void Monkey::toggleAutopilot(Run&) {
    bool on = !game::Autopilot::enabled;
    // On more often than off, so levels get finished and their pages seen.
    if (!on && chance(0.5)) return count("autopilot: left on");
    count(on ? "autopilot on" : "autopilot off");
    game::Autopilot::setEnabled(on);
}

}  // namespace soak
