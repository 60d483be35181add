/*
 * Runs the crane as a chain of modes, one step a pass, with a delay counter that holds the next
 * step back. A grab goes through lowering, closing, lifting, carrying, setting down, opening,
 * returning and rearming; a miss only lifts, opens and waits again. The hook's height and the
 * distance travelled live in the task work, the line and claw data in the CraneMotion record
 * filled at set-up. While subMode is 1 the rider is put back under the hook after each step, so he
 * follows both the lift and the travel.
 */
#include "stages/steamvault/crane.h"

#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

SteamvaultCraneModels SteamvaultCrane{};

namespace {

constexpr uint8_t kCollisionKind = 4;
constexpr float kCraneRadius = 300.0f, kClawReach = 6.5f, kClawArm = 30.0f, kClawBase = 73.0f;
constexpr int32_t kClawAngleBase = 7695;
// Entry 0 is the upright body, entries 1 and 2 the two claws. SetClaws and MoveEntries rely on
// this order, and MoveEntries replaces the claws' centres.
constexpr CollisionEntry kCraneEntries[3] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 3.0f, 80.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {-6.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {-6.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}}};

enum CraneMode : int8_t {
    kWaiting = 0, kLowering, kClosing, kLifting, kLiftingEmpty, kOpeningEmpty, kCarrying, kSettingDown, kOpening,
    kReturning, kRearming
};

CraneMotion* CraneWork(Task* task) { return task->motionWork->As<CraneMotion>(); }
// Height relative to the crane: 0 is fully up, and scale.y, a negative number for a hook that goes
// down, is the lowest point.
float& Hook(TaskWork* tw) { return tw->objectFloat; }
float& Travel(TaskWork* tw) { return tw->workFloatA; }
// Passes to sit out before the next Step; the crane is still drawn and its collision registered
// meanwhile.
int16_t& Delay(TaskWork* tw) { return tw->spareHalf; }

void Trace(const std::string& what) { host::trace::event("stage", "steamvault crane " + what); }

void SetClaws(TaskWork* tw, bool enabled) {
    if (tw->collision == nullptr || tw->collision->entryCount < 3) return;
    for (int i = 1; i < 3; ++i) {
        uint32_t& f = tw->collision->entries[i].flags;
        f = enabled ? (f & ~kEntryDisabled) : (f | kEntryDisabled);
    }
}

// Swings the claw spheres with the drawn claws on an arm of 30. Open, they sit about 22 to either
// side and 93 below the hook; closed, at 5632, about 9 to either side and 102 below.
void MoveEntries(TaskWork* tw, const CraneMotion* m) {
    if (tw->collision == nullptr || tw->collision->entryCount < 3) return;
    CollisionEntry* e = tw->collision->entries;
    e[0].centre.y = Hook(tw) + 5.0f;
    const int32_t a = m->clawAngle + kClawAngleBase;
    const float y = Hook(tw) - (kClawArm * kvSin(a) + kClawBase), z = kClawArm * kvCos(a);
    e[1].centre = {-6.0f, y, z};
    e[2].centre = {-6.0f, y, -z};
}

Vec3 ClawPoint(TaskWork* tw, const CraneMotion* m) {
    return {tw->position.x + m->clawX, tw->position.y + Hook(tw) - kCraneClawDrop, tw->position.z + m->clawZ};
}

void DrawCrane(Task* task) {
    if (SteamvaultCrane.frame == nullptr || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const CraneMotion* m = CraneWork(task);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(SteamvaultCrane.frame);
    if (ObjectNode* hook = SteamvaultCrane.hook) {
        kvTranslate(nullptr, 0.0f, Hook(tw), 0.0f);
        // The hook's own model is drawn alone, not its whole tree, so that each claw below can be
        // given its own angle.
        if (hook->model != nullptr) DrawModel(static_cast<Model*>(hook->model));
        // Goes -1, then 1, turning the two claws in opposite directions; a third sibling would not
        // be drawn.
        int32_t side = -1;
        for (ObjectNode* claw = hook->child; claw != nullptr && side <= 1; claw = claw->sibling, side += 2) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, claw->position.x, claw->position.y, claw->position.z);
            kvRotateX(nullptr, side * m->clawAngle);
            if (claw->model != nullptr) DrawModel(static_cast<Model*>(claw->model));
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

void Carry(TaskWork* tw, const CraneMotion* m) {
    SetPlayerPosition(0, tw->position.x + m->clawX, tw->position.y + m->carriedOffset + Hook(tw),
                      tw->position.z + m->clawZ);
}

// Closing on the claw point: a player there is taken up, else the hook
// rises empty.
void CloseClaws(TaskWork* tw, CraneMotion* m) {
    m->clawAngle += kCraneClawStep;
    // 25 steps of 224 reach 5600, so the 26th closes the claws and is cut from 5824 back to 5632.
    // The grab is tested on that pass alone.
    if (m->clawAngle < kCraneClawClosed) return;
    m->clawAngle = kCraneClawClosed;
    const Vec3 at = ClawPoint(tw, m);
    if (FindPlayerInSphere(&at, kCraneGrabReach) == 1 && PlayerTaskWorks[0] != nullptr) {
        RequestPlayerAction(0, kCraneGrabAction);
        // Keeps the height he was caught at. With the crane at 200, the hook at -60 and the player
        // at 30, the offset is -110, and he is at 90 once the hook is up.
        m->carriedOffset = PlayerTaskWorks[0]->position.y - (tw->position.y + Hook(tw));
        // Off while he hangs between them, so the claw spheres don't act on the rider.
        SetClaws(tw, false);
        tw->subMode = 1;
        tw->mode = kLifting;
        Trace("grabs player 0");
    } else {
        tw->mode = kLiftingEmpty;
    }
    Delay(tw) = 20;
}

void Step(Task* task) {
    TaskWork* tw = task->work;
    CraneMotion* m = CraneWork(task);
    switch (tw->mode) {
    case kWaiting:
        // The flag is read here and not cleared, so if it is still set when the crane has rearmed,
        // the cycle starts again.
        if (GetSwitchFlag(m->switchFlag) == 0) return;
        Delay(tw) = 20;
        tw->mode = kLowering;
        SetClaws(tw, true);
        break;
    case kLowering:
        Hook(tw) -= 1.0f;
        if (Hook(tw) > task->work->scale.y) break;
        Hook(tw) = task->work->scale.y;
        Delay(tw) = 40;
        tw->mode = kClosing;
        break;
    case kClosing:
        CloseClaws(tw, m);
        break;
    case kLifting:
    case kLiftingEmpty:
        Hook(tw) += 1.0f;
        if (Hook(tw) < 0.0f) break;
        Hook(tw) = 0.0f;
        if (tw->mode == kLifting) {
            Delay(tw) = 40;
            Travel(tw) = 0.0f;
            tw->mode = kCarrying;
            return;
        }
        tw->mode = kOpeningEmpty;
        break;
    case kOpeningEmpty:
    case kOpening:
        m->clawAngle -= kCraneClawStep;
        if (m->clawAngle >= 1) break;
        m->clawAngle = 0;
        // The old mode is read before it is overwritten: after a ride the crane has to travel
        // back, after an empty grab it is still at its start.
        tw->mode = tw->mode == kOpening ? kReturning : kWaiting;
        Delay(tw) = 20;
        break;
    case kCarrying:
        Travel(tw) += kCraneTravelStep;
        tw->position.x += m->stepX;
        tw->position.z += m->stepZ;
        // Whole steps of 2 can overshoot: a length of 101 takes 51 passes and reaches 102. The
        // exact end is then worked out from the start, which also drops the rounding built up on
        // the way.
        if (Travel(tw) >= m->travelLength) {
            tw->position.x = m->startX + kvSin(tw->rotation.y) * tw->scale.x;
            tw->position.z = m->startZ + kvCos(tw->rotation.y) * tw->scale.x;
            Delay(tw) = 40;
            tw->mode = kSettingDown;
        }
        return;
    case kSettingDown:
        // Cleared before CraneExec's check later in the same pass, so he is no longer moved once
        // his release is requested.
        tw->subMode = 0;
        RequestPlayerAction(0, kCraneReleaseAction);
        SetClaws(tw, true);
        tw->mode = kOpening;
        Trace("sets player 0 down");
        return;
    case kReturning:
        Travel(tw) -= kCraneTravelStep;
        tw->position.x -= m->stepX;
        tw->position.z -= m->stepZ;
        if (Travel(tw) <= 0.0f) {
            tw->position.x = m->startX;
            tw->position.z = m->startZ;
            tw->mode = kRearming;
        }
        return;
    default:
        tw->mode = kWaiting;
        Delay(tw) = 40;
        return;
    }
    // The travelling modes return before this: hook and claws hold still in them, and the centres
    // are offsets from the crane.
    MoveEntries(tw, m);
}

void CraneExec(Task* task) {
    TaskWork* tw = task->work;
    DrawCrane(task);
    if (Delay(tw) != 0) {
        --Delay(tw);
    } else {
        Step(task);
    }
    // Comes after Step so the rider gets this pass's hook and crane position, starting with the
    // very pass that grabs him.
    if (tw->subMode == 1 && PlayerTaskWorks[0] != nullptr) Carry(tw, CraneWork(task));
    RegisterCollision(tw);
}

} // namespace

void SteamvaultCraneMain(Task* task) {
    TaskWork* tw = task->work;
    CraneMotion* m = CraneWork(task);
    *m = {};
    m->switchFlag = (tw->rotation.x & 1) == 0 ? 7 : 8;
    // The claw point lies 6.5 along the crane's own -x, turned with it: at rotation 0 that is
    // (-6.5, 0), at a quarter turn (0, 6.5).
    m->clawX = -kClawReach * kvCos(tw->rotation.y);
    m->clawZ = kClawReach * kvSin(tw->rotation.y);
    // The sign of scale.x goes into the step and travelLength stays positive, so Travel counts up
    // from 0 whichever way the crane runs.
    const float s = tw->scale.x < 0.0f ? -kCraneTravelStep : kCraneTravelStep;
    m->stepX = s * kvSin(tw->rotation.y);
    m->stepZ = s * kvCos(tw->rotation.y);
    m->travelLength = std::fabs(tw->scale.x);
    m->startX = tw->position.x;
    m->startZ = tw->position.z;
    m->ground = GetGroundHeightAt(tw->position.x + m->clawX, tw->position.y + tw->scale.y - 109.0f,
                                  tw->position.z + m->clawZ, nullptr) +
                0.1f;
    Delay(tw) = 100;
    tw->mode = kWaiting;
    Hook(tw) = 0.0f;
    Travel(tw) = 0.0f;
    InitCollision(task, kCraneEntries, 3, kCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = kCraneRadius;
    // Needs the entries InitCollision has just set up; it brings the claw spheres to the open
    // position before the first pass registers them.
    MoveEntries(tw, m);
    task->exec = CraneExec;
    task->display = DrawCrane;
    CraneExec(task);
}
