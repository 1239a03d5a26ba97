// Animator parameters and the on/off animation component (the scenario command that reads a
// parameter by name is testkit/animator_commands.cpp).
#include "engine/anim/animator.h"

#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Keeps an Animator's named parameters and an Animation's playing flag; no frames are advanced
// here. The setters go through slot, which finds or creates the parameter by name, while the
// getters use findParameter and create nothing. The registration at the end makes the fields and
// operations available by name, and the operations that need a value take it in the same text as
// the parameter's name, parted by splitNameValue.
const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// "In true", "Index 1", "In,true": the name, then the value after the last blank or comma.
bool splitNameValue(const std::string& text, std::string& name, std::string& value) {
    // Cutting at the last separator lets a name contain blanks: "Is Open 1" gives "Is Open" and
    // "1". With "In, true" the cut falls on the blank, and the loop below strips the comma left on
    // the name. Text with no separator, or with nothing after it, is refused.
    std::size_t cut = text.find_last_of(" ,");
    if (cut == std::string::npos) return false;
    name = text.substr(0, cut);
    value = text.substr(cut + 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
    return !name.empty() && !value.empty();
}

}  // namespace

// ---- Animator ----------------------------------------------------------------------------------

const AnimatorParameter* Animator::findParameter(const std::string& name) const {
    // Names are compared exactly, and the first match wins if the list holds duplicates. The
    // pointer goes into the vector, so adding a parameter can invalidate it.
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Returns the parameter to write to, adding it if the name is new. The reference is good until the
// vector next grows, so the setters write through it at once. changes_ goes up on every call, even
// when the value stays the same.
AnimatorParameter& Animator::slot(const std::string& name, AnimatorParameterType type) {
    ++changes_;
    for (AnimatorParameter& p : parameters)
        if (p.name == name) {
            // The name alone identifies a parameter, so a setter of another kind changes the type
            // in place. The other values stay: after SetInteger 3 and then SetBool true, intValue
            // is still 3.
            if (p.type != type) {
                Log::warn("animator on \"" + (gameObject() ? gameObject()->path() : std::string("?")) + "\": parameter \"" +
                          name + "\" is a " + typeName(p.type) + ", now set as a " + typeName(type));
                p.type = type;
            }
            return p;
        }
    AnimatorParameter p;
    p.name = name;
    p.type = type;
    parameters.push_back(p);
    return parameters.back();
}

void Animator::SetBool(const std::string& name, bool value) { slot(name, AnimatorParameterType::Bool).boolValue = value; }
void Animator::SetInteger(const std::string& name, int value) { slot(name, AnimatorParameterType::Int).intValue = value; }
void Animator::SetFloat(const std::string& name, float value) { slot(name, AnimatorParameterType::Float).floatValue = value; }
// A trigger is stored in boolValue, so GetBool sees it too. Reading does not clear it; it stays
// set until ResetTrigger or another write to that value.
void Animator::SetTrigger(const std::string& name) { slot(name, AnimatorParameterType::Trigger).boolValue = true; }
void Animator::ResetTrigger(const std::string& name) { slot(name, AnimatorParameterType::Trigger).boolValue = false; }

bool Animator::GetBool(const std::string& name) const {
    const AnimatorParameter* p = findParameter(name);
    return p && p->boolValue;
}

// Reads intValue whatever the type and converts nothing, so a 2.5 stored by SetFloat is not seen
// here. An unknown name gives 0.
int Animator::GetInteger(const std::string& name) const {
    const AnimatorParameter* p = findParameter(name);
    return p ? p->intValue : 0;
}

float Animator::GetFloat(const std::string& name) const {
    const AnimatorParameter* p = findParameter(name);
    return p ? p->floatValue : 0.0f;
}

// Unlike GetBool this checks the type as well, so a Bool parameter that is true does not count as
// a set trigger.
bool Animator::isTriggerSet(const std::string& name) const {
    const AnimatorParameter* p = findParameter(name);
    return p && p->type == AnimatorParameterType::Trigger && p->boolValue;
}

// Accepts a null object or one without an Animator and answers false, which callers cannot tell
// from a parameter that is false.
bool Animator::boolOf(const GameObject* g, const std::string& name) {
    const Animator* a = g ? g->getComponent<Animator>() : nullptr;
    return a && a->GetBool(name);
}

int Animator::intOf(const GameObject* g, const std::string& name) {
    const Animator* a = g ? g->getComponent<Animator>() : nullptr;
    return a ? a->GetInteger(name) : 0;
}

// ---- Animation ---------------------------------------------------------------------------------

void Animation::Play() { playing_ = true; }
void Animation::Stop() { playing_ = false; }

// The flag alone is not enough: after Play() on a disabled component or inactive object this stays
// false until it is enabled and active.
bool Animation::isPlaying() const {
    return playing_ && enabled && !isDestroying() && gameObject() && gameObject()->activeInHierarchy();
}

void Animation::OnEnable() {
    if (playAutomatically) playing_ = true;
}

// Clears the flag, so enabling again resumes only if playAutomatically is set or Play() is called.
void Animation::OnDisable() { playing_ = false; }

// ---- registration ------------------------------------------------------------------------------

ZV_ENUM(AnimatorParameterType, {{"Bool", AnimatorParameterType::Bool},
                                {"Int", AnimatorParameterType::Int},
                                {"Float", AnimatorParameterType::Float},
                                {"Trigger", AnimatorParameterType::Trigger}});

ZV_RECORD(AnimatorParameter) {
    r.field("name", &AnimatorParameter::name);
    r.field("type", &AnimatorParameter::type);
    r.field("boolValue", &AnimatorParameter::boolValue);
    r.field("intValue", &AnimatorParameter::intValue);
    r.field("floatValue", &AnimatorParameter::floatValue);
}

ZV_TYPE(Animator, engine::Behaviour) {
    t.field("controller", &Animator::controller);
    t.field("speed", &Animator::speed);
    t.field("parameters", &Animator::parameters);
    // Scene actions pass "name value" in one argument.
    t.rawOp("SetBool", ArgKind::Text, false, [](Animator* a, const OpArg& arg) {
        std::string n, v;
        bool b = false;
        // The setter runs only if both the split and the conversion succeed, so bad text logs a
        // warning and leaves the parameters and changes_ alone. "In true" calls SetBool("In",
        // true). The two operations below work the same way.
        if (splitNameValue(arg.text, n, v) && OpArg::of(v).toBool(b)) a->SetBool(n, b);
        else Log::warn("Animator.SetBool needs \"name true|false\", found \"" + arg.text + "\"");
    });
    t.rawOp("SetInteger", ArgKind::Text, false, [](Animator* a, const OpArg& arg) {
        std::string n, v;
        int i = 0;
        if (splitNameValue(arg.text, n, v) && OpArg::of(v).toInt(i)) a->SetInteger(n, i);
        else Log::warn("Animator.SetInteger needs \"name number\", found \"" + arg.text + "\"");
    });
    t.rawOp("SetFloat", ArgKind::Text, false, [](Animator* a, const OpArg& arg) {
        std::string n, v;
        float f = 0;
        if (splitNameValue(arg.text, n, v) && OpArg::of(v).toFloat(f)) a->SetFloat(n, f);
        else Log::warn("Animator.SetFloat needs \"name number\", found \"" + arg.text + "\"");
    });
    // Triggers need no value, so the methods are bound directly and the text is not split.
    t.op("SetTrigger", &Animator::SetTrigger);
    t.op("ResetTrigger", &Animator::ResetTrigger);
}

ZV_TYPE(Animation, engine::Behaviour) {
    t.field("clip", &Animation::clip);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.op("Play", &Animation::Play);
    t.op("Stop", &Animation::Stop);
    t.query("isPlaying", &Animation::isPlaying);
}

}  // namespace engine
