// PageTween: brings a page of UI elements in and out; each element's animation (slide, grow, or
// its animator's "In" flag), delay and exit side are data of the page. Also the three small
// stand-alone panel animations.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/tween/ease.h"
#include "engine/ui/ui.h"

namespace game {

enum class TweenType : int { moveTo = 0, scaleTo = 1, animator = 2 };
enum class TweenDirection : int { left = 0, right = 1, up = 2, down = 3 };

struct TweenComponentDetail {
    engine::Ref<engine::GameObject> tweenObj;
    TweenType tweenType = TweenType::moveTo;
    TweenDirection tweenDirection = TweenDirection::left;
    bool enableOnTween = false;
    float inDelay = 0;
    float outDelay = 0;
    float time = 0;
    bool useCustomDirection = false;
    float customDirection = 2048.0f;
    int defaultDirection = 2048;

    void OnTween() const;
    void OnDeTween() const;
    engine::Vec3 GetDirection() const;
};

// The front end's circular ease-in, spring and linear curves.
constexpr engine::EaseType kEaseInCirc = engine::EaseType::easeInCirc;
constexpr engine::EaseType kSpring = engine::EaseType::spring;
constexpr engine::EaseType kLinear = engine::EaseType::linear;

class PageTween : public engine::Behaviour {
public:
    std::vector<TweenComponentDetail> tweeContents;

    void TweenPage();
    void DeTweenPage();
    engine::Routine EnableTweenObj(engine::Ref<engine::GameObject> tweenObj, float inDelay);
};

class PanelTween : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> scan;
    engine::Ref<engine::Button> MoveTo;
    void Start() override;
};

class PanelTween1 : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> movebutton, playmenu, storemenu, Optionmenu;
    void Update() override;
    void MoveToExample();
    void play();
    void StoreButt();
    void optionButt();
    void backbutt();
};

class PanelTween2 : public engine::Behaviour {
public:
    engine::Ref<engine::Button> MoveTo;
    void Start() override;
};

}  // namespace game
