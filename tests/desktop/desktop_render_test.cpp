// The window draws the game: the menu and a level give full frames whose texts and controls sit
// where the canvas puts them, buttons show their states, and a crash's particles and the boost
// flame show.
#include "tests/desktop/desktop_fixture.h"

#include "engine/core/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/surface_textures.h"
#include "engine/time/time.h"
#include "game/play/ghost_recording.h"
#include "game/play/ghost_run.h"
#include "kits/effects/particles.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

namespace zvtest {
namespace {

class DesktopRender : public DesktopTest {
protected:
    void playLevel(int level, int carMode, double settle) {
        prefs().setInt("Level", level);
        prefs().setInt("CarMode", carMode);
        loadScene("InGame");
        seconds(settle);
    }
    // What the particles add to the screen at this moment: the frame drawn with them and again
    // without, time frozen in between so only the switch differs.
    struct ParticleDiff {
        int width = 0, height = 0;  // of the frame
        int changed = 0;            // pixels
        double lumaOn = 0, lumaOff = 0;
        PixelRect box;              // round the changed pixels
        double cx = 0, cy = 0;      // their centroid
        int fullRows = 0;           // rows with at least 12 of them
    };
    ParticleDiff particlesOnScreen() {
        engine::Time::setTimeScale(0);
        frames(2);
        Pixels on = pixels();
        kits::Effects::enabled = false;
        frames(2);
        Pixels off = pixels();
        kits::Effects::enabled = true;
        engine::Time::setTimeScale(1);
        ParticleDiff d;
        d.width = on.width;
        d.height = on.height;
        d.box = {on.width, on.height, 0, 0};
        for (int y = 0; y < on.height; ++y) {
            int inRow = 0;
            for (int x = 0; x < on.width; ++x) {
                const std::uint8_t *a = on.at(x, y), *b = off.at(x, y);
                if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 45) continue;
                ++d.changed;
                ++inRow;
                d.lumaOn += a[0] + a[1] + a[2];
                d.lumaOff += b[0] + b[1] + b[2];
                d.cx += x;
                d.cy += y;
                d.box = {std::min(d.box.x0, x), std::min(d.box.y0, y), std::max(d.box.x1, x + 1), std::max(d.box.y1, y + 1)};
            }
            if (inRow >= 12) ++d.fullRows;
        }
        if (d.changed > 0) {
            d.cx /= d.changed;
            d.cy /= d.changed;
        }
        return d;
    }
};

// The bounding box of pixels near a colour inside a region.
PixelRect boxOf(const Pixels& p, PixelRect r, engine::Color c, int tolerance, int& count) {
    PixelRect b{r.x1, r.y1, r.x0, r.y0};
    count = 0;
    const int cr = static_cast<int>(c.r * 255 + 0.5f), cg = static_cast<int>(c.g * 255 + 0.5f), cb = static_cast<int>(c.b * 255 + 0.5f);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* q = p.at(x, y);
            if (std::abs(q[0] - cr) > tolerance || std::abs(q[1] - cg) > tolerance || std::abs(q[2] - cb) > tolerance) continue;
            ++count;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x + 1);
            b.y1 = std::max(b.y1, y + 1);
        }
    return b;
}

TEST_F(DesktopRender, MenuShowsItsTitleAndButtonsWhereTheCanvasPutsThem) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(2.5);
    Pixels px = pixels();
    ASSERT_EQ(px.width, 1280);
    EXPECT_GT(distinctColours(px), 200u) << "a menu frame has sky, a car and buttons";

    // The title: its yellow letters fill part of its rect and nothing of that yellow lies outside
    // it in the upper half of the screen.
    engine::Text* title = textShowing("ZEVRANDO STUNT RIDER");
    ASSERT_NE(title, nullptr);
    PixelRect titleRect = toPixels(rectOf(title));
    int inside = 0;
    PixelRect upper{0, 0, px.width, px.height / 2};
    PixelRect letters = boxOf(px, upper, title->color, 40, inside);
    EXPECT_GT(inside, titleRect.area() / 20) << "the title's letters are drawn";
    EXPECT_GE(letters.x0, titleRect.x0 - 2);
    EXPECT_LE(letters.x1, titleRect.x1 + 2);
    EXPECT_GE(letters.y0, titleRect.y0 - 2);
    EXPECT_LE(letters.y1, titleRect.y1 + 2);
    // Centred text: as much margin left as right.
    EXPECT_NEAR(letters.x0 - titleRect.x0, titleRect.x1 - letters.x1, 12);

    // The play button: mostly its own green, with its white label in the middle.
    engine::Button* play = buttonFor("OnPlayAtMenu");
    ASSERT_NE(play, nullptr);
    PixelRect pr = toPixels(rectOf(play));
    auto* img = play->getComponent<engine::Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_GT(countNear(px, pr, img->color, 48), pr.area() / 3);
    PixelRect middle{pr.x0 + (pr.x1 - pr.x0) / 4, pr.y0 + (pr.y1 - pr.y0) / 4, pr.x1 - (pr.x1 - pr.x0) / 4,
                     pr.y1 - (pr.y1 - pr.y0) / 4};
    EXPECT_GT(countNear(px, middle, engine::Color::white(), 40), 100) << "PLAY is written on it";
}

TEST_F(DesktopRender, LevelShowsSkyRoadCarAndControls) {
    ZV_OPEN_OR_SKIP();
    playLevel(2, 1, 2);
    Pixels px = pixels();
    EXPECT_GT(distinctColours(px), 300u);
    ASSERT_NE(engine::Camera::main(), nullptr);

    // The sky of the level's sky material above, between its horizon and top colours.
    const engine::SkyMaterial& sky = engine::RenderSettings::skybox;
    PixelRect skyStrip = toPixels({760, 860, 400, 60});
    double r = 0, g = 0, b = 0;
    for (int y = skyStrip.y0; y < skyStrip.y1; ++y)
        for (int x = skyStrip.x0; x < skyStrip.x1; ++x) {
            r += px.at(x, y)[0];
            g += px.at(x, y)[1];
            b += px.at(x, y)[2];
        }
    double n = skyStrip.area();
    auto between = [](double v, float a, float c) {
        double lo = std::min(a, c) * 255 - 25, hi = std::max(a, c) * 255 + 25;
        return v >= lo && v <= hi;
    };
    EXPECT_TRUE(between(r / n, sky.topColor.r, sky.horizonColor.r)) << r / n;
    EXPECT_TRUE(between(g / n, sky.topColor.g, sky.horizonColor.g)) << g / n;
    EXPECT_TRUE(between(b / n, sky.topColor.b, sky.horizonColor.b)) << b / n;

    // Grey asphalt below the car, darker than the sky.
    PixelRect road = toPixels({560, 120, 240, 120});
    int grey = 0;
    for (int y = road.y0; y < road.y1; ++y)
        for (int x = road.x0; x < road.x1; ++x) {
            const std::uint8_t* q = px.at(x, y);
            if (std::abs(q[0] - q[1]) < 30 && std::abs(q[1] - q[2]) < 30 && q[0] < 150) ++grey;
        }
    EXPECT_GT(grey, road.area() / 2) << "road under the camera";
    EXPECT_LT(meanLuma(px, road), meanLuma(px, skyStrip));

    // The gas pedal: its colour with "GAS" on it.
    kits::DriveButton* gas = nullptr;
    for (kits::DriveButton* d : engine().findObjectsOfType<kits::DriveButton>())
        if (d->control == kits::DriveControl::Gas) gas = d;
    ASSERT_NE(gas, nullptr);
    PixelRect gr = toPixels(rectOf(gas));
    auto* img = gas->getComponent<engine::Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_GT(countNear(px, gr, img->color, 40), gr.area() / 2);
    EXPECT_GT(countNear(px, gr, engine::Color::white(), 40), 60);
}

// A car driven into a crate: the wreck's fire and smoke are on screen around the car, brighter
// than what they cover, and gone from the same frozen moment with the particles switched off.
TEST_F(DesktopRender, CrashParticlesAreDrawnOnlyWithEffectsOn) {
    ZV_OPEN_OR_SKIP();
    playLevel(4, 1, 1);
    engine::GameObject* crate = nullptr;
    for (engine::GameObject* g : engine().findGameObjectsWithTag("Obstacle"))
        if (!crate && g->activeInHierarchy()) crate = g;
    ASSERT_NE(crate, nullptr);
    kits::PlayerLocator::place(kits::PlayerLocator::player(), crate->transform.position(), crate->transform.rotation());
    seconds(0.3);
    ASSERT_EQ(kits::Effects::crashBursts, 1);
    const ParticleDiff d = particlesOnScreen();
    const int width = d.width, height = d.height;
    EXPECT_GT(d.changed, width * height / 250) << "the burst covers a patch of the screen";
    EXPECT_GT(d.lumaOn, d.lumaOff) << "fire glows over the road";
    int cx = (d.box.x0 + d.box.x1) / 2, cy = (d.box.y0 + d.box.y1) / 2;
    EXPECT_GT(cx, width / 4);
    EXPECT_LT(cx, width * 3 / 4);
    EXPECT_GT(cy, height / 6);
    EXPECT_LT(cy, height * 5 / 6);
}

// Boost at speed from the chase camera: the flame is a bright streak from the exhaust at the
// middle of the car's back down towards the camera, not a spark the size of a tail light.
TEST_F(DesktopRender, BoostFlameStreamsFromTheExhaustTowardsTheCamera) {
    ZV_OPEN_OR_SKIP();
    playLevel(1, 1, 1);
    kits::ScreenControls::hold(kits::DriveControl::Gas, 1);
    seconds(2.5);
    kits::ScreenControls::hold(kits::DriveControl::Boost, 1);
    seconds(0.6);
    const ParticleDiff d = particlesOnScreen();
    kits::ScreenControls::reset();
    ASSERT_GT(kits::Effects::flamePuffs, 50);
    const int width = d.width, height = d.height;
    EXPECT_GT(d.changed, width * height / 200) << "the flame covers a patch of the screen";
    EXPECT_GT(d.lumaOn, d.lumaOff * 1.3) << "it glows over the road";
    // (A star taken on the way may still sparkle elsewhere: the flame is most of what changed.)
    EXPECT_GT(d.fullRows, height / 8) << "a streak, not a dot";
    EXPECT_NEAR(d.cx, width / 2, width / 12) << "behind the middle of the car";
    EXPECT_GT(d.cy, height * 0.55) << "from the car's back, low on the screen";
}

// Mean luma step between neighbouring pixels: about 0 on a flat colour, more on a grain.
double neighbourStep(const Pixels& p, PixelRect r) {
    double s = 0;
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0 + 1; x < r.x1; ++x) {
            const std::uint8_t *a = p.at(x - 1, y), *b = p.at(x, y);
            s += std::fabs((0.3 * a[0] + 0.59 * a[1] + 0.11 * a[2]) - (0.3 * b[0] + 0.59 * b[1] + 0.11 * b[2]));
            ++n;
        }
    return n ? s / n : 0;
}

TEST_F(DesktopRender, LevelSurfacesAreTexturedAndSceneryStandsAround) {
    ZV_OPEN_OR_SKIP();
    playLevel(2, 1, 2);
    Pixels px = pixels();
    // The asphalt beside the car has grain (it was one flat grey).
    PixelRect road = toPixels({560, 120, 240, 120});
    EXPECT_GT(neighbourStep(px, road), 1.1) << "asphalt grain (a flat grey steps about 0.5)";
    // Above the horizon, beside the controls, where there was only sky: hills, mountains, trees.
    // The sky changes little along a row; outlines against it change a lot.
    PixelRect band = toPixels({0, 720, 1500, 130});
    int rowsWithOutlines = 0;
    for (int y = band.y0; y < band.y1; ++y) {
        double lo = 255, hi = 0;
        for (int x = band.x0; x < band.x1; ++x) {
            const std::uint8_t* q = px.at(x, y);
            double l = 0.3 * q[0] + 0.59 * q[1] + 0.11 * q[2];
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
        if (hi - lo > 30) ++rowsWithOutlines;
    }
    EXPECT_GT(rowsWithOutlines, (band.y1 - band.y0) / 2) << "scenery on the horizon";
}

// The smaller levels of the surface textures are made on the CPU: each texel the mean of the four
// it covers, within its own layer, down to one texel per layer.
TEST_F(DesktopRender, SurfaceMipLevelsAverageTheirSquaresLayerByLayer) {
    const int size = 4, layers = 2;
    std::vector<std::uint8_t> level(static_cast<std::size_t>(size) * size * 4 * layers);
    for (std::size_t i = 0; i < level.size(); ++i) {
        const std::size_t texel = i / 4 % (size * size), layer = i / 4 / (size * size);
        level[i] = static_cast<std::uint8_t>(layer * 128 + texel * 5 + i % 4);
    }
    std::vector<std::uint8_t> half = engine::halveLayers(level, size, layers);
    ASSERT_EQ(half.size(), 2u * 2 * 4 * layers);
    // Layer 1, texel (1, 0) covers texels 2, 3, 6 and 7 of its layer: mean 4.5 * 5 = 22.5.
    EXPECT_EQ(half[(4 + 1) * 4 + 0], 128 + 23);
    EXPECT_EQ(half[(4 + 1) * 4 + 3], 128 + 23 + 3);
    std::vector<std::uint8_t> one = engine::halveLayers(half, 2, layers);
    ASSERT_EQ(one.size(), 4u * layers);
    // Mean of all 16 texels: 7.5 * 5 = 37.5, rounded at each level.
    EXPECT_NEAR(one[0], 38, 1);
    EXPECT_NEAR(one[4], 128 + 38, 1);
    // A whole generated layer keeps its mean colour, so the distance shows the same ground.
    const int n = engine::kSurfaceTextureSize;
    std::vector<std::uint8_t> grass = engine::generateSurfaceLayer(engine::TextureLayer::Grass, n);
    double mean = 0;
    for (std::size_t i = 1; i < grass.size(); i += 4) mean += grass[i];
    mean /= static_cast<double>(n) * n;
    for (int s = n; s > 1; s /= 2) grass = engine::halveLayers(grass, s, 1);
    EXPECT_NEAR(grass[1], mean, 2.0);
}

TEST_F(DesktopRender, ButtonsShowHoverPressedAndDisabledStates) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(2.5);
    engine::Button* settings = buttonFor("OnSettingOpen");
    ASSERT_NE(settings, nullptr);
    PixelRect r = toPixels(rectOf(settings));
    // Away from the label, on the button's face.
    PixelRect face{r.x0 + 8, r.y0 + (r.y1 - r.y0) / 5, r.x0 + (r.x1 - r.x0) / 6, r.y1 - (r.y1 - r.y0) / 3};
    double normal = meanLuma(pixels(), face);
    engine::Vec2 c = rectOf(settings).center();
    pushMouse(SDL_MOUSEMOTION, windowPoint(c));
    frames(2);
    double hovered = meanLuma(pixels(), face);
    pushMouse(SDL_MOUSEBUTTONDOWN, windowPoint(c));
    frames(2);
    double pressed = meanLuma(pixels(), face);
    EXPECT_GT(hovered, normal + 8);
    EXPECT_LT(pressed, normal - 15);
    // Let go outside the button: no click.
    pushMouse(SDL_MOUSEMOTION, {5, 5});
    mouseUp({5, 5});
    frames(30);
    EXPECT_EQ(text("Menu.currentPage"), "Menu");

    settings->interactable = false;
    frames(2);
    double disabled = meanLuma(pixels(), face);
    EXPECT_LT(disabled, normal - 15);
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

// The racing ghost is drawn see-through: where it stands, the frame is a blend of what lies
// behind it and of the same ghost drawn solid.
TEST_F(DesktopRender, GhostIsDrawnTranslucent) {
    ZV_OPEN_OR_SKIP();
    game::GhostRecording run;
    run.level = 2;
    run.vehicleClass = 1;
    run.vehicle = 1;
    for (int i = 0; i <= 60 * 30; ++i) run.add(i / 30.0, {0, 0, 0}, {}, {}, false);
    prefs().setInt("Level", 2);
    prefs().setInt("CarMode", 1);
    prefs().setBlob(game::GhostRun::ghostKey(2, 1), run.encode());
    loadScene("InGame");
    seconds(2.5);
    game::GhostRun* ghosts = game::GhostRun::instance.get();
    ASSERT_NE(ghosts, nullptr);
    engine::GameObject* ghost = ghosts->ghost.get();
    ASSERT_NE(ghost, nullptr) << "the stored ghost rides";
    // Held where the camera looks, a few metres ahead of it.
    ghosts->setEnabled(false);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const engine::Quat look = cam->transform().rotation();
    ghost->transform.localPosition = cam->transform().position() + look * engine::Vec3{0, -0.9f, 5.5f};
    ghost->transform.localRotation = look * engine::Quat::angleAxis(90, {0, 1, 0});
    frames(3);
    const Pixels shown = pixels();
    ghost->SetActive(false);
    frames(1);
    const Pixels behind = pixels();
    ghost->SetActive(true);
    std::vector<engine::MeshRenderer*> parts;
    for (engine::MeshRenderer* m : engine().findObjectsOfType<engine::MeshRenderer>()) {
        engine::Transform* t = &m->gameObject()->transform;
        while (t->parent()) t = t->parent();
        if (t == &ghost->transform) parts.push_back(m);
    }
    ASSERT_FALSE(parts.empty());
    for (engine::MeshRenderer* m : parts) {
        EXPECT_LT(m->color.a, 0.6f);
        m->color.a = 1;
    }
    frames(1);
    const Pixels solid = pixels();

    // Over the pixels the solid ghost changes, how far the see-through one goes from the
    // background toward it.
    double along = 0, span = 0;
    int covered = 0;
    for (int y = 0; y < solid.height; ++y)
        for (int x = 0; x < solid.width; ++x) {
            double d2 = 0, dot = 0;
            for (int c = 0; c < 3; ++c) {
                const double d = solid.at(x, y)[c] - behind.at(x, y)[c];
                d2 += d * d;
                dot += (shown.at(x, y)[c] - behind.at(x, y)[c]) * d;
            }
            if (d2 < 60 * 60) continue;
            ++covered;
            along += dot;
            span += d2;
        }
    ASSERT_GT(covered, 2000) << "the ghost is on screen";
    const double alpha = along / span;
    EXPECT_GT(alpha, 0.2) << "the ghost shows";
    EXPECT_LT(alpha, 0.7) << "what lies behind the ghost shows through it";
}

}  // namespace
}  // namespace zvtest
