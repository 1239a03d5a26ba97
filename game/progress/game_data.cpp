// Progress keys and their encodings. Composite keys are prefix + number + infix + mode, with no
// separators; best scores use the "OffMode" infix (two f), which stored files rely on.
#include "game/progress/game_data.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "engine/time/time.h"

namespace game {

namespace {
// Keeps the player's progress in the engine's preferences, with keys built from level, vehicle and
// mode numbers. Public getters and setters pass through the use helpers, which mark the start time
// on first use and then reach the store, if an engine is running. Coin changes take a longer path:
// SetCoins writes the balance, tells the observer and then the registered screens held in this
// list. The type registration at the end exposes the setters as operations, parsing several
// numbers out of one text where needed.
std::vector<std::pair<std::type_index, engine::Ref<engine::Component>>>& coinScreens() {
    static std::vector<std::pair<std::type_index, engine::Ref<engine::Component>>> all;
    return all;
}
}  // namespace

namespace {
// Whether the start time has been marked in this run; the engine module at the end of the file
// clears it.
bool gTouched = false;

// Null while no engine is current. The helpers below then return their defaults and drop writes,
// so callers need no check of their own.
engine::Prefs* store() {
    engine::Engine* e = engine::Engine::current();
    return e ? &e->prefs() : nullptr;
}

// Goes through OpArg so that numbers inside a combined argument are parsed by the engine's own
// operation rules. False means v must not be used.
bool toInt(const std::string& s, int& v) {
    engine::OpArg a = engine::OpArg::of(s);
    return a.toInt(v);
}
}  // namespace

int prefInt(std::string_view key, int def) {
    engine::Prefs* p = store();
    return p ? p->getInt(key, def) : def;
}
std::string prefText(std::string_view key, std::string_view def) {
    engine::Prefs* p = store();
    return p ? p->getString(key, def) : std::string(def);
}
void setPrefInt(std::string_view key, int value) {
    if (engine::Prefs* p = store()) p->setInt(key, value);
}
void setPrefText(std::string_view key, std::string_view value) {
    if (engine::Prefs* p = store()) p->setString(key, value);
}
bool hasPref(std::string_view key) {
    engine::Prefs* p = store();
    return p && p->hasKey(key);
}

// Just the first call in a run has an effect; later ones leave startTime alone.
void GameData::touch() {
    if (gTouched) return;
    gTouched = true;
    startTime = engine::Time::time();
}

namespace {
// Every operation of the progress store is a use of it: the first one marks the start time.
int useInt(std::string_view key, int def = 0) {
    GameData::touch();
    return prefInt(key, def);
}
std::string useText(std::string_view key) {
    GameData::touch();
    return prefText(key);
}
void useSetInt(std::string_view key, int value) {
    GameData::touch();
    setPrefInt(key, value);
}
void useSetText(std::string_view key, std::string_view value) {
    GameData::touch();
    setPrefText(key, value);
}
}  // namespace

// Exactly "true" counts; a missing key or other text such as "True" or "1" is false.
bool GameData::flag(std::string_view key) { return useText(key) == "true"; }

// Level 2 in mode 1 gives "IsLevelUnlock2OfMode1". Changing the format would orphan progress
// already stored.
std::string GameData::levelUnlockKey(int levelNo, int mode) {
    return "IsLevelUnlock" + std::to_string(levelNo) + "OfMode" + std::to_string(mode);
}
std::string GameData::vehicleUnlockKey(int vehicleNo, int mode) {
    return "IsVehicleUnlock" + std::to_string(vehicleNo) + "OfMode" + std::to_string(mode);
}
std::string GameData::levelStarKey(int levelNo, int mode) {
    return "CurrentLevelStar" + std::to_string(levelNo) + "OfMode" + std::to_string(mode);
}
std::string GameData::levelBestKey(int level, int mode) {
    return "LevelBest" + std::to_string(level) + "OffMode" + std::to_string(mode);
}
// The index and the reward type are joined directly: 2 and "Skip" give "WatchNTypeOf2Skip".
std::string GameData::watchKey(int ofIndex, std::string_view typeOfReward) {
    return "WatchNTypeOf" + std::to_string(ofIndex) + std::string(typeOfReward);
}

int GameData::GetCoins() { return useInt("Coins"); }
// Stores the value as given, with no limits; AddCoins and SpendCoins clamp before calling it. The
// old balance must be read before the write, or the change could not be detected.
void GameData::SetCoins(int coins) {
    const int before = GetCoins();
    useSetInt("Coins", coins);
    // The observer hears real changes only, whereas the screens below are refreshed even when the
    // same balance is set again.
    if (coinsObserver && before != coins) coinsObserver(before, coins);
    // Every coin counter on screen follows the balance at once (the ones absent in this scene are
    // skipped).
    const auto screens = coinScreens();  // a listener may wake another screen
    // Iterates over the copy because listenToCoins may append to the real list during a callback,
    // which could invalidate its iterators. Entries whose component is gone, is being destroyed or
    // is not a CoinsListener are passed over.
    for (const auto& [type, screen] : screens)
        if (engine::Component* c = screen.get(); c && !c->isDestroying())
            if (auto* l = dynamic_cast<CoinsListener*>(c)) l->coinsChanged();
}

// Keeps one entry per type: a newer screen of the same type replaces the earlier one, so reloading
// scenes does not grow the list.
void GameData::listenToCoins(std::type_index type, engine::Component* screen) {
    auto& all = coinScreens();
    for (auto& [t, s] : all)
        if (t == type) {
            s = screen;
            return;
        }
    all.emplace_back(type, screen);
}

// Takes 64 bits so that callers can pass a sum that would not fit in an int; the result lies
// between 0 and kMaxCoins.
int GameData::ClampCoins(std::int64_t balance) {
    return static_cast<int>(balance < 0 ? 0 : balance > kMaxCoins ? kMaxCoins : balance);
}

int GameData::AddCoins(int amount) {
    // Widened before adding, since two large ints could overflow. A negative amount is accepted
    // and stops at 0: 50 coins and -80 leave 0.
    const int after = ClampCoins(static_cast<std::int64_t>(GetCoins()) + amount);
    SetCoins(after);
    return after;
}

bool GameData::CanAfford(int price) { return price >= 0 && GetCoins() >= price; }

bool GameData::SpendCoins(int price) {
    // A negative price would be a credit in disguise: refused like one that cannot be paid.
    if (!CanAfford(price)) return false;
    // CanAfford has ruled out a negative result, so the clamp matters just for a stored balance
    // above kMaxCoins. With 100 coins a price of 30 leaves 70; a refused price leaves the balance
    // untouched.
    SetCoins(ClampCoins(static_cast<std::int64_t>(GetCoins()) - price));
    return true;
}
int GameData::GetLevel() {
    // An unset key reads as 0, which stands for level 1 here; GetVehicleNo does the same.
    int v = useInt("Level");
    return v == 0 ? 1 : v;
}
void GameData::SetLevel(int no) { useSetInt("Level", no); }
int GameData::GetVehicleNo() {
    int v = useInt("Vehicle");
    return v == 0 ? 1 : v;
}
void GameData::SetVehicleNo(int no) { useSetInt("Vehicle", no); }
// Unlike the other numbers, an unset mode reads as 3, and a stored 0 is returned as 0.
int GameData::GetCarMode() { return useInt("CarMode", 3); }
void GameData::SetCarMode(int mode) { useSetInt("CarMode", mode); }
int GameData::GetControl() { return useInt("Controls"); }
void GameData::SetControl(int i) { useSetInt("Controls", i); }
int GameData::GetTotalScore() { return useInt("TotalScore"); }
void GameData::SetTotalScore(int totalScore) { useSetInt("TotalScore", totalScore); }
std::string GameData::GetComeFrom() { return useText("ComeFrom"); }
void GameData::SetComeFrom(const std::string& val) { useSetText("ComeFrom", val); }
bool GameData::canSavePlayer() { return flag("CanSavedPlayer"); }
void GameData::SetCanSavePlayerTo(const std::string& val) { useSetText("CanSavedPlayer", val); }

// Copies the pose into static fields, not into the preferences, so it stays valid after the object
// is switched off or destroyed. Null keeps the previous pose.
void GameData::SetSavePointData(const engine::GameObject* obj) {
    touch();
    if (!obj) return;
    savedposition = obj->transform.position();
    savedRotation = obj->transform.rotation();
}

bool GameData::IsLevelUnlock(int levelNo, int mode) {
    // Called explicitly because the early return for the first level does not reach flag, which
    // would otherwise mark the start time.
    touch();
    if (levelNo <= 1) return true;
    return flag(levelUnlockKey(levelNo, mode));
}
void GameData::UnlockLevel(int levelNo, int mode) { useSetText(levelUnlockKey(levelNo, mode), "true"); }
bool GameData::IsVehicleUnlock(int vehicleNo, int mode) {
    touch();
    // The first vehicle is open in each mode without a stored key, so a new player has something
    // to drive.
    if (vehicleNo <= 1) return true;
    return flag(vehicleUnlockKey(vehicleNo, mode));
}
void GameData::UnLockVehicle(int vehicleNo, int mode) { useSetText(vehicleUnlockKey(vehicleNo, mode), "true"); }
int GameData::GetCurrentLevelStar(int levelNo, int mode) { return useInt(levelStarKey(levelNo, mode)); }
void GameData::SetCurrentLevelStar(int levelNo, int noOfStar, int mode) {
    useSetInt(levelStarKey(levelNo, mode), noOfStar);
}
int GameData::GetLevelBest(int level, int mode) { return useInt(levelBestKey(level, mode)); }
void GameData::SetLevelBest(int levelBest, int level, int mode) { useSetInt(levelBestKey(level, mode), levelBest); }
int GameData::AlreadyWatchVideo(int ofIndex, const std::string& typeOfReward) {
    return useInt(watchKey(ofIndex, typeOfReward));
}
void GameData::SetAlreadyWatchVideo(int ofIndex, int count, const std::string& typeOfReward) {
    useSetInt(watchKey(ofIndex, typeOfReward), count);
}

namespace {
// Operations with several arguments take them in one text, separated by spaces or commas ("2 1").
template <class F>
void withInts(const engine::OpArg& a, std::size_t n, const char* op, F f) {
    // Works on a copy, so the warning below can quote the argument as it was given.
    std::string text = a.text;
    std::replace(text.begin(), text.end(), ',', ' ');
    std::vector<std::string> parts;
    std::vector<int> v(n);
    // The count must match exactly: for n = 2, "2,1" passes, while "2" and "2 1 3" are refused.
    bool ok = engine::splitScenarioLine(text, parts) && parts.size() == n;
    for (std::size_t i = 0; ok && i < n; ++i) ok = toInt(parts[i], v[i]);
    // One bad part rejects the whole call, so f does not run with half-read numbers.
    if (!ok) {
        engine::Log::warn(std::string("GameData.") + op + " needs " + std::to_string(n) + " whole numbers, got \"" +
                          a.text + "\"");
        return;
    }
    f(v);
}
}  // namespace

ZV_TYPE(GameData, engine::Behaviour) {
    t.staticField("currentMode", &GameData::currentMode);
    t.staticField("starCollected", &GameData::starCollected);
    t.staticField("startTime", &GameData::startTime);
    t.staticField("savedposition", &GameData::savedposition);
    t.staticField("savedRotation", &GameData::savedRotation);
    t.staticOp("SetCoins", &GameData::SetCoins);
    t.staticOp("AddCoins", &GameData::AddCoins);
    t.staticOp("SetLevel", &GameData::SetLevel);
    t.staticOp("SetVehicleNo", &GameData::SetVehicleNo);
    t.staticOp("SetCarMode", &GameData::SetCarMode);
    t.staticOp("SetControl", &GameData::SetControl);
    t.staticOp("SetTotalScore", &GameData::SetTotalScore);
    t.staticOp("SetComeFrom", &GameData::SetComeFrom);
    t.staticOp("SetCanSavePlayerTo", &GameData::SetCanSavePlayerTo);
    // The numbers are level, then mode: "2 1" unlocks level 2 in mode 1.
    t.rawOp("UnlockLevel", engine::ArgKind::Text, true, [](GameData*, const engine::OpArg& a) {
        withInts(a, 2, "UnlockLevel", [](const std::vector<int>& v) { GameData::UnlockLevel(v[0], v[1]); });
    });
    t.rawOp("UnLockVehicle", engine::ArgKind::Text, true, [](GameData*, const engine::OpArg& a) {
        withInts(a, 2, "UnLockVehicle", [](const std::vector<int>& v) { GameData::UnLockVehicle(v[0], v[1]); });
    });
    // The order is level, stars, mode: "4 3 1" stores 3 stars for level 4 in mode 1.
    t.rawOp("SetCurrentLevelStar", engine::ArgKind::Text, true, [](GameData*, const engine::OpArg& a) {
        withInts(a, 3, "SetCurrentLevelStar",
                 [](const std::vector<int>& v) { GameData::SetCurrentLevelStar(v[0], v[1], v[2]); });
    });
    // The score comes first here, unlike the star operation: "5000 2 1" writes 5000 under
    // "LevelBest2OffMode1".
    t.rawOp("SetLevelBest", engine::ArgKind::Text, true, [](GameData*, const engine::OpArg& a) {
        withInts(a, 3, "SetLevelBest", [](const std::vector<int>& v) { GameData::SetLevelBest(v[0], v[1], v[2]); });
    });
}

// A new engine is a new run of the game: its first use of the progress marks the start time again.
ZV_ENGINE_MODULE(game_data) { gTouched = false; }

}  // namespace game
