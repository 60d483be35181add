// The game as its program runs it (the menus, the stage select, the fields),
// with the data kit's effects scene in the event table: once the player has
// stood in the running field 26-3 for a while, the scene is started as a
// story step starts one (StartStoryEvent). The input comes from ZX_INPUT's
// script; this program only looks in on each frame's input poll, which is
// where it starts the scene, and prints "kit effects: starting at poll N".
//
//     kit_effects_run       (the environment as for the game program)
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
#include "support/kit_event.h"

namespace {

namespace in = host::input;

constexpr int kFieldLevel = 26, kFieldAct = 3;
constexpr int kSettleFrames = 120; // polls in the running field before the scene

// The script's back end, seen through once a poll.
class WatchingBackend : public in::Backend {
public:
    explicit WatchingBackend(in::ScriptedBackend* script) : script_(script) {}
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
        std::printf("kit effects: starting at poll %d\n", polls_);
        std::fflush(stdout);
        StartStoryEvent(kKitEffectsEventNumber);
        std::fflush(stdout);
    }

    in::ScriptedBackend* script_;
    int polls_ = 0, fieldPolls_ = 0;
    bool started_ = false;
};

} // namespace

int main() {
    InstallGameBinding();
    RunStartupInitialisers();
    in::ScriptedBackend* script = in::inputScriptBackend();
    if (script == nullptr) {
        std::fprintf(stderr, "kit_effects_run: ZX_INPUT names no readable script\n");
        return 2;
    }
    InstallKitEffectsEvent();
    static WatchingBackend watching(script);
    in::setBackend(&watching);
    return WinMain(nullptr, nullptr, nullptr, 1);
}
