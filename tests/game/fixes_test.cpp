// Integration fixes across the game: the pedals' press and release actions, the completion effect
// template, the in-game controls laid out without overlaps under each steering scheme, the
// direction signs drawn by tools/art, the car menu's free-credit panel and popup order, and the
// service object's free-credit page showing on screen.
// Runs on the shipped scenes and templates (ZV_ASSET_DIR) with the vehicle kit and the game layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "game/ads/j_ads_handler.h"
#include "game/frontend/menu.h"
#include "game/play/game_manager.h"
#include "game/play/gear_manager.h"
#include "game/play/mobile_drive_buttons.h"
#include "game/services/j_all_calls.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace fixestest {

class PedalProbe : public engine::Behaviour {
public:
    int downs = 0, ups = 0;
    void Down() { ++downs; }
    void Up() { ++ups; }
};

ZV_TYPE(PedalProbe, engine::Behaviour) {
    t.op("Down", &PedalProbe::Down);
    t.op("Up", &PedalProbe::Up);
}

}  // namespace fixestest

namespace {

using engine::GameObject;
using engine::Rect;
using fixestest::PedalProbe;
using game::GameManager;
using kits::DriveControl;
using kits::ScreenControls;

engine::ClickAction action(engine::Component* target, const char* op) {
    engine::ClickAction a;
    a.target = engine::Ref<engine::Component>(target);
    a.operation = op;
    return a;
}

void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
}

TEST(PedalActions, RunOncePerPressAndReleaseAndAHiddenHeldPedalIsReleased) {
    engine::Engine e;
    ScreenControls::reset();
    auto* probe = e.createObject("Listener")->addComponent<PedalProbe>();
    GameObject* pedal = e.createObject("Gas");
    auto* b = pedal->addComponent<kits::DriveButton>();
    b->control = DriveControl::Gas;
    b->onPress = {action(probe, "Down")};
    b->onRelease = {action(probe, "Up")};
    auto counts = [&] { return std::pair{probe->downs, probe->ups}; };
    frames(e, 2);
    EXPECT_EQ(counts(), std::pair(0, 0));

    ScreenControls::hold(DriveControl::Gas, 1);
    frames(e, 10);
    EXPECT_EQ(counts(), std::pair(1, 0)) << "held for ten frames: one press";
    ScreenControls::release(DriveControl::Gas);
    frames(e, 3);
    EXPECT_EQ(counts(), std::pair(1, 1));

    // A script writing the pressed flag presses and releases it too.
    b->pressing = true;
    frames(e, 2);
    b->pressing = false;
    frames(e, 2);
    EXPECT_EQ(counts(), std::pair(2, 2));

    // Hidden while held: released at once, nothing while hidden, pressed again when shown.
    ScreenControls::hold(DriveControl::Gas, 1);
    frames(e, 2);
    pedal->SetActive(false);
    EXPECT_EQ(counts(), std::pair(3, 3));
    frames(e, 5);
    EXPECT_EQ(counts(), std::pair(3, 3));
    pedal->SetActive(true);
    frames(e, 2);
    EXPECT_EQ(counts(), std::pair(4, 3));

    // Going away with its scene while held announces nothing.
    e.destroy(pedal);
    frames(e, 2);
    EXPECT_EQ(counts(), std::pair(4, 3));
    ScreenControls::reset();
}

// The real "InGame" scene with a rally car, on the mobile controls.
struct InGameFixes : ::testing::Test {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    kits::VehicleSettings* settings = nullptr;

    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        ScreenControls::reset();
        settings = kits::VehicleSettings::get();
        settings->controllerType = kits::ControllerType::Mobile;
        settings->useAccelerometerForSteering = false;
        settings->useSteeringWheelForSteering = false;
        e.prefs().setInt("Level", 2);
        e.prefs().setInt("CarMode", 1);
        e.prefs().setInt("Vehicle", 1);
    }
    void TearDown() override {
        if (auto* s = kits::VehicleSettings::get()) s->useAccelerometerForSteering = s->useSteeringWheelForSteering = false;
        engine::SceneIO::setAssetRoot(oldRoot);
    }
    GameManager* load() {
        EXPECT_TRUE(e.loadSceneNow("InGame"));
        frames(e, 60);  // past StartGame: the play-time controls are shown
        return GameManager::instance.get();
    }
};

TEST_F(InGameFixes, FinishEffectBurstsAtTheCameraWithTheStarSoundAndRemovesItself) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->fireEffectPref.name, "FinishEffect");
    gm->LoadEffect();
    GameObject* fx = e.find("FinishEffect");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(gm->vehicleCam.get(), nullptr);
    EXPECT_EQ(fx->transform.position(), gm->vehicleCam->transform().position());

    GameObject* sound = fx->findChild("StarSound");
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->getComponent<engine::AudioSource>(), nullptr);
    EXPECT_EQ(sound->getComponent<engine::AudioSource>()->clip, "StarSound");
    GameObject* burst = fx->findChild("Flash/Burst");
    ASSERT_NE(burst, nullptr);
    auto* canvas = fx->findChild("Flash")->getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->isRootCanvas()) << "drawn over the screen, wherever the effect stands";
    EXPECT_EQ(burst->getComponent<engine::Image>()->sprite.width(), 512);

    std::vector<GameObject*> sparks;
    std::vector<float> startY;
    for (const auto& ch : fx->children())
        if (ch->name.rfind("Spark", 0) == 0) {
            sparks.push_back(ch.get());
            startY.push_back(ch->transform.position().y);
        }
    ASSERT_EQ(sparks.size(), 5u);
    frames(e, 12);
    for (std::size_t i = 0; i < sparks.size(); ++i) EXPECT_GT(sparks[i]->transform.position().y, startY[i] + 0.3f) << i;

    frames(e, 60);  // 1.2 s: the flash is gone, the effect is not
    EXPECT_EQ(e.find("FinishEffect/Flash"), nullptr);
    ASSERT_NE(e.find("FinishEffect"), nullptr);
    frames(e, 54);  // 2.1 s
    EXPECT_EQ(e.find("FinishEffect"), nullptr);
}

// Every control that can be on screen, per steering scheme: buttons, pedals, wheels, the gear
// lever, the sign and the parking count, and the HUD. Nested elements (the lever's P, R, D) are
// checked against everything but their own parent.
TEST_F(InGameFixes, NoTwoControlsOverlapUnderAnyScheme) {
    for (int scheme : {0, 1, 2}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        // The scheme the menu left in the package's settings, as the level starts with it.
        settings->useAccelerometerForSteering = scheme == 1;
        settings->useSteeringWheelForSteering = scheme == 2;
        GameManager* gm = load();
        ASSERT_NE(gm, nullptr);
        gm->ShowDirection(0);
        ASSERT_NE(gm->parkingImage.get(), nullptr);
        gm->parkingImage->gameObject()->SetActive(true);
        GameObject* controls = e.find("ControlsCanvas");
        ASSERT_NE(controls, nullptr);
        std::vector<std::pair<GameObject*, Rect>> shown;
        std::vector<GameObject*> stack{controls};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            if (!g->activeInHierarchy()) continue;
            for (const auto& ch : g->children()) stack.push_back(ch.get());
            auto* rt = g->getComponent<engine::RectTransform>();
            bool control = g->getComponent<engine::Button>() || g->getComponent<kits::DriveButton>() ||
                           g->getComponent<kits::SteeringWheel>() || g->getComponent<game::GearManager>() ||
                           g->name == "TimerPanel" || g == gm->parkingImage->gameObject() ||
                           (g == gm->directionImage->gameObject() && gm->directionImage->enabled);
            if (rt && control) shown.emplace_back(g, rt->worldRectOnCanvas());
        }
        ASSERT_GE(shown.size(), 12u);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Rect& a = shown[i].second;
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 1920 && a.y + a.height <= 1080)
                << shown[i].first->path() << " reaches off the screen";
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                GameObject* ga = shown[i].first;
                GameObject* gb = shown[j].first;
                if (ga->parent() == gb || gb->parent() == ga) continue;
                const Rect& b = shown[j].second;
                bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
                EXPECT_FALSE(overlap) << ga->path() << " overlaps " << gb->path();
            }
        }
    }
}

// The tallest column of dark ink inside a sign's face, in its left and its right half: the arrow
// head stands tall, the shaft is low.
std::pair<int, int> tallestInk(const engine::Picture& p) {
    int left = 0, right = 0;
    const float c = p.width / 2.0f, face = 0.40f * p.width;
    for (int x = 0; x < p.width; ++x) {
        int n = 0;
        for (int y = 0; y < p.height; ++y) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            if (dx * dx + dy * dy > face * face) continue;
            const std::uint8_t* px = &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
            if (px[3] > 200 && px[0] < 60 && px[1] < 60 && px[2] < 60) ++n;
        }
        (x < p.width / 2 ? left : right) = std::max(x < p.width / 2 ? left : right, n);
    }
    return {left, right};
}

TEST_F(InGameFixes, DirectionSignsPointLeftThenRight) {
    GameManager* gm = load();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->dImage.size(), 2u);
    ASSERT_TRUE(gm->dImage[0] && gm->dImage[1]);
    EXPECT_EQ(gm->dImage[0]->width, 256);
    // The arrow head: on the left for sign 0, on the right for sign 1.
    auto [l0, r0] = tallestInk(*gm->dImage[0]);
    auto [l1, r1] = tallestInk(*gm->dImage[1]);
    EXPECT_GT(l0, 2 * r0);
    EXPECT_GT(r1, 2 * l1);
    EXPECT_EQ(l0, r1) << "the right sign is the left one mirrored";
    gm->ShowDirection(1);
    EXPECT_TRUE(gm->directionImage->enabled);
    EXPECT_EQ(gm->directionImage->texture, gm->dImage[1]);
}

// The car menu: the popup draws over every other panel, and the free-credit panel's sign-in
// buttons lead to the menu's sign-in operations; the panel itself is opened through the services
// (the menu's FreeCredit), so its own tab is not shown.
TEST(MenuFixes, PopupIsLastAndTheFreeCreditPanelSignsInThroughTheMenu) {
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
TEST(ServicesFixes, FreeCreditPageShowsOnScreen) {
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
