// Helpers the level controller's files share: the panel tweens, null-safe setters and the numbers
// of the level screens. Internal to game/play/game_manager*.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/play/game_manager.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"

namespace game::gm {

using engine::GameObject;
using engine::Tween;
using engine::TweenParams;
using engine::Vec3;

inline constexpr engine::EaseType kEaseBounce = engine::EaseType::easeOutBounce;
inline constexpr engine::EaseType kEaseLinear = engine::EaseType::linear;
inline constexpr float kPanelAway = 2048;
inline constexpr int kContinuePrice = 200;
inline constexpr float kContinueSeconds = 60;
inline constexpr int kVideoCoins = 500;
inline constexpr int kMinutesCoins = 250;
inline constexpr float kMinutesEvery = 60;
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kInGameScene = "InGame";

inline float now() { return engine::Time::time(); }

inline JAllCalls* facade() { return JAllCalls::instance.get(); }

inline void setActive(const GameManager::ObjRef& r, bool on) {
    if (GameObject* g = r.get()) g->SetActive(on);
}

template <class T>
inline T* at(const std::vector<engine::Ref<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

inline void moveLocal(GameObject* g, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (!g) return;
    Tween::moveTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                 {"delay", delay}, {"easetype", ease}});
}

// The panels of the level screens: in at the centre, away downwards or upwards.
inline void panelIn(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, 0, 0}, 1, 0, kEaseBounce); }
inline void panelOut(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, -kPanelAway, 0}, 1, 0, kEaseBounce); }
inline void panelUp(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, kPanelAway, 0}, 1, 0, kEaseBounce); }

inline void scaleTo(GameObject* g, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (!g) return;
    Tween::scaleTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                  {"delay", delay}, {"easetype", ease}});
}

// Scale to zero in x and y only, as the level-failed page leaves.
inline void shrinkPage(GameObject* g) {
    if (!g) return;
    Tween::scaleTo(g, TweenParams{{"x", 0.0f}, {"y", 0.0f}, {"time", 1.0f}, {"delay", 0.0f}, {"easetype", kEaseBounce},
                                  {"islocal", true}});
}

inline void setFade(const engine::Ref<engine::Animator>& a, bool in) {
    if (engine::Animator* an = a.get()) an->SetBool("In", in);
}

inline void setCanvas(const engine::Ref<engine::Canvas>& c, bool on) {
    if (engine::Canvas* cv = c.get()) cv->setEnabled(on);
}

inline void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* tx = t.get()) tx->text = s;
}

// The current gear of the level's lever (drive when the scene has no lever type at all).
inline int currentGear() {
    const engine::TypeInfo* t = engine::Registry::find("GearManager");
    const engine::FieldInfo* f = t ? t->findField("gearisIn") : nullptr;
    if (!f || !f->isStatic() || !f->codec->toValue) return 1;
    engine::Value v = f->codec->toValue(f->staticAddress);
    const int* gear = std::get_if<int>(&v);
    return gear ? *gear : 1;
}

// Sound objects made from resources sit at the main camera when there is one.
inline GameObject* soundAtCamera(const char* resource) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    GameObject* s = e->instantiate(engine::TemplateRef{resource});
    if (!s) return nullptr;
    if (engine::Camera* cam = engine::Camera::main()) s->transform.setPosition(cam->transform().position());
    return s;
}

// The level after the stored one; a hand-edited store at the top of the range stays there.
inline int nextLevelNumber() { return GameManager::ClampedTotal(static_cast<std::int64_t>(GameData::GetLevel()) + 1); }

// Vehicle class as the rest of the level uses it: 1 rally, 2 retro, anything else the motorbike.
inline int vehicleClass() {
    int m = GameData::GetCarMode();
    return m == 1 || m == 2 ? m : 3;
}


}  // namespace game::gm
