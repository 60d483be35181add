/*
 * Runs a snowfall as one parent task with a child task per flake. The parent waits for player 0 to
 * descend far enough, then adds one flake a frame, moves the box they appear in and runs them. Its
 * exec and its display both run the same children, and the parent's mode tells them whether to
 * move and draw or just draw. Flakes that leave the view are placed again in the box, or freed
 * while the snowfall thins out.
 */
#include "stages/glacimor/snowfall.h"

#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"
#include "stages/glacimor/avalanche.h"

namespace {

// Every bit but kFlakeSwayRight, so a new flake first sways towards negative angles.
constexpr uint16_t kFlakeStartFlags = 0xFEFF;
constexpr uint16_t kFlakeSwayRight = 0x0100;
constexpr uint32_t kFlakeAttributes = 32;
constexpr uint32_t kFlakeQueue = 4;

// The snowfall's work: which run draws the flakes (0 the exec, 1 the
// display), its state, the flakes out and wanted, the thinning flag and the
// flake box's centre.
enum SnowfallState : uint32_t { kFilling = 0, kRunning = 1 };
uint32_t& State(TaskWork* tw) { return tw->objectWord; }
int32_t& Flakes(TaskWork* tw) { return tw->workIntA; }
int32_t& Wanted(TaskWork* tw) { return tw->workIntB; }
uint16_t& Thinning(TaskWork* tw) { return tw->spareWord; }
float& BoxX(TaskWork* tw) { return tw->scale.x; }
// The flake box's height follows player 0, so x and z are all that is stored.
float& BoxZ(TaskWork* tw) { return tw->scale.y; }

const TaskWork* Player0() { return PlayerTaskWorks[0]; }

void RunFlakes(Task* task) {
    FogOff();
    SetStageObjectTexlist();
    RunChildTasks(task);
    FogOn();
}

void DrawFlake(const TaskWork* tw) {
    const Sprite* flake = AvalancheModels.spraySprite;
    if (LogicPassesLeft != 0 || flake == nullptr || CameraView == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Turning by the camera's yaw makes the sprite face the view, and the flake's own sway is
    // added to that.
    kvRotateY(nullptr, CameraView->rotation.y + tw->rotation.y);
    if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
    LateDrawWorldSprite(flake, SpriteInModel{}, 0, kFlakeAttributes, kFlakeQueue);
    kvPopMatrix1();
}

// In the view's cone and in the band round player 0's height.
bool FlakeInView(const TaskWork* tw) {
    const TaskWork* p = Player0();
    if (p == nullptr || CameraView == nullptr) return false;
    const float py = std::trunc(p->position.y);
    if (tw->position.y < py - kFlakeBelow || tw->position.y > py + kFlakeAbove) return false;
    // The camera's yaw is the bearing of the camera seen from what it looks
    // at: a flake is in view when the camera, seen from the flake, lies at
    // about that bearing.
    const Vec3& c = CameraView->position;
    // Angles run 65536 to the turn: a camera straight along +x from the flake gives about 16384.
    const int32_t fromFlake = static_cast<int32_t>(std::atan2(c.x - tw->position.x, c.z - tw->position.z) *
                                                   (32768.0f / 3.14159265f));
    return AngleAbsDiff(CameraView->rotation.y, fromFlake) <= static_cast<uint32_t>(kFlakeViewCone);
}

} // namespace

// Does nothing until player 0 is at or below the start height, then hands the task to
// SnowfallExec, so the setup runs once.
void SnowfallMain(Task* task) {
    const TaskWork* p = Player0();
    if (p == nullptr || p->position.y > kSnowfallStartY) return;
    TaskWork* tw = task->work;
    Wanted(tw) = kSnowfallFlakes;
    Flakes(tw) = 0;
    State(tw) = kFilling;
    Thinning(tw) = 0;
    task->destructor = DeleteTaskNow;
    task->exec = SnowfallExec;
    task->display = SnowfallDisplay;
}

void SnowfallExec(Task* task) {
    TaskWork* tw = task->work;
    if (Wanted(tw) == 0) {
        FreeTask(task);
        return;
    }
    const TaskWork* p = Player0();
    if (State(tw) == kFilling) {
        Task* flake = CreateChildTask(kTaskMotionWork | kTaskWork | kTaskExtWork, FlakeExec, task);
        if (flake != nullptr) InitFlake(flake);
        // A failed creation counts too, so filling ends after 300 frames at the latest. Thinning
        // cannot begin before that, even if the player is already past the end height.
        if (++Flakes(tw) >= Wanted(tw)) State(tw) = kRunning;
    } else if (p != nullptr && p->position.y < kSnowfallEndY) {
        if (Flakes(tw) > 0) --Flakes(tw);
        // Falls by one a frame whether or not a flake has left, so the task is freed on the frame
        // after it reaches 0.
        if (Wanted(tw) > 0) --Wanted(tw);
        Thinning(tw) = 1;
    }
    if (p != nullptr && CameraView != nullptr) {
        // The camera lies along its yaw from the player, so subtracting moves the box away from
        // it: at yaw 0 the centre is 50 towards -z.
        BoxX(tw) = p->position.x - kSnowfallAhead * kvSin(CameraView->rotation.y);
        BoxZ(tw) = p->position.z - kSnowfallAhead * kvCos(CameraView->rotation.y);
    }
    // The display leaves mode at 1, so it is reset here before the flakes run.
    tw->mode = 0;
    RunFlakes(task);
}

void SnowfallDisplay(Task* task) {
    task->work->mode = 1;
    RunFlakes(task);
}

void InitFlake(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* owner = task->parent != nullptr ? task->parent->work : nullptr;
    const TaskWork* p = Player0();
    if (owner == nullptr || p == nullptr) return;
    const float r1 = Random01(), r2 = Random01(), r3 = Random01();
    tw->position = {BoxX(owner) + kFlakeBox * r1 - kFlakeBox / 2, p->position.y + kFlakeBoxHeight * r2 - 20.0f,
                    BoxZ(owner) + kFlakeBox * r3 - kFlakeBox / 2};
    tw->rotation.y = 0;
    tw->flags = kFlakeStartFlags;
}

void FlakeExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* owner = task->parent != nullptr ? task->parent->work : nullptr;
    if (owner == nullptr) return;
    if (owner->mode == 0) {
        if (FlakeInView(tw)) {
            const bool right = (tw->flags & kFlakeSwayRight) != 0;
            tw->rotation.y += right ? kFlakeSwayStep : -kFlakeSwayStep;
            // From 0 the angle reaches -10240 in five steps and the flag flips; ten steps the
            // other way reach 10240. The next step always leaves the limit, so it flips once at
            // each end.
            if (tw->rotation.y >= kFlakeSwayLimit || tw->rotation.y <= -kFlakeSwayLimit) tw->flags ^= kFlakeSwayRight;
            tw->position.y -= kFlakeSink;
        } else if (Thinning(owner) == 0) {
            InitFlake(task);
        } else {
            // One flake leaves each frame while the snowfall thins out.
            Thinning(owner) = 0;
            FreeTask(task);
            return;
        }
    }
    DrawFlake(tw);
}
