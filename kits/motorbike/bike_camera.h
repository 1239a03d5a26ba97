// The motorbike package's follow camera. It follows `target` from behind and above, smoothed in
// game time; Init() re-initialises it after a new target (it snaps behind it). It also carries two
// inputs for the bike it follows: a steering value (SetSteer, e.g. the tilt) and the
// backward-acceleration amount (SetBackwardAcceleration: -1 brakes fully, 0 releases, above 0
// adds throttle). Level triggers send it view changes by name: NormalView, CloseView, FarView,
// SideView, TopView. Except from the top, a look rig (`lookRig`, see kits/look_around.h) swings the
// view round the bike. The view trails the bike's heading softly, looks a little ahead with speed
// and keeps the bike in sight (kits/follow_view.h).
// Depends on engine/core, engine/time.
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/follow_view.h"

namespace kits {

enum class BikeView { Normal, Close, Far, Side, Top };

class BikeCamera : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    BikeView view = BikeView::Normal;
    float distance = 4.5f;
    float height = 1.8f;
    float smoothness = 5;
    float headingLag = 4;    // how fast the view swings round to the bike's heading, per second
    float lookAhead = 0.3f;  // seconds of the bike's speed the view looks ahead of it
    float steer = 0;                 // the steering input, -1 .. 1
    float backwardAcceleration = 0;  // -1 brakes fully .. 0 released .. 1
    engine::Ref<engine::GameObject> lookRig;

    void Init();
    void SetSteer(float value);
    void SetBackwardAcceleration(float value);
    void NormalView() { setView(BikeView::Normal); }
    void CloseView() { setView(BikeView::Close); }
    void FarView() { setView(BikeView::Far); }
    void SideView() { setView(BikeView::Side); }
    void TopView() { setView(BikeView::Top); }

    // The camera whose target is this object (or, when none is, the first active one).
    static BikeCamera* forTarget(const engine::GameObject* bike);

    void LateUpdate() override;

private:
    void setView(BikeView v) { view = v; }
    bool snap_ = true;
    FollowView follow_;
};

}  // namespace kits
