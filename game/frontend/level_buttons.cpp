// Level buttons: lock state, stars, best score and video count of one level, and its click.
#include "game/frontend/level_buttons.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "game/frontend/menu.h"
#include "game/progress/game_data.h"

namespace game {

namespace {
// Paints one level's state from the progress data and passes its click on to the menu. Start draws
// stars and lock state and hooks up the button; the menu calls CheckLock again after a paid video
// or an unlock, so the labels follow the store. Widgets that are not set are skipped.
void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* g = obj.get()) g->SetActive(on);
}
void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* p = t.get()) p->text = s;
}
}  // namespace

void LevelButtons::Start() {
    SetStar();
    CheckLock();
    if (auto* b = getComponent<engine::Button>()) {
        // The listener holds a Ref and checks it at each click, so a click that arrives after this
        // component is gone does nothing.
        engine::Ref<LevelButtons> self(this);
        b->addListener("OnLevelClick", std::to_string(levelNo), [self] {
            if (LevelButtons* lb = self.get()) lb->OnLevelClick(lb->levelNo);
        });
    } else {
        engine::Log::warn("LevelButtons " + gameObject()->path() + ": no Button on the object, the level cannot be clicked");
    }
}

void LevelButtons::SetStar() {
    // Switching all stars off first keeps a repeated call with a lower count from leaving old ones
    // lit. The count is then clamped: 5 stored on a button with 3 stars lights 3, a negative count
    // none.
    for (const auto& s : stars) setActive(s, false);
    int k = GameData::GetCurrentLevelStar(levelNo, GameData::currentMode);
    if (k < 0) k = 0;
    if (static_cast<std::size_t>(k) > stars.size()) {
        engine::Log::warn("LevelButtons level " + std::to_string(levelNo) + ": " + std::to_string(k) +
                          " stars stored but the button has " + std::to_string(stars.size()));
        k = static_cast<int>(stars.size());
    }
    for (int i = 0; i < k; ++i) setActive(stars[static_cast<std::size_t>(i)], true);
}

void LevelButtons::CheckLock() {
    if (GameData::IsLevelUnlock(levelNo, GameData::currentMode)) {
        setText(levelText, "Level " + std::to_string(levelNo));
        setActive(lockObj, false);
    } else {
        setText(levelText, "Lock");
        setActive(lockObj, true);
    }
    setText(levelBest, std::to_string(GameData::GetLevelBest(levelNo, 1)));

    // The videos still missing: what the unlock will ask for (the level's total until a chain
    // for it is broken off).
    const std::vector<int> shipped = Menu::defaultLevelVideos();
    // The menu's table is preferred because levelVideoPaid measures against that one; the built-in
    // table serves while no menu is registered.
    const std::vector<int>& table = Menu::instance ? Menu::instance->levelWatchCount : shipped;
    if (levelNo < 0 || static_cast<std::size_t>(levelNo) >= table.size()) {
        engine::Log::warn("LevelButtons level " + std::to_string(levelNo) + " has no video count (levels go from 1 to " +
                          std::to_string(table.empty() ? 0 : table.size() - 1) + ")");
        return;
    }
    // With 4 videos asked and 1 watched this gives "Watch 3X"; watching more than asked stays at
    // 0.
    const int missing = std::max(0, table[static_cast<std::size_t>(levelNo)] - GameData::AlreadyWatchVideo(levelNo, "Level"));
    setText(watchText, "Watch " + std::to_string(missing) + "X");
}

void LevelButtons::OnModeChage(int) { CheckLock(); }

void LevelButtons::OnLevelClick(int no) {
    Menu* m = Menu::instance.get();
    // Without a registered menu the scene is searched for one; if that fails too, the click has no
    // effect.
    if (!m)
        if (engine::Engine* e = engine::Engine::current()) m = e->findObjectOfType<Menu>();
    if (m) m->OnLevelClick(no, this);
    engine::Log::debug("OnClick");
}

ZV_TYPE(LevelButtons, engine::Behaviour) {
    t.field("stars", &LevelButtons::stars);
    t.field("lockObj", &LevelButtons::lockObj);
    t.field("levelText", &LevelButtons::levelText);
    t.field("levelBest", &LevelButtons::levelBest);
    t.field("levelNo", &LevelButtons::levelNo);
    t.field("watchText", &LevelButtons::watchText);
    t.op("CheckLock", &LevelButtons::CheckLock);
    t.op("SetStar", &LevelButtons::SetStar);
    t.op("OnModeChage", &LevelButtons::OnModeChage);
    t.op("OnLevelClick", &LevelButtons::OnLevelClick);
}

}  // namespace game
