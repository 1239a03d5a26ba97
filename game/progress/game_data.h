// GameData: the player's saved progress over the persistent key-value store, plus the few
// class-wide values the in-game scripts share during one run. Every read goes to the store (no
// cache), so a value written anywhere is seen everywhere at once. An instance does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace game {

// A screen whose coin counter follows the balance: told after every SetCoins while it is the live
// one of its class (see GameData::listenToCoins).
class CoinsListener {
public:
    virtual void coinsChanged() = 0;

protected:
    ~CoinsListener() = default;
};

class GameData : public engine::Behaviour {
public:
    // In-memory values (one set per process, surviving scene loads).
    static inline int currentMode = 1;
    static inline int starCollected = 0;
    static inline float startTime = 0;
    static inline engine::Vec3 savedposition{};
    static inline engine::Quat savedRotation{0, 0, 0, 0};

    static int GetCoins();
    static void SetCoins(int coins);
    // Every change of the balance goes through these, never through GetCoins() + n: sums and
    // differences are taken in 64 bits and the balance kept within 0..kMaxCoins, so a balance
    // near the limit saturates instead of wrapping. AddCoins credits (a negative amount debits,
    // down to 0) and answers the new balance; SpendCoins takes a price only when it is affordable.
    static constexpr int kMaxCoins = std::numeric_limits<int>::max();
    static int ClampCoins(std::int64_t balance);
    static int AddCoins(int amount);
    static bool CanAfford(int price);
    static bool SpendCoins(int price);
    // Told of every change of the coin balance made through SetCoins (balance before, after), once
    // it is stored; the soak test's coin ledger listens here. One listener; empty: none.
    static inline std::function<void(int before, int after)> coinsObserver;
    // A screen listens when it takes its class's single-instance slot; a newer one of the same
    // class takes the place of the older, and a destroyed one is skipped.
    template <class T>
    static void listenToCoins(T* screen) {
        static_assert(std::is_base_of_v<CoinsListener, T> && std::is_base_of_v<engine::Component, T>);
        listenToCoins(typeid(T), screen);
    }
    static int GetLevel();
    static void SetLevel(int no);
    static int GetVehicleNo();
    static void SetVehicleNo(int no);
    static int GetCarMode();
    static void SetCarMode(int mode);
    static int GetControl();
    static void SetControl(int i);
    static int GetTotalScore();
    static void SetTotalScore(int totalScore);
    static std::string GetComeFrom();
    static void SetComeFrom(const std::string& val);
    static bool canSavePlayer();
    static void SetCanSavePlayerTo(const std::string& val);
    static void SetSavePointData(const engine::GameObject* obj);

    static bool IsLevelUnlock(int levelNo, int mode);
    static void UnlockLevel(int levelNo, int mode);
    static bool IsVehicleUnlock(int vehicleNo, int mode);
    static void UnLockVehicle(int vehicleNo, int mode);
    static int GetCurrentLevelStar(int levelNo, int mode);
    static void SetCurrentLevelStar(int levelNo, int noOfStar, int mode);
    static int GetLevelBest(int level, int mode);
    static void SetLevelBest(int levelBest, int level, int mode);
    static int AlreadyWatchVideo(int ofIndex, const std::string& typeOfReward);
    static void SetAlreadyWatchVideo(int ofIndex, int count, const std::string& typeOfReward);

    // Key forms, shared with tests and tools.
    static std::string levelUnlockKey(int levelNo, int mode);
    static std::string vehicleUnlockKey(int vehicleNo, int mode);
    static std::string levelStarKey(int levelNo, int mode);
    static std::string levelBestKey(int level, int mode);
    static std::string watchKey(int ofIndex, std::string_view typeOfReward);

    // A flag text is set only when it is exactly "true".
    static bool flag(std::string_view key);

    // Called before any class-wide value is used, so startTime marks the first use.
    static void touch();

private:
    static void listenToCoins(std::type_index type, engine::Component* screen);
};

// The store of the running engine.
int prefInt(std::string_view key, int def = 0);
std::string prefText(std::string_view key, std::string_view def = "");
void setPrefInt(std::string_view key, int value);
void setPrefText(std::string_view key, std::string_view value);
bool hasPref(std::string_view key);

}  // namespace game

