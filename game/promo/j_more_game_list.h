// JMoreGameList: the more-games catalogue. It turns the promoted games of the ad configuration into
// downloaded pictures the player can tap to reach a game's store page: the feature picture, the
// exit picture, the icons of the more-games panel and the four tiles of the second exit page; it
// also hands the first game's picture to the small promotion banner. Nothing is cached between
// runs. Started once by the ad controller after the configuration is parsed (FetchData).
// Loading: feature and exit pictures at once and side by side; the icons 2 s later, strictly one
// after another; then the pictures are placed and the readiness flags set.
// Lives on the placement handler's object. Depends on engine/ui, engine/web, game/ads (parsed
// configuration, the controller's image folder), small_ad_2017.h, promo_pictures.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "game/promo/j_more_game_class.h"

namespace game {

class JMoreGameList : public engine::Behaviour {
public:
    static inline engine::Ref<JMoreGameList> instance;

    int noOfMoreGames = 5;
    std::string images_Link;
    std::vector<JMoreGameClass> fetchedList;
    // The list the screens work on: pointed at fetchedList (a copy, since nothing changes either
    // list after that).
    std::vector<JMoreGameClass> _UnInstalledList;
    JMoreGameClass fetchedFeatureGame;
    JMoreGameClass fetchedExitGame;
    std::string featureMarketUrl;
    std::string exitMarketUrl;
    engine::Ref<engine::GameObject> GuiTextuerHolder;
    engine::Ref<engine::RawImage> featureTexture;
    engine::Ref<engine::RawImage> exitTexture;
    std::vector<engine::Ref<engine::RawImage>> moreGamesTextues;
    std::vector<engine::Sprite> moreGameSprite;
    engine::Ref<engine::Image> featureSprite;
    engine::Ref<engine::Image> exitSprite;
    std::vector<engine::Ref<engine::Image>> moreGameIcons;
    std::vector<engine::Ref<engine::Image>> exitPics;
    std::vector<engine::Ref<engine::Image>> downloadPics;
    bool isFeatureGameAlreadyInsatll = false;
    bool isExitGameAlreadyInsatll = false;
    bool isFeaturePicReady = false;
    bool isExitPicReady = false;
    bool isMoreGameReady = false;

    void Awake() override;

    void FetchData();
    void Initialize() { FetchData(); }
    void StarCheckingUnInStallGames();
    void OpenUrl(const std::string& url);

    engine::Routine CreateFeatureImage();
    engine::Routine CreateExitImage();
    engine::Routine CreateMoreGames();
    engine::Routine LoadTexture(engine::Ref<engine::RawImage> holder, std::string imglink);
    engine::Routine LoadTextureSpecial(engine::Ref<engine::RawImage> holder, std::string imglink, std::string imglink2);

    void SetFeaturePic();
    void SetExitPic();
    void AddToScroller();
    void SetExitPage2Pics(int currentPic, const engine::Sprite& newSprite, const std::string& urlToOpen);

    // Picture addresses (image folder + encoded name).
    std::string featureAddress(const JMoreGameClass& g) const;
    std::string exitAddress(const JMoreGameClass& g) const;
    std::string iconAddress(const JMoreGameClass& g) const;

private:
    // Puts a holder's picture into `target` and adds a tap action that opens what `link` gives at
    // the time of the tap.
    void placePicture(engine::RawImage* holder, engine::Image* target, std::function<std::string()> link);
    engine::RoutineHandle moreGamesRoutine_;
};

}  // namespace game
