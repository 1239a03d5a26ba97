// Desktop input (see desktop_input.h).
#include "app/desktop_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "app/desktop_services.h"
#include "engine/input/input.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_hit.h"
#include "kits/motorbike/touch_drag_area.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace engine {

namespace {

constexpr float kDragThreshold = 14;  // canvas units before a press on a button becomes a scroll

// The nearest object from the hit target upwards with a component taking `op`.
// The pedal under the pointer: on the hit element or one of its parents.
kits::DriveButton* pedalAt(Component* target) {
    // The climb stops at the first pedal that is enabled and not being destroyed, so a hit on a
    // label or icon inside a pedal still finds it. A null target ends the loop before it starts.
    for (GameObject* g = target ? target->gameObject() : nullptr; g; g = g->parent())
        for (const auto& c : g->components())
            if (auto* b = dynamic_cast<kits::DriveButton*>(c.get()); b && b->enabled && !b->isDestroying()) return b;
    return nullptr;
}

// Names other than the four letters come back unchanged, so "up" stays "up" and "space" stays
// "space". Callers can pass any key name through it.
std::string arrowFor(const std::string& key) {
    if (key == "w") return "up";
    if (key == "a") return "left";
    if (key == "s") return "down";
    if (key == "d") return "right";
    return key;
}

kits::DriveControl control(int c) { return static_cast<kits::DriveControl>(c); }

}  // namespace

// Handlers outside the frame mostly just queue; the hook runs process(), which does the UI work
// during the engine's input phase. `screens` may be null, and each use checks for that.
void DesktopInput::attach(Engine& e, ServiceScreens* screens) {
    engine_ = &e;
    screens_ = screens;
    e.addHook(Phase::Input, "desktop-input", [this] { process(); });
}

// Letting go comes first, while the engine is still attached, because it sends key releases and
// calls OnRelease on a held pedal. After forgetEngine() the hook is left alone, since engine_ is
// null by then.
void DesktopInput::detach() {
    releaseAll();
    if (engine_) engine_->removeHooks("desktop-input");
    engine_ = nullptr;
}

void DesktopInput::handle(const SDL_Event& ev, const CanvasMapping& map, float ratio, Actions& actions) {
    // Window points count down from the top, while the mapping wants drawable pixels counted up
    // from the bottom. With ratio 2 and a height of 1600, a y of 100 becomes 1600 - 200 = 1400.
    auto toCanvas = [&](float wx, float wy) {
        return map.toCanvas({wx * ratio, static_cast<float>(map.height) - wy * ratio});
    };
    switch (ev.type) {
        case SDL_MOUSEMOTION: {
            // SDL can make up mouse events from touches. The finger cases below handle those
            // touches already, so letting these through would press everything twice.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = toCanvas(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            pointer_ = p;
            pointerMoved_ = true;
            Input::setMouse(p, -1, false);
            queue_.push_back({PointerKind::Move, p, true, {}});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            bool isDown = ev.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = toCanvas(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            pointer_ = p;
            // Each button other than left and right shares index 2, which keeps `b` inside the
            // three-element arrays below.
            int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            bool overScreen = screens_ && screens_->modal();
            // A click shorter than a frame still reaches the game's mouse state: a release that
            // comes before any frame saw the press waits for the next frame (see process()).
            if (isDown && !overScreen) {
                Input::setMouse(p, b, true);
                mouseDownUnseen_[b] = true;
            } else if (!isDown) {
                // Releases are not held back by a modal screen, so a button pressed before the
                // screen appeared does not stay down in the game's mouse state.
                if (mouseDownUnseen_[b]) mouseUpPending_[b] = true;
                else Input::setMouse(p, b, false);
            }
            // The UI reacts to the left button only. The event is queued even under a modal
            // screen, because down() offers it to the screens first.
            if (b == 0) queue_.push_back({isDown ? PointerKind::Down : PointerKind::Up, p, true, {}});
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            float dx = static_cast<float>(ev.wheel.x), dy = static_cast<float>(ev.wheel.y);
            // SDL marks reversed scrolling with this flag and leaves the values reversed; negating
            // both axes gives the usual direction back.
            if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            // The wheel acts at the last known pointer position.
            queue_.push_back({PointerKind::Wheel, pointer_, true, {dx, dy}});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions arrive as fractions of the window, so they are scaled by the
            // drawable size directly and `ratio` plays no part: 0.25 of a width of 2000 is 500.
            float wx = ev.tfinger.x * static_cast<float>(map.width), wy = ev.tfinger.y * static_cast<float>(map.height);
            Vec2 p = map.toCanvas({wx, static_cast<float>(map.height) - wy});
            long long id = static_cast<long long>(ev.tfinger.fingerId);
            auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
            if (ev.type == SDL_FINGERDOWN) {
                if (it == fingers_.end()) fingers_.push_back({id, p, {}, static_cast<int>(TouchPhase::Began)});
                // One finger at a time acts as the UI pointer; further fingers only reach the game
                // as touches. When the primary finger lifts, a finger already down does not take
                // over; the next one to go down does.
                if (primaryFinger_ < 0) {
                    primaryFinger_ = id;
                    queue_.push_back({PointerKind::Down, p, false, {}});
                }
            } else if (it != fingers_.end()) {
                // Several motions can arrive between two frames, so the delta adds up until
                // beforeFrame() hands it over and zeroes it: moves of 3 and 4 units give 7.
                it->delta = it->delta + (p - it->pos);
                it->pos = p;
                // A motion before the next frame leaves Began in place, so the game does not miss
                // the start of the touch. A lift replaces whatever phase was there.
                if (ev.type == SDL_FINGERUP) it->phase = static_cast<int>(TouchPhase::Ended);
                else if (it->phase != static_cast<int>(TouchPhase::Began)) it->phase = static_cast<int>(TouchPhase::Moved);
                if (id == primaryFinger_) {
                    queue_.push_back({ev.type == SDL_FINGERUP ? PointerKind::Up : PointerKind::Move, p, false, {}});
                    if (ev.type == SDL_FINGERUP) primaryFinger_ = -1;
                }
            }
            pointer_ = p;
            break;
        }
        // The order matters: service screens get Escape first, then the menus may take the key,
        // and only what is left goes to the game. Repeats get as far as menuKey(), where a held
        // arrow keeps moving the focus, but never reach keyDown().
        case SDL_KEYDOWN: {
            std::string name = engineKeyName(ev.key.keysym.scancode);
            if (name.empty()) break;
            const bool repeat = ev.key.repeat != 0;
            if (!repeat && name == "f11") actions.toggleFullscreen = true;
            if (!repeat && name == "escape" && screens_ && screens_->back()) break;
            if (menuKey(name, (ev.key.keysym.mod & KMOD_SHIFT) != 0, repeat)) break;
            if (repeat || (screens_ && screens_->modal())) break;
            keyDown(name, arrowFor(name));
            break;
        }
        case SDL_KEYUP: {
            std::string name = engineKeyName(ev.key.keysym.scancode);
            // No modal or menu check is needed here, because keyUp() ignores a key that never went
            // through keyDown(). A key held when a screen opens is thus still released.
            if (!name.empty()) keyUp(name);
            break;
        }
        default: break;
    }
}

bool DesktopInput::menuKey(const std::string& name, bool shift, bool repeat) {
    // Other keys return false here, but handle() then drops them because a screen is modal, so
    // they do not reach the game either.
    if (screens_ && screens_->modal()) {
        // A service screen on top: Enter and Space are its button (closing an ad that may close).
        if (name != "return" && name != "space") return false;
        // A repeat is swallowed without confirming, so holding Enter does not confirm again and
        // again.
        if (!repeat) screens_->confirm();
        return true;
    }
    if (name == "tab") {
        focusQueue_.push_back(shift ? FocusAction::Previous : FocusAction::Next);
        return true;
    }
    if (name == "return") {
        if (!repeat) focusQueue_.push_back(FocusAction::Press);
        return true;
    }
    const std::string arrow = arrowFor(name);
    const bool isArrow = arrow == "up" || arrow == "down" || arrow == "left" || arrow == "right";
    // Returning false passes the key on to the game. W, A, S and D count as arrows here too, so
    // they move the focus in menus and drive in play.
    if ((!isArrow && name != "space") || drivingControlsShown()) return false;
    if (name == "space") {
        if (!repeat) focusQueue_.push_back(FocusAction::Press);
    } else {
        focusQueue_.push_back(arrow == "up" ? FocusAction::Up : arrow == "down" ? FocusAction::Down
                              : arrow == "left" ? FocusAction::Left : FocusAction::Right);
    }
    return true;
}

// Being active is not enough: the topmost UI target at the control's centre must be the control
// itself or one of its children. If a pause panel covers the pedals, the hit belongs to the panel,
// the climb never meets the pedal, and the keys work the menu.
bool DesktopInput::drivingControlsShown() const {
    if (!engine_) return false;
    for (kits::DriveButton* d : engine_->findObjectsOfType<kits::DriveButton>()) {
        if (!d->isActiveAndEnabled()) continue;
        auto* rt = d->getComponent<RectTransform>();
        if (!rt) continue;
        Component* top = UiHit::topTargetAt(*engine_, rt->worldRectOnCanvas().center());
        for (GameObject* g = top ? top->gameObject() : nullptr; g; g = g->parent())
            if (g == d->gameObject()) return true;
    }
    return false;
}

// Several physical keys can hold one engine key, and only the first sends a key-down. With W and
// then Up pressed, "up" goes down once; letting W go leaves Up holding it, and the key-up is sent
// when Up goes too.
void DesktopInput::keyDown(const std::string& physical, const std::string& name) {
    physicalToName_[physical] = name;
    auto& h = holders_[name];
    if (h.empty()) Input::queueKeyDown(name);
    h.insert(physical);
}

void DesktopInput::keyUp(const std::string& physical) {
    auto it = physicalToName_.find(physical);
    if (it == physicalToName_.end()) return;
    // The name recorded at key-down is used, so the release always matches the press. It is copied
    // because the next line erases the entry it lives in.
    std::string name = it->second;
    physicalToName_.erase(it);
    auto& h = holders_[name];
    h.erase(physical);
    if (h.empty()) Input::queueKeyUp(name);
}

void DesktopInput::releaseAll() {
    for (auto& [name, h] : holders_)
        if (!h.empty()) Input::queueKeyUp(name);
    holders_.clear();
    // With the map empty, the real key-up that may arrive later finds no entry and is ignored, so
    // no second release is sent.
    physicalToName_.clear();
    // The loop runs over a copy because releaseControl() erases from heldControls_, which would
    // invalidate the iterator.
    for (int c : std::set<int>(heldControls_)) releaseControl(c);
    if (kits::DriveButton* h = held_.get()) h->OnRelease();
    held_.reset();
    pressedButton_.reset();
    slider_.reset();
    scroll_.reset();
    dragging_ = false;
    captured_ = false;
    for (int b = 0; b < 3; ++b) Input::setMouse(pointer_, b, false);
    if (lookHeld_) kits::TouchDragArea::setStick({});
    lookHeld_ = false;
}

// ---- the frame's input phase ----------------------------------------------------------------

void DesktopInput::process() {
    // The queue is taken over whole, so anything queued while these events are handled waits for
    // the next frame instead of changing the list being walked.
    std::vector<PointerEvent> events = std::move(queue_);
    queue_.clear();
    for (const PointerEvent& ev : events) {
        switch (ev.kind) {
            case PointerKind::Down: down(ev); break;
            case PointerKind::Move: move(ev); break;
            case PointerKind::Up: up(ev); break;
            case PointerKind::Wheel: wheel(ev); break;
        }
    }
    std::vector<FocusAction> focusActions = std::move(focusQueue_);
    focusQueue_.clear();
    // The actions have already left the queue, so those made under a modal screen are dropped
    // rather than replayed when it closes. The check follows the pointer events, which may
    // themselves have changed the screens.
    if (engine_ && !(screens_ && screens_->modal())) {
        for (FocusAction a : focusActions) {
            switch (a) {
                case FocusAction::Up: ring_.move(*engine_, {0, 1}); break;
                case FocusAction::Down: ring_.move(*engine_, {0, -1}); break;
                case FocusAction::Left: ring_.move(*engine_, {-1, 0}); break;
                case FocusAction::Right: ring_.move(*engine_, {1, 0}); break;
                case FocusAction::Next: ring_.step(*engine_, 1); break;
                case FocusAction::Previous: ring_.step(*engine_, -1); break;
                case FocusAction::Press: ring_.press(*engine_); break;
            }
        }
    }
    // Releases held back by handle() are passed on here. Clearing the unseen marks means a release
    // arriving after this goes straight through.
    for (int b = 0; b < 3; ++b) {
        mouseDownUnseen_[b] = false;
        if (mouseUpPending_[b]) Input::setMouse(pointer_, b, false);
        mouseUpPending_[b] = false;
    }
    updateHover();
}

void DesktopInput::down(const PointerEvent& ev) {
    if (!engine_) return;
    // Once a screen takes the press, captured_ sends the following moves and the release there
    // too, so the UI underneath never sees half a gesture.
    if (screens_ && screens_->pointerDown(ev.pos)) {
        captured_ = true;
        return;
    }
    ring_.clear();  // the pointer took over
    Component* top = UiHit::topTargetAt(*engine_, ev.pos);
    pressedButton_ = UiHit::topButtonAt(*engine_, ev.pos);
    slider_ = UiHit::topSliderAt(*engine_, ev.pos);
    scroll_ = UiHit::topScrollRectAt(*engine_, ev.pos);
    downPos_ = lastPos_ = ev.pos;
    dragging_ = false;
    if (Slider* s = slider_.get())
        if (RectTransform* rt = s->getComponent<RectTransform>()) {
            Rect r = rt->worldRectOnCanvas();
            // The slider jumps to the press at once. With its left edge at 100 and a width of 200,
            // a press at x 150 gives 0.25. The width test avoids dividing by zero, and the value
            // is not clamped here.
            if (r.width > 0) s->setNormalizedValue((ev.pos.x - r.x) / r.width);
        }
    // Fingers press the package's pedals by themselves (they read touches); the mouse presses
    // them here.
    if (ev.fromMouse) {
        if (kits::DriveButton* h = pedalAt(top)) {
            held_ = h;
            h->OnPress();
        }
    }
}

void DesktopInput::move(const PointerEvent& ev) {
    if (captured_) {
        if (screens_) screens_->pointerMove(ev.pos);
        return;
    }
    // A slider under the press wins over a scroll area, so dragging a slider inside a list does
    // not scroll the list.
    if (Slider* s = slider_.get()) {
        if (RectTransform* rt = s->getComponent<RectTransform>()) {
            Rect r = rt->worldRectOnCanvas();
            if (r.width > 0) s->setNormalizedValue((ev.pos.x - r.x) / r.width);
        }
    } else if (ScrollRect* sr = scroll_.get()) {
        // The distance is measured from the press only until the drag starts; after that each move
        // scrolls by its own step. Pressed at 0 and moved to 10, nothing scrolls; moved on to 16,
        // the drag starts and scrolls by 6, not 16.
        if (!dragging_ && (ev.pos - downPos_).length() > kDragThreshold) {
            dragging_ = true;
            pressedButton_.reset();  // a drag is not a click
        }
        if (dragging_) sr->scrollBy(ev.pos - lastPos_);
    }
    lastPos_ = ev.pos;
}

void DesktopInput::up(const PointerEvent& ev) {
    if (captured_) {
        captured_ = false;
        if (screens_) screens_->pointerUp(ev.pos);
        return;
    }
    if (kits::DriveButton* h = held_.get()) h->OnRelease();
    held_.reset();
    // The pointer is taken out before the references are cleared, so click() runs with no button,
    // slider or scroll area still held. It fires only if nothing was dragged and the topmost
    // button at the release point is the one pressed.
    Button* b = pressedButton_.get();
    pressedButton_.reset();
    slider_.reset();
    scroll_.reset();
    if (b && !dragging_ && engine_ && UiHit::topButtonAt(*engine_, ev.pos) == b) b->click();
    dragging_ = false;
}

void DesktopInput::wheel(const PointerEvent& ev) {
    if (!engine_ || (screens_ && screens_->modal())) return;
    ScrollRect* s = UiHit::topScrollRectAt(*engine_, ev.pos);
    if (!s) return;
    const float step = 120;
    // An area that scrolls one way only gets the wheel turned to its own axis: one step of y moves
    // a vertical list by -120 in y, and a horizontal one by +120 in x. Areas with both or neither
    // flag take the two axes as they come.
    if (s->vertical && !s->horizontal) s->scrollBy({0, -ev.wheel.y * step});
    else if (s->horizontal && !s->vertical) s->scrollBy({(ev.wheel.y - ev.wheel.x) * step, 0});
    else s->scrollBy({-ev.wheel.x * step, -ev.wheel.y * step});
}

// This runs each frame even if the pointer rests, because the UI can move or change underneath it.
// Buttons are looked up before sliders.
void DesktopInput::updateHover() {
    if (!engine_) return;
    if (screens_ && screens_->modal()) {
        hovered_.reset();
        if (screens_) screens_->pointerMove(pointer_);
        return;
    }
    Component* h = UiHit::topButtonAt(*engine_, pointer_);
    if (!h) h = UiHit::topSliderAt(*engine_, pointer_);
    hovered_ = h;
    ring_.validate(*engine_);
}

UiPointerState DesktopInput::pointerState() const {
    UiPointerState s;
    s.hovered = hovered_;
    // This follows the button alone, so the pressed look ends as soon as the press turns into a
    // scroll.
    s.pressed = pressedButton_ ? Ref<Component>(pressedButton_.get()) : Ref<Component>();
    s.focused = Ref<Component>(ring_.focused());
    return s;
}

// ---- game controller, tilt, fingers ----------------------------------------------------------------

void DesktopInput::holdControl(int c, float v) {
    kits::ScreenControls::hold(control(c), v);
    heldControls_.insert(c);
}

void DesktopInput::releaseControl(int c) {
    // A control that this class does not hold is left alone, so one held by something else is not
    // released from here.
    if (!heldControls_.erase(c)) return;
    kits::ScreenControls::release(control(c));
}

void DesktopInput::beforeFrame(const GamepadState& pad, double dt) {
    using kits::DriveControl;
    auto rising = [](bool now, bool before) { return now && !before; };
    auto axisHold = [this](DriveControl c, float v) {
        // Values up to 0.05, negative ones included, count as let go, which keeps a slightly
        // off-centre stick from steering.
        if (v > 0.05f) holdControl(static_cast<int>(c), v);
        else releaseControl(static_cast<int>(c));
    };
    kits::VehicleSettings* settings = kits::VehicleSettings::instance.get();
    bool tiltScheme = settings && settings->useAccelerometerForSteering;
    // The second condition keeps this running after a controller is unplugged, until the controls
    // it held have been let go.
    if (pad.connected || !heldControls_.empty()) {
        axisHold(DriveControl::Gas, pad.rightTrigger);
        axisHold(DriveControl::Brake, pad.leftTrigger);
        axisHold(DriveControl::Handbrake, pad.x ? 1.0f : 0.0f);
        axisHold(DriveControl::Boost, pad.rightShoulder || pad.y ? 1.0f : 0.0f);
        // When steering by tilt, the stick feeds the tilt target further down instead, so both
        // arrows are let go here to avoid steering twice.
        if (tiltScheme) {
            axisHold(DriveControl::Left, 0);
            axisHold(DriveControl::Right, 0);
        } else {
            // One axis feeds two controls: at leftX -0.6, Left is held at 0.6 and Right gets -0.6,
            // which releases it.
            axisHold(DriveControl::Left, -pad.leftX);
            axisHold(DriveControl::Right, pad.leftX);
        }
    }
    // The right stick looks around (the touch drag areas that take a stick); up is up. Only a
    // stick that is or was off-centre speaks, so nothing else's stick input is overwritten.
    const Vec2 look = pad.connected ? Vec2{pad.rightX, -pad.rightY} : Vec2{};
    const bool looking = look.x != 0 || look.y != 0;
    // When the stick returns to centre, lookHeld_ lets one zero vector through to stop the look;
    // after that nothing is sent.
    if (looking || lookHeld_) kits::TouchDragArea::setStick(look);
    lookHeld_ = looking;
    if (rising(pad.b, lastPad_.b) || rising(pad.start, lastPad_.start)) {
        if (!(screens_ && screens_->back())) Input::queueKeyTap("escape");
    }
    if (rising(pad.a, lastPad_.a)) {
        if (screens_ && screens_->modal()) screens_->confirm();
        else focusQueue_.push_back(FocusAction::Press);
    }
    // The left shoulder steps through the buttons as Tab does: in play, where the d-pad drives,
    // it is what reaches the pause button and the gear lever.
    if (rising(pad.leftShoulder, lastPad_.leftShoulder)) focusQueue_.push_back(FocusAction::Next);
    // The d-pad: while driving controls are on screen it is the arrow keys, so it presses the
    // same arrows with the same ramp (and tilts in the tilt scheme); elsewhere it moves the ring.
    // The choice is made when it goes down, as for the keys; letting go always lets the key go.
    struct Dpad {
        bool now, before;
        const char* physical;
        const char* arrow;
        FocusAction focus;
    };
    // The physical names differ from the keyboard's, so the d-pad and an arrow key can hold the
    // same engine key together without one's release cancelling the other.
    const Dpad dpad[] = {{pad.dpadUp, lastPad_.dpadUp, "dpad up", "up", FocusAction::Up},
                         {pad.dpadDown, lastPad_.dpadDown, "dpad down", "down", FocusAction::Down},
                         {pad.dpadLeft, lastPad_.dpadLeft, "dpad left", "left", FocusAction::Left},
                         {pad.dpadRight, lastPad_.dpadRight, "dpad right", "right", FocusAction::Right}};
    for (const Dpad& d : dpad) {
        if (rising(d.now, d.before)) {
            if (!drivingControlsShown()) focusQueue_.push_back(d.focus);
            else if (!(screens_ && screens_->modal())) keyDown(d.physical, d.arrow);
        } else if (!d.now && d.before) {
            // A press that moved the focus ring made no entry in keyDown(), so this release does
            // nothing for it.
            keyUp(d.physical);
        }
    }
    // This is stored after the edge checks above; any earlier and no press would look new.
    lastPad_ = pad;

    // Tilt: the arrows (or A / D) and the stick lean the device; it settles back when let go.
    if (tiltScheme) {
        auto heldKey = [this](const char* k) {
            // Using find() rather than [] keeps the query from adding empty entries to the map.
            auto it = holders_.find(k);
            return it != holders_.end() && !it->second.empty();
        };
        float target = (heldKey("right") ? 1.0f : 0.0f) - (heldKey("left") ? 1.0f : 0.0f) + pad.leftX;
        // Keys and stick add up before the clamp: the right key with the stick at 0.5 gives 1.5,
        // cut to 1, for a target of 0.4.
        target = std::clamp(target, -1.0f, 1.0f) * 0.4f;
        // The lean changes by 1.6 per second, so going from level to 0.4 takes a quarter of a
        // second. The min and max below stop it from overshooting the target.
        float step = static_cast<float>(dt) * 1.6f;
        tiltX_ = target > tiltX_ ? std::min(target, tiltX_ + step) : std::max(target, tiltX_ - step);
        // The current value is read back so that only x is replaced and y and z keep what they
        // had.
        Vec3 a = Input::acceleration();
        a.x = tiltX_;
        Input::setAcceleration(a);
        tilting_ = true;
    } else if (tilting_) {
        tiltX_ = 0;
        Vec3 a = Input::acceleration();
        a.x = 0;
        Input::setAcceleration(a);
        tilting_ = false;
    }

    // Fingers: this frame's touches, then ended ones go and the rest stand still.
    if (!fingers_.empty()) {
        std::vector<Touch> touches;
        // The id is cut to its low 31 bits so that it fits a non-negative int.
        for (const Finger& f : fingers_)
            touches.push_back({static_cast<int>(f.id & 0x7fffffff), f.pos, f.delta, static_cast<TouchPhase>(f.phase)});
        Input::setTouches(std::move(touches));
        // Ended fingers are removed only after the list was handed over, so the game gets one
        // frame with the Ended phase.
        std::erase_if(fingers_, [](const Finger& f) { return f.phase == static_cast<int>(TouchPhase::Ended); });
        for (Finger& f : fingers_) {
            f.phase = static_cast<int>(TouchPhase::Stationary);
            f.delta = {};
        }
        // The list just sent still holds the ended touch, so the next frame without fingers must
        // send one empty list to clear it.
        if (fingers_.empty()) pendingTouchClear_ = true;
    } else if (pendingTouchClear_) {
        Input::setTouches({});
        pendingTouchClear_ = false;
    }
}

}  // namespace engine
