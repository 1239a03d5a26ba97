// JAds over the settings. The keys are declared here so that --set can reach them even when no
// settings file was read; only this game's identifier has a value of its own, every account
// identifier and link comes from the settings file.
#include "game/ads/j_ads.h"

#include "engine/core/registry.h"
#include "engine/platform/settings.h"

namespace game {

namespace {

// Gives the game typed access to its account settings. At registration each key listed here is
// declared with its default, and the accessors below look the value up again on each call instead
// of caching it. The key texts are repeated in the accessors, so a renamed key has to change in
// both places.
constexpr const char* kKeys[] = {
    "JAds.xmlUrlAndroid",         "JAds.imagePathUrl",          "JAds.appId",
    "JAds.moreGameUrlAndroid",    "JAds.googleAndroidAppId",    "JAds.googleAndroidInterestitialId",
    "JAds.googleAndroidRewardedVideoId", "JAds.googleAndroidBannerId", "JAds.videoAndroidId",
    "JAds.applovinID",            "JAds.googleLeaderBoardAndroidID", "JAds.playStoreHomePage",
    "JAds.youTubeSubUrl",         "JAds.facebookPage",
};
// Used by both the declaring and the reading loop, which keeps the suffixes .0 to .5 in step.
constexpr int kAchievementCount = 6;

ZV_ON_REGISTER(j_ads_settings) {
    // Wrapping the key in a string_view compares characters; == on two plain pointers would
    // compare addresses.
    for (const char* k : kKeys) engine::Settings::declare(k, std::string_view(k) == "JAds.appId" ? "zevrando" : "");
    for (int i = 0; i < kAchievementCount; ++i) engine::Settings::declare("JAds.googleAchievementIDs." + std::to_string(i), "");
}

std::string get(const char* key) { return engine::Settings::get(key); }

}  // namespace

std::string JAds::xmlUrlAndroid() { return get("JAds.xmlUrlAndroid"); }
std::string JAds::imagePathUrl() { return get("JAds.imagePathUrl"); }
// Passes its own fallback, equal to the declared default, so a changed identifier must be edited
// in both places.
std::string JAds::appId() { return engine::Settings::get("JAds.appId", "zevrando"); }
std::string JAds::moreGameUrlAndroid() { return get("JAds.moreGameUrlAndroid"); }
std::string JAds::googleAndroidAppId() { return get("JAds.googleAndroidAppId"); }
std::string JAds::googleAndroidInterestitialId() { return get("JAds.googleAndroidInterestitialId"); }
std::string JAds::googleAndroidRewardedVideoId() { return get("JAds.googleAndroidRewardedVideoId"); }
std::string JAds::googleAndroidBannerId() { return get("JAds.googleAndroidBannerId"); }
std::string JAds::videoAndroidId() { return get("JAds.videoAndroidId"); }
std::string JAds::applovinID() { return get("JAds.applovinID"); }
std::string JAds::googleLeaderBoardAndroidID() { return get("JAds.googleLeaderBoardAndroidID"); }
std::string JAds::playStoreHomePage() { return get("JAds.playStoreHomePage"); }
std::string JAds::youTubeSubUrl() { return get("JAds.youTubeSubUrl"); }
std::string JAds::facebookPage() { return get("JAds.facebookPage"); }

// The result has six entries in suffix order, so an index stays tied to its key even if some
// identifiers are empty.
std::vector<std::string> JAds::googleAchievementIDs() {
    std::vector<std::string> ids;
    ids.reserve(kAchievementCount);
    for (int i = 0; i < kAchievementCount; ++i) ids.push_back(engine::Settings::get("JAds.googleAchievementIDs." + std::to_string(i)));
    return ids;
}

}  // namespace game
