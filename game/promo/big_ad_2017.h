// BigAd2017: the big promotion ad, one large picture of the configuration's big-ad game on the
// ads canvas, downloaded at start; tapping it opens that game's store page. The placement handler
// opens and closes it and reads canShow / canclickable.
// Lives on the placement handler's object, which it keeps across scene loads from Initialize on.
// Depends on engine/ui, game/ads (configuration, controller, handler), promo_pictures.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"
#include "game/promo/j_more_game_class.h"

namespace game {

class BigAd2017 : public engine::Behaviour {
public:
    bool canShow = false;
    std::vector<JMoreGameClass> fetchedList;
    std::vector<JMoreGameClass> _UnInstalledList;
    int maxCount = 6;
    std::vector<engine::Ref<engine::RawImage>> moreGamesTextues;
    engine::Ref<engine::GameObject> GuiTextuerHolder;
    engine::Ref<engine::Image> bigAdPic;
    std::string playMod;
    bool canclickable = false;
    static inline int noOfClickDone = 0;

    void Initialize();
    void ShowBigAd();
    void OnClickAble();
    void OpenUrl(const std::string& url);
    void CallBackFinishWork();
    void StarCheckingUnInStallGames();

    void FetchData();
    engine::Routine CreateBigAd();
    engine::Routine LoadTextureSpecial(engine::Ref<engine::RawImage> holder, std::string imglink, std::string imglink2);
    void AddImages();

    std::string firstAddress(const JMoreGameClass& g) const;
    std::string secondAddress(const JMoreGameClass& g) const;

private:
    std::string imageFolder() const;
    engine::RoutineHandle loading_;
};

}  // namespace game
