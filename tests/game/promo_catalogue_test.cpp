// The more-games catalogue and the big ad end to end: the real service tree (Services template)
// fetches its configuration and pictures from tools/promo-server, started by the test on a free
// loopback port with a content folder of the test's own making.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/outside_work.h"
#include "engine/ui/ui.h"
#include "engine/web/web.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ads.h"
#include "game/ads/j_ads_handler.h"
#include "game/promo/big_ad_2017.h"
#include "game/promo/j_more_game_list.h"
#include "testkit/promo_server_process.h"
#include "game/promo/small_ad_2017.h"
#include "game/services/j_all_calls.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game::JMoreGameList;

// Runs the whole service tree against a local server process. A test writes a configuration text
// and pictures into a temporary folder, starts the server or points at a dead port, boots the
// engine and plays frames until a condition holds. The addresses must be in Settings before boot,
// since the tree reads them while it runs. Results come from the components and from the Journal
// and Log, which are shared by the process. The order of kGames is the order offered, so index j
// in the lists, sprites and icons means kGames[j].
const char* const kGames[] = {"motocliffs", "rallydunes", "trucktrials", "bmxcanyon", "snowsledrush"};

std::string store(const std::string& game) { return "market://details?id=com.zevrando." + game; }

std::string gameRecord(const std::string& id) {
    // The store link has a colon of its own, so only the first colon in a field can end the
    // field's name.
    return "comId:com.zevrando|appId:" + id + "|url:" + store(id) + "|extra:icon|show:Yes";
}

// A configuration with `offered` games after the control entry; exit, feature and big-ad games as named.
std::string configText(const std::vector<std::string>& offered, const std::string& exitGame = "motocliffs",
                       const std::string& featureGame = "rallydunes", const std::string& bigAdGame = "trucktrials") {
    // The control entry comes first and is no game itself; records are joined by "!". Five offered
    // games therefore make six entries in the configuration but five in the list of games.
    std::string more = "moreGames:comId:com.zevrando|appId:zevrandogames|url:market://dev?id=7340562918450273915|extra:|show:Yes";
    for (const auto& g : offered) more += "!" + gameRecord(g);
    // The built-in text carries sno 1, so the 9 here lets a test tell a served configuration from
    // the fallback. Sections are separated by "#".
    return "sno:9#comId:com.zevrando#appId:zevrando#url:" + store("stuntrider") +
           "#pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:ad|modeSel:0|levelCom:ad|levelFail:ad|gameWin:ad|paused:0|other:0"
           "#timing:interstitial:120|video:30#exitGame:" + gameRecord(exitGame) + "#featureGame:" + gameRecord(featureGame) +
           "#bigAdGame:" + gameRecord(bigAdGame) + "#" + more +
           "#rate:Yes#banner:Yes#cBanner:Yes#rewardedVideo:Yes#notification:Yes#share:Yes";
}

struct PromoServerTest : ::testing::Test {
    // Members are destroyed in reverse order, so the folder, declared first, outlives the server
    // that reads from it and the engine.
    zvtest::TempDir folder{"promo_test"};
    game::promo::PromoServerProcess server;
    std::unique_ptr<engine::Engine> e;
    engine::GameObject* services = nullptr;

    void SetUp() override {
        std::vector<std::string> errors;
        ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        // An ofstream does not create directories. Without these two, writeConfig and writePicture
        // would write nothing and raise no error.
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "imgads");
        game::BigAd2017::noOfClickDone = 0;
        engine::Journal::clear();
    }
    void TearDown() override {
        // The engine goes before the server, so its components are gone by the time the other end
        // of their requests stops.
        e.reset();
        server.stop();
        std::vector<std::string> errors;
        engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors);  // the real addresses again
    }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // server is started on it. Binary mode keeps the bytes as given on every platform.
    void writeConfig(const std::string& text) { std::ofstream(folder / "config" / "zevrando.txt", std::ios::binary) << text; }
    // The shipped pictures, except those named.
    void copyPictures(const std::vector<std::string>& except = {}) {
        for (const auto& f : fs::directory_iterator(ZV_ASSET_DIR "/promo/imgads")) {
            const std::string name = f.path().filename().string();
            // Names are compared whole. copy_file throws when the target exists, so the picture
            // folder must not already hold a file that is to be copied.
            if (std::find(except.begin(), except.end(), name) == except.end()) fs::copy_file(f.path(), folder / "imgads" / name);
        }
    }
    // Call this after copyPictures. An existing file is simply overwritten here, while copying
    // onto a name already written would throw.
    void writePicture(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / "imgads" / name, std::ios::binary) << bytes;
    }

    void startServer(game::promo::PromoServerOptions o = {}) {
        o.folder = folder.path();
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        // The port is known only once the server has started, so the addresses are set after
        // start() and have to be in place before boot().
        engine::Settings::set("JAds.xmlUrlAndroid", server.configUrl());
        engine::Settings::set("JAds.imagePathUrl", server.imageFolderUrl());
    }
    void pointAtNothing() {
        // A loopback port nothing listens on: every request fails at once.
        engine::Settings::set("JAds.xmlUrlAndroid", "http://127.0.0.1:1/mobilegames/datagames/selectgamecontroller.php");
        engine::Settings::set("JAds.imagePathUrl", "http://127.0.0.1:1/mobilegames/datagames/imgads/");
    }

    // The splash scene's service tree, as it survives every scene load.
    void boot(const std::function<void()>& beforeStart = {}) {
        e = std::make_unique<engine::Engine>();
        services = e->instantiate(engine::TemplateRef{"Services"});
        ASSERT_NE(services, nullptr);
        // The hook runs when the tree exists but no frame has been played. list() already works
        // here, and a flag set now is seen by everything that happens in the frames.
        if (beforeStart) beforeStart();
    }
    // Headless frames as the runner plays them: racing, but held to the wall clock while a
    // request is open.
    void frame() {
        // The pacing gets the time this frame will reach, one step of 1/60 s beyond the current
        // unscaled time.
        engine::OutsideWork::paceFrame(e->time().unscaledTime + 1.0 / 60);
        e->frame(1.0 / 60);
    }
    // Runs frames until `done` or `gameSeconds` have passed; whether it was done.
    bool runUntil(const std::function<bool()>& done, double gameSeconds = 15) {
        // Game time is counted in frames: 15 s allows 900. The condition is tested before each
        // frame, so one that already holds costs no frame, and once more after the last, so a
        // result arriving in that frame still counts.
        for (int i = 0; i < static_cast<int>(gameSeconds * 60); ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void run(double gameSeconds) {
        // run(1.5) plays exactly 90 frames, whatever happens in them.
        for (int i = 0; i < static_cast<int>(gameSeconds * 60); ++i) frame();
    }

    JMoreGameList* list() const { return JMoreGameList::instance.get(); }
    game::BigAd2017* big() const { return services->getComponentInChildren<game::BigAd2017>(); }
    game::SmallAd2017* small() const { return game::SmallAd2017::instance.get(); }
    game::JAdsHandler* handler() const { return game::JAdsHandler::instance.get(); }
    bool configured() const {
        auto* h = game::AdsDataHelper::instance.get();
        // The text is filled by the server's answer and by the built-in fallback alike, so this
        // tells that a configuration is there but not which one. Tests look at sno for that.
        return h && !h->strFull.empty();
    }
    // Done when the catalogue has placed its pictures (feature slot set) or gave up.
    bool catalogueDone() const { return list() && list()->isFeaturePicReady; }

    // Gives the file names of the requested pictures in the order of the requests, cutting each
    // address after its last slash. Tests that care about the path must read the Journal
    // themselves.
    std::vector<std::string> webGets() const {
        std::vector<std::string> out;
        for (const auto& l : engine::Journal::lines())
            if (l.rfind("web GET ", 0) == 0) out.push_back(l.substr(l.rfind('/') + 1));
        return out;
    }
    bool journalHas(const std::string& line) const {
        const auto& j = engine::Journal::lines();
        return std::find(j.begin(), j.end(), line) != j.end();
    }
    bool logHas(const std::string& part) const {
        for (const auto& l : engine::Log::lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The store link a click on the image's button opens (empty when none).
    std::string tap(engine::Image* img) {
        // This wipes the Journal, requests included, so a test has to collect webGets() before its
        // first tap. A null image, an image without a button and a button without an action all
        // give an empty string.
        engine::Journal::clear();
        if (auto* b = img ? img->gameObject()->getComponent<engine::Button>() : nullptr) {
            // Clicks need the element on screen: wake its panel for the tap.
            std::vector<engine::GameObject*> woken;
            for (engine::GameObject* g = img->gameObject(); g; g = g->parent())
                if (!g->activeSelf()) {
                    // Only objects that were asleep are woken and remembered, so the loop after
                    // the click puts back the state the test had before.
                    g->SetActive(true);
                    woken.push_back(g);
                }
            b->click();
            for (auto* g : woken) g->SetActive(false);
        }
        for (const auto& l : engine::Journal::lines())
            if (l.rfind("url ", 0) == 0) return l.substr(4);
        return {};
    }
    // The shipped pictures differ in width by kind: 512 for the feature picture, 192 for the icon,
    // 960 for the big ad and 480 for its plain picture. The width alone shows which address
    // supplied a sprite.
    static int widthOf(const engine::Sprite& s) { return s.width(); }
};

TEST_F(PromoServerTest, FiveGamesFillTheCatalogueInOrder) {
    writeConfig(configText({kGames, kGames + 5}));
    copyPictures();
    startServer();
    boot();
    ASSERT_TRUE(runUntil([&] { return configured(); }, 5)) << "configuration from the server";
    EXPECT_EQ(game::AdsDataHelper::instance->sno, 9);
    // Feature and exit pictures go at once; the icons only 2 s later, one request at a time.
    run(1.5);
    // The wait above ended on the frame the configuration arrived, so 1.5 s later the icons are
    // still half a second away.
    for (const auto& g : webGets()) EXPECT_EQ(g.find("icon.jpg"), std::string::npos) << g << " before the 2 s wait";
    std::size_t most = 0;
    // The condition doubles as a probe: it is called before each frame and samples the number of
    // open requests. Sampling starts after the third picture request, because the earlier pictures
    // need not wait for one another.
    ASSERT_TRUE(runUntil([&] {
        if (webGets().size() > 3) most = std::max(most, e->web().active());
        return catalogueDone();
    }));
    EXPECT_LE(most, 1u) << "icons load one after another";
    const std::vector<std::string> gets = webGets();
    ASSERT_GE(gets.size(), 8u);
    // Five icons must be the last five requests, in catalogue order, which puts all other pictures
    // before them.
    EXPECT_EQ(std::vector<std::string>(gets.end() - 5, gets.end()),
              (std::vector<std::string>{"motocliffsicon.jpg", "rallydunesicon.jpg", "trucktrialsicon.jpg", "bmxcanyonicon.jpg",
                                        "snowsledrushicon.jpg"}));

    JMoreGameList* l = list();
    EXPECT_TRUE(l->isMoreGameReady && l->isExitPicReady && l->isFeaturePicReady);
    EXPECT_EQ(l->noOfMoreGames, 6) << "control entry included";
    ASSERT_EQ(l->_UnInstalledList.size(), 5u);
    ASSERT_EQ(l->moreGameSprite.size(), 5u);
    for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_FALSE(l->moreGameSprite[j].empty());
        // Icon slot j must show the very sprite stored for game j, and its button must open that
        // game's link. This ties the three lists together by index.
        EXPECT_EQ(l->moreGameIcons[j]->sprite, l->moreGameSprite[j]);
        EXPECT_EQ(tap(l->moreGameIcons[j].get()), store(kGames[j]));
    }
    EXPECT_TRUE(l->moreGameIcons[5]->sprite.empty()) << "more icons than games";
    // The second exit page takes the first four.
    for (std::size_t t = 0; t < 4; ++t) {
        // One sprite serves two places, the icon list and the second exit page. The download
        // button below each tile must open the same link as the tile.
        EXPECT_EQ(l->exitPics[t]->sprite, l->moreGameSprite[t]);
        EXPECT_EQ(tap(l->exitPics[t].get()), store(kGames[t]));
        EXPECT_EQ(tap(l->downloadPics[t].get()), store(kGames[t]));
    }
    EXPECT_EQ(widthOf(l->featureSprite->sprite), 512) << "the feature picture itself";
    EXPECT_EQ(tap(l->featureSprite.get()), store("rallydunes"));
    EXPECT_EQ(tap(l->exitSprite.get()), store("motocliffs"));
    // The small banner starts with the first game.
    ASSERT_TRUE(small()->canShow);
    EXPECT_EQ(small()->adPic->sprite, l->moreGameSprite[0]);
    // The count leaves out the control entry: 5 here against noOfMoreGames at 6.
    EXPECT_EQ(small()->currentMoreGameCount, 5);
    EXPECT_EQ(tap(small()->adPic.get()), store("motocliffs"));
    // The big ad shows its own picture.
    ASSERT_TRUE(runUntil([&] { return big()->canShow; }, 2));
    EXPECT_EQ(widthOf(big()->bigAdPic->sprite), 960);

    // The overlays now open through the facade.
    auto* calls = game::JAllCalls::instance.get();
    ASSERT_NE(calls, nullptr);
    calls->ShowExitPage2();
    EXPECT_TRUE(handler()->exitpage2->activeSelf());
    calls->ShowMoreGames();
    EXPECT_TRUE(handler()->moreGameContent[0]->activeSelf());
    calls->ShowBigAd();
    EXPECT_TRUE(handler()->bigAd->activeSelf());
    // Showing the big ad hands its game's store link to the close control, and here that link has
    // come all the way from the configuration text.
    EXPECT_EQ(handler()->closeUrl, store("trucktrials"));
    calls->ShowCSmallBanner();
    EXPECT_TRUE(handler()->smallAd->activeSelf());
    calls->HideAll();
    EXPECT_FALSE(handler()->canvas_Ads->enabled);
}

TEST_F(PromoServerTest, MissingPicturesSkipTheirGameAndUseTheSecondAddress) {
    writeConfig(configText({kGames, kGames + 5}));
    // No icon for game 2; the feature game lacks its feature picture, the big-ad game its big picture.
    copyPictures({"trucktrialsicon.jpg", "rallydunesfeature.jpg", "trucktrialsBigAdLandscape.jpg"});
    startServer();
    // The flag has to be set before the configuration arrives, since the exit game is chosen from
    // it. The replacement counts the offered games from 0: entry 0 is motocliffs, the configured
    // exit game itself, so entry 1, rallydunes, takes its place.
    boot([&] { list()->isExitGameAlreadyInsatll = true; });
    // The big ad needs a second request after its first address fails, and the catalogue does not
    // wait for it, so both conditions are awaited.
    ASSERT_TRUE(runUntil([&] { return catalogueDone() && big()->canShow; }));
    JMoreGameList* l = list();
    // The slot stays, with an empty sprite. Dropping it would shift bmxcanyon from index 3 to 2
    // and give later icons the wrong link.
    EXPECT_TRUE(l->moreGameSprite[2].empty());
    EXPECT_TRUE(l->moreGameIcons[2]->sprite.empty());
    EXPECT_FALSE(l->moreGameIcons[2]->enabled) << "drawn as a blank icon";
    EXPECT_FALSE(l->exitPics[2]->enabled) << "drawn as a blank tile";
    EXPECT_TRUE(l->moreGameIcons[3]->enabled);
    EXPECT_EQ(tap(l->moreGameIcons[2].get()), "") << "no tap action without a picture";
    EXPECT_EQ(tap(l->moreGameIcons[3].get()), store("bmxcanyon")) << "the next game keeps its index";
    EXPECT_EQ(tap(l->exitPics[3].get()), store("bmxcanyon"));
    EXPECT_EQ(tap(l->exitPics[2].get()), "");
    EXPECT_EQ(widthOf(l->featureSprite->sprite), 192) << "the feature picture fell back to the icon";
    EXPECT_EQ(widthOf(big()->bigAdPic->sprite), 480) << "the big ad fell back to the plain picture";
    // With the exit game taken as installed, entry 1 becomes the exit game.
    EXPECT_EQ(l->fetchedExitGame.gameId, "rallydunes");
    EXPECT_EQ(l->exitMarketUrl, store("rallydunes"));
    EXPECT_EQ(tap(l->exitSprite.get()), store("rallydunes"));
    EXPECT_TRUE(logHas("trucktrialsicon.jpg not loaded"));
}

TEST_F(PromoServerTest, OnlyTheControlEntryOffersNoGame) {
    writeConfig(configText({}));
    copyPictures();
    startServer();
    boot();
    // The catalogue reports itself done even with no game to load, so this wait ends instead of
    // running out its 15 s.
    ASSERT_TRUE(runUntil([&] { return catalogueDone(); }));
    EXPECT_TRUE(list()->_UnInstalledList.empty());
    EXPECT_FALSE(list()->isMoreGameReady);
    EXPECT_FALSE(small()->canShow);
    // Cleared so that the store link found below can come only from ShowMoreGames.
    engine::Journal::clear();
    game::JAllCalls::instance->ShowMoreGames();
    EXPECT_TRUE(journalHas("url " + game::JAds::moreGameUrlAndroid()));
}

TEST_F(PromoServerTest, OfflineTheDefaultTextRunsWithoutPictures) {
    // No server is started, so the addresses must be replaced before boot; those from
    // settings.toml would otherwise be used.
    pointAtNothing();
    boot();
    ASSERT_TRUE(runUntil([&] { return configured(); }, 5));
    EXPECT_TRUE(logHas("the built-in one is used"));
    EXPECT_EQ(game::AdsDataHelper::instance->sno, 1) << "the built-in text";
    ASSERT_TRUE(runUntil([&] { return catalogueDone(); }));
    // The catalogue does not wait for the big ad. One more second lets the big ad try its
    // addresses, so canShow is false because they failed and not because it is early.
    run(1);
    EXPECT_FALSE(list()->isMoreGameReady);
    EXPECT_TRUE(list()->isExitPicReady) << "the exit picture's slot exists, empty";
    EXPECT_FALSE(big()->canShow);
    EXPECT_FALSE(small()->canShow);
    auto* calls = game::JAllCalls::instance.get();
    engine::Journal::clear();
    calls->ShowMoreGames();
    EXPECT_TRUE(journalHas("url " + game::JAds::moreGameUrlAndroid()));
    calls->ShowExitPage2();
    calls->ShowBigAd();
    calls->ShowCSmallBanner();
    // None of the three requests above may turn the canvas on. ShowExitPage below differs because
    // its readiness flag is set even though the picture is empty.
    EXPECT_FALSE(handler()->canvas_Ads->enabled);
    calls->ShowExitPage();
    EXPECT_TRUE(handler()->exitPage->activeSelf());
    EXPECT_TRUE(list()->exitSprite->sprite.empty());
    EXPECT_FALSE(list()->exitSprite->enabled) << "the missing picture is drawn as a blank rectangle";
}

TEST_F(PromoServerTest, BadPicturesAreSkippedAndLogged) {
    writeConfig(configText({kGames, kGames + 5}));
    copyPictures({"motocliffsicon.jpg", "rallydunesicon.jpg", "trucktrialsicon.jpg", "trucktrialsBigAdLandscape.jpg",
                  "trucktrials.jpg"});
    writePicture("motocliffsicon.jpg", std::string(5000, '\x7f'));  // not a picture
    writePicture("rallydunesicon.jpg", "");                          // empty
    // A picture wider than the engine takes.
    std::vector<unsigned char> wide(5000 * 2 * 3, 200);
    std::string png;
    // stb hands over the PNG in pieces, so the callback appends each to the string passed as
    // context. It captures nothing because stb takes a plain function pointer. A row is 5000 * 3 =
    // 15000 bytes.
    ASSERT_TRUE(stbi_write_png_to_func([](void* out, void* data, int n) { static_cast<std::string*>(out)->append(static_cast<char*>(data), static_cast<std::size_t>(n)); },
                                       &png, 5000, 2, 3, wide.data(), 5000 * 3));
    writePicture("trucktrialsicon.jpg", png);
    // The big-ad game's first picture is cut off half way.
    std::ifstream whole(ZV_ASSET_DIR "/promo/imgads/trucktrialsBigAdLandscape.jpg", std::ios::binary);
    // The empty braces are the end-of-stream iterator, so the whole file is read.
    std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    // Only the first third of the bytes is kept, so the file begins like a real picture and then
    // stops. The plain picture was left out of the copy, so the second address cannot help.
    writePicture("trucktrialsBigAdLandscape.jpg", bytes.substr(0, bytes.size() / 3));
    startServer();
    boot();
    ASSERT_TRUE(runUntil([&] { return catalogueDone(); }));
    JMoreGameList* l = list();
    for (int j : {0, 1, 2}) EXPECT_TRUE(l->moreGameSprite[static_cast<std::size_t>(j)].empty()) << j;
    EXPECT_FALSE(l->moreGameSprite[3].empty());
    // One good icon is enough: three bad pictures empty their own slots but do not hold back the
    // list.
    EXPECT_TRUE(l->isMoreGameReady);
    EXPECT_FALSE(small()->canShow) << "the first game has no picture";
    run(1);
    EXPECT_FALSE(big()->canShow) << "truncated first picture, missing second";
    EXPECT_TRUE(logHas("motocliffsicon.jpg not loaded"));
    EXPECT_TRUE(logHas("rallydunesicon.jpg not loaded"));
    EXPECT_TRUE(logHas("trucktrialsicon.jpg not loaded"));
}

TEST_F(PromoServerTest, ServerErrorsAndFloodsFallBackToTheDefaultText) {
    // Status 0 means that no error status is forced, so the second round answers with 50 MB
    // instead. Both pairs must have the same type, hence 0.0 and 50.0 and not integers.
    for (auto [status, flood] : {std::pair{500, 0.0}, std::pair{0, 50.0}}) {
        SCOPED_TRACE(status ? "error status" : "50 MB answers");
        writeConfig(configText({kGames, kGames + 5}));
        copyPictures();
        game::promo::PromoServerOptions o;
        o.errorStatus = status;
        o.floodMegabytes = flood;
        startServer(o);
        // Without this, the "not loaded" lines of the first round would satisfy the check in the
        // second.
        engine::Log::clear();
        boot();
        ASSERT_TRUE(runUntil([&] { return configured(); }, 10));
        EXPECT_EQ(game::AdsDataHelper::instance->sno, 1);
        ASSERT_TRUE(runUntil([&] { return catalogueDone(); }, 20));
        EXPECT_FALSE(list()->isMoreGameReady);
        EXPECT_FALSE(big()->canShow);
        EXPECT_TRUE(logHas("not loaded"));
        e.reset();
        server.stop();
        // The next round copies the same pictures again, and copy_file throws on files that exist,
        // so the folder is emptied first.
        fs::remove_all(folder / "imgads");
        fs::create_directories(folder / "imgads");
    }
}

TEST_F(PromoServerTest, IdentifiersCannotLeaveThePictureFolder) {
    // Downloaded identifiers with separators, dots and a query become one encoded path segment.
    writeConfig(configText({"../config/zevrando", "sub/dir", "we ird?x=1"}));
    copyPictures();
    startServer();
    boot();
    ASSERT_TRUE(runUntil([&] { return catalogueDone(); }));
    // Full addresses are needed here. webGets() keeps just the part after the last slash and would
    // hide a request that had left the folder.
    std::vector<std::string> urls;
    for (const auto& l : engine::Journal::lines())
        if (l.rfind("web GET ", 0) == 0) urls.push_back(l.substr(8));
    const std::string folderUrl = server.imageFolderUrl();
    // The dots stay and the slashes become %2F, so "../config/zevrando" is a file name inside the
    // picture folder and not a path to the configuration.
    EXPECT_NE(std::find(urls.begin(), urls.end(), folderUrl + "..%2Fconfig%2Fzevrandoicon.jpg"), urls.end());
    EXPECT_NE(std::find(urls.begin(), urls.end(), folderUrl + "sub%2Fdiricon.jpg"), urls.end());
    EXPECT_NE(std::find(urls.begin(), urls.end(), folderUrl + "we%20ird%3Fx%3D1icon.jpg"), urls.end());
    // rfind with position 0 matches only at the start, so this holds every picture request to the
    // server's folder, not just the three above.
    for (const auto& u : urls) EXPECT_EQ(u.rfind(folderUrl, 0), 0u) << u;
    // No picture exists under these names, so the requests fail and no icon makes the list ready.
    EXPECT_FALSE(list()->isMoreGameReady);
}

}  // namespace
