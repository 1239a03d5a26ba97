// The message popup: texts per message, the one wired action, and the slide in and out.
#include "game/rewards/pop_up_manager.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/ads/reward_gate.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"

namespace game {

namespace {

// Drives one reusable message box from a fixed table. SetMessage looks up the entry, shows one
// button set, fills the labels, hangs the entry's action on a button and slides the box in; the
// action then runs through a member pointer, and OnClosePopUP slides the box out. shown_ follows
// the message and not the tween, so the box counts as closed while it is still moving. Text
// commands reach the same SetMessage after their two words are parsed against the name tables.
constexpr const char* kAwesome = "AWESOME";
constexpr const char* kCongrats = "CONGRATULATIONS!";
constexpr const char* kShareQuestion = "Would you like to share about this with friends";
constexpr const char* kFirstLogin = "You just reward 250 coins for first time login";

// One row of the message table. Rows are found by searching for tm, so their order is free and the
// gap in the enum values does no harm.
struct Entry {
    TypeOfMessage tm;
    PopUpTexts texts;
};

// "don’t" carries the typographic apostrophe (U+2019).
const Entry kMessages[] = {
    {TypeOfMessage::levelisUnlock_Succ,
     {kAwesome, kCongrats, "You just unlock a new Level", kShareQuestion, "OnShare", &PopUpManager::OnShare}},
    {TypeOfMessage::playerIsUnlock_Succ,
     {kAwesome, kCongrats, "You just unlock a new Vehicle", kShareQuestion, "OnShare", &PopUpManager::OnShare}},
    {TypeOfMessage::insufficentCoins,
     {"OOPS!", "INSUFFICIENT COINS!", "You have insufficient Coins", "Would you like to get some free Coins in the shop ?",
      "OnStore", &PopUpManager::OnStore}},
    {TypeOfMessage::GetCoins_Succ,
     {kAwesome, kCongrats, "You just reward some Coins", "Would you like to get some more free Coins ?",
      "OnWatchToGetCoins", &PopUpManager::OnWatchToGetCoins}},
    {TypeOfMessage::GetGems_Succ,
     {kAwesome, kCongrats, "You just reward some Gems", "Would you like to get some more free GEMS ?",
      "OnWatchToGetGmes", &PopUpManager::OnWatchToGetGmes}},
    {TypeOfMessage::pleaseWait,
     {"LOADING", "PLEASE WAIT!", "If Video don\u2019t load please click retry\n", "", "OnRetry",
      &PopUpManager::OnRetry}},
    {TypeOfMessage::insufficentGems,
     {"OOPS!", "INSUFFICIENT GEMS!", "You have insufficient Gems", "Would you like to get some free GEMS in the shop ?",
      "OnStore", &PopUpManager::OnStore}},
    {TypeOfMessage::facebookloginSucc,
     {kAwesome, kCongrats, kFirstLogin, "", "OnClosePopUP", &PopUpManager::OnClosePopUP}},
    {TypeOfMessage::googleloginsucc,
     {kAwesome, kCongrats, kFirstLogin, "", "OnClosePopUP", &PopUpManager::OnClosePopUP}},
    {TypeOfMessage::youtubsubsSucc,
     {kAwesome, kCongrats, "You just rewarded some 1,000 coins for subscribing our channel", "", "OnClosePopUP",
      &PopUpManager::OnClosePopUP}},
    {TypeOfMessage::noVideo,
     {"SORRY!", "NO VIDEO!", "No video is available right now", "Please try again later", "OnClosePopUP",
      &PopUpManager::OnClosePopUP}},
};

// Serves names and numbers alike: parseNamed accepts a number only when its value is in the table,
// so a new enum value has to be added here before text can select it.
const std::pair<const char*, TypeOfButton> kButtonNames[] = {
    {"ok", TypeOfButton::ok}, {"yesNo", TypeOfButton::yesNo}, {"retry", TypeOfButton::retry}};

// Must list the same values as the enum. A message with a row in kMessages but none here can be
// shown from code, but not by a text command.
const std::pair<const char*, TypeOfMessage> kMessageNames[] = {
    {"levelisUnlock_Succ", TypeOfMessage::levelisUnlock_Succ},
    {"playerIsUnlock_Succ", TypeOfMessage::playerIsUnlock_Succ},
    {"insufficentCoins", TypeOfMessage::insufficentCoins},
    {"GetCoins_Succ", TypeOfMessage::GetCoins_Succ},
    {"GetGems_Succ", TypeOfMessage::GetGems_Succ},
    {"pleaseWait", TypeOfMessage::pleaseWait},
    {"insufficentGems", TypeOfMessage::insufficentGems},
    {"facebookloginSucc", TypeOfMessage::facebookloginSucc},
    {"googleloginsucc", TypeOfMessage::googleloginsucc},
    {"youtubsubsSucc", TypeOfMessage::youtubsubsSucc},
    {"noVideo", TypeOfMessage::noVideo},
};


bool parseNumber(std::string_view text, int& out) {
    engine::OpArg a = engine::OpArg::of(std::string(text));
    return a.toInt(out);
}

void setText(const engine::Ref<engine::Text>& t, const char* s) {
    if (engine::Text* txt = t.get()) txt->text = s;
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.get()) o->SetActive(on);
}

// Moves in local space and sets x and z to 0, so only the height differs between the rest position
// and the shown one.
void slide(engine::GameObject* g, float y) {
    engine::Tween::moveTo(g, engine::TweenParams{{"x", 0.0f}, {"y", y}, {"z", 0.0f}, {"islocal", true},
                                                 {"time", PopUpManager::kSlideTime}, {"delay", 0.0f},
                                                 {"easetype", PopUpManager::kEaseOutSine}});
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and is not the
// caller's to free.
const PopUpTexts* popUpTextsOf(TypeOfMessage tm) {
    for (const Entry& e : kMessages)
        if (e.tm == tm) return &e.texts;
    return nullptr;
}

namespace {

// A name of the table, else a decimal number that is one of its values.
template <class E, std::size_t N>
bool parseNamed(std::string_view text, const std::pair<const char*, E> (&names)[N], E& out) {
    for (const auto& [n, v] : names)
        if (text == n) {
            out = v;
            return true;
        }
    // Reached only when no name matched. "11" gives insufficentGems; "7" is a number but no value
    // of the table, so the result is false and `out` is untouched.
    int number = 0;
    if (!parseNumber(text, number)) return false;
    for (const auto& [n, v] : names)
        if (static_cast<int>(v) == number) {
            out = v;
            return true;
        }
    return false;
}

}  // namespace

bool parseTypeOfButton(std::string_view text, TypeOfButton& out) { return parseNamed(text, kButtonNames, out); }
bool parseTypeOfMessage(std::string_view text, TypeOfMessage& out) { return parseNamed(text, kMessageNames, out); }

void PopUpManager::Awake() {
    instance = this;
    // Taken before any close can set the scale to zero; SetMessage later restores this value.
    sceneScale_ = transform().localScale;
}

void PopUpManager::SetMessage(TypeOfButton tB, TypeOfMessage tm) {
    const PopUpTexts* texts = popUpTextsOf(tm);
    // Looked up before anything is touched, so an unknown value leaves a message already on screen
    // complete, with its buttons and action.
    if (!texts) {
        engine::Log::warn("PopUpManager: unknown message " + std::to_string(static_cast<int>(tm)) + "; nothing shown");
        return;
    }
    // A message may replace another that is still up, so all three button sets are hidden before
    // one is shown. Otherwise a yesNo message followed by an ok message would show both sets.
    setActive(okGroup, false);
    setActive(yesNoGroup, false);
    engine::Button* retry = retryBtn.get();
    if (retry) retry->gameObject()->SetActive(false);

    switch (tB) {
        case TypeOfButton::retry:
            if (retry) retry->gameObject()->SetActive(true);
            break;
        case TypeOfButton::yesNo: setActive(yesNoGroup, true); break;
        case TypeOfButton::ok: setActive(okGroup, true); break;
    }

    // Only what an earlier message added goes; the scene's own actions stay.
    engine::Button* yes = yesBtn.get();
    // Without the removal, the actions of successive messages would pile up on the button, and one
    // tap would run them all.
    if (yes) yes->removeAllListeners();
    if (retry) retry->removeAllListeners();

    setText(titleTxt, texts->title);
    setText(destTTxt, texts->heading);
    setText(destMTxt, texts->message);
    setText(destBTxt, texts->question);

    engine::Ref<PopUpManager> self(this);
    // The message decides which button gets the action, not tB: pleaseWait uses the retry button
    // and every other message the yes button. When that button is not set, the texts still appear,
    // without an action.
    if (engine::Button* b = tm == TypeOfMessage::pleaseWait ? retry : yes)
        b->addListener(texts->action, [self, run = texts->run] {
            // The listener keeps a Ref and asks it at the moment of the tap instead of holding a
            // bare `this`, so it runs nothing once the Ref yields no popup.
            if (PopUpManager* p = self.get()) (p->*run)();
        });
    shown_ = true;

    // Restores the scale only after a close during a pause. In the ordinary case the scale was not
    // changed, and the slide alone brings the box back.
    if (hiddenWhilePaused_) {
        transform().localScale = sceneScale_;
        hiddenWhilePaused_ = false;
    }
    slide(gameObject(), 0.0f);
}

void PopUpManager::Update() {
    if (!shown_ || !engine::Input::getKeyDown("escape")) return;
    // Noted before closing, because OnClosePopUP clears shown_. A screen that asks holdsBackKey
    // later in the same frame would otherwise take the same key press for itself.
    backKeyFrame_ = engine::Time::frameCount();
    OnClosePopUP();
}

// If the key closes the popup in frame 500, this is still true for the rest of frame 500 and false
// from 501 on, unless a new message is up. The initial -1 stands for no such frame yet.
bool PopUpManager::holdsBackKey() const { return shown_ || backKeyFrame_ == engine::Time::frameCount(); }

void PopUpManager::OnClosePopUP() {
    shown_ = false;
    // Tweens stand still at time scale 0, so a paused game hides the popup at once.
    if (engine::Time::timeScale() == 0.0f) {
        transform().localScale = engine::Vec3{0, 0, 0};
        hiddenWhilePaused_ = true;
    }
    // Also started when paused: the zero scale hides the box at once, and the move to kOutY is
    // left to the tween.
    slide(gameObject(), kOutY);
    // The click is played by creating the "ButtonClick" template, and only for the exact setting
    // "On"; without a running engine it is skipped.
    if (prefText("Sound") == "On")
        if (engine::Engine* e = engine::Engine::current()) e->instantiate(engine::TemplateRef{"ButtonClick"});
}

// Leaves the popup open, unlike the store and watch actions, which close it.
void PopUpManager::OnShare() { callLive(&JAllCalls::Share); }

// Addresses every screen that could own a shop; callLive skips those without a live instance, so
// the popup need not know which scene it is in.
void PopUpManager::OnStore() {
    engine::Log::debug("PopUp Store");
    callLive(&Menu::OnShop);
    // The bike menu's shop is its store page.
    callLive(&MenuZevrando::StoreClick);
    callLive(&GameManager::TryEnableLv);
    OnClosePopUP();
}

void PopUpManager::OnWatchToGetCoins() {
    callLive(&Menu::OnWatchToGetCoins);
    OnClosePopUP();
}

void PopUpManager::OnWatchToGetGmes() {
    callLive(&Menu::OnWatchToGetCoins);
    OnClosePopUP();
}

// The close has to come first. If it followed the request, it would put away the no-video message
// that SetMessage may have just brought up.
void PopUpManager::OnRetry() {
    OnClosePopUP();
    // The request shows a video at once when a network has one (the pending reward stays with
    // the screen that asked); a chain that found none leaves the shown count as it was.
    const unsigned long long before = RewardGate::opened();
    callLive(&JAllCalls::GiveRewards);
    // With 7 before the request, 8 afterwards means a video opened and the popup stays closed,
    // while 7 again brings up the no-video message. The count also stays at 7 when there is no
    // live JAllCalls to ask.
    if (RewardGate::opened() == before) SetMessage(TypeOfButton::ok, TypeOfMessage::noVideo);
}

ZV_ENUM(TypeOfButton, {{"ok", TypeOfButton::ok}, {"yesNo", TypeOfButton::yesNo}, {"retry", TypeOfButton::retry}});
// These names repeat kMessageNames, so a message added or renamed in one list needs the same
// change in the other.
ZV_ENUM(TypeOfMessage, {{"levelisUnlock_Succ", TypeOfMessage::levelisUnlock_Succ},
                        {"playerIsUnlock_Succ", TypeOfMessage::playerIsUnlock_Succ},
                        {"insufficentCoins", TypeOfMessage::insufficentCoins},
                        {"GetCoins_Succ", TypeOfMessage::GetCoins_Succ},
                        {"GetGems_Succ", TypeOfMessage::GetGems_Succ},
                        {"pleaseWait", TypeOfMessage::pleaseWait},
                        {"insufficentGems", TypeOfMessage::insufficentGems},
                        {"facebookloginSucc", TypeOfMessage::facebookloginSucc},
                        {"googleloginsucc", TypeOfMessage::googleloginsucc},
                        {"youtubsubsSucc", TypeOfMessage::youtubsubsSucc},
                        {"noVideo", TypeOfMessage::noVideo}});

ZV_TYPE(PopUpManager, engine::Behaviour) {
    t.staticField("instance", &PopUpManager::instance);
    t.field("okGroup", &PopUpManager::okGroup);
    t.field("yesNoGroup", &PopUpManager::yesNoGroup);
    t.field("titleTxt", &PopUpManager::titleTxt);
    t.field("destTTxt", &PopUpManager::destTTxt);
    t.field("destMTxt", &PopUpManager::destMTxt);
    t.field("destBTxt", &PopUpManager::destBTxt);
    t.field("okBtn", &PopUpManager::okBtn);
    t.field("yesBtn", &PopUpManager::yesBtn);
    t.field("noBtn", &PopUpManager::noBtn);
    t.field("retryBtn", &PopUpManager::retryBtn);
    // "yesNo insufficentCoins": the button set and the message, by name or number.
    t.rawOp("SetMessage", engine::ArgKind::Text, false, [](PopUpManager* self, const engine::OpArg& a) {
        std::vector<std::string> w;
        TypeOfButton tB{};
        TypeOfMessage tm{};
        // The order of the tests matters: the word count is checked before w[0] and w[1] are read.
        // "yesNo 2" and "yesNo insufficentCoins" select the same message, while a missing or third
        // word is refused with the warning.
        if (!engine::splitScenarioLine(a.text, w) || w.size() != 2 || !parseTypeOfButton(w[0], tB) ||
            !parseTypeOfMessage(w[1], tm)) {
            engine::Log::warn("PopUpManager.SetMessage needs \"<TypeOfButton> <TypeOfMessage>\", got \"" + a.text + "\"");
            return;
        }
        self->SetMessage(tB, tm);
    });
    t.op("OnClosePopUP", &PopUpManager::OnClosePopUP);
    t.op("OnShare", &PopUpManager::OnShare);
    t.op("OnStore", &PopUpManager::OnStore);
    t.op("OnWatchToGetCoins", &PopUpManager::OnWatchToGetCoins);
    t.op("OnWatchToGetGmes", &PopUpManager::OnWatchToGetGmes);
    t.op("OnRetry", &PopUpManager::OnRetry);
    t.query("isShown", &PopUpManager::isShown);
    t.query("holdsBackKey", &PopUpManager::holdsBackKey);
}

}  // namespace game
