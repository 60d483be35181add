// The start car ("O CARGOSTART"): a short train of five cars on act 2's road
// that takes player 0 up to the cargo hall. A player coming near loses his
// control; once player 0 stands on it, it waits, rumbles, then pulls away
// along -x, rising a little and gathering speed under a fade, and sets him
// down at the hall's head.
#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/stage_data.h"

namespace {

constexpr uint32_t kStartLandFlags = 0x28000000;
constexpr uint16_t kNearFlag = 0x0100;
constexpr float kStartReach = 95.0f, kRise = 10.0f, kRiseStep = 0.05f, kPull = 0.1f, kTopSpeed = 20.0f;
constexpr int32_t kRumbleFrom = 50, kWaitFrames = 210, kPullFrames = 60, kAwayFrames = 170;
constexpr int kBodies = 5, kFirstLoaded = 3;
constexpr float kBodyStep = -172.0f;
constexpr Vec3 kHallHead{-48.0f, 10006.0f, -188.0f};

// The work: the body node in the object word, the speed in word A, the
// height it rises to in word B, the frame count in the spare half-word.
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
float& Speed(TaskWork* tw) { return tw->workFloatA; }
float& TargetHeight(TaskWork* tw) { return tw->workFloatB; }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

void SetCarriedX(Task* task, float vx) {
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries()) r.displacement = {vx, 0.0f, 0.0f};
}

void DrawCargoStart(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SteamvaultCargo.car == nullptr) return;
    SetTexlist(SteamvaultActTexlists.steamvault4);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    for (int i = 0; i < kBodies; ++i) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, kBodyStep * static_cast<float>(i));
        DrawObject(SteamvaultCargo.car);
        if (i >= kFirstLoaded && SteamvaultCargo.container[1] != nullptr) DrawObject(SteamvaultCargo.container[1]);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// Whoever it took ends with his control back.
void ReleaseCargoStart(Task* task) {
    if (IsControlEnabled() == 0) EnableControl();
    ReleaseDynamicObjectClear(task);
}

void CargoStartExec(Task* task);

void InitCargoStart(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    TargetHeight(tw) = tw->position.y + kRise;
    Speed(tw) = 0.0f;
    SetCarriedX(task, 0.0f);
    if (SteamvaultCargo.car != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(SteamvaultCargo.car, tw, {~0u, true, false})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kStartLandFlags, task, node);
        }
    }
    tw->flags |= kNearFlag;
    task->display = DrawCargoStart;
    task->destructor = ReleaseCargoStart;
    tw->mode = kCargoStartWaiting;
    task->exec = CargoStartExec;
}

// Away along -x, gathering speed and rising, carrying its riders.
void Pull(Task* task, bool rising) {
    TaskWork* tw = task->work;
    if (rising) {
        Speed(tw) = std::min(kTopSpeed, Speed(tw) + kPull);
        tw->position.y = std::min(TargetHeight(tw), tw->position.y + kRiseStep);
    }
    tw->position.x -= Speed(tw);
    if (ObjectNode* n = NodeOf(tw)) {
        n->position.x = tw->position.x;
        n->position.y = tw->position.y;
    }
    SetCarriedX(task, -Speed(tw));
}

void Wait(TaskWork* tw) {
    if (FindPlayerInSphere(&tw->position, kStartReach) == 0) {
        tw->flags &= static_cast<uint16_t>(~kNearFlag);
        return;
    }
    tw->flags |= kNearFlag;
    tw->mode = kCargoStartBoarding;
    DisableControl();
}

void Step(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kCargoStartWaiting:
        Wait(tw);
        break;
    case kCargoStartBoarding:
        if (PlayerTaskWorks[0] == nullptr || IsPlayerOnObject(0, task) == 0) break;
        Counter(tw) = 0;
        Speed(tw) = 0.0f;
        tw->mode = kCargoStartRumbling;
        host::trace::event("stage", "steamvault start car boarded");
        break;
    case kCargoStartRumbling:
        if (++Counter(tw) >= kRumbleFrom) PlaySound3D(kCargoStartSound, task, 1, 0, 2);
        if (Counter(tw) < kWaitFrames) break;
        Counter(tw) = 0;
        tw->mode = kCargoStartPulling;
        break;
    case kCargoStartPulling:
        PlaySound3D(kCargoStartSound, task, 1, 0, 2);
        Pull(task, true);
        if (++Counter(tw) < kPullFrames) break;
        Counter(tw) = 0;
        tw->mode = kCargoStartAway;
        InitCargoFade();
        break;
    case kCargoStartAway:
        Pull(task, false);
        if (++Counter(tw) < kAwayFrames) break;
        EnableControl();
        if (PlayerTaskWorks[0] != nullptr) SetPlayerPosition(0, kHallHead.x, kHallHead.y, kHallHead.z);
        host::trace::event("stage", "steamvault start car arrived");
        tw->mode = kCargoStartDone;
        break;
    default:
        FreeTask(task);
        break;
    }
}

// It draws itself first; frozen while the game stands still (the paused
// marker has no model here).
void CargoStartExec(Task* task) {
    DrawCargoStart(task);
    if (GetGlobalStopFlags() != 0) return;
    Step(task);
}

} // namespace

void CargoStartMain(Task* task) {
    InitCargoStart(task);
    task->exec(task);
}
