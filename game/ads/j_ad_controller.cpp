// The ad controller (see j_ad_controller.h).
#include "game/ads/j_ad_controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "engine/web/web.h"
#include "game/ads/j_ads.h"
#include "game/ads/j_ads_handler.h"
#include "game/ads/j_chartboost.h"
#include "game/ads/j_google_ads.h"
#include "game/ads/j_reward_video_handler.h"
#include "game/ads/j_video_ads.h"
#include "game/common/instances.h"
#include "game/promo/big_ad_2017.h"
#include "game/promo/j_more_game_list.h"
#include "game/services/j_firebase_manager.h"
#include "game/services/j_game_services.h"
#include "game/services/j_notification.h"

namespace game {

namespace {

// A server answer is logged whole up to this size, then cut.
constexpr std::size_t kLoggedBody = 2048;

// Start launches a routine that downloads the configuration into serverData_, hands that text to
// AdsDataHelper and then starts promotions, services and networks. Until adsHelper is set,
// placement, banner and most rewarded calls return without doing anything. A placement travels
// from ShowAd through a page code to a registered method, then usually through paced and waterfall
// to one adapter. The three previousTime clocks are shared between handlers, so an attempt by one
// can hold back another.
std::string shortened(std::string_view text) {
    if (text.size() <= kLoggedBody) return std::string(text);
    return std::string(text.substr(0, kLoggedBody)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

// Publishes the instance for callers such as JAdsHandler and turns off the device's sleep timeout.
void JAdController::Awake() {
    instance = this;
    engine::Application::setSleepTimeout(engine::Application::SleepNeverSleep);
}

// The start sequence has to wait for a web answer, so it runs as a routine and Start itself
// returns without blocking.
void JAdController::Start() { startRoutine(StartRoutine(), "JAdController.Start"); }

// ---- start ---------------------------------------------------------------------------------------

engine::Routine JAdController::StartRoutine() {
    // The flag goes on the topmost ancestor, not on this object. An object without a parent is its
    // own root.
    engine::GameObject* root = gameObject();
    while (root->parent()) root = root->parent();
    root->survivesSceneLoads = true;
    imagePathUrl = JAds::imagePathUrl();

    // Has to finish before serverData_ is read below. However the download ends, it leaves behind
    // either the accepted answer or the built-in text.
    co_await FetchConfiguration();

    // Counts the first gap from the end of the download: ready at 12 s with a gap of 30, Showad
    // does nothing before 42 s. The other two clocks are not touched here.
    previousTime = engine::Time::time();
    // Read only now, after the wait, so the helper's Awake has had time to set the instance.
    adsHelper = AdsDataHelper::instance;
    if (AdsDataHelper* h = adsHelper.get()) h->Initialize(serverData_);
    else engine::Log::warn("JAdController: no AdsDataHelper is live; ads stay off");
    // Comes after Initialize so that the promotions start with the configuration already parsed.
    // It also runs when there is no helper.
    startPromotionsAndServices();
}

// Stores the built-in text first, so each early exit below leaves a usable fallback in serverData_
// without further work.
engine::Routine JAdController::FetchConfiguration() {
    serverData_ = defaultServerData.text;
    if (serverData_.empty()) engine::Log::warn("JAdController: the built-in ad configuration (defaultServerData) is empty");
    const std::string endpoint = JAds::xmlUrlAndroid();
    const std::vector<std::pair<std::string, std::string>> form{{"appid", JAds::appId()}};
    engine::Log::info(endpoint);
    engine::Log::info(JAds::imagePathUrl());
    engine::Log::info(JAds::appId());

    engine::Engine* e = engine::Engine::current();
    if (!e) co_return;
    // The routine keeps this shared pointer across the wait, which keeps the raw pointer captured
    // below valid.
    std::shared_ptr<engine::WebRequest> request = e->web().postForm(endpoint, form);
    // A named awaitable: GCC 12 mishandles the destruction of capturing temporaries in co_await.
    engine::WaitUntil finished{[r = request.get()] { return r->done(); }};
    co_await finished;

    // done() only says that the request has ended, so success is a separate question.
    if (!request->ok()) {
        engine::Log::warn("Ad configuration not downloaded: " + request->error() + "; the built-in one is used");
        co_return;
    }
    // A reference into the request, not a copy. It stays valid because the request lives until the
    // routine ends.
    const std::string& body = request->text();
    // The check returns a reason for refusal, and an empty reason means the text is accepted. A
    // refused body never replaces the built-in text.
    if (std::string why = AdsConfig::checkServerText(body); !why.empty()) {
        engine::Log::warn("Ad configuration refused: " + why + "; the built-in one is used");
        co_return;
    }
    // Only the log line is cut: a body of 5000 bytes is logged as its first 2048 followed by "...
    // (5000 bytes)", while serverData_ gets all of it.
    engine::Log::info(shortened(body));
    serverData_ = body;
}

// The maker's own promotions start before the OS check, so they also run on devices where the
// networks stay off.
void JAdController::startPromotionsAndServices() {
    JAdsHandler* handler = JAdsHandler::instance.get();
    if (handler) {
        if (BigAd2017* big = handler->_bigAd2017.get()) big->Initialize();
        if (JMoreGameList* more = handler->_moreGame2017.get()) more->FetchData();
    }
    // Everything below, from activating the service objects to creating the banner, is skipped on
    // a device under the limit.
    if (!ShouldEnableAds()) return;
    if (handler) {
        auto activate = [](engine::GameObject* g) {
            if (g) g->SetActive(true);
        };
        activate(handler->adsParent.get());
        // The three references have different types, so the list holds them as base pointers. What
        // gets activated is the object that owns each component.
        for (engine::Component* c : std::initializer_list<engine::Component*>{
                 handler->gameServices.get(), handler->notifcation.get(), handler->firebaseManager.get()})
            if (c) activate(c->gameObject());
    }
    // The routine waits before it creates the banner, so InitializeAds on the next line runs first
    // although it is written second.
    startRoutine(CreatesAds(), "JAdController.CreatesAds");
    InitializeAds();
}

// Reads the version out of the operating system text. "Android OS 8.1.0 / API-27" is cut at the
// slash, loses the prefix and the spaces to become "8.1.0", is shortened to "8.1" and passes the
// default limit of 5. Text that is not a plain number after these steps counts as allowed.
bool JAdController::ShouldEnableAds() {
    const std::string os = engine::Application::operatingSystem();
    // Without a slash, find returns npos and substr keeps the whole text.
    std::string part = os.substr(0, os.find('/'));
    engine::Log::info(part);
    static constexpr std::string_view kAndroid = "Android OS";
    if (part.find(kAndroid) != std::string::npos) {
        // The search resumes at the same index because the erase has moved the remaining text down
        // to it.
        for (std::size_t at = part.find(kAndroid); at != std::string::npos; at = part.find(kAndroid, at))
            part.erase(at, kAndroid.size());
        part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
        engine::Log::info(part);
        // More than four characters means a third version part such as "4.4.2", which would not
        // parse as one number. The first three characters give "4.4", while "10" stays whole.
        if (part.size() > 4) {
            part.resize(3);
            engine::Log::info(part);
        }
    }
    float version = 0;
    const char* end = part.data() + part.size();
    auto [p, ec] = std::from_chars(part.data(), end, version);
    // The number must use up the entire text. A desktop name like "Windows 10" fails at its first
    // letter, so ads are enabled there.
    if (part.empty() || ec != std::errc() || p != end) return true;
    engine::Log::info("Version Code found " + part);
    // The comparison is strict: with the default limit, 5.0 is refused and 5.1 is accepted.
    return version > lowestAndroidVersion;
}

// An adapter that is not live is skipped without stopping the other one.
void JAdController::InitializeAds() {
    if (JVideoAds* v = JVideoAds::instance.get()) v->Initialize();
    if (JGoogleAds* g = JGoogleAds::instance.get()) g->InitializeAll();
}

engine::Routine JAdController::CreatesAds() {
    // Leaves time for InitializeAds, called right after this routine is started, before a banner
    // is requested.
    co_await engine::WaitForSeconds{0.4f};
    CreateBanner();
}

void JAdController::CreateBanner() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showBanner) return;
    if (JGoogleAds* g = JGoogleAds::instance.get()) g->CreateBanner();
}

// ---- placements ----------------------------------------------------------------------------------

AdsDataHelper* JAdController::parsed() const { return adsHelper.get(); }

// Prefers the helper taken at start, then the live instance, and last a default record, so paced
// gets a gap even before the configuration has been parsed.
Adstiming JAdController::timing() const {
    if (AdsDataHelper* h = parsed()) return h->adsTiming;
    if (AdsDataHelper* h = AdsDataHelper::instance.get()) return h->adsTiming;
    return Adstiming{};
}

// The result points into the given pages and lives only as long as they do. Names are matched with
// their exact case; "loading" is left out because ShowAd handles it earlier.
const std::string* JAdController::pageCodeFor(const AdsPages& pages, std::string_view at) {
    if (at == "menu") return &pages.menu;
    if (at == "settings") return &pages.settings;
    if (at == "levelSel") return &pages.levelSel;
    if (at == "upgrade") return &pages.upgrade;
    if (at == "store") return &pages.store;
    if (at == "modeSel") return &pages.modeSel;
    if (at == "levelCom") return &pages.levelCom;
    if (at == "levelFail") return &pages.levelFail;
    if (at == "gameWin") return &pages.gameWin;
    if (at == "paused") return &pages.paused;
    if (at == "other") return &pages.other;
    return nullptr;
}

void JAdController::ShowAd(const std::string& at) {
    // The text "-1" switches placements off, whatever the configuration says.
    if (initializeType == "-1") return;
    AdsDataHelper* h = parsed();
    if (!h) return;
    if (at == "loading") {
        ShowLoadingAds();
        return;
    }
    // The placement literally named "Null" has no page code and goes straight to the paced default
    // handler.
    if (at == "Null") {
        Showad();
        return;
    }
    // A name that matches no page gives null, and the request ends here silently.
    if (const std::string* code = pageCodeFor(h->adsPages, at)) runShowHandler(*code);
}

void JAdController::runShowHandler(const std::string& code) {
    // Only the argument-free members of the "Show" family are handlers ("ShowAd" is not one).
    const engine::TypeInfo* t = typeInfo();
    // The name is put together at run time, so a handler is found only if it is registered in the
    // ZV_TYPE table below. Code "apl" finds Showapl, "0" finds the empty Show0, and an empty or
    // unknown code finds nothing.
    const engine::OpInfo* op = t ? t->findOp("Show" + code) : nullptr;
    if (!op || op->arg != engine::ArgKind::None || op->isStatic) return;
    op->call(this, engine::OpArg::none());
}

// Takes the clock by reference so that the caller's own field is updated. With the clock at 100
// and a gap of 30, a call at 120 has 10 seconds remaining and is dropped; a call at 130 has 0
// remaining and runs.
template <class F>
void JAdController::paced(float& clock, int gap, F&& action) {
    const float now = engine::Time::time();
    const float remaining = static_cast<float>(gap) - (now - clock);
    if (remaining > 0) return;
    action();
    // An attempt without an ad uses up the gap like a shown one.
    clock = engine::Time::time();
}

// Shares previousTime with Showapl, so an attempt through either one delays both.
void JAdController::Showad() {
    paced(previousTime, timing().interstitial, [this] { ShowAdmob(); });
}

void JAdController::Showapl() {
    // The switch is a text and must be exactly "true"; the default empty text keeps this handler
    // off.
    if (shouldShowAdcolony != "true") return;
    paced(previousTime, timing().interstitial, [this] { ShowAdColony(); });
}

// Uses the same clock as Showu but the interstitial gap, so after either handler runs, each waits
// its own gap from that moment.
void JAdController::Showui() {
    paced(previousTimeu, timing().interstitial, [this] { waterfall({Network::Video, Network::Reward, Network::Google}); });
}

// Asks a single adapter, with the video gap, and has no fallback to another network.
void JAdController::Showu() {
    paced(previousTimeu, timing().video, [] {
        if (JVideoAds* v = JVideoAds::instance.get()) v->ShowAds();
    });
}

// Checks its own clock, but ShowChartBoost moves previousTime as well: after a run at 50 with a
// gap of 30, Showad also stays quiet until 80.
void JAdController::Showc() {
    paced(previousTimec, timing().interstitial, [this] { ShowChartBoost(); });
}

// ---- waterfalls ----------------------------------------------------------------------------------

bool JAdController::showInterstitial(Network n, bool& absent) {
    // Separates the two meanings of false for waterfall: a live adapter that showed nothing, and
    // no adapter at all.
    absent = false;
    switch (n) {
        case Network::Google:
            if (JGoogleAds* g = JGoogleAds::instance.get()) return g->ShowInterstitialAd();
            break;
        case Network::Reward:
            if (JRewardVideoHandler* r = JRewardVideoHandler::instance.get()) return r->ShowInterstitailAdAppLovin();
            break;
        case Network::Video:
            if (JVideoAds* v = JVideoAds::instance.get()) return v->ShowInterstialAd();
            break;
    }
    absent = true;
    return false;
}

void JAdController::waterfall(std::initializer_list<Network> order) {
    for (Network n : order) {
        bool absent = false;
        // If Google returns false, the next network is asked; if that one returns true, the loop
        // ends.
        if (showInterstitial(n, absent) || absent) return;
    }
}

void JAdController::ShowAdmob() { waterfall({Network::Google, Network::Reward, Network::Video}); }

void JAdController::ShowAdColony() { waterfall({Network::Reward, Network::Video, Network::Google}); }

void JAdController::ShowChartBoost() {
    // Moves the clock used by Showad and Showapl before the adapter is looked up, so it counts
    // even if no Chartboost adapter is live.
    previousTime = engine::Time::time();
    if (JChartboost* c = JChartboost::instance.get()) c->ShowInterestitialChartboost();
}

// Does not go through paced and leaves all three clocks alone, so loading ads neither wait for
// other ads nor delay them.
void JAdController::ShowLoadingAds() {
    AdsDataHelper* h = parsed();
    if (!h) return;
    std::string code = h->adsPages.loading;
    // Works on a copy, so the stored code keeps its case. The unsigned char parameter matters
    // because toupper is undefined for negative values.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (initializeType == "-1" || code == "OFF") {
        engine::Log::error("Loading Ads Rejected");
        return;
    }
    const AdsPages& p = h->adsPages;
    for (const std::string* c : {&p.menu, &p.levelCom, &p.levelFail, &p.other, &p.store, &p.upgrade, &p.paused, &p.settings,
                                 &p.loading})
        engine::Log::error("Loading Ads " + *c + "Debug");
    waterfall({Network::Google, Network::Reward, Network::Video});
}

// Tries the networks in the order Showui uses, but without a gap and without needing a parsed
// configuration.
void JAdController::ShowDirectAds() {
    if (initializeType == "-1") return;
    waterfall({Network::Video, Network::Reward, Network::Google});
}

void JAdController::ShowBanner() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showBanner) return;
    if (JGoogleAds* g = JGoogleAds::instance.get()) g->ShowBanner();
}

// Uses the same gate as ShowBanner, so when banners are disabled the adapter is not called at all.
void JAdController::HideBanner() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showBanner) return;
    if (JGoogleAds* g = JGoogleAds::instance.get()) g->HideBanner();
}

// ---- the rewarded chain ----------------------------------------------------------------------------

void JAdController::GiveRewards() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showRewardedVideo) return;
    if (JVideoAds* v = JVideoAds::instance.get()) v->GiveRewardsByVideo();
}

void JAdController::ShowRewardedAdGoolge() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showRewardedVideo) return;
    if (JGoogleAds* g = JGoogleAds::instance.get()) g->ShowRewardedVideoAd();
}

void JAdController::ShowRewardedAdApplovin() {
    AdsDataHelper* h = parsed();
    if (!h || !h->showRewardedVideo) return;
    if (JRewardVideoHandler* r = JRewardVideoHandler::instance.get()) r->ShowRewardedAdApplovin();
}

// Does not look at showRewardedVideo, unlike the Google and AppLovin entries above.
void JAdController::ShowRewardedAdChartboost() {
    if (JChartboost* c = JChartboost::instance.get()) c->ShowRewardedChartboost();
}

// Asks this one network directly and ignores its answer, so no other network is tried when it has
// no ad.
void JAdController::ShowInterstialAppLovin() {
    if (JRewardVideoHandler* r = JRewardVideoHandler::instance.get()) r->ShowInterstitailAdAppLovin();
}

// This table also decides which page codes work. A new Show handler needs an entry here besides
// its declaration, or runShowHandler will not find it.
ZV_TYPE(JAdController, engine::Behaviour) {
    t.staticField("instance", &JAdController::instance);
    t.field("initializeType", &JAdController::initializeType);
    t.field("adsHelper", &JAdController::adsHelper);
    t.field("imagePathUrl", &JAdController::imagePathUrl);
    t.field("defaultServerData", &JAdController::defaultServerData);
    t.field("lowestAndroidVersion", &JAdController::lowestAndroidVersion);
    t.field("shouldShowAdcolony", &JAdController::shouldShowAdcolony);
    t.field("previousTime", &JAdController::previousTime);
    t.field("previousTimec", &JAdController::previousTimec);
    t.field("previousTimeu", &JAdController::previousTimeu);
    t.op("ShowAd", &JAdController::ShowAd);
    t.op("ShowLoadingAds", &JAdController::ShowLoadingAds);
    t.op("ShowDirectAds", &JAdController::ShowDirectAds);
    t.op("ShowBanner", &JAdController::ShowBanner);
    t.op("HideBanner", &JAdController::HideBanner);
    t.op("GiveRewards", &JAdController::GiveRewards);
    t.op("ShowRewardedAdGoolge", &JAdController::ShowRewardedAdGoolge);
    t.op("ShowRewardedAdApplovin", &JAdController::ShowRewardedAdApplovin);
    t.op("ShowRewardedAdChartboost", &JAdController::ShowRewardedAdChartboost);
    t.op("ShowInterstialAppLovin", &JAdController::ShowInterstialAppLovin);
    t.op("Show0", &JAdController::Show0);
    t.op("Showad", &JAdController::Showad);
    t.op("Showapl", &JAdController::Showapl);
    t.op("Showui", &JAdController::Showui);
    t.op("Showu", &JAdController::Showu);
    t.op("Showc", &JAdController::Showc);
    t.op("ShowAdmob", &JAdController::ShowAdmob);
    t.op("ShowAdColony", &JAdController::ShowAdColony);
    t.op("ShowChartBoost", &JAdController::ShowChartBoost);
    t.op("InitializeAds", &JAdController::InitializeAds);
    t.op("CreateBanner", &JAdController::CreateBanner);
    t.query("ShouldEnableAds", &JAdController::ShouldEnableAds);
}

}  // namespace game
