// RunnerProbe: a small component the runner's own scenario scripts drive, with one field of every
// kind the runner reads (numbers, texts, enums, vectors, records in lists, references, class-wide
// values) and operations of every argument kind. It ships with the program so scripts that check
// the runner need nothing but a scene file. Depends on engine/core, engine/ui.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

enum class RunnerProbeMode { Idle, Moving, Done };

struct RunnerProbeSlot {
    int level = 0;
    std::string title;
    bool locked = true;
};

class RunnerProbe : public Behaviour {
public:
    static inline Ref<RunnerProbe> instance;
    static inline int calls = 0;  // operations run on any probe
    static void ResetCalls() { calls = 0; }

    std::string id;
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    RunnerProbeMode mode = RunnerProbeMode::Idle;
    Vec3 offset{};
    std::vector<RunnerProbeSlot> slots;
    Ref<GameObject> panel;
    Ref<Text> caption;
    Ref<Button> playButton;
    Ref<RunnerProbe> peer;
    bool claimInstance = false;  // takes the class-wide slot when it wakes

    // Counted by Update: the escape key, focus changes, game time passed.
    int escapes = 0;
    int focusLost = 0;
    int focusGained = 0;
    float elapsed = 0;
    int clockHours = 0;  // whole hours the device clock moved since Awake (ReadClock)

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;

    void Bump();
    void Add(int n);
    void SetSpeed(float v);
    void SetFlag(bool on);
    void SetLabel(std::string text);
    void ShowPanel();
    void HidePanel();
    void LockPlay();
    void ReadClock();
    void Say(std::string text);      // a log line
    void Publish(std::string text);  // a journal line
    void SlowTime(float scale);
    void SetVolume(float v);  // the master volume
    void Quit();
    std::string Describe() const { return id + ":" + std::to_string(count); }  // a query

private:
    std::int64_t clockAtAwake_ = 0;
};

}  // namespace engine
