/*
 * Steers the player along a chain of numbered points and runs the hall's blinking lamps. On its
 * first pass a point links itself into GuidePointList; from then on its exec waits for the player
 * to come inside its radius, ends the point that sent him, and sends him to the next number or
 * ends the chain. ActiveGuidePoint is the state the points share. Lamps of one number share a
 * model and its material, so the display sets its own picture for the draw and then puts the old
 * one back. BuildHallLampModels has to run before the lamps start, because they save the
 * material's picture then.
 */
#include "stages/jackorra/guides_lamps.h"

#include <cmath>
#include <string>

#include "core/draw/late_draw.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/glacimor/placed.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

Task* GuidePointList = nullptr;
Task* ActiveGuidePoint = nullptr;
ObjectNode* HallLampModels[2] = {};

namespace {

// A guide point's work: the player slot in subMode, its neighbours in the
// list in the object word (previous) and work word A (next); its trigger
// radius, number and mode are its three parameters.
Task* Previous(const Task* t) { return static_cast<Task*>(t->work->objectPtr); }
Task* Next(const Task* t) { return static_cast<Task*>(t->work->workPtrA); }
void SetPrevious(Task* t, Task* p) { t->work->objectPtr = p; }
void SetNext(Task* t, Task* n) { t->work->workPtrA = n; }
float Radius(const Task* t) { return t->work->scale.x; }
// The parameter is cut to a whole number and then to 8 bits, so 3.9 counts as 3 and 256 as 0.
uint8_t Number(const Task* t) { return static_cast<uint8_t>(static_cast<int32_t>(t->work->scale.y)); }
bool ChainOnly(const Task* t) { return (static_cast<int32_t>(t->work->scale.z) & 1) != 0; }

bool PlayerWithin(const Task* t) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const Vec3& a = t->work->position;
    const float dx = p->position.x - a.x, dy = p->position.y - a.y, dz = p->position.z - a.z;
    // Squares are compared, so no root is needed. Height counts too, and a player exactly on the
    // radius is inside.
    return dx * dx + dy * dy + dz * dz <= Radius(t) * Radius(t);
}

void TraceGuide(const std::string& what) { host::trace::event("stage", "jackorra guide " + what); }

void SendOn(Task* self, const Task* next) {
    TraceGuide("from " + std::to_string(Number(self)) + " to " + std::to_string(Number(next)));
    if (PlayerWork* pw = PlayerWorks[0]) pw->noControlFrames = kGuideNoControl;
    SetPlayerAutoMoveTo(0, next->work->position.x, next->work->position.z);
    // The active point is the sender, not the target: when the player reaches the target, that
    // point's exec ends this one.
    ActiveGuidePoint = self;
}

void EndPoint(Task* t) {
    if (t->status != nullptr) KillObjectAndForget(t);
    else FreeTask(t);
}

// A lamp's work: on or off in mode, its timer in the half word; its longest
// on and off times are its first two parameters. Its two frames (on, off)
// are on the one material of its model.
uint16_t& LampTimer(TaskWork* tw) { return tw->spareWord; }
TextureFrameEntry lampFrames[2][2];
int LampOf(const TaskWork* tw) { return tw->spareByteB; }
constexpr float kLampVisible = 105.0f, kLampHumRadius = 100.0f;

} // namespace

// ---- guide points ----

void GuidePointMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    task->work->subMode = 0;
    SetPrevious(task, nullptr);
    SetNext(task, GuidePointList);
    // The old head gets its back link before the head moves, so the destructor can later unlink it
    // from both sides.
    if (GuidePointList != nullptr) SetPrevious(GuidePointList, task);
    GuidePointList = task;
    task->exec = GuidePointExec;
    task->destructor = GuidePointDestructor;
}

// The list runs from newest to oldest, so of two points with one number the later made is found.
// The sum is cut to 8 bits, so 255 is followed by 0.
Task* FindNextGuidePoint(uint8_t number, const Task* self) {
    const uint8_t wanted = static_cast<uint8_t>(number + 1);
    for (Task* t = GuidePointList; t != nullptr; t = Next(t))
        if (t != self && Number(t) == wanted) return t;
    return nullptr;
}

void GuidePointExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange) || !PlayerWithin(task)) return;
    Task* next = FindNextGuidePoint(Number(task), task);
    if (ActiveGuidePoint == nullptr) {
        // Only a normal point starts a chain.
        if (next != nullptr && !ChainOnly(task)) SendOn(task, next);
        return;
    }
    if (ActiveGuidePoint == task) return;
    // The sender's destructor clears the automatic move and the active point if it is still the
    // active one, so SendOn has to come after this to set both anew.
    EndPoint(ActiveGuidePoint);
    if (next != nullptr) {
        SendOn(task, next);
        return;
    }
    TraceGuide("ends at " + std::to_string(Number(task)));
    ClearPlayerAutoMove(0);
    EndPoint(task);
    ActiveGuidePoint = nullptr;
}

void GuidePointDestructor(Task* task) {
    // A point can go out of range while it is the active one. Without this the automatic move
    // would stay on and ActiveGuidePoint would keep pointing at a dead task.
    if (ActiveGuidePoint == task) {
        ClearPlayerAutoMove(0);
        ActiveGuidePoint = nullptr;
    }
    Task* p = Previous(task);
    Task* n = Next(task);
    if (p != nullptr) SetNext(p, n);
    else if (GuidePointList == task) GuidePointList = n;
    if (n != nullptr) SetPrevious(n, p);
}

// ---- lamps ----

namespace jackorra {

template <int L>
void LampMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    TaskWork* tw = task->work;
    tw->mode = 1;
    LampTimer(tw) = 0;
    tw->spareByteB = L;
    // Both entries of a lamp name the same material, so both save the same picture.
    SaveTextureFrames(lampFrames[L], 2);
    task->display = LampDisplay;
    task->exec = LampExec;
    task->destructor = LampDestructor;
}
template void LampMain<0>(Task*);
template void LampMain<1>(Task*);

void LampExec(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRangeSq(task, kHallKindRange)) return;
    LampDisplay(task);
    // The timer is read before it drops, so a timer of 25 switches on the 26th pass. It starts at
    // 0, so a new lamp goes out on its first pass. The wrap to 65535 is overwritten below.
    if (LampTimer(tw)-- == 0) {
        const float r = Random01();
        const bool on = tw->mode != 0;
        tw->mode = on ? 0 : 1;
        // The state being left picks the parameter: going off takes scale.y, going on scale.x.
        // With r at 0.25 and scale.y at 100 the off timer is 25; a negative parameter works like a
        // positive one.
        LampTimer(tw) = static_cast<uint16_t>(std::fabs(r * (on ? tw->scale.y : tw->scale.x)));
    }
    if (tw->mode != 0)
        PlaySoundAtPointWithinRadius(kLampHum, tw, 1, 0, 3, tw->position.x, tw->position.y, tw->position.z,
                                     kLampHumRadius);
}

void LampDisplay(Task* task) {
    TaskWork* tw = task->work;
    // The view test also answers hidden while logic passes remain, so catch-up passes draw
    // nothing.
    if (KillIfOutOfRangeSq(task, kHallKindRange) || IsPointHiddenFromView(tw->position, kLampVisible)) return;
    ObjectNode* model = HallLampModels[LampOf(tw)];
    if (model == nullptr) return;
    TextureFrameEntry* frame = &lampFrames[LampOf(tw)][tw->mode != 0 ? 0 : 1];
    ApplyTextureFrame(frame, 1);
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    LateDrawObjectCulled(model, 4, 1.0f);
    kvPopMatrix1();
    RestoreTextureFrame(lampFrames[LampOf(tw)], 2);
}

void LampDestructor(Task* task) { RestoreTextureFrame(lampFrames[LampOf(task->work)], 2); }

} // namespace jackorra

// Each lamp a box showing picture 16 of the hall's pack while on, 15 off.
void BuildHallLampModels() {
    for (int l = 0; l < 2; ++l) {
        HallLampModels[l] = stand_in::TexturedBoxNode(stand_in::Extent{{0, 6.0f, 0}, {4.0f, 6.0f, 4.0f}}, 15);
        // The entries point into the model made here, so that model has to last as long as lamps
        // draw with it.
        ModelMaterial* m = &static_cast<Model*>(HallLampModels[l]->model)->materials[0];
        lampFrames[l][0] = {m, kLampOnTexture, 0};
        lampFrames[l][1] = {m, kLampOffTexture, 0};
    }
}
