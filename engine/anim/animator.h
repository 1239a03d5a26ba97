// Animation state as the game drives it: the animator's named parameters (bool, int, float,
// trigger) and the simple on/off animation component. There are no state machines: what a
// parameter makes the element look like is the renderer's business; the game and the tests only
// set and read parameters.
// The parameters are the registered list field "parameters" (a scene file may give start values:
// [{"name": "In", "type": "Bool", "boolValue": false}]); the scenario command
//   expect animator TARGET PARAMETER VALUE
// reads one by name, TARGET naming an animator or anything that leads to its object
// ("Animator", "GameManager.fadeAnimator"). A parameter never set reads as false / 0, as GetBool does.
// Depends on engine/core, engine/platform/log.h and engine/platform/scenario.h (the command).
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class GameObject;

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool boolValue = false;  // Bool and Trigger
    int intValue = 0;
    float floatValue = 0;
};

class Animator : public Behaviour {
public:
    std::string controller;  // a name, for the renderer
    float speed = 1;
    std::vector<AnimatorParameter> parameters;

    // A parameter is made on first use. Writing it with another type than it has changes its type
    // (with a warning: a script and the scene disagree).
    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;  // false when unknown
    int GetInteger(const std::string& name) const;  // 0 when unknown
    float GetFloat(const std::string& name) const;
    bool isTriggerSet(const std::string& name) const;

    const AnimatorParameter* findParameter(const std::string& name) const;
    // Writes of any parameter so far (for tests and the renderer to notice changes).
    int changeCount() const { return changes_; }

    // The animator on an object, read without caring whether there is one.
    static bool boolOf(const GameObject* g, const std::string& name);
    static int intOf(const GameObject* g, const std::string& name);

private:
    AnimatorParameter& slot(const std::string& name, AnimatorParameterType type);
    int changes_ = 0;
};

// The simple animation component: one clip that plays or not. Switching the component off
// stops it; on again, it plays when playAutomatically is set.
class Animation : public Behaviour {
public:
    std::string clip;
    bool playAutomatically = true;

    void Play();
    void Stop();
    bool isPlaying() const;  // playing, enabled and active

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
};

}  // namespace engine
