// Page tweens: exit points, what TweenPage/DeTweenPage start, and the in/out round trip.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "game/frontend/page_tween.h"

using game::PageTween;
using game::TweenComponentDetail;
using game::TweenDirection;
using game::TweenType;

namespace {

// Tests page tweens on objects built in code, with no scene file. One test asks a detail record
// for its exit point. The fixture builds a page with a sliding, a scaling and an animated element,
// and the remaining tests call TweenPage and DeTweenPage on it, step frames at 60 per second and
// compare transforms and active flags at chosen moments.
TEST(PageTweenDirection, ExitPointsBySideAndDistance) {
    // The exit point lies 2048 units out on the chosen side, or customDirection units when the
    // custom flag is set: down with 500 gives (0, -500, 0).
    struct Case {
        TweenDirection dir;
        bool custom;
        float customD;
        engine::Vec3 expected;
    } cases[] = {
        {TweenDirection::left, false, 0, {-2048, 0, 0}}, {TweenDirection::right, false, 0, {2048, 0, 0}},
        {TweenDirection::up, false, 0, {0, 2048, 0}},    {TweenDirection::down, false, 0, {0, -2048, 0}},
        {TweenDirection::down, true, 500, {0, -500, 0}}, {TweenDirection::left, true, 2048.5f, {-2048.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        TweenComponentDetail d;
        d.tweenDirection = c.dir;
        d.useCustomDirection = c.custom;
        d.customDirection = c.custom ? c.customD : 2048.0f;
        EXPECT_EQ(d.GetDirection(), c.expected);
    }
}

struct PageTweenTest : ::testing::Test {
    engine::Engine e;
    engine::GameObject* page = nullptr;
    PageTween* pt = nullptr;
    engine::GameObject *slider = nullptr, *grower = nullptr, *anim = nullptr;

    void SetUp() override {
        page = e.createObject("Page");
        slider = e.createObject("Slider", page);
        grower = e.createObject("Grower", page);
        anim = e.createObject("Anim", page);
        anim->addComponent<engine::Animator>();
        // Starts switched off, so that enableOnTween has a visible effect.
        anim->SetActive(false);
        pt = page->addComponent<PageTween>();
        auto rec = [](engine::GameObject* g, TweenType t) {
            TweenComponentDetail d;
            d.tweenObj = g;
            d.tweenType = t;
            d.time = 0.2f;
            return d;
        };
        pt->tweeContents = {rec(slider, TweenType::moveTo), rec(grower, TweenType::scaleTo),
                            rec(anim, TweenType::animator)};
        pt->tweeContents[0].tweenDirection = TweenDirection::down;
        // Same delay as the scaling element on purpose: the round trip shows that the slider does
        // not wait for it.
        pt->tweeContents[0].outDelay = 0.3f;
        pt->tweeContents[1].outDelay = 0.3f;
        pt->tweeContents[2].enableOnTween = true;
        pt->tweeContents[2].inDelay = 0.5f;
        pt->tweeContents[2].time = 9;  // ignored by an animator element
    }
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
};

TEST_F(PageTweenTest, EmptyPageIsNotActivated) {
    pt->tweeContents.clear();
    page->SetActive(false);
    pt->TweenPage();
    EXPECT_FALSE(page->activeSelf());
}

TEST_F(PageTweenTest, OutThenInComesBackHomeAndNothingIsSwitchedOff) {
    pt->TweenPage();
    run(0.1);
    EXPECT_FALSE(anim->activeSelf()) << "switched on only after its in delay";
    run(0.5);
    EXPECT_TRUE(anim->activeSelf());
    EXPECT_TRUE(engine::Animator::boolOf(anim, "In"));

    pt->DeTweenPage();
    // At 0.15 s the slider is partway through its 0.2 s move, while the scaling element has used
    // only half of its 0.3 s delay.
    run(0.15);
    EXPECT_LT(slider->transform.localPosition.y, 0) << "a sliding element leaves at once";
    EXPECT_FLOAT_EQ(grower->transform.localScale.x, 1) << "a scaling element waits its out delay";
    // Now 0.75 s after the start, past the scaling element's end at 0.3 + 0.2 = 0.5 s.
    run(0.6);
    EXPECT_EQ(slider->transform.localPosition, (engine::Vec3{0, -2048, 0}));
    EXPECT_EQ(grower->transform.localScale, (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(engine::Animator::boolOf(anim, "In"));
    EXPECT_TRUE(anim->activeSelf() && page->activeSelf()) << "out never deactivates";

    // Switched off by hand, because the way out leaves the page active and the next check needs an
    // inactive one.
    page->SetActive(false);
    pt->TweenPage();
    EXPECT_TRUE(page->activeSelf()) << "active in the same call, before any delay";
    run(0.5);
    EXPECT_EQ(slider->transform.localPosition, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(grower->transform.localScale, (engine::Vec3{1, 1, 1}));
}

}  // namespace
