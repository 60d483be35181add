/*
 * Drives a train hall with two tasks. The hall task waits for a player, opens the hall by creating
 * the rails, floors and train, then counts out the ride once the lever is pulled and moves player
 * 0 to the ledge. The train task steps a speed machine, publishes the speed in
 * Steamvault.TrainSpeed and then runs its child cars, which read it. Clearing CargoAreaActive is
 * how the hall ends the others: the train, rails and floors free themselves when they find it 0,
 * so it has to be set before they first run.
 */
#include "stages/steamvault/cargo.h"

#include <cmath>
#include <string>

#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/steamvault.h"

namespace {

// The first two counts are passed, not just reached: the call lasts 121 passes, and the ending
// puts player 0 on the drop point on passes 166 to 170 and on the ledge on pass 171. The fade
// takes about 152 passes to cover the screen and holds for 30, so these moves fall in the dark;
// change them together with its rates.
constexpr int32_t kRideCallPasses = 120, kRideEndPasses = 170, kRideDropFrom = 166;

uint16_t Stamp() {
    return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct);
}

// The hall's work: its stamp in the spare half-word, its pass counter in
// word A.
int32_t& Counter(TaskWork* tw) {
    return tw->workIntA;
}

void Trace(const std::string& what) {
    host::trace::event("stage", "steamvault " + what);
}

void PutPlayer0(const Vec3& at) {
    if (PlayerTaskWorks[0] != nullptr) SetPlayerPosition(0, at.x, at.y, at.z);
}

void OpenHall(Task* task) {
    Steamvault.CargoAreaActive = 1;
    task->work->mode = kHallOpen;
    InitCargoRails();
    CreateRideFloors();
    Task* train = CreateTask(kTaskWork, 3, InitTrainTask);
    // Called directly so that the cars exist at once; it replaces the task's function with
    // TrainTask, so they are not built a second time.
    if (train != nullptr) InitTrainTask(train);
    Trace("cargo hall open");
}

void HallOpen(Task* task) {
    TaskWork* tw = task->work;
    if (FindPlayerInSphere(&kCargoHall, kCargoHallLeave) == 0) {
        Steamvault.CargoAreaActive = 0;
        FreeTask(task);
        return;
    }
    if (GetSwitchFlag(kRideLeverFlag) != 0) {
        // Clearing the switch uses up the pull. The request stays set for the rails, which slow
        // down, and for the train's containers.
        SetSwitchFlag(kRideLeverFlag, 0);
        Steamvault.CargoRideRequest = 1;
        Counter(tw) = 0;
        tw->mode = kHallRideCalled;
        Trace("ride lever pulled");
    }
    if (TaskWork* p = PlayerTaskWorks[0]; p != nullptr && p->position.z > kCargoHallEnd)
        p->position.z = kCargoHallEnd;
}

void RideEnding(Task* task) {
    TaskWork* tw = task->work;
    PlaySound3D(kCargoRideSound, task, 1, 0, 2);
    ++Counter(tw);
    if (Counter(tw) >= kRideDropFrom && Counter(tw) <= kRideEndPasses) PutPlayer0(kRideDropPoint);
    if (Counter(tw) <= kRideEndPasses) return;
    // The hall gives back the control it took.
    if (IsControlEnabled() == 0) EnableControl();
    PutPlayer0(kRideLedge);
    Steamvault.CargoAreaActive = 0;
    Trace("ride over");
    FreeTask(task);
}

// The train's work: the stop countdown in the object word, its speed in
// word B, the mode after a stop in the sub-mode, the braking distance in
// scale x and the z at which it brakes in scale y.
int32_t& Countdown(TaskWork* tw) {
    return tw->objectInt;
}
float& Speed(TaskWork* tw) {
    return tw->workFloatB;
}
float& BrakePoint(TaskWork* tw) {
    return tw->scale.y;
}

// The zero speed reaches the cars because the braking modes return true and TrainTask then
// publishes it; without that they would keep moving through the 400 passes of the stop.
void Stop(TaskWork* tw, int8_t next) {
    Speed(tw) = 0.0f;
    Countdown(tw) = kTrainStop;
    tw->mode = kTrainStopped;
    tw->subMode = static_cast<uint8_t>(next);
}

// One pass of the train; false where it returns before moving.
bool TrainStep(TaskWork* tw) {
    const float b = tw->scale.x;
    switch (tw->mode) {
    case kTrainForward:
        Speed(tw) += kTrainAcceleration;
        if (Speed(tw) < kTrainTopSpeed) break;
        Speed(tw) = kTrainTopSpeed;
        tw->mode = kTrainRunning;
        // Braking starts one braking distance short of the rest: 3440 - 125 = 3315 going forward,
        // 2924 + 125 = 3049 going back.
        BrakePoint(tw) = kTrainRestFront - b;
        break;
    case kTrainRunning:
        // The run's own move is the pass's move.
        Steamvault.TrainSpeed = Speed(tw);
        tw->position.z += Speed(tw);
        if (tw->position.z >= BrakePoint(tw)) tw->mode = kTrainBraking;
        return false;
    case kTrainBraking:
        Speed(tw) -= kTrainAcceleration;
        if (Speed(tw) > 0.0f) break;
        // The brake point tells the first run from the shuttle: the first brakes at 2924 - 125 =
        // 2799, below 2924, so the train goes on forward after its stop; a later run brakes at
        // 3315 and then goes back.
        Stop(tw, BrakePoint(tw) < kTrainRestBack ? kTrainForward : kTrainBackward);
        break;
    case kTrainStopped:
        if (--Countdown(tw) <= 0) tw->mode = static_cast<int8_t>(tw->subMode);
        return false;
    case kTrainBackward:
        Speed(tw) -= kTrainAcceleration;
        if (Speed(tw) > -kTrainTopSpeed) break;
        Speed(tw) = -kTrainTopSpeed;
        tw->mode = kTrainRunningBack;
        BrakePoint(tw) = b + kTrainRestBack;
        break;
    case kTrainRunningBack:
        Steamvault.TrainSpeed = Speed(tw);
        tw->position.z += Speed(tw);
        if (tw->position.z <= BrakePoint(tw)) tw->mode = kTrainBrakingBack;
        return false;
    case kTrainBrakingBack:
        Speed(tw) += kTrainAcceleration;
        if (Speed(tw) < 0.0f) break;
        Stop(tw, kTrainForward);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

// Top speed held for n passes, less half the deceleration times n squared: n = 5 / 0.1 = 50, so
// 250 - 125 = 125 units. The 0.05 is half of kTrainAcceleration and has to change with it.
float TrainBrakingDistance() {
    const float n = std::ceil(kTrainTopSpeed / kTrainAcceleration);
    return n * kTrainTopSpeed - n * n * 0.05f;
}

void CreateSteamvaultCargoAreaTask() {
    Steamvault.CargoAreaActive = 0;
    Steamvault.CargoRideRequest = 0;
    SetSwitchFlag(kRideLeverFlag, 0);
    Task* t = CreateTask(kTaskWork, 3, CargoAreaTask);
    if (t != nullptr) t->work->spareWord = Stamp();
}

void CargoAreaTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->spareWord != Stamp()) {
        Steamvault.CargoAreaActive = 0;
        FreeTask(task);
        return;
    }
    switch (tw->mode) {
    case kHallWaiting:
        if (FindPlayerInSphere(&kCargoHall, kCargoHallNear) != 0) OpenHall(task);
        break;
    case kHallOpen:
        HallOpen(task);
        break;
    case kHallRideCalled:
        PlaySound3D(kCargoRideSound, task, 1, 0, 2);
        if (++Counter(tw) <= kRideCallPasses) break;
        Counter(tw) = 0;
        tw->mode = kHallRideEnding;
        if (IsControlEnabled() != 0) DisableControl();
        InitCargoFade();
        break;
    case kHallRideEnding:
        RideEnding(task);
        break;
    default:
        break;
    }
}

void InitTrainTask(Task* task) {
    TaskWork* tw = task->work;
    tw->position = kTrainStart;
    tw->spareWord = Stamp();
    Countdown(tw) = kTrainFirstStop;
    Speed(tw) = kTrainTopSpeed;
    Steamvault.TrainSpeed = kTrainTopSpeed;
    tw->mode = kTrainRunning;
    tw->scale.x = TrainBrakingDistance();
    BrakePoint(tw) = kTrainRestBack - tw->scale.x;
    BuildTrainCars(task);
    task->exec = TrainTask;
}

void TrainTask(Task* task) {
    if (Steamvault.CargoAreaActive == 0) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    if (TrainStep(tw)) {
        // Published before the children run, or the cars would move by the last pass's speed and
        // drift away from the train.
        Steamvault.TrainSpeed = Speed(tw);
        tw->position.z += Speed(tw);
    }
    RunChildTasks(task);
}
