// Parsing of the ad configuration text (see ads_config.h). Works on views of the text and copies
// only the values it keeps, so a long more-games list costs one pass.
#include "game/ads/ads_config.h"

#include <charconv>
#include <cstddef>

namespace game {

namespace {

// Calls fn(index, part) for every part of `text` split at `sep` (an empty text is one empty
// part); stops early when fn answers false.
template <class F>
void forEachPart(std::string_view text, char sep, F&& fn) {
    // An empty part still reaches fn, so positions hold: "a||b" gives (0, "a"), (1, ""), (2, "b"),
    // and "a|" ends with an empty part 1.
    std::size_t index = 0, from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        const std::string_view part = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        // fn runs before the end test, so the last part, which has no separator after it, is
        // handled too.
        if (!fn(index++, part) || at == std::string_view::npos) return;
        from = at + 1;
    }
}

// Bytes from 0x80 up pass, which lets UTF-8 text through.
bool isControlByte(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f; }

}  // namespace

std::string_view AdsConfig::valueOf(std::string_view part) {
    const std::size_t colon = part.find(':');
    return colon == std::string_view::npos ? part : part.substr(colon + 1);
}

bool AdsConfig::parseDecimal(std::string_view text, int& out) {
    // std::from_chars takes a minus but no plus, so the plus is removed here. Without the second
    // test "+-5" would read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // Refuses trailing characters ("12s") as well as numbers outside int. `out` is written only on
    // success, so callers choose their own fallback.
    if (ec != std::errc() || p != end) return false;
    out = v;
    return true;
}

std::string AdsConfig::checkServerText(std::string_view text) {
    if (text.empty()) return "the answer is empty";
    if (text.size() > kMaxServerText)
        return "the answer has " + std::to_string(text.size()) + " bytes, more than " + std::to_string(kMaxServerText);
    for (unsigned char c : text)
        if (isControlByte(c)) return "the answer is binary, not text (control byte " + std::to_string(c) + ")";
    // An error or login page of a proxy; a configuration opens with its first label.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // A text of whitespace alone has no first character to judge and passes.
    if (first != std::string_view::npos && text[first] == '<') return "the answer is an HTML page, not text";
    // Anything else is read by the grammar: items without a label are their own value, missing
    // items at the end leave their values as they were.
    return {};
}

void AdsConfig::Initialize(const std::string& text) {
    strFull = text;
    // Must come first: the steps below read the raw strings it fills. They run even for items the
    // text lacks, so on a fresh object a missing rate item turns showRate from true to false.
    AssignStr();
    OutMoreGameDetail(exitGame, strExitgame);
    OutMoreGameDetail(featureGame, strFeaturegame);
    OutMoreGameDetail(bigAdGame, strBigAdGame);
    SetMoreGames(strMoreGames);
    SetBoolFromSt(strRateGame, showRate);
    SetBoolFromSt(strBanner, showBanner);
    SetBoolFromSt(strCBanner, showCBanner);
    SetBoolFromSt(strRewardedVideo, showRewardedVideo);
    SetBoolFromSt(strNotification, showNotification);
    SetBoolFromSt(strShare, showShare);
    SetAdsPages();
    SetAdsTiminig();
}

void AdsConfig::AssignStr() {
    // Indexed by item position, so the order here is the text's grammar. Slot 0 is null because
    // item 0 goes to sno as a number and never through this table.
    std::string* raw[kItemCount] = {nullptr,        &comId,       &appId,          &url,
                                    &strAdspages,   &strAdstiming, &strExitgame,   &strFeaturegame,
                                    &strBigAdGame,  &strMoreGames, &strRateGame,   &strBanner,
                                    &strCBanner,    &strRewardedVideo, &strNotification, &strShare};
    forEachPart(strFull, '#', [&](std::size_t i, std::string_view item) {
        if (i >= static_cast<std::size_t>(kItemCount)) return false;
        const std::string_view value = valueOf(item);
        if (i == 0) {
            if (!parseDecimal(value, sno)) sno = 0;
        } else {
            raw[i]->assign(value);
        }
        return true;
    });
}

void AdsConfig::OutMoreGameDetail(MoreGameDetail& moreGameDetail, std::string_view strData) {
    // Clears values of an earlier parse that a shorter text would not overwrite. strData must
    // therefore not view this record's own strings.
    moreGameDetail = MoreGameDetail{};
    forEachPart(strData, '|', [&](std::size_t i, std::string_view part) {
        const std::string_view v = valueOf(part);
        switch (i) {
            case 0: moreGameDetail.comId.assign(v); break;
            case 1: moreGameDetail.appId.assign(v); break;
            case 2: moreGameDetail.url.assign(v); break;
            case 3: moreGameDetail.extraImageName.assign(v); break;
            case 4: SetBoolFromSt(v, moreGameDetail.showAds); break;
            default: return false;
        }
        return true;
    });
}

void AdsConfig::SetMoreGames(std::string_view moreGameStr) {
    moreGameList.clear();
    forEachPart(moreGameStr, '!', [&](std::size_t, std::string_view piece) {
        // The new record is filled in place, and the reference is dropped before the next
        // emplace_back can move the list. An empty text still adds one default record.
        OutMoreGameDetail(moreGameList.emplace_back(), piece);
        return true;
    });
}

// The match is exact: "YES" or " Yes" gives false.
void AdsConfig::SetBoolFromSt(std::string_view str, bool& boolVal) { boolVal = str == "Yes" || str == "yes"; }

void AdsConfig::SetAdsPages() {
    // The order is that of the pages list. Codes are not reset first: "a:1||c:3" sets menu to "1",
    // settings to empty and levelSel to "3", and leaves the rest unchanged.
    std::string* codes[] = {&adsPages.menu,     &adsPages.settings, &adsPages.levelSel,  &adsPages.upgrade,
                            &adsPages.store,    &adsPages.loading,  &adsPages.modeSel,   &adsPages.levelCom,
                            &adsPages.levelFail, &adsPages.gameWin, &adsPages.paused,    &adsPages.other};
    constexpr std::size_t count = sizeof codes / sizeof codes[0];
    forEachPart(strAdspages, '|', [&](std::size_t i, std::string_view part) {
        if (i >= count) return false;
        codes[i]->assign(valueOf(part));
        return true;
    });
}

void AdsConfig::SetAdsTiminig() {
    forEachPart(strAdstiming, '|', [&](std::size_t i, std::string_view part) {
        int seconds = 0;
        const bool parsed = parseDecimal(valueOf(part), seconds);
        if (parsed) note("Parse Possible");
        // An empty timing text is still one empty part, so interstitial becomes 30 rather than its
        // initial 120, while video changes only when a second part exists. "a:90|b:x" gives 90 and
        // 30.
        if (i == 0) adsTiming.interstitial = parsed ? seconds : 30;
        else if (i == 1) adsTiming.video = parsed ? seconds : 30;
        return true;
    });
}

}  // namespace game
