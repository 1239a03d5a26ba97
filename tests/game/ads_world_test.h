// A small world for the ad tests: a service object with the facade, the parser and the ad
// controller, and the four network adapters (each optional) on a child object, running on the
// stand-in networks. No server is set, so the controller parses the built-in text it is given.
// Helpers read what left the game (journal) and what was logged since a mark.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/time/outside_work.h"
#include "engine/time/time.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_chartboost.h"
#include "game/ads/j_google_ads.h"
#include "game/ads/j_reward_video_handler.h"
#include "game/ads/j_video_ads.h"
#include "game/services/j_all_calls.h"
#include "kits/ads/ad_kit.h"

namespace adstest {

inline std::string plan(std::string pages = "menu:c|settings:0|levelSel:Admob|upgrade:Ad|store:apl|loading:|modeSel:ui|"
                                            "levelCom:ad|levelFail:ad|gameWin:DirectAds|paused:ui|other:u",
                        std::string timing = "i:120|v:30", bool rewardedVideo = true, bool banner = true) {
    const std::string game = "c:com.zevrando|a:motocliffs|u:market://details?id=com.zevrando.motocliffs|x:icon|s:Yes";
    return "sno:1#c:com.zevrando#a:zevrando#u:market://details?id=com.zevrando.stuntrider#p:" + pages + "#t:" + timing +
           "#e:" + game + "#f:" + game + "#b:" + game + "#m:" + game + "!" + game + "#r:Yes#b:" + (banner ? "Yes" : "no") +
           "#cb:Yes#rv:" + (rewardedVideo ? "Yes" : "no") + "#n:Yes#s:Yes";
}

struct Options {
    std::string config = plan();
    bool google = true, video = true, reward = true, chartboost = true;
    std::string os;        // the device's OS description; empty passes the version test
    std::string endpoint;  // the configuration server; empty: none, the built-in text is used
    double waitSeconds = 10;  // game time allowed for the configuration to arrive
};

class AdsWorld : public ::testing::Test {
public:
    engine::Engine e;
    engine::GameObject* services = nullptr;
    game::JAllCalls* calls = nullptr;
    game::AdsDataHelper* helper = nullptr;
    game::JAdController* ctrl = nullptr;
    game::JGoogleAds* google = nullptr;
    game::JVideoAds* video = nullptr;
    game::JRewardVideoHandler* reward = nullptr;
    game::JChartboost* chartboost = nullptr;
    std::size_t logMark = 0, journalMark = 0;

    // Fill of the stand-in networks for every kind ("ready" / "empty").
    static void fill(const char* network, bool ready) { kits::AdKit::setFill(network, "", ready); }

    void boot(const Options& o = {}) {
        engine::Settings::set("JAds.xmlUrlAndroid", o.endpoint);
        engine::Settings::set("platform.os", o.os);
        services = e.createObject("Services");
        calls = services->addComponent<game::JAllCalls>();
        helper = services->addComponent<game::AdsDataHelper>();
        ctrl = services->addComponent<game::JAdController>();
        ctrl->defaultServerData.text = o.config;
        engine::GameObject* nets = e.createObject("AdNetworks", services);
        if (o.google) google = e.createObject("Google", nets)->addComponent<game::JGoogleAds>();
        if (o.video) video = e.createObject("Video", nets)->addComponent<game::JVideoAds>();
        if (o.reward) reward = e.createObject("RewardListener", nets)->addComponent<game::JRewardVideoHandler>();
        if (o.chartboost) chartboost = e.createObject("Chartboost", nets)->addComponent<game::JChartboost>();
        // Frames are held to the wall clock while the request is open, as the runner holds them.
        for (int i = 0; !ctrl->adsHelper && i < static_cast<int>(o.waitSeconds * 60); ++i) {
            engine::OutsideWork::paceFrame(e.time().unscaledTime + 1.0 / 60);
            frames(1);
        }
        ASSERT_TRUE(ctrl->adsHelper) << "the configuration was parsed";
        frames(3);  // the networks' first loads arrive
        mark();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
    // Game time moves at most a third of a second per frame.
    void advance(double seconds) {
        while (seconds > 1e-9) {
            const double step = seconds < 0.25 ? seconds : 0.25;
            e.frame(step);
            seconds -= step;
        }
    }
    void mark() {
        logMark = engine::Log::total();
        journalMark = engine::Journal::total();
    }
    // "ad <network> <kind> shown" lines since the mark.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const std::string& l : engine::Journal::since(journalMark))
            if (l.rfind("ad ", 0) == 0 && l.size() > 6 && l.compare(l.size() - 6, 6, " shown") == 0) out.push_back(l);
        return out;
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const std::string& l : engine::Log::since(logMark)) n += l.find(text) != std::string::npos;
        return n;
    }
    int payouts() const { return logCount("Rewarded video watched"); }
    // Ends the full-screen ad on screen.
    static bool end(kits::AdOutcome o) { return kits::AdKit::endFullScreen(o); }
};

}  // namespace adstest
