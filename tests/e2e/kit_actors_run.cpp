// The game as its program runs it (the menus, the stage select, the fields),
// with the data kit's actors scene in the event table: once the player has
// stood in the running field 26-3 for a while, the scene is started as a
// story step starts one (StartStoryEvent). The input comes from ZX_INPUT's
// script; this program only looks in on each frame's input poll, which is
// where it starts the scene and where it watches Zibex's head while the
// scene has him look at the pod. It prints "kit actors: starting at poll N"
// and, once the scene is over, on its standard error how his head turned: its yaw before the look,
// its yaw where it faced the pod most, and by how much that turn brought the
// head's facing toward the pod ("kit actors: head yaw A rest, B turned,
// toward +/-T").
//
//     kit_actors_run        (the environment as for the game program)
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story.h"
#include "characters/zibex/zibex_bound.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/player_control.h"
#include "host/input/input.h"
#include "host/input/input_script.h"
#include "platform/kv/entry.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "events/scripts/stand_in_scenes.h"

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
        if (started_) watchHead();
        if (started_ || GameMode != GameModeId::StoryField || CurrentLevel != kFieldLevel || CurrentAct != kFieldAct)
            return;
        if (++fieldPolls_ < kSettleFrames) return;
        // Loading the scene shows frames, which poll again.
        started_ = true;
        std::printf("kit actors: starting at poll %d\n", polls_);
        std::fflush(stdout);
        StartStoryEvent(kKitActorsEventNumber);
        std::fflush(stdout);
    }

    // How far the head's facing, turned by its yaw, points more toward the
    // pod across the ground than the body's facing does (cosines: 0 when
    // the head looks where the body does). The head turns in the body's
    // frame, whose front is +x.
    static float towardThePod(const TaskWork* tw, int32_t headYaw, Vec3 pod) {
        Matrix turn;
        kvLoadIdentity(&turn);
        kvRotateY(&turn, headYaw);
        const Vec3 front = {1.0f, 0.0f, 0.0f};
        Vec3 head{}, body = front;
        kvTransformVector(&turn, &front, &head);
        SetupObjectMatrix(tw, &head);
        SetupObjectMatrix(tw, &body);
        const float dx = pod.x - tw->position.x, dz = pod.z - tw->position.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len == 0.0f) return 0.0f;
        auto flat = [&](Vec3 v) {
            const float l = std::sqrt(v.x * v.x + v.z * v.z);
            return l == 0.0f ? 0.0f : (v.x * dx + v.z * dz) / (l * len);
        };
        return flat(head) - flat(body);
    }

    void watchHead() {
        const TaskWork* tw = PlayerTaskWorks[0];
        ObjectNode* const* nodes = zibex::BoundHeadNodes();
        const ObjectNode* headNode = nodes != nullptr ? nodes[0] : nullptr;
        if (tw == nullptr || headNode == nullptr) return;
        const int32_t yaw = headNode->rotation[1];
        const bool looking = tw->control != nullptr && tw->control->lookMode != 0;
        if (looking) {
            sawLook_ = true;
            const float toward = towardThePod(tw, yaw, KitActorsEvent.podAt);
            if (toward > bestToward_) {
                bestToward_ = toward;
                turnedYaw_ = yaw;
            }
        } else if (!sawLook_) {
            restYaw_ = yaw;
        } else if (!reported_ && !IsEventRunning()) {
            reported_ = true;
            std::fprintf(stderr, "kit actors: head yaw %d rest, %d turned, toward %+.3f\n", restYaw_, turnedYaw_,
                         bestToward_);
        }
    }

    in::ScriptedBackend* script_;
    int polls_ = 0, fieldPolls_ = 0;
    bool started_ = false;
    bool sawLook_ = false, reported_ = false;
    int32_t restYaw_ = 0, turnedYaw_ = 0;
    float bestToward_ = -2.0f;
};

} // namespace

int main() {
    InstallGameBinding();
    RunStartupInitialisers();
    in::ScriptedBackend* script = in::inputScriptBackend();
    if (script == nullptr) {
        std::fprintf(stderr, "kit_actors_run: ZX_INPUT names no readable script\n");
        return 2;
    }
    InstallKitActorsEvent();
    static WatchingBackend watching(script);
    in::setBackend(&watching);
    return WinMain(nullptr, nullptr, nullptr, 1);
}
