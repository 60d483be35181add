// The Coilrax opening scene's hooks and its two actors: a head that idles,
// opens its mouth, closes it and leaves along a path, and the villain's
// cockpit that comes out of the open mouth and goes back before it closes.
#include "bosses/machines/coilrax/coilrax_event.h"

#include <algorithm>

#include "bosses/machines/coilrax/coilrax.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"

// Plays the opening scene with two tasks that talk through the head's mode byte and one shared
// flag word. CoilraxEventStart has to run first: it creates the head and clears the flags, and the
// mode hooks then only write a mode for the head's next pass to act on. Opening creates the
// cockpit and raises MouthOpen, which lets it out. Closing is a handshake: the head raises Close,
// the cockpit withdraws and answers Retracted, the head shuts and raises MouthClosed, and the
// cockpit frees itself.
static Vec3 CoilraxEventStartPosition;
uint32_t CoilraxEventFlags;
Task* CoilraxEventCockpit;
static int32_t CoilraxEventLastMode;

namespace {

enum EventHeadMode : int8_t { kHeadInit, kHeadIdle, kHeadOpen, kHeadClose, kHeadLeave };
enum CockpitMode : int8_t {
    kCockpitInit, kCockpitWait, kCockpitOut, kCockpitHeld, kCockpitSwing, kCockpitBack, kCockpitDone,
};

void FreeWork(Task* task) { FreeMemory(CoilraxWorkOf(task)); }

// Takes a flag the script or the other actor raised.
bool TakeFlag(uint32_t flag) {
    // A raised flag stays set until an actor takes it, and the take clears it, so one raise is
    // answered once even if it came before anyone was waiting.
    if (!(CoilraxEventFlags & flag)) return false;
    CoilraxEventFlags &= ~flag;
    return true;
}

void SetEventHeadMode(int8_t mode) {
    if (CoilraxHeadTask != nullptr && CoilraxHeadTask->work != nullptr) CoilraxHeadTask->work->mode = mode;
}

// Frames count from 0, so a 60-frame motion ends at 59; without a motion the answer is 0.
float LastFrame(const CoilraxWork* w) {
    return w->action != nullptr && w->action->motion != nullptr ? static_cast<float>(w->action->motion->frameCount) - 1.0f
                                                               : 0.0f;
}

} // namespace

void CoilraxEventHeadInit(Task* task, TaskWork* tw, CoilraxWork* w) {
    tw->subMode = 0;
    w->action = nullptr;
    w->shapeMotion = nullptr;
    w->flags = 0;
    task->display = CoilraxEventHeadDisplay;
    tw->position = CoilraxEventStartPosition;
    tw->rotation.x = tw->rotation.z = 0;
    tw->rotation.y = CoilraxStartYaw;
    tw->mode = kHeadIdle;
}

// The set-up under subMode 0 runs once; later passes only advance the motion. The cockpit is
// created here but has to wait, since MouthOpen is raised only when the motion has ended.
void CoilraxEventHeadOpen(Task*, TaskWork* tw, CoilraxWork* w) {
    if (tw->subMode == 0) {
        w->action = CoilraxData.mouthOpen;
        w->frame = 0.0f;
        w->frameStep = 0.5f;
        if (Task* c = CreateTask(kTaskWork | kTaskSmallWork, 2, CoilraxEventCockpitExec)) {
            if (NewCoilraxWork(c) != nullptr) c->destructor = FreeWork;
            CoilraxEventCockpit = c;
        }
        tw->subMode = 1;
    }
    if (AdvanceActionFrame(w)) {
        CoilraxEventFlags |= kCoilraxEventMouthOpen;
        tw->mode = kHeadIdle;
    }
}

// The steps fall through, so one that finishes lets the following one start in the same pass.
void CoilraxEventHeadClose(TaskWork* tw, CoilraxWork* w) {
    switch (tw->subMode) {
    case 0:
        w->action = CoilraxData.mouthOpen;
        w->shapeMotion = nullptr;
        // LastFrame reads w->action, so the action has to be set first. Starting at the end lets
        // the opening motion be played backwards.
        w->frame = LastFrame(w);
        CoilraxEventFlags |= kCoilraxEventClose;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        // The mouth stays wide open here until the cockpit reports that it is back inside.
        if (!TakeFlag(kCoilraxEventRetracted)) break;
        w->frameStep = 1.0f;
        tw->subMode = 2;
        [[fallthrough]];
    case 2:
        if (RewindActionFrame(w)) {
            CoilraxEventFlags |= kCoilraxEventMouthClosed;
            w->frame = 0.0f;
            tw->mode = kHeadIdle;
        }
        break;
    default: break;
    }
}

void CoilraxEventHeadLeave(TaskWork* tw, CoilraxWork* w) {
    if (tw->subMode == 0) {
        // Offsets from the start position: the path swings out to 100 on one side, then ends 500
        // above the start and 100 to the other side.
        static constexpr float kX[5] = {0, 0, 100, 0, -100}, kY[5] = {0, 50, 100, 150, 500}, kZ[5] = {0, 100, 0, -100, 0};
        const Vec3& s = CoilraxEventStartPosition;
        CoilraxPath.count = 5;
        for (int i = 0; i < 5; ++i) {
            CoilraxPath.x[i] = s.x + kX[i];
            CoilraxPath.y[i] = s.y + kY[i];
            CoilraxPath.z[i] = s.z + kZ[i];
        }
        InitCoilraxSpline(&CoilraxPath);
        w->t = 0.0f;
        tw->subMode = 1;
    }
    // About 300 passes take t from 0 to 1. The sum can step past 1, so the evaluation below is
    // capped at the path's end.
    w->t += 1.0f / 300.0f;
    Vec3 at;
    EvalCoilraxSpline(&CoilraxPath, std::min(w->t, 1.0f), &at);
    // The step is measured before the position is overwritten, because the head is turned along
    // it.
    const Vec3 v{at.x - tw->position.x, at.y - tw->position.y, at.z - tw->position.z};
    tw->position = at;
    FaceCoilraxMotion(tw, v, 728);
    if (w->t >= 1.0f) tw->mode = kHeadIdle;
}


void CoilraxEventStart(float x, float y, float z, int32_t yaw) {
    CoilraxEventStartPosition = {x, y, z};
    CreateCoilraxPodsAndSegments();
    CoilraxHeadTask = nullptr;
    if (Task* head = CreateTask(kTaskWork | kTaskSmallWork, 1, CoilraxEventHeadExec)) {
        if (NewCoilraxWork(head) != nullptr) head->destructor = FreeWork;
        CoilraxHeadTask = head;
    }
    CoilraxStartYaw = yaw;
    CoilraxEventFlags = 0;
    CoilraxEventCockpit = nullptr;
    CoilraxEventLastMode = 0;
}

void CoilraxEventSetMode() { SetEventHeadMode(kHeadOpen); }
void CoilraxEventSetFlag() { CoilraxEventFlags |= kCoilraxEventScript1; }
// Only a swinging cockpit takes this. Raised ahead of Script1 it stays pending, and the swing then
// stops after a single step.
void CoilraxEventSetFlag2() { CoilraxEventFlags |= kCoilraxEventScript2; }
void CoilraxEventSetMode3() { SetEventHeadMode(kHeadClose); }
void CoilraxEventSetMode4() { SetEventHeadMode(kHeadLeave); }

void CoilraxEventFreeAll() {
    // Each pointer is forgotten once freed, so the clean-up's second call
    // finds nothing left to free.
    for (Task*& pod : CoilraxPodTasks) {
        if (pod != nullptr) FreeTask(pod);
        pod = nullptr;
    }
    for (int i = kCoilraxSegments - 1; i >= 0; --i) {
        if (CoilraxSegmentTasks[i] != nullptr) FreeTask(CoilraxSegmentTasks[i]);
        CoilraxSegmentTasks[i] = nullptr;
        CoilraxSegmentPositions[i] = nullptr;
        CoilraxSegmentRotations[i] = nullptr;
    }
    if (CoilraxHeadTask != nullptr) FreeTask(CoilraxHeadTask);
    CoilraxHeadTask = nullptr;
    // A cockpit that finished by itself has already cleared this pointer, so it is not freed
    // twice.
    if (CoilraxEventCockpit != nullptr) {
        FreeTask(CoilraxEventCockpit);
        CoilraxEventCockpit = nullptr;
    }
}

void CoilraxEventHeadExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (w == nullptr) return;
    // Hooks change only the mode. Opening leaves subMode at 1, and closing entered with that 1
    // would skip its set-up and wait for a Retracted it never asked for.
    if (tw->mode != CoilraxEventLastMode) {
        CoilraxEventLastMode = tw->mode;
        tw->subMode = 0;
    }
    switch (tw->mode) {
    case kHeadInit: CoilraxEventHeadInit(task, tw, w); break;
    case kHeadOpen: CoilraxEventHeadOpen(task, tw, w); break;
    case kHeadClose: CoilraxEventHeadClose(tw, w); break;
    case kHeadLeave: CoilraxEventHeadLeave(tw, w); break;
    default: break;
    }
    CoilraxPoseHead(task);
    CoilraxEventHeadDisplay(task);
}

void CoilraxEventCockpitExec(Task* task) {
    TaskWork* tw = task->work;
    CoilraxWork* w = CoilraxWorkOf(task);
    if (w == nullptr) return;
    switch (tw->mode) {
    case kCockpitInit:
        task->display = CoilraxEventCockpitDisplay;
        w->action = CoilraxData.cockpitAction;
        w->frame = 0.0f;
        w->frameStep = 1.0f;
        tw->mode = kCockpitWait;
        break;
    case kCockpitWait:
        if (TakeFlag(kCoilraxEventMouthOpen)) tw->mode = kCockpitOut;
        break;
    case kCockpitOut:
        if (AdvanceActionFrame(w)) {
            // The motion has reached its end, so the step turns negative and the first swing moves
            // back from there.
            w->frameStep = -w->frameStep;
            tw->mode = kCockpitHeld;
        }
        break;
    case kCockpitHeld:
    case kCockpitSwing:
        // Held and Swing share this case so that Close is taken in both. Stopping a swing keeps
        // frame and frameStep, so the next Script1 carries on from the same place and direction.
        if (tw->mode == kCockpitHeld && TakeFlag(kCoilraxEventScript1)) tw->mode = kCockpitSwing;
        if (tw->mode == kCockpitSwing) {
            // Between frame 35 and the last, back and forth.
            w->frame += w->frameStep;
            // Either limit turns the step round: from 36 a step of -1 gives 35, the step becomes
            // 1, and the next pass gives 36. The motion needs at least 36 frames, since clamp
            // requires its low bound not to exceed its high one.
            if (w->frame >= LastFrame(w) || w->frame <= 35.0f) w->frameStep = -w->frameStep;
            w->frame = std::clamp(w->frame, 35.0f, LastFrame(w));
            if (TakeFlag(kCoilraxEventScript2)) tw->mode = kCockpitHeld;
        }
        if (TakeFlag(kCoilraxEventClose)) tw->mode = kCockpitBack;
        break;
    case kCockpitBack:
        // The swing may have left the step negative; RewindActionFrame is given a positive one, as
        // in the head's closing.
        w->frameStep = 1.0f;
        if (RewindActionFrame(w)) {
            CoilraxEventFlags |= kCoilraxEventRetracted;
            tw->mode = kCockpitDone;
        }
        break;
    case kCockpitDone:
        if (TakeFlag(kCoilraxEventMouthClosed)) {
            FreeTask(task);
            if (CoilraxEventCockpit == task) CoilraxEventCockpit = nullptr;
            // The task is gone, so the pose and display code below must not touch it.
            return;
        }
        break;
    default: break;
    }
    if (const TaskWork* head = CoilraxHeadTask != nullptr ? CoilraxHeadTask->work : nullptr) {
        tw->position = CoilraxNodePoint(kCoilraxCrawlCockpitNode);
        tw->rotation.x = head->rotation.x;
        tw->rotation.y = head->rotation.y;
        tw->rotation.z = head->rotation.z;
    }
    CoilraxEventCockpitDisplay(task);
}

void CoilraxEventHeadDisplay(Task* task) {
    if (LogicPassesLeft != 0 || CoilraxData.head == nullptr) return;
    const TaskWork* tw = task->work;
    const CoilraxWork* w = CoilraxWorkOf(task);
    ApplyLightSet(6);
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    // After opening, the action stays set, so an idle head keeps showing the frame it stopped on;
    // before that the plain model is drawn.
    if (w != nullptr && w->action != nullptr && w->action->motion != nullptr && w->action->motion->frameCount > 0)
        DrawMotion(w->action->object, w->action->motion, w->frame);
    else DrawObject(CoilraxData.head);
    kvPopMatrix1();
    ApplyLightSet(0);
}

void CoilraxEventCockpitDisplay(Task* task) {
    if (LogicPassesLeft != 0 || CoilraxData.cockpit == nullptr) return;
    const TaskWork* tw = task->work;
    const CoilraxWork* w = CoilraxWorkOf(task);
    SaveAttrMasks();
    SetTexlist(CoilraxData.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    if (w != nullptr && w->action != nullptr && w->action->motion != nullptr && w->action->motion->frameCount > 0)
        DrawMotion(w->action->object, w->action->motion, w->frame);
    else DrawObject(CoilraxData.cockpit);
    kvPopMatrix1();
    RestoreAttrMasks();
}
