// Stand-in of the video ad network (journal name "video"): initialised with a game identifier on a
// supported platform (Android or iOS), it shows ads per placement identifier and reports one show
// result per show (finished, skipped, failed) to the callback given with the show.
// A placement is ready once the network is initialised, has fill for that placement (AdKit kind =
// placement name) and no full-screen ad is up; a shown video stays up until it is ended
// (AdKit::endFullScreen). Results arrive through AdKit's queue on the main thread.
// Depends on kits/ads/ad_kit.h, engine/platform (application, log).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kits {

enum class ShowResult { Finished, Skipped, Failed };
const char* showResultName(ShowResult result);  // "Finished", "Skipped", "Failed"

struct VideoShowOptions {
    std::function<void(ShowResult)> resultCallback;
    // A rewarded show (skippable, pays when finished); otherwise a video that can be closed once
    // its countdown ends. Any placement can be shown either way.
    bool rewarded = false;
};

class VideoAds {
public:
    // The placement the network treats as its default (isReady() without a placement).
    static constexpr const char* kDefaultPlacement = "rewardedVideo";

    using ShowOptions = VideoShowOptions;

    static bool isSupported();
    static void initialize(const std::string& gameId, bool testMode);
    static bool isInitialized();
    static const std::string& gameId();
    static bool isReady(std::string_view placementId = kDefaultPlacement);
    // Shows the placement; when it is not ready the callback receives Failed and nothing shows.
    static void show(const std::string& placementId, ShowOptions options = {});
    static void reset();
};

}  // namespace kits
