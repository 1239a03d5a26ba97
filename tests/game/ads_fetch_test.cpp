// The configuration fetch against a real HTTP server on 127.0.0.1: the request the game sends, a
// good answer parsed, a short one with bare flags parsed by the grammar, and every answer that is
// no configuration (error status, stall, 50 MB, empty, binary, an HTML page) leaving the game on
// its built-in text with a log line, frames running on.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/web/web.h"
#include "tests/game/ads_world_test.h"
#include "tests/support/http_test_server.h"

namespace {

using adstest::AdsWorld;
using adstest::Options;
using adstest::plan;
using HttpReply = testhttp::Reply;
using HttpRequest = testhttp::Request;
using HttpServer = testhttp::Server;

constexpr const char* kPath = "/mobilegames/datagames/selectgamecontroller.php";

// The server's own plan differs from the built-in one in sno and the gaps.
std::string serverPlan() {
    std::string p = plan("menu:ad|s:0", "i:45|v:15");
    return "sno:99" + p.substr(p.find('#'));
}

class AdsFetch : public AdsWorld {};

TEST_F(AdsFetch, PostsTheAppIdAndParsesTheAnswer) {
    HttpServer server([](const HttpRequest&) { return HttpReply{200, serverPlan()}; });
    ASSERT_NE(server.port(), 0);
    Options o;
    o.endpoint = server.url(kPath);
    engine::Settings::set("JAds.imagePathUrl", server.url("/mobilegames/datagames/imgads/"));
    const std::size_t journal = engine::Journal::total(), log = engine::Log::total();
    boot(o);
    EXPECT_EQ(helper->sno, 99);
    EXPECT_EQ(helper->adsTiming.interstitial, 45);
    EXPECT_EQ(helper->adsTiming.video, 15);
    EXPECT_EQ(helper->strFull, serverPlan());
    EXPECT_EQ(ctrl->imagePathUrl, server.url("/mobilegames/datagames/imgads/"));
    const std::vector<HttpRequest> got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, kPath);
    EXPECT_EQ(got[0].body, "appid=zevrando");
    const std::vector<std::string> j = engine::Journal::since(journal);
    EXPECT_NE(std::find(j.begin(), j.end(), "web POST " + o.endpoint), j.end());
    // The endpoint, the image folder and the app id are logged, each on its own line.
    const std::vector<std::string> l = engine::Log::since(log);
    auto at = std::find(l.begin(), l.end(), o.endpoint);
    ASSERT_NE(at, l.end());
    ASSERT_LT(at + 2, l.end());
    EXPECT_EQ(*(at + 1), server.url("/mobilegames/datagames/imgads/"));
    EXPECT_EQ(*(at + 2), "zevrando");
    engine::Settings::set("JAds.imagePathUrl", "");
}

struct BadAnswer {
    const char* name;
    HttpReply reply;
    const char* logged;
};

void PrintTo(const BadAnswer& c, std::ostream* os) {
    *os << c.name << ": status " << c.reply.status << ", " << c.reply.body.size() + c.reply.fillerBytes << " bytes"
        << (c.reply.stall ? ", never answers" : "");
}

class AdsFetchBad : public AdsWorld, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(AdsFetchBad, KeepsTheBuiltInText) {
    const BadAnswer& c = GetParam();
    HttpServer server([&c](const HttpRequest&) { return c.reply; });
    Options o;
    o.endpoint = server.url(kPath);
    e.web().setTimeout(1.0);
    const std::size_t log = engine::Log::total();
    boot(o);
    EXPECT_EQ(helper->sno, 1) << "the built-in plan";
    EXPECT_EQ(helper->strFull, plan());
    EXPECT_EQ(helper->adsTiming.interstitial, 120);
    EXPECT_TRUE(helper->showRewardedVideo);
    const std::vector<std::string> lines = engine::Log::since(log);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.logged) != std::string::npos; }))
        << c.logged;
    // The game runs on: the built-in plan serves a placement.
    calls->GiveRewards();
    EXPECT_EQ(shown(), std::vector<std::string>{"ad video rewardedVideo shown"});
}

const std::string kGood = serverPlan();

INSTANTIATE_TEST_SUITE_P(
    Answers, AdsFetchBad,
    ::testing::Values(BadAnswer{"error status", HttpReply{500, "sno:5#oops"}, "Ad configuration not downloaded"},
                      BadAnswer{"not found", HttpReply{404, kGood}, "Ad configuration not downloaded"},
                      BadAnswer{"stall", HttpReply{200, kGood, 0, 0, true}, "Ad configuration not downloaded"},
                      BadAnswer{"50 MB", HttpReply{200, kGood, 50u * 1024 * 1024}, "Ad configuration not downloaded"},
                      BadAnswer{"huge text", HttpReply{200, kGood, 1024 * 1024}, "Ad configuration refused: the answer has"},
                      BadAnswer{"empty", HttpReply{200, ""}, "Ad configuration refused: the answer is empty"},
                      BadAnswer{"binary", HttpReply{200, std::string("\x89PNG\r\n\x1a\n\0\0", 10) + kGood},
                                "Ad configuration refused: the answer is binary"},
                      BadAnswer{"html", HttpReply{200, "<html><body>502 Bad Gateway</body></html>"},
                                "Ad configuration refused: the answer is an HTML page"}),
    [](const ::testing::TestParamInfo<BadAnswer>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The maker switches banners and videos off with bare flags and leaves the last item out: the
// answer is parsed as written, the missing share flag keeps its value.
TEST_F(AdsFetch, AnswersTheGrammarReadsAreTakenAsWritten) {
    std::string answer = serverPlan();
    answer = answer.substr(0, answer.rfind('#'));  // 15 items
    for (const char* flag : {"#b:Yes#cb:Yes#rv:Yes", "#b:Yes#cb:Yes#rv:no"})
        if (std::size_t at = answer.find(flag); at != std::string::npos) answer.replace(at, std::string(flag).size(), "#no#Yes#no");
    ASSERT_NE(answer.find("#no#Yes#no#"), std::string::npos) << answer;
    HttpServer server([&answer](const HttpRequest&) { return HttpReply{200, answer}; });
    Options o;
    o.endpoint = server.url(kPath);
    boot(o);
    EXPECT_EQ(helper->strFull, answer);
    EXPECT_EQ(helper->sno, 99);
    EXPECT_EQ(helper->adsTiming.interstitial, 45);
    EXPECT_FALSE(helper->showBanner);
    EXPECT_TRUE(helper->showCBanner);
    EXPECT_FALSE(helper->showRewardedVideo);
    EXPECT_TRUE(helper->showNotification);
    EXPECT_FALSE(helper->showShare) << "the missing last item leaves the flag as it was";
    calls->GiveRewards();
    EXPECT_TRUE(shown().empty()) << "videos switched off by the server";
}

TEST_F(AdsFetch, NoServerListeningFallsBackAtOnce) {
    testhttp::QuietPort nobody;
    ASSERT_GT(nobody.port(), 0);
    Options o;
    o.endpoint = nobody.url(kPath);
    const std::size_t log = engine::Log::total();
    boot(o);
    EXPECT_EQ(helper->sno, 1);
    const std::vector<std::string> lines = engine::Log::since(log);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("Ad configuration not downloaded", 0) == 0; }));
}

}  // namespace
