// RunnerProbe (see runner_probe.h) and its registration.
#include "testkit/runner_probe.h"

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

// A component that records what reaches it, so that a test can read the results back. Engine
// callbacks update its counters and clocks, while the operations each raise the static calls
// counter, shared by all probes, and then do one small visible thing. The registrations at the end
// publish fields and operations under text names; an operation without an entry there can't be
// reached by name.
void RunnerProbe::Awake() {
    clockAtAwake_ = DeviceClock::now();
    // A later claiming probe replaces an earlier one; claimInstance has to be set before Awake to
    // have an effect.
    if (claimInstance) instance = this;
}

void RunnerProbe::OnDestroy() {
    // Clears the reference only if it still points here, so destroying an older probe doesn't wipe
    // out a newer one's claim.
    if (instance.raw() == this) instance.reset();
}

void RunnerProbe::Update() {
    if (Input::getKeyDown("escape")) ++escapes;
    // Adds up frame times, so it stands still while Update isn't called.
    elapsed += Time::deltaTime();
}

// The conditional picks the counter itself, not a copy, so the increment lands in the field.
void RunnerProbe::OnApplicationFocus(bool focused) { ++(focused ? focusGained : focusLost); }

void RunnerProbe::Bump() {
    ++calls;
    ++count;
}
// A negative n lowers count, but calls still goes up by one: from count 5, Add(-2) leaves 3.
void RunnerProbe::Add(int n) {
    ++calls;
    count += n;
}
void RunnerProbe::SetSpeed(float v) {
    ++calls;
    speed = v;
}
void RunnerProbe::SetFlag(bool on) {
    ++calls;
    flag = on;
}
void RunnerProbe::SetLabel(std::string text) {
    ++calls;
    label = std::move(text);
    // Reads label because text has been moved from. Without a caption the label is still stored.
    if (Text* t = caption.get()) t->text = label;
}
void RunnerProbe::ShowPanel() {
    ++calls;
    // With no panel set, the call is still counted but nothing is shown.
    if (GameObject* g = panel.get()) g->SetActive(true);
}
void RunnerProbe::HidePanel() {
    ++calls;
    if (GameObject* g = panel.get()) g->SetActive(false);
}
void RunnerProbe::LockPlay() {
    ++calls;
    // One-way: no operation defined here makes the button interactable again.
    if (Button* b = playButton.get()) b->interactable = false;
}
void RunnerProbe::ReadClock() {
    ++calls;
    // Whole hours of device clock since Awake, cut towards zero: 5400 s gives 1, 7200 s gives 2. A
    // clock set back by two hours gives a negative number.
    clockHours = static_cast<int>((DeviceClock::now() - clockAtAwake_) / 3600);
}
void RunnerProbe::Say(std::string text) {
    ++calls;
    // The id tells apart the lines of several probes.
    Log::info("probe " + id + ": " + text);
}
void RunnerProbe::Publish(std::string text) {
    ++calls;
    Journal::record("probe " + text);
}
void RunnerProbe::SlowTime(float scale) {
    ++calls;
    // Changes the time scale of the whole engine, not just this probe, and nothing here puts it
    // back.
    Time::setTimeScale(scale);
}
void RunnerProbe::SetVolume(float v) {
    ++calls;
    AudioListener::setVolume(v);
}
void RunnerProbe::Quit() {
    ++calls;
    Application::quit();
}

// The three registrations from here on are listed by their generated names in
// testkit/register_engine_commands.cpp, in the order enum, record, type.
ZV_ENUM(RunnerProbeMode, {{"Idle", RunnerProbeMode::Idle}, {"Moving", RunnerProbeMode::Moving}, {"Done", RunnerProbeMode::Done}});

ZV_RECORD(RunnerProbeSlot) {
    r.field("level", &RunnerProbeSlot::level);
    r.field("title", &RunnerProbeSlot::title);
    r.field("locked", &RunnerProbeSlot::locked);
}

ZV_TYPE(RunnerProbe, Behaviour) {
    t.staticField("instance", &RunnerProbe::instance);
    // Static, so a value read or reset here covers all probes, unlike count below, which each
    // probe has for itself.
    t.staticField("calls", &RunnerProbe::calls);
    t.staticOp("ResetCalls", &RunnerProbe::ResetCalls);
    t.field("id", &RunnerProbe::id);
    t.field("count", &RunnerProbe::count);
    t.field("speed", &RunnerProbe::speed);
    t.field("flag", &RunnerProbe::flag);
    t.field("label", &RunnerProbe::label);
    t.field("mode", &RunnerProbe::mode);
    t.field("offset", &RunnerProbe::offset);
    t.field("slots", &RunnerProbe::slots);
    t.field("panel", &RunnerProbe::panel);
    t.field("caption", &RunnerProbe::caption);
    t.field("playButton", &RunnerProbe::playButton);
    t.field("peer", &RunnerProbe::peer);
    t.field("claimInstance", &RunnerProbe::claimInstance);
    t.field("escapes", &RunnerProbe::escapes);
    t.field("focusLost", &RunnerProbe::focusLost);
    t.field("focusGained", &RunnerProbe::focusGained);
    t.field("elapsed", &RunnerProbe::elapsed);
    t.field("clockHours", &RunnerProbe::clockHours);
    t.op("Bump", &RunnerProbe::Bump);
    t.op("Add", &RunnerProbe::Add);
    t.op("SetSpeed", &RunnerProbe::SetSpeed);
    t.op("SetFlag", &RunnerProbe::SetFlag);
    t.op("SetLabel", &RunnerProbe::SetLabel);
    t.op("ShowPanel", &RunnerProbe::ShowPanel);
    t.op("HidePanel", &RunnerProbe::HidePanel);
    t.op("LockPlay", &RunnerProbe::LockPlay);
    t.op("ReadClock", &RunnerProbe::ReadClock);
    t.op("Say", &RunnerProbe::Say);
    t.op("Publish", &RunnerProbe::Publish);
    t.op("SlowTime", &RunnerProbe::SlowTime);
    t.op("SetVolume", &RunnerProbe::SetVolume);
    t.op("Quit", &RunnerProbe::Quit);
    t.query("Describe", &RunnerProbe::Describe);
}

}  // namespace engine
