// JAds: the identifiers and links of the maker's accounts that the whole game uses (configuration
// endpoint, image folder, this game's identifier, ad-network, leaderboard and achievement
// identifiers, store, channel and social links). They are settings (section [JAds] of
// config/settings.toml, overridable with --set), read when asked; nothing here changes them.
// Depends on engine/platform/settings.h.
#pragma once
#include <string>
#include <vector>

namespace game {

class JAds {
public:
    JAds() = delete;

    static std::string xmlUrlAndroid();   // POST endpoint of the ad configuration
    static std::string imagePathUrl();    // image folder, ends in "/"
    static std::string appId();           // this game on that server: "zevrando"
    static std::string moreGameUrlAndroid();
    static std::string googleAndroidAppId();
    static std::string googleAndroidInterestitialId();
    static std::string googleAndroidRewardedVideoId();
    static std::string googleAndroidBannerId();
    static std::string videoAndroidId();
    static std::string applovinID();
    static std::string googleLeaderBoardAndroidID();
    // Six texts: five achievement identifiers and an empty one.
    static std::vector<std::string> googleAchievementIDs();
    static std::string playStoreHomePage();
    static std::string youTubeSubUrl();
    static std::string facebookPage();
};

}  // namespace game
