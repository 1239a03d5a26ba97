// libFuzzer target of the ad configuration parser: any bytes the server may answer go through the
// parse the game runs (AdsConfig::Initialize) and through the screening of server answers, and
// the parse must hold its own rules whatever the input: the raw text kept, one more-games record
// per "!"-separated piece, the same result when parsed twice, and every screened-in text plain text
// within the cap and no markup page.
// Built with clang and -fsanitize=fuzzer,address,undefined; needs only the standard library.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/ads/ads_config.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool sameGame(const game::MoreGameDetail& a, const game::MoreGameDetail& b) {
    return a.comId == b.comId && a.appId == b.appId && a.url == b.url && a.extraImageName == b.extraImageName &&
           a.showAds == b.showAds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    game::AdsConfig c;
    c.Initialize(text);
    check(c.strFull == text);
    std::size_t pieces = 1;
    for (char ch : c.strMoreGames) pieces += ch == '!';
    check(c.moreGameList.size() == pieces);
    check(c.showBanner == (c.strBanner == "Yes" || c.strBanner == "yes"));
    // Part 0 of the timing list sets the interstitial gap: its number, or 30.
    int gap = 0;
    const std::string_view part0 = std::string_view(c.strAdstiming).substr(0, c.strAdstiming.find('|'));
    check(c.adsTiming.interstitial == (game::AdsConfig::parseDecimal(game::AdsConfig::valueOf(part0), gap) ? gap : 30));

    // Parsing is a function of the text alone (on fresh values).
    game::AdsConfig again;
    again.Initialize(text);
    check(again.sno == c.sno && again.adsPages.other == c.adsPages.other && again.adsTiming.video == c.adsTiming.video);
    check(sameGame(again.exitGame, c.exitGame) && sameGame(again.bigAdGame, c.bigAdGame));
    check(again.moreGameList.size() == c.moreGameList.size());

    // What the screening lets through is text within the cap, and no markup page.
    if (game::AdsConfig::checkServerText(text).empty()) {
        check(!text.empty() && text.size() <= game::AdsConfig::kMaxServerText);
        for (unsigned char ch : text) check(ch >= 0x20 ? ch != 0x7f : (ch == '\t' || ch == '\n' || ch == '\r'));
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        check(first == std::string_view::npos || text[first] != '<');
    }
    return 0;
}
