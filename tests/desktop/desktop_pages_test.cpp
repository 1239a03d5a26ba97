// What the window draws when pages meet: one result page at a time in a level, the quit question
// above the promotion panels, and the stand-in full-screen ads.
#include "tests/desktop/desktop_fixture.h"

#include "engine/render/window.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"

namespace zvtest {
namespace {

class DesktopPages : public DesktopTest {
protected:
    // ZV_DESKTOP_DUMP=DIR keeps the frames a test judges, to look at.
    static void dump(const Pixels& p, const std::string& name) {
        const char* dir = std::getenv("ZV_DESKTOP_DUMP");
        std::string error;
        if (dir && *dir) engine::Window::writePng(std::string(dir) + "/" + name + ".png", p.rgba, p.width, p.height, error);
    }
    // Share of the region's pixels that changed visibly between two frames.
    static double changed(const Pixels& a, const Pixels& b, PixelRect r) {
        int n = 0, moved = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x, ++n) {
                const std::uint8_t *p = a.at(x, y), *q = b.at(x, y);
                int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
                if (d > 12) ++moved;
            }
        return n ? static_cast<double>(moved) / n : 0;
    }
    static bool onCanvas(engine::GameObject* g) {
        const auto* rt = g ? g->getComponent<engine::RectTransform>() : nullptr;
        if (!rt || !g->activeInHierarchy()) return false;
        engine::Rect r = rt->worldRectOnCanvas();
        return r.x < 1920 && r.x + r.width > 0 && r.y < 1080 && r.y + r.height > 0;
    }
    void clickButton(const std::string& op) {
        engine::Button* b = buttonFor(op);
        ASSERT_NE(b, nullptr) << op;
        engine::Rect r = rectOf(b);
        click(windowPoint({r.x + r.width / 2, r.y + r.height / 2}));
    }
};

// The time runs out while the crash offer is up: nothing is drawn under or over the offer, and
// declining it brings the level-failed page alone.
TEST_F(DesktopPages, ATimeOutUnderTheCrashOfferDrawsNoSecondPage) {
    ZV_OPEN_OR_SKIP();
    prefs().setInt("Level", 2);
    prefs().setInt("CarMode", 1);
    loadScene("InGame");
    seconds(1.5);
    game::GameManager* gm = game::GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    game::GameData::SetCanSavePlayerTo("true");
    gm->levelTime = 6;  // runs out two seconds after the offer is in
    gm->LevelFailedByCrash();
    seconds(3.3);
    ASSERT_TRUE(onCanvas(gm->saveMeCrash.get()));
    Pixels offer = pixels();
    dump(offer, "crash_offer");
    seconds(3);
    EXPECT_EQ(text("GameManager.timerText.text"), "00:00");
    Pixels later = pixels();
    dump(later, "crash_offer_after_time_out");
    EXPECT_FALSE(gm->isPageThere);
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get())) << "the time-out's offer came in under the crash offer";
    const PixelRect panel = toPixels(rectOf(gm->saveMeCrash->getComponent<engine::RectTransform>()));
    ASSERT_GT(panel.area(), 0);
    EXPECT_LT(changed(offer, later, panel), 0.001) << "the crash offer no longer looks as it did";

    clickButton("OnCancleSaveMeCrash");
    seconds(1.5);
    Pixels failed = pixels();
    dump(failed, "level_failed");
    EXPECT_EQ(gm->currentPage, "LevelFailed");
    EXPECT_TRUE(onCanvas(gm->levelFailedObj.get()));
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get()));
    EXPECT_FALSE(onCanvas(gm->saveMeCrash.get()));
    seconds(3);
    EXPECT_FALSE(onCanvas(gm->saveMePanel.get())) << "the time-out's offer came after the ride had ended";
    EXPECT_LT(changed(failed, pixels(), toPixels(rectOf(gm->levelFailedObj->getComponent<engine::RectTransform>()))), 0.001);
}

}  // namespace
}  // namespace zvtest
