// What the three stand-in ad networks share: their fill (whether a network has an ad to give),
// the one full-screen slot of the device (an interstitial or video stays up until it is ended),
// and the queue through which their events reach the game on the main thread.
// Fill comes from the settings ads.google / ads.video / ads.reward ("ready" or "empty") and can be
// changed per kind at run time (the scenario command `ads NETWORK [KIND] ready|empty`).
// Events posted by a network are delivered at the start of the next frame (an engine hook), or at
// once by deliver(), never inside the call that caused them, as SDK callbacks arrive later.
// Depends on engine/core (the frame hook) and engine/platform (settings, log, journal).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kits {

// How a full-screen ad ended.
enum class AdOutcome { Finished, Skipped, Failed };
// What a full-screen ad is: an interstitial or a non-rewarded video (closed once its countdown
// ends), or a rewarded ad (closed at any time, pays only when watched to the end). Shows tell it,
// as the SDKs' calls do; the placement's name says nothing about it.
enum class AdFormat { Interstitial, Rewarded };
const char* adOutcomeName(AdOutcome outcome);  // "finished", "skipped", "failed"

class AdKit {
public:
    // Networks: "google" (banners, interstitials, rewarded videos), "video" (placements),
    // "reward" (preloaded and rewarded interstitials, text events).
    static bool knownNetwork(std::string_view network);
    // Kinds a fill can be set for; the video network takes any placement name.
    static bool knownKind(std::string_view network, std::string_view kind);

    // Whether the network would fill a request for this kind now: a run-time choice for the kind,
    // else one for the whole network, else the setting ads.<network>.
    static bool hasFill(std::string_view network, std::string_view kind);
    // Changes the fill of one kind, or of every kind of the network when `kind` is empty, and tells
    // the networks (they expire or refill what they hold).
    static void setFill(std::string_view network, std::string_view kind, bool ready);
    using FillListener = void (*)(std::string_view network, std::string_view kind, bool ready);
    static void addFillListener(FillListener listener);  // kept across reset()

    // ---- events ----
    static void post(std::function<void()> event);
    // Runs the events posted so far, in order; events they post wait for the next delivery.
    static void deliver();
    static std::size_t pending();

    // ---- the full-screen slot ----
    // Takes the screen for an ad and journals "ad <network> <kind> shown". False (nothing shown)
    // while another full-screen ad is up.
    static bool beginFullScreen(std::string network, std::string kind, AdFormat format,
                                std::function<void(AdOutcome)> onEnd);
    static bool fullScreenBusy();
    // The format of the ad on screen (Interstitial when none).
    static AdFormat fullScreenFormat();
    // "network kind" of the ad on screen, empty when none.
    static std::string fullScreenShowing();
    // Ends the ad on screen: journals "ad <network> <kind> closed <outcome>", lets its network
    // post its closing events and delivers them. False when no ad is up.
    static bool endFullScreen(AdOutcome outcome);

    // A new app run: no events, no ad on screen, fill back to the settings, networks emptied.
    static void reset();
    using ResetHook = void (*)();
    static void addResetHook(ResetHook hook);  // kept across reset()
};

}  // namespace kits
