// SmallAd2017: the small promotion banner, one picture of a catalogue game on the ads canvas.
// It starts with the catalogue's first game (SetPics) and picks a random catalogue game for its
// next showing each time it is closed or hidden; tapping opens the shown game's store page.
// Lives on the placement handler's object. Depends on engine/ui, j_more_game_list.h.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class SmallAd2017 : public engine::Behaviour {
public:
    static inline engine::Ref<SmallAd2017> instance;

    bool canShow = false;
    int currentMoreGameCount = 0;
    engine::Ref<engine::Image> adPic;

    void Awake() override;

    void SetPics(const engine::Sprite& newSprite, const std::string& urlToOpen);
    void DeTween();
    void Close();
    void OpenUrl(const std::string& url);
    void GetANewPic();
};

}  // namespace game
