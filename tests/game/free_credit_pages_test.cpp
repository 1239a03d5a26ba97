// The free-credit pages as the shipped scenes carry them: the car menu's panel, whose sign-in
// buttons lead to the menu and over which the message popup draws, and the service object's page,
// which lies on the screen and signs in through the services facade.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "game/ads/j_ads_handler.h"
#include "game/frontend/menu.h"
#include "game/services/j_all_calls.h"

namespace {

using engine::GameObject;
using engine::Rect;

void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
}

// The car menu: the popup draws over every other panel, and the free-credit panel's sign-in
// buttons lead to the menu's sign-in operations; the panel itself is opened through the services
// (the menu's FreeCredit), so its own tab is not shown.
TEST(FreeCreditPages, CarMenuPanelSignsInThroughTheMenuAndThePopupDrawsOverIt) {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    ASSERT_TRUE(e.loadSceneNow("Menu"));
    frames(e, 2);
    game::Menu* menu = game::Menu::instance.get();
    ASSERT_NE(menu, nullptr);
    GameObject* canvas = e.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    ASSERT_FALSE(canvas->children().empty());
    EXPECT_EQ(canvas->children().back()->name, "PopUp");

    GameObject* panel = canvas->findChild("FreeCreditPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->findChild("OpenButton")->activeSelf());
    for (const char* op : {"SignInGoogle", "SignInFacebook"}) {
        GameObject* g = panel->findChild(std::string("Window/") + op);
        ASSERT_NE(g, nullptr) << op;
        auto* b = g->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << op;
        ASSERT_EQ(b->onClick.size(), 1u) << op;
        EXPECT_EQ(b->onClick[0].target.get(), menu) << op;
        EXPECT_EQ(b->onClick[0].operation, op);
    }
    engine::SceneIO::setAssetRoot(oldRoot);
}

// The service object's free-credit page, shown the way the ad handler shows it (active, canvas on,
// no tween): its window and buttons lie on the screen, and its sign-in buttons do something.
TEST(FreeCreditPages, ServicePageShowsOnScreenAndSignsInThroughTheFacade) {
    const std::string oldConfig = engine::Settings::get("JAds.xmlUrlAndroid");
    const std::string oldImages = engine::Settings::get("JAds.imagePathUrl");
    // A loopback port nothing listens on: the configuration fetch fails at once.
    engine::Settings::set("JAds.xmlUrlAndroid", "http://127.0.0.1:1/mobilegames/datagames/selectgamecontroller.php");
    engine::Settings::set("JAds.imagePathUrl", "http://127.0.0.1:1/mobilegames/datagames/imgads/");
    std::string oldRoot = engine::SceneIO::assetRoot();
    engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    {
        engine::Engine e;
        GameObject* services = e.instantiate(engine::TemplateRef{"Services"});
        ASSERT_NE(services, nullptr);
        frames(e, 2);
        game::JAdsHandler* handler = game::JAdsHandler::instance.get();
        ASSERT_NE(handler, nullptr);
        handler->ShowFreeCredit();
        frames(e, 2);
        GameObject* page = handler->freeCreditPage.get();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->activeInHierarchy());
        for (const char* part : {"Window", "Window/SubscribeButton", "Window/WatchButton", "Window/CloseButton"}) {
            GameObject* g = page->findChild(part);
            ASSERT_NE(g, nullptr) << part;
            Rect r = g->getComponent<engine::RectTransform>()->worldRectOnCanvas();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 1920 && r.y + r.height <= 1080)
                << part << " at " << r.x << ", " << r.y << " size " << r.width << " x " << r.height;
        }
        // This is the page the menus' FreeCredit opens, so its sign-in buttons sign in through the
        // services facade (the menus' own sign-in operations are pass-throughs to the same calls).
        for (const char* op : {"SignInGoogle", "SignInFacebook"}) {
            auto* b = page->findChild(std::string("Window/") + op)->getComponent<engine::Button>();
            ASSERT_EQ(b->onClick.size(), 1u) << op;
            EXPECT_EQ(b->onClick[0].target.get(), services->getComponent<game::JAllCalls>()) << op;
            EXPECT_EQ(b->onClick[0].operation, op);
        }
    }
    engine::SceneIO::setAssetRoot(oldRoot);
    engine::Settings::set("JAds.xmlUrlAndroid", oldConfig);
    engine::Settings::set("JAds.imagePathUrl", oldImages);
}

}  // namespace
