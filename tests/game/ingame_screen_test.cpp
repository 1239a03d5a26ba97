// What the real "InGame" scene shows around the ride: the completion effect template, the in-game
// controls laid out without overlaps under each steering scheme, and the direction signs drawn by
// tools/art. Runs on the shipped scenes and templates (ZV_ASSET_DIR) with the vehicle kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "game/play/game_manager.h"
#include "game/play/gear_manager.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace {

using engine::GameObject;
using engine::Rect;
using game::GameManager;
using kits::ScreenControls;

void frames(engine::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
}

// The real "InGame" scene with a rally car, on the mobile controls.
struct InGameScreen : ::testing::Test {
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

TEST_F(InGameScreen, FinishEffectBurstsAtTheCameraWithTheStarSoundAndRemovesItself) {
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
TEST_F(InGameScreen, NoTwoControlsOverlapUnderAnyScheme) {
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

TEST_F(InGameScreen, DirectionSignsPointLeftThenRight) {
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

}  // namespace
