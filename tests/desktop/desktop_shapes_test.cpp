// Windows of every shape: the world and the UI are drawn only inside the canvas rect, the rest
// of the window is a plain letterbox, so pages moved off the canvas (the hidden top bar and
// settings panel, the in-game pages) stay out of sight, and the 3D view has the canvas's shape.
#include "tests/desktop/desktop_fixture.h"

namespace zvtest {
namespace {

class DesktopShapes : public DesktopTest {
protected:
    struct Shape {
        int width, height;
    };

    // Pixels outside the canvas rect that are not the letterbox colour.
    static int strayPixels(const Pixels& p, const PixelRect& canvas) {
        const engine::Color bar = engine::DesktopApp::kLetterbox;
        int outside = 0;
        for (const PixelRect& r : {PixelRect{0, 0, p.width, canvas.y0}, PixelRect{0, canvas.y1, p.width, p.height},
                                   PixelRect{0, canvas.y0, canvas.x0, canvas.y1}, PixelRect{canvas.x1, canvas.y0, p.width, canvas.y1}})
            outside += r.area() - countNear(p, r, bar, 2);
        return outside;
    }
    // The canvas rect in the fixture's top-left pixel rects.
    PixelRect canvasRect() const { return toPixels({0, 0, 1920, 1080}); }
};

TEST_F(DesktopShapes, NothingIsDrawnOutsideTheCanvasAtAnyWindowShape) {
    const Shape shapes[] = {{720, 1280}, {800, 600}, {2560, 1080}, {1280, 720}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::DesktopOptions o = options();
        o.width = s.width;
        o.height = s.height;
        ZV_OPEN_WITH_OR_SKIP(o);
        ASSERT_EQ(app_->window().drawableSize().width, s.width) << "the screen must hold the window";
        ASSERT_EQ(app_->window().drawableSize().height, s.height);
        const PixelRect c = canvasRect();
        EXPECT_TRUE(c.x1 - c.x0 == s.width || c.y1 - c.y0 == s.height) << "the canvas fills one side";

        // The menu: its top bar and settings panel wait off the canvas.
        loadScene("Menu");
        seconds(2.5);
        Pixels menu = pixels();
        EXPECT_EQ(strayPixels(menu, c), 0) << "the menu draws outside the canvas";
        EXPECT_GT(meanLuma(menu, canvasRect()), 30) << "the menu itself shows";

        // A level: the world is letterboxed with the UI; the in-game pages wait off the canvas.
        prefs().setInt("Level", 6);
        prefs().setInt("CarMode", 1);
        loadScene("InGame");
        seconds(2);
        Pixels level = pixels();
        EXPECT_EQ(strayPixels(level, c), 0) << "the level draws outside the canvas";
        // The sky reaches the canvas's top edge and the road its bottom edge: the view is the canvas.
        EXPECT_GT(meanLuma(level, {c.x0, c.y0, c.x1, c.y0 + 3}), 60) << "sky along the canvas top";
        EXPECT_GT(meanLuma(level, {c.x0 + (c.x1 - c.x0) / 3, c.y1 - 3, c.x1 - (c.x1 - c.x0) / 3, c.y1}), 15)
            << "the world along the canvas bottom";
        app_.reset();
    }
}

}  // namespace
}  // namespace zvtest
