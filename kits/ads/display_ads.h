// Stand-in of the display ad network: banners, interstitials and one shared rewarded-video object,
// initialised with an application identifier and answering through events (journal name "google").
// Requests are filled on the next frame when the network has fill (AdKit, kinds "banner",
// "interstitial", "rewarded"), else they fail with "No fill". Interstitials and rewarded videos take
// the full screen when shown and stay up until the ad is ended (AdKit::endFullScreen); a finished
// rewarded video raises its rewarded event before it closes. A banner appears once its ad arrives.
// Every event is delivered through AdKit's queue on the main thread; destroyed objects raise none.
// Depends on kits/ads/ad_kit.h and engine/platform/log.h.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kits {

// A default request: no targeting, no extras.
struct AdRequest {};

class DisplayAds {
public:
    static void initialize(const std::string& appId);
    static bool initialized();
    static const std::string& appId();
    static void reset();
};

class DisplayBanner : public std::enable_shared_from_this<DisplayBanner> {
public:
    enum class Size { Standard };  // the network's standard 320x50 banner
    enum class Position { Top, Bottom };

    static std::shared_ptr<DisplayBanner> create(std::string unitId, Size size, Position position);

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void loadAd(const AdRequest& request);
    void show();  // shows a loaded banner that was hidden
    void hide();
    // False when the banner was destroyed already (the SDK's error).
    bool destroy();

    const std::string& unitId() const { return unitId_; }
    Size size() const { return size_; }
    Position position() const { return position_; }
    bool loaded() const { return loaded_; }
    bool visible() const { return visible_; }
    bool destroyed() const { return destroyed_; }

private:
    DisplayBanner(std::string unitId, Size size, Position position)
        : unitId_(std::move(unitId)), size_(size), position_(position) {}
    void setVisible(bool on);

    std::string unitId_;
    Size size_;
    Position position_;
    bool loaded_ = false, visible_ = false, hidden_ = false, destroyed_ = false;
};

class DisplayInterstitial : public std::enable_shared_from_this<DisplayInterstitial> {
public:
    static std::shared_ptr<DisplayInterstitial> create(std::string unitId);

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void loadAd(const AdRequest& request);
    bool isLoaded() const { return loaded_ && !destroyed_; }
    void show();
    bool destroy();  // false when destroyed already

    const std::string& unitId() const { return unitId_; }
    bool destroyed() const { return destroyed_; }
    bool loading() const { return loading_; }
    void expire() { loaded_ = false; }  // the network took its ad back (fill gone)

private:
    explicit DisplayInterstitial(std::string unitId) : unitId_(std::move(unitId)) {}

    std::string unitId_;
    bool loading_ = false, loaded_ = false, destroyed_ = false;
};

// The network keeps exactly one rewarded-video object; handlers attached to it stay attached.
class DisplayRewardedVideo : public std::enable_shared_from_this<DisplayRewardedVideo> {
public:
    static std::shared_ptr<DisplayRewardedVideo> shared();

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onStarted;
    std::function<void(const std::string& type, int amount)> onRewarded;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void loadAd(const AdRequest& request, const std::string& unitId);
    bool isLoaded() const { return loaded_; }
    void show();

    const std::string& unitId() const { return unitId_; }
    bool loading() const { return loading_; }
    void expire() { loaded_ = false; }

private:
    DisplayRewardedVideo() = default;

    std::string unitId_;
    bool loading_ = false, loaded_ = false;
};

}  // namespace kits
