// Bad input on the desktop: a missing font, a window shrunk to one pixel or hidden, a picture that
// cannot be drawn. Each is said in the log, and the game runs on.
#include "tests/desktop/desktop_fixture.h"

#include "engine/time/time.h"

namespace zvtest {
namespace {

// Puts the desktop app into bad conditions and judges the outcome from the engine log, the
// window's state and pixels read back. Each test opens its own app, loads the Menu scene and runs
// it on before looking. The log is reached through static calls, so a test that searches it clears
// it first, just before the step that should write the line.
class DesktopRobustness : public DesktopTest {
protected:
    bool logHas(const std::string& part) {
        for (const engine::LogLine& l : engine::Log::lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DesktopRobustness, MissingFontIsSaidAndTheGameDrawsWithoutTexts) {
    engine::DesktopOptions o = options();
    o.fontDir = (dataDir_ / "no-fonts-here").string();
    // Cleared before the app opens, because the search right after opening must find the font line
    // among those written since.
    engine::Log::clear();
    ZV_OPEN_WITH_OR_SKIP(o);
    EXPECT_TRUE(logHas("texts are not drawn")) << "the log names the missing font";
    loadScene("Menu");
    seconds(2);
    Pixels px = pixels();
    EXPECT_GT(distinctColours(px), 100u) << "the world and the buttons still draw";
    engine::Button* play = buttonFor("OnPlayAtMenu");
    ASSERT_NE(play, nullptr);
    PixelRect pr = toPixels(rectOf(play));
    // The middle half of the button each way, to keep its border out of the count: x from 100 to
    // 300 is searched from 150 to 250.
    PixelRect middle{pr.x0 + (pr.x1 - pr.x0) / 4, pr.y0 + (pr.y1 - pr.y0) / 4, pr.x1 - (pr.x1 - pr.x0) / 4,
                     pr.y1 - (pr.y1 - pr.y0) / 4};
    EXPECT_LT(countNear(px, middle, engine::Color::white(), 30), 10) << "no label";
}

TEST_F(DesktopRobustness, TinyAndHiddenWindowsKeepTheGameRunning) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(0.5);
    SDL_SetWindowSize(app_->window().sdl(), 1, 1);
    frames(10);
    engine::PixelSize s = app_->window().drawableSize();
    EXPECT_LE(s.width, 16);
    // Read after the shrink, so the difference covers just the 30 hidden frames: 30 at 1/60 s make
    // the expected 0.5.
    double t = engine::Time::unscaledTimeAsDouble();
    SDL_HideWindow(app_->window().sdl());
    frames(30);
    EXPECT_TRUE(app_->window().minimized());
    EXPECT_NEAR(engine::Time::unscaledTimeAsDouble() - t, 0.5, 0.02) << "the game runs while it is not shown";
    SDL_ShowWindow(app_->window().sdl());
    SDL_SetWindowSize(app_->window().sdl(), 1280, 720);
    frames(10);
    EXPECT_GT(distinctColours(pixels()), 100u);
}

TEST_F(DesktopRobustness, UndrawablePictureShowsAPlaceholder) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.5);
    engine::Log::clear();
    // A picture whose pixels do not match its size, on a raw image in front of everything.
    engine::GameObject* holder = engine().createObject("BrokenPictureCanvas");
    auto* canvas = holder->addComponent<engine::Canvas>();
    canvas->sortingOrder = 100;
    holder->addComponent<engine::RectTransform>();
    engine::GameObject* g = engine().createObject("Broken", holder);
    auto* rt = g->addComponent<engine::RectTransform>();
    rt->sizeDelta = {300, 300};
    auto* raw = g->addComponent<engine::RawImage>();
    auto bad = std::make_shared<engine::Picture>();
    bad->width = 64;
    bad->height = 64;
    // 64 by 64 pixels with four channels need 16384 values, so ten cannot match the size.
    bad->rgba.resize(10);
    raw->texture = bad;
    frames(3);
    EXPECT_TRUE(logHas("cannot be drawn; a placeholder shows instead"));
    Pixels px = pixels();
    PixelRect r = toPixels(rt->worldRectOnCanvas());
    // The placeholder's greys.
    int grey = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* q = px.at(x, y);
            // Red above 80, green within 7 of it, blue no lower than green: 120, 124, 130 counts,
            // 120, 124, 110 does not.
            if (q[0] > 80 && std::abs(q[0] - q[1]) < 8 && q[2] >= q[1]) ++grey;
        }
    EXPECT_GT(grey, r.area() * 3 / 4);
    frames(5);
    // Counts over all the frames since the log was cleared, so a warning on each would give about
    // eight.
    int warnings = 0;
    for (const engine::LogLine& l : engine::Log::lines())
        if (l.text.find("cannot be drawn") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "said once, not every frame";
}

}  // namespace
}  // namespace zvtest
