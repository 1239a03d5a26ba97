// The ad configuration text and what it parses into: the page code per placement (AdsPages), the
// gaps between ads (Adstiming), the promoted games (MoreGameDetail) and the feature flags.
// AdsConfig holds the parsed values and does the parsing; AdsDataHelper puts it on a scene object.
// Kept free of the engine so the parser can be fuzzed and measured on its own.
//
// The text: items separated by "#", each `label:value` (the label is ignored, the value is all
// after the first ":"; an item without ":" is all value); nothing is trimmed. Items 0..15 are
// sno, comId, appId, url, pages, timing, exit game, feature game, big-ad game, more games, and the
// flags rate, banner, small banner, rewarded video, notification, share. Lists inside an item are
// separated by "|" (pages, timing, one game) and "!" (games of the more-games list). A flag is
// true only for "Yes" or "yes". Missing items leave their raw values as they were.
// Depends on the standard library only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Page code per placement, in the order of the pages list.
struct AdsPages {
    std::string menu, settings, levelSel, upgrade, store, loading, modeSel, levelCom, levelFail, gameWin, paused, other;
};

// Minimum gaps in whole seconds.
struct Adstiming {
    int interstitial = 120;
    int video = 30;
};

// One promoted game.
struct MoreGameDetail {
    std::string comId;
    std::string appId;
    std::string url;
    std::string extraImageName;
    bool showAds = false;
};

class AdsConfig {
public:
    virtual ~AdsConfig() = default;

    int sno = 0;
    std::string comId;
    std::string appId;
    std::string url;
    bool showRate = true;
    bool showBanner = false;
    bool showCBanner = false;
    bool showRewardedVideo = false;
    bool showNotification = false;
    bool showShare = false;
    MoreGameDetail exitGame;
    MoreGameDetail featureGame;
    MoreGameDetail bigAdGame;
    Adstiming adsTiming;
    AdsPages adsPages;
    std::vector<MoreGameDetail> moreGameList;
    std::string strFull;
    std::string strExitgame, strFeaturegame, strBigAdGame, strMoreGames, strRateGame, strAdstiming, strAdspages,
        strBanner, strCBanner, strRewardedVideo, strNotification, strShare;

    // Parses a whole configuration text into the fields above.
    void Initialize(const std::string& text);
    // Splits strFull into items and stores each item's raw value (item 0 as a number).
    void AssignStr();
    static void OutMoreGameDetail(MoreGameDetail& moreGameDetail, std::string_view strData);
    void SetMoreGames(std::string_view moreGameStr);
    static void SetBoolFromSt(std::string_view str, bool& boolVal);
    void SetAdsPages();
    void SetAdsTiminig();

    // Grammar pieces, shared with tests and tools.
    static constexpr int kItemCount = 16;
    // The value of a `label:value` part: everything after its first ":", or the whole part.
    static std::string_view valueOf(std::string_view part);
    // Optional sign and decimal digits, nothing else, within 32 bits.
    static bool parseDecimal(std::string_view text, int& out);

    // The largest server answer taken as a configuration; a real one is a few kilobytes.
    static constexpr std::size_t kMaxServerText = 256 * 1024;
    // Empty when a server answer can be a configuration text; otherwise why it is none at all
    // (empty, longer than the cap, binary or an HTML page).
    static std::string checkServerText(std::string_view text);

protected:
    // Diagnostics of the parse ("Parse Possible"); the scene component sends them to the log.
    virtual void note(std::string_view) {}
};

}  // namespace game
