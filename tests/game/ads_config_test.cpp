// The ad configuration grammar as one table of texts and what they must parse into, the shipped
// default text, the component's registration and the screening of server answers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "game/ads/ads_config.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"

namespace {

using game::AdsConfig;
using game::MoreGameDetail;

// The parser core with its "Parse Possible" lines counted.
struct CountingConfig : AdsConfig {
    // Starts at 0 in a fresh object and is not reset between parses, so the count is exact only
    // after a single Initialize.
    int parsePossible = 0;

protected:
    // The parser hands its lines to this hook. The whole line is compared, and the base version is
    // not called.
    void note(std::string_view line) override {
        if (line == "Parse Possible") ++parsePossible;
    }
};

// An item's place in this list is its number in the grammar, and with() replaces items by that
// number: 4 is pages, 5 timing, 6 to 8 the single game records, 9 the more-games list and 10 to 15
// the six flags. An item inserted in the middle would shift the meaning of the keys used below.
const std::vector<std::string> kBase = {
    "sno:7",
    "comId:com.zevrando",
    "appId:zevrando",
    "url:market://details?id=com.zevrando.stuntrider",
    "pages:menu:ad|settings:0|levelSel:c|upgrade:u|store:ui|loading:off|modeSel:apl|levelCom:ad|levelFail:ad|gameWin:0|paused:ui|other:u",
    "timing:i:90|v:20",
    "exit:c:com.a|a:exitgame|u:market://details?id=com.a.exit|x:ex|s:Yes",
    "feature:c:com.b|a:featgame|u:market://details?id=com.b.feat|x:fx|s:no",
    "big:c:com.c|a:biggame|u:market://details?id=com.c.big|x:bx|s:yes",
    "more:c:ctl|a:control|u:x|x:|s:Yes!c:g1|a:one|u:u1|x:1|s:Yes",
    "rate:Yes",
    "banner:Yes",
    "cbanner:Yes",
    "video:Yes",
    "notify:Yes",
    "share:Yes",
};

// The separator goes in front of each item but the first, so "a" and "b" give "a#b", with no
// trailing "#" that would add an empty last item.
std::string join(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) s += (i ? "#" : "") + items[i];
    return s;
}

// The base text with some items replaced (and, with `count`, cut or lengthened).
std::string with(std::map<int, std::string> changes, std::size_t count = 16) {
    std::vector<std::string> items = kBase;
    // Comes before the replacements because those index without a bounds check: a key must be
    // below count. A count of 10 drops the six flags; a count of 20 appends four "extra:Yes" items
    // as 16 to 19.
    items.resize(count, "extra:Yes");
    for (auto& [i, v] : changes) items[static_cast<std::size_t>(i)] = v;
    return join(items);
}

struct Case {
    const char* name;
    std::string text;
    // A failing ASSERT in here returns from this function alone, so the loop still goes on to the
    // remaining cases.
    std::function<void(const CountingConfig&)> check;
};

TEST(AdsConfigGrammar, TableOfTexts) {
    const Case cases[] = {
        {"a complete text", with({}),
         [](const CountingConfig& c) {
             EXPECT_EQ(c.sno, 7);
             EXPECT_EQ(c.comId, "com.zevrando");
             EXPECT_EQ(c.url, "market://details?id=com.zevrando.stuntrider");
             EXPECT_EQ(c.adsPages.menu, "ad");
             EXPECT_EQ(c.adsPages.levelSel, "c");
             EXPECT_EQ(c.adsPages.loading, "off");
             EXPECT_EQ(c.adsPages.modeSel, "apl");
             EXPECT_EQ(c.adsPages.other, "u");
             EXPECT_EQ(c.adsTiming.interstitial, 90);
             EXPECT_EQ(c.adsTiming.video, 20);
             // One line for "i:90" and one for "v:20": the hook reports the timing parts that read
             // as whole numbers.
             EXPECT_EQ(c.parsePossible, 2);
             EXPECT_EQ(c.exitGame.appId, "exitgame");
             EXPECT_EQ(c.exitGame.url, "market://details?id=com.a.exit");
             EXPECT_EQ(c.exitGame.extraImageName, "ex");
             EXPECT_TRUE(c.exitGame.showAds);
             EXPECT_FALSE(c.featureGame.showAds) << "no is not a yes";
             EXPECT_TRUE(c.bigAdGame.showAds);
             // "!" separates the records and "|" the fields within one, which gives the ctl and g1
             // records. The ASSERT guards the indexing below.
             ASSERT_EQ(c.moreGameList.size(), 2u);
             EXPECT_EQ(c.moreGameList[0].appId, "control");
             EXPECT_EQ(c.moreGameList[1].url, "u1");
             EXPECT_TRUE(c.showRate && c.showBanner && c.showCBanner && c.showRewardedVideo && c.showNotification &&
                         c.showShare);
         }},
        {"20 items: 16 to 19 are ignored", with({{15, "share:no"}}, 20),
         [](const CountingConfig& c) {
             // Items 16 to 19 are "extra:Yes" here; if one of them were taken for the last flag,
             // showShare would be on.
             EXPECT_FALSE(c.showShare);
             EXPECT_EQ(c.strShare, "no");
         }},
        {"10 items: the six flags read empty raw values", with({}, 10),
         [](const CountingConfig& c) {
             EXPECT_EQ(c.strRateGame, "");
             EXPECT_EQ(c.strShare, "");
             // A missing flag item does not skip the flag: it is computed from the raw value,
             // still empty in a fresh object, and empty is not a yes.
             EXPECT_FALSE(c.showRate) << "showRate too";
             EXPECT_FALSE(c.showBanner || c.showCBanner || c.showRewardedVideo || c.showNotification || c.showShare);
             EXPECT_EQ(c.moreGameList.size(), 2u) << "item 9 is still there";
         }},
        {"flag yes", with({{11, "banner:yes"}}), [](const CountingConfig& c) { EXPECT_TRUE(c.showBanner); }},
        {"flag Yes with a trailing blank", with({{11, "banner:Yes "}}), [](const CountingConfig& c) { EXPECT_FALSE(c.showBanner); }},
        {"flag with a line end", with({{11, "banner:Yes\n"}}), [](const CountingConfig& c) { EXPECT_FALSE(c.showBanner); }},
        {"flag YES and true", with({{11, "banner:YES"}, {12, "c:true"}}),
         [](const CountingConfig& c) { EXPECT_FALSE(c.showBanner || c.showCBanner); }},
        {"a flag without a label is its whole item", with({{13, "Yes"}}), [](const CountingConfig& c) { EXPECT_TRUE(c.showRewardedVideo); }},
        {"a page code keeps a second colon", with({{4, "pages:menu:ad:more text|s:0"}}),
         [](const CountingConfig& c) {
             // Two labels are cut, both at their first colon: "pages:" from the item, then "menu:"
             // from the part, which leaves "ad:more text".
             EXPECT_EQ(c.adsPages.menu, "ad:more text");
             EXPECT_EQ(c.adsPages.settings, "0");
         }},
        {"pages beyond the twelfth are ignored", with({{4, "p:a:1|b:2|c:3|d:4|e:5|f:6|g:7|h:8|i:9|j:10|k:11|l:12|m:13"}}),
         [](const CountingConfig& c) {
             // Parts count by position, not by label: "a:1" fills menu and "l:12" fills other, so
             // "m:13" has no field to go to.
             EXPECT_EQ(c.adsPages.menu, "1");
             EXPECT_EQ(c.adsPages.other, "12");
         }},
        {"a link without a label loses its scheme", with({{6, "exit:c:com.a|a:exitgame|market://details?id=com.a.exit"}}),
         [](const CountingConfig& c) { EXPECT_EQ(c.exitGame.url, "//details?id=com.a.exit"); }},
        {"a game record of six parts", with({{8, "big:c:x|a:y|u:z|x:w|s:Yes|extra:no"}}),
         [](const CountingConfig& c) {
             // The flag comes from the fifth field, "s:Yes"; the "extra:no" after it does not
             // override it.
             EXPECT_EQ(c.bigAdGame.comId, "x");
             EXPECT_TRUE(c.bigAdGame.showAds);
         }},
        {"timing: letters then 45", with({{5, "timing:i:abc|v:45"}}),
         [](const CountingConfig& c) {
             // "abc" is no number, so part 0 falls back to 30 and reports nothing, while part 1 is
             // still read on its own.
             EXPECT_EQ(c.adsTiming.interstitial, 30);
             EXPECT_EQ(c.adsTiming.video, 45);
             EXPECT_EQ(c.parsePossible, 1);
         }},
        {"timing: a third part parses and sets nothing", with({{5, "t:i:10|v:20|w:5"}}),
         [](const CountingConfig& c) {
             EXPECT_EQ(c.adsTiming.interstitial, 10);
             EXPECT_EQ(c.adsTiming.video, 20);
             // The count follows the parse, not the assignment: "w:5" has no field to set, yet it
             // is reported like the other two.
             EXPECT_EQ(c.parsePossible, 3);
         }},
        {"timing: blanks, fractions, overflow", with({{5, "t:i: 60|v:7.5|x:99999999999"}}),
         [](const CountingConfig& c) {
             // A part must be an integer from end to end and must fit: " 60" has a leading blank,
             // "7.5" a fraction, and 99999999999 is too large for a 32-bit int.
             EXPECT_EQ(c.adsTiming.interstitial, 30);
             // The loop put 31 here before the parse, so 30 shows that a bad part overwrites the
             // field with the fallback.
             EXPECT_EQ(c.adsTiming.video, 30);
             EXPECT_EQ(c.parsePossible, 0);
         }},
        {"timing: one part leaves video as it was", with({{5, "t:i:-5"}}),
         [](const CountingConfig& c) {
             // A negative gap is taken as it is, without clamping.
             EXPECT_EQ(c.adsTiming.interstitial, -5);
             EXPECT_EQ(c.adsTiming.video, 31) << "part 1 is missing";
         }},
        {"three more-games records", with({{9, "m:a:c0|b:ctl|c:u0|d:|e:no!a:c1|b:g1!a:c2|b:g2|c:u2|d:i|e:Yes"}}),
         [](const CountingConfig& c) {
             // The middle record, "a:c1|b:g1", has just two fields. Its url stays empty, and the
             // record after it is read as usual.
             ASSERT_EQ(c.moreGameList.size(), 3u);
             EXPECT_EQ(c.moreGameList[0].appId, "ctl");
             EXPECT_FALSE(c.moreGameList[0].showAds);
             EXPECT_EQ(c.moreGameList[1].appId, "g1");
             EXPECT_EQ(c.moreGameList[1].url, "");
             EXPECT_EQ(c.moreGameList[2].extraImageName, "i");
         }},
        {"sno forms", with({{0, "+12"}}), [](const CountingConfig& c) { EXPECT_EQ(c.sno, 12); }},
        {"sno not a number", with({{0, "sno: 12"}}), [](const CountingConfig& c) { EXPECT_EQ(c.sno, 0); }},
        {"sno out of range", with({{0, "sno:4294967296"}}), [](const CountingConfig& c) { EXPECT_EQ(c.sno, 0); }},
        {"sno negative", with({{0, "s:-3"}}), [](const CountingConfig& c) { EXPECT_EQ(c.sno, -3); }},
        {"an empty text", "",
         [](const CountingConfig& c) {
             EXPECT_EQ(c.sno, 0);
             EXPECT_EQ(c.exitGame.appId, "");
             EXPECT_FALSE(c.exitGame.showAds || c.featureGame.showAds || c.bigAdGame.showAds);
             ASSERT_EQ(c.moreGameList.size(), 1u) << "one empty record";
             EXPECT_EQ(c.moreGameList[0].appId, "");
             EXPECT_FALSE(c.showRate || c.showBanner || c.showCBanner || c.showRewardedVideo || c.showNotification ||
                          c.showShare);
             // Splitting an empty text still yields one empty part, so part 0 sets menu to "",
             // while the later parts do not exist and leave their fields as they were.
             EXPECT_EQ(c.adsPages.menu, "");
             EXPECT_EQ(c.adsPages.settings, "keep") << "codes past part 0 are unchanged";
             // The same rule for timing: part 0 is there but empty, which is no number and gives
             // 30; part 1 is missing, so the 31 stays.
             EXPECT_EQ(c.adsTiming.interstitial, 30);
             EXPECT_EQ(c.adsTiming.video, 31) << "unchanged";
         }},
        {"separators only", std::string(40, '#'),
         [](const CountingConfig& c) {
             // Here the items exist but are empty, and the outcome is that of missing items in a
             // fresh object: one empty record and the flag off.
             EXPECT_EQ(c.moreGameList.size(), 1u);
             EXPECT_FALSE(c.showRate);
             EXPECT_EQ(c.adsTiming.interstitial, 30);
         }},
        {"binary bytes", std::string("\0\xff#\x01:\x02|\x80!#:::|||!!!\0", 20),
         [](const CountingConfig& c) { EXPECT_EQ(c.sno, 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new object for each case, since an item missing from a text keeps the raw value of the
        // parse before.
        CountingConfig c;
        // Values set before the parse show what an item or part that is missing leaves alone.
        c.adsPages.settings = "keep";
        // 31 differs from 30, the fallback for a bad number, which tells "left alone" apart from
        // "replaced by the fallback".
        c.adsTiming.video = 31;
        c.Initialize(k.text);
        EXPECT_EQ(c.strFull, k.text);
        k.check(c);
    }
}

TEST(AdsConfigGrammar, MissingItemsKeepTheirRawValuesAndRecordsAreReplaced) {
    CountingConfig c;
    c.Initialize(with({}));
    // Two items against the sixteen of the first parse: items 2 to 15 are missing and are worked
    // out from the raw values the object still holds.
    c.Initialize("sno:3#comId:other");
    EXPECT_EQ(c.sno, 3);
    EXPECT_EQ(c.comId, "other");
    EXPECT_EQ(c.appId, "zevrando") << "item 2 is missing";
    EXPECT_EQ(c.strShare, "Yes");
    EXPECT_TRUE(c.showShare) << "flags come from the raw values kept";
    EXPECT_EQ(c.exitGame.appId, "exitgame") << "rebuilt from the kept raw value";
    // Two and not four: the list is rebuilt from its raw value, so a second parse must not append
    // to it.
    EXPECT_EQ(c.moreGameList.size(), 2u);
}

// The shipped default: a complete plan whose every page has a code.
TEST(AdsConfigDefault, TheBuiltInTextIsACompletePlan) {
    // Binary mode leaves the line ends as stored. They matter to the grammar: a line end right
    // after a flag makes it "Yes\n", which does not count as a yes.
    std::ifstream in(std::string(ZV_ASSET_DIR) + "/config/default_ads.txt", std::ios::binary);
    ASSERT_TRUE(in) << "assets/config/default_ads.txt";
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // checkServerText answers with the reason for a refusal, so an empty string means accepted.
    EXPECT_EQ(game::AdsConfig::checkServerText(text), "") << "it would pass as a server answer too";
    CountingConfig c;
    c.Initialize(text);
    const game::AdsPages& p = c.adsPages;
    for (const std::string* code : {&p.menu, &p.settings, &p.levelSel, &p.upgrade, &p.store, &p.loading, &p.modeSel,
                                    &p.levelCom, &p.levelFail, &p.gameWin, &p.paused, &p.other})
        EXPECT_FALSE(code->empty());
    EXPECT_EQ(c.adsTiming.interstitial, 120);
    EXPECT_EQ(c.adsTiming.video, 30);
    EXPECT_TRUE(c.showRate && c.showBanner && c.showCBanner && c.showRewardedVideo && c.showNotification && c.showShare);
    for (const MoreGameDetail* g : {&c.exitGame, &c.featureGame, &c.bigAdGame}) {
        EXPECT_TRUE(g->showAds);
        EXPECT_FALSE(g->appId.empty());
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(g->url.rfind("market://details?id=com.zevrando.", 0), 0u) << g->url;
    }
    ASSERT_GE(c.moreGameList.size(), 5u) << "a control entry and games";
    EXPECT_TRUE(c.moreGameList[0].showAds);
    // Starts at 1 because entry 0 is the control entry, which is held to its showAds flag alone.
    for (std::size_t i = 1; i < c.moreGameList.size(); ++i) {
        EXPECT_EQ(c.moreGameList[i].comId, "com.zevrando");
        // The link must end in the entry's own appId: an appId of "abc" needs id=com.zevrando.abc.
        EXPECT_EQ(c.moreGameList[i].url, "market://details?id=com.zevrando." + c.moreGameList[i].appId);
    }
}

TEST(AdsConfigComponent, ParsesThroughItsOperationAndLogs) {
    engine::Engine e;
    auto* h = e.createObject("Services")->addComponent<game::AdsDataHelper>();
    EXPECT_EQ(game::AdsDataHelper::instance.get(), h);
    EXPECT_TRUE(h->showRate) << "defaults before any parse";
    EXPECT_EQ(h->adsTiming.interstitial, 120);
    // Taken before the call, so that lines logged while the component was created are not counted.
    const std::size_t mark = engine::Log::total();
    ASSERT_TRUE(h->callOperation("Initialize", engine::OpArg::of(with({}))));
    EXPECT_EQ(h->adsPages.levelCom, "ad");
    int lines = 0;
    // Each comparison adds 1 or 0; two are due, for "i:90" and "v:20".
    for (const std::string& l : engine::Log::since(mark)) lines += l == "Parse Possible";
    EXPECT_EQ(lines, 2);
    // The registry reaches the parsed values by name, records and lists included.
    const engine::TypeInfo* t = h->typeInfo();
    ASSERT_TRUE(t);
    const engine::FieldInfo* f = t->findField("adsTiming");
    ASSERT_TRUE(f);
    const engine::RecordInfo* r = f->codec->record();
    ASSERT_TRUE(r && r->findField("interstitial"));
    // The object goes in as its Component base, and the address that comes back must be that of
    // the live member, not of a copy.
    void* timing = f->address(static_cast<engine::Component*>(h));
    EXPECT_EQ(timing, static_cast<void*>(&h->adsTiming));
}

// A server answer is refused only when it is no configuration at all; everything else is read by
// the grammar (items without a label are their own value, missing trailing items change nothing).
TEST(AdsServerAnswer, OnlyWhatIsNoConfigurationAtAllIsRefused) {
    const std::string good = with({});
    struct {
        const char* name;
        // A std::string, because the binary rows hold control bytes and one a NUL, which would end
        // a plain literal; those rows give their length, 8, explicitly.
        std::string text;
        bool taken;
    } cases[] = {
        {"complete", good, true},
        {"with a line end", good + "\n", true},
        {"with items past 16", with({}, 18), true},
        {"fifteen items", with({}, 15), true},
        {"truncated", good.substr(0, good.size() / 2), true},
        {"ten items", with({}, 10), true},
        {"bare flags", with({{11, "no"}, {12, "Yes"}, {13, "no"}}), true},
        {"an item without a label", with({{7, "feature"}}), true},
        {"separators only", std::string(5000, '#'), true},
        {"empty", "", false},
        {"binary", std::string("sno:1#\0\x01", 8) + good, false},
        {"a picture", std::string("\x89PNG\r\n\x1a\n", 8), false},
        {"an error page", "<html><body>502 Bad Gateway</body></html>", false},
        {"an error page after blank lines", "\r\n  <!DOCTYPE html><html></html>", false},
        {"huge", good + std::string(game::AdsConfig::kMaxServerText, 'x'), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty reason means taken. On a mismatch the reason is printed, which tells a wrong
        // refusal from a wrong acceptance.
        EXPECT_EQ(game::AdsConfig::checkServerText(c.text).empty(), c.taken) << game::AdsConfig::checkServerText(c.text);
    }
}

}  // namespace
