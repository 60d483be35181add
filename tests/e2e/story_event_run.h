#pragma once
// The game as its program runs it (the menus, the stage select, the fields),
// with one of the data kit's scenes in the event table: once the player has
// stood in the running field 26-3 for a while, the scene is started as a
// story step starts one (StartStoryEvent). The input comes from ZX_INPUT's
// script; the run only looks in on each frame's input poll, which is where
// it starts the scene, and prints "LABEL: starting at poll N".
#include <cstdint>
#include <cstdio>

#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story.h"
#include "events/event_runtime.h"
#include "host/input/input.h"
#include "host/input/input_script.h"
#include "platform/kv/entry.h"

namespace story_event_run {

namespace in = host::input;

constexpr int kFieldLevel = 26, kFieldAct = 3;
constexpr int kSettleFrames = 120; // polls in the running field before the scene

// The script's back end, seen through once a poll.
class WatchingBackend : public in::Backend {
public:
    WatchingBackend(in::ScriptedBackend* script, int32_t scene, const char* label)
        : script_(script), scene_(scene), label_(label) {}
    bool keys(uint8_t down[in::kUsageCount]) override {
        watch();
        return script_->keys(down);
    }
    bool mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) override {
        return script_->mouse(x, y, wheel, buttons);
    }
    int joystickCount() override { return script_->joystickCount(); }
    bool joystickCaps(int index, in::JoystickCaps& caps) override { return script_->joystickCaps(index, caps); }
    bool joystick(int index, in::JoystickState& state) override { return script_->joystick(index, state); }
    bool rumble(int index, int32_t magnitude) override { return script_->rumble(index, magnitude); }
    in::Result acquireResult(in::DeviceKind kind) override { return script_->acquireResult(kind); }
    bool takeLost(in::DeviceKind kind) override { return script_->takeLost(kind); }

private:
    void watch() {
        ++polls_;
        if (started_ || GameMode != GameModeId::StoryField || CurrentLevel != kFieldLevel || CurrentAct != kFieldAct)
            return;
        if (++fieldPolls_ < kSettleFrames) return;
        // Loading the scene shows frames, which poll again.
        started_ = true;
        std::printf("%s: starting at poll %d\n", label_, polls_);
        std::fflush(stdout);
        StartStoryEvent(scene_);
        std::fflush(stdout);
    }

    in::ScriptedBackend* script_;
    int32_t scene_;
    const char* label_;
    int polls_ = 0, fieldPolls_ = 0;
    bool started_ = false;
};

// The program's main with `install` putting the scene into the event table
// after the start-up binding.
inline int Run(int32_t scene, const char* label, void (*install)()) {
    InstallGameBinding();
    RunStartupInitialisers();
    in::ScriptedBackend* script = in::inputScriptBackend();
    if (script == nullptr) {
        std::fprintf(stderr, "%s: ZX_INPUT names no readable script\n", label);
        return 2;
    }
    install();
    static WatchingBackend watching(script, scene, label);
    in::setBackend(&watching);
    return WinMain(nullptr, nullptr, nullptr, 1);
}

} // namespace story_event_run
