// Shared state of the stand-in ad networks: fill, the full-screen slot and the event queue.
#include "kits/ads/ad_kit.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"

namespace kits {

namespace {

struct FullScreen {
    bool up = false;
    std::string network, kind;
    AdFormat format = AdFormat::Interstitial;
    std::function<void(AdOutcome)> onEnd;
};

struct State {
    // network -> fill for the whole network; "network kind" -> fill for one kind.
    std::map<std::string, bool, std::less<>> networkFill;
    std::map<std::string, bool, std::less<>> kindFill;
    std::vector<std::function<void()>> queue;
    FullScreen screen;
};

// Built on first use, so start-up code in another source file can call in whatever the order in
// which globals are initialised.
State& state() {
    static State s;
    return s;
}

std::vector<AdKit::FillListener>& fillListeners() {
    static std::vector<AdKit::FillListener> v;
    return v;
}

std::vector<AdKit::ResetHook>& resetHooks() {
    static std::vector<AdKit::ResetHook> v;
    return v;
}

// Joins the two with one space, as in "google banner"; setFill relies on that space to find all
// kinds of a network.
std::string kindKey(std::string_view network, std::string_view kind) {
    std::string k(network);
    k += ' ';
    k += kind;
    return k;
}

// The setting only ever holds "ready" or "empty": other values are refused where it is set.
bool settingFill(std::string_view network) {
    return engine::Settings::get("ads." + std::string(network), "ready") == "ready";
}

// The settings are known keys even when no settings file is read (test asset folders), so
// --set ads.video=empty works everywhere.
ZV_ON_REGISTER(ad_kit_settings) {
    for (const char* n : {"google", "video", "reward"})
        engine::Settings::declare(std::string("ads.") + n, "ready", engine::SettingRule::oneOf({"ready", "empty"}));
}

}  // namespace

const char* adOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finished: return "finished";
        case AdOutcome::Skipped: return "skipped";
        case AdOutcome::Failed: return "failed";
    }
    // Reached only by a value outside the enum, which counts as a failure.
    return "failed";
}

bool AdKit::knownNetwork(std::string_view network) {
    return network == "google" || network == "video" || network == "reward";
}

bool AdKit::knownKind(std::string_view network, std::string_view kind) {
    if (network == "google") return kind == "banner" || kind == "interstitial" || kind == "rewarded";
    if (network == "reward") return kind == "interstitial" || kind == "rewarded";
    if (network == "video") return !kind.empty();
    return false;
}

bool AdKit::hasFill(std::string_view network, std::string_view kind) {
    State& s = state();
    // The narrowest choice wins: with "google banner" set to false and "google" to true, a banner
    // has no fill while an interstitial has.
    if (auto it = s.kindFill.find(kindKey(network, kind)); it != s.kindFill.end()) return it->second;
    if (auto it = s.networkFill.find(network); it != s.networkFill.end()) return it->second;
    return settingFill(network);
}

void AdKit::setFill(std::string_view network, std::string_view kind, bool ready) {
    State& s = state();
    if (kind.empty()) {
        // A whole-network choice replaces the earlier per-kind ones.
        const std::string prefix = std::string(network) + ' ';
        // Old per-kind entries must go because hasFill looks at them first and they would hide the
        // new choice. The space that ends the prefix stops "video" from matching a longer network
        // name, and erase returns the next entry, so the loop needs no step of its own.
        for (auto it = s.kindFill.begin(); it != s.kindFill.end();)
            it = it->first.rfind(prefix, 0) == 0 ? s.kindFill.erase(it) : std::next(it);
        s.networkFill[std::string(network)] = ready;
    } else {
        s.kindFill[kindKey(network, kind)] = ready;
    }
    // Called after the maps have changed, so a listener that asks hasFill gets the new answer. A
    // listener must not add another one here, as growing the vector would invalidate this loop.
    for (FillListener l : fillListeners()) l(network, kind, ready);
}

void AdKit::addFillListener(FillListener listener) { fillListeners().push_back(listener); }

void AdKit::post(std::function<void()> event) { state().queue.push_back(std::move(event)); }

void AdKit::deliver() {
    std::vector<std::function<void()>> now;
    // The swap empties the shared queue before anything runs, so an event can post more, or cause
    // a nested delivery, without disturbing this loop or running twice.
    now.swap(state().queue);
    for (auto& ev : now)
        if (ev) ev();
}

std::size_t AdKit::pending() { return state().queue.size(); }

bool AdKit::beginFullScreen(std::string network, std::string kind, AdFormat format, std::function<void(AdOutcome)> onEnd) {
    FullScreen& f = state().screen;
    // A refused ad's onEnd is dropped without being called; the false result is all the caller
    // gets.
    if (f.up) {
        engine::Log::warn("ads: " + network + " " + kind + " not shown, " + f.network + " " + f.kind + " is on screen");
        return false;
    }
    f.up = true;
    f.network = std::move(network);
    f.kind = std::move(kind);
    f.format = format;
    f.onEnd = std::move(onEnd);
    // Reads the names from the slot, since the parameters have been moved from.
    engine::Journal::record("ad " + f.network + " " + f.kind + " shown");
    return true;
}

bool AdKit::fullScreenBusy() { return state().screen.up; }

AdFormat AdKit::fullScreenFormat() { return state().screen.format; }

std::string AdKit::fullScreenShowing() {
    const FullScreen& f = state().screen;
    return f.up ? f.network + " " + f.kind : std::string();
}

bool AdKit::endFullScreen(AdOutcome outcome) {
    FullScreen ended = std::move(state().screen);
    // The slot is emptied before onEnd runs, so that handler can already begin another ad. The
    // explicit reset is needed because moving a struct leaves its bool as it was, and the slot
    // would still count as taken.
    state().screen = FullScreen{};
    if (!ended.up) return false;
    engine::Journal::record("ad " + ended.network + " " + ended.kind + " closed " + adOutcomeName(outcome));
    if (ended.onEnd) ended.onEnd(outcome);
    // Runs the whole queue and not just what onEnd posted, so events that were already waiting go
    // first.
    deliver();
    return true;
}

void AdKit::reset() {
    State& s = state();
    s.networkFill.clear();
    s.kindFill.clear();
    // Waiting events are discarded unrun, and an ad still on screen goes without its onEnd. The
    // hooks come last, so whatever they post stays queued for the new run.
    s.queue.clear();
    s.screen = FullScreen{};
    for (ResetHook h : resetHooks()) h();
}

void AdKit::addResetHook(ResetHook hook) { resetHooks().push_back(hook); }

// Every engine is a new run of the app: the networks start empty-handed and their events are
// delivered at the start of each frame.
ZV_ENGINE_MODULE(ads_kit) {
    AdKit::reset();
    e.addHook(engine::Phase::Input, "ads-kit", [] { AdKit::deliver(); });
}

}  // namespace kits
