// Autopilot: rides the level controller's vehicle (`GameManager.player`) along the active level's
// route the way a player would, with nothing but the on-screen controls: it puts a finger on the
// gas, brake, boost and handbrake buttons and on the arrow buttons, turns the on-screen steering
// wheel or tilts the device, whichever steering scheme is set up, and shifts the gear lever to park
// in the parking bay. It never writes a vehicle's inputs or moves a body; what is covered, hidden
// or switched off it cannot press. While a page covers the level, the game is paused or the
// vehicle has crashed it lets go of everything and waits.
// The demo (setDemo, `--demo`): the same driver also plays the screens between the rides, one
// press every second or two, only on buttons shown on the screen: guest sign-in, play, the
// stored level (else the first), the vehicle, next, the minutes reward, a lucky box, retry after
// a loss, closing popups, promotion overlays and full-screen ads; so the game plays itself on.
// Switches: setEnabled() / setDemo(), the setting `game.autopilot` (off, on, demo; read whenever
// an engine starts) and the scenario commands
//   autopilot on | autopilot off | autopilot demo
//   autopilot astray           rides, but heads off the side of the road on purpose (falls)
//   autopilot ride [SECONDS]   runs frames until the ride ends; passes when the level-complete page
//                              is up, fails when the level was lost or SECONDS (default 420) passed
// Depends on engine/core, engine/input, engine/ui (hit tests), engine/platform (settings,
// scenario, log), the vehicle and motorbike kits, game_manager.h, gear_manager.h,
// mobile_drive_buttons.h, level_route.h.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace game {

class Autopilot : public engine::Behaviour {
public:
    static void setEnabled(bool on);
    static bool isEnabled() { return enabled; }
    // The demo: riding and the screens between the rides (setDemo(true) also switches it on;
    // setEnabled(false) ends both).
    static void setDemo(bool on);

    static inline bool enabled = false;
    static inline bool demo = false;
    // Steers for a point beside the road instead of along it, to leave the road (setEnabled(false)
    // ends it).
    static inline bool astray = false;
    // Presses the demo made on the screens between rides.
    static inline int demoPresses = 0;
    // "off", "idle" (no level being ridden), "riding", "parking", "parked", "waiting" (a page,
    // the pause or a crash holds the ride).
    static inline std::string state = "off";
    // How the last ride ended: empty until one has, then "finished", "failed" or "crashed".
    static inline std::string lastRide;
    // Seconds of the level timer's run when the last ride ended.
    static inline float lastRideSeconds = 0;
    static inline int ridesFinished = 0;
    // The route waypoint the vehicle is nearest to (progress along the way).
    static inline int waypoint = 0;

    // One frame of driving; the engine runs it right after the frame's input.
    static void frame();
    // Lets go of every control held and forgets the ride.
    static void releaseAll();
    // The current ride has ended (finished, failed or crashed) and the autopilot waits for the next.
    static bool rideEnded();
    // Clicks the gear lever's button that runs the operation ("OnDrive", "OnParkPadal", ...) when a
    // finger can press it now; false when there is none. Where the lever rests: "P", "R", "D", or
    // empty without a lever.
    static bool pressLever(const char* op);
    static std::string leverPoint();
};

}  // namespace game
