// PopUpManager: the game's one modal message box. A caller names a message and a button set; the
// popup fills in every text itself, wires the one action that belongs to the message to the yes
// (or retry) button and slides in from below; it slides out again on close.
// Callers reach it through its live instance, skipped when there is none:
//   game::callLive(&PopUpManager::SetMessage, TypeOfButton::ok, TypeOfMessage::youtubsubsSucc)
// Depends on engine/core, engine/ui, engine/tween, game/progress (the "Sound" switch) and reaches
// the menu, the level controller and the services facade by name (game/common/instances.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/ui/ui.h"

namespace game {

// Which buttons are visible.
enum class TypeOfButton : int { ok = 0, yesNo = 1, retry = 2 };

// The fixed list of messages (the gap in the numbers is how stored and scene values know them).
enum class TypeOfMessage : int {
    levelisUnlock_Succ = 0,
    playerIsUnlock_Succ = 1,
    insufficentCoins = 2,
    GetCoins_Succ = 3,
    GetGems_Succ = 4,
    pleaseWait = 5,
    insufficentGems = 11,
    facebookloginSucc = 12,
    googleloginsucc = 13,
    youtubsubsSucc = 14,
    noVideo = 15,
};

class PopUpManager;

// The four texts of a message and the operation its action button runs.
struct PopUpTexts {
    const char* title;
    const char* heading;
    const char* message;
    const char* question;
    const char* action;             // the operation's name, the label of the button's listener
    void (PopUpManager::*run)();    // the operation itself
};
// Null for a value outside the list.
const PopUpTexts* popUpTextsOf(TypeOfMessage tm);

// Enum names as scene files and scripts write them ("yesNo", "insufficentCoins"); a decimal
// number is taken as the value. False for anything else.
bool parseTypeOfButton(std::string_view text, TypeOfButton& out);
bool parseTypeOfMessage(std::string_view text, TypeOfMessage& out);

class PopUpManager : public engine::Behaviour {
public:
    static inline engine::Ref<PopUpManager> instance;

    // Local y of the rest position below the screen.
    static constexpr float kOutY = -2048.0f;
    static constexpr float kSlideTime = 0.45f;
    static constexpr engine::EaseType kEaseOutSine = engine::EaseType::easeOutSine;

    engine::Ref<engine::GameObject> okGroup;
    engine::Ref<engine::GameObject> yesNoGroup;
    engine::Ref<engine::Text> titleTxt;
    engine::Ref<engine::Text> destTTxt;
    engine::Ref<engine::Text> destMTxt;
    engine::Ref<engine::Text> destBTxt;
    engine::Ref<engine::Button> okBtn;
    engine::Ref<engine::Button> yesBtn;
    engine::Ref<engine::Button> noBtn;
    engine::Ref<engine::Button> retryBtn;

    void Awake() override;
    // The back key closes the popup while it is in view.
    void Update() override;

    void SetMessage(TypeOfButton tB, TypeOfMessage tm);
    void OnClosePopUP();
    // In view (a message shown and not closed since).
    bool isShown() const { return shown_; }
    // The back key of this frame belongs to the popup (it is up, or the key has just closed it):
    // the screens leave the key alone then.
    bool holdsBackKey() const;

    // The actions SetMessage wires.
    void OnShare();
    void OnStore();
    void OnWatchToGetCoins();
    void OnWatchToGetGmes();
    // The retry of the please-wait message: closes it and asks for a rewarded video again; when
    // none can be shown, the closable no-video message says so.
    void OnRetry();

private:
    // The scale the popup had in the scene; a close while paused zeroes it, the next message
    // puts it back so the message can be seen.
    engine::Vec3 sceneScale_{1, 1, 1};
    bool hiddenWhilePaused_ = false;
    bool shown_ = false;
    std::int64_t backKeyFrame_ = -1;
};

}  // namespace game
