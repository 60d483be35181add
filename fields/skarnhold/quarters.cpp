/*
 * Drives four furnishings that share one pattern: a slot machine that plays by itself, a bed that
 * folds down on a switch, a seat that rocks when touched and an elevator whose panels move and
 * light up. A start routine sets collision and state, then the exec routine removes the object
 * when out of range, or else steps it, registers its collision and draws it. State lives in
 * general TaskWork fields reached through small accessors, and the same field means different
 * things to different objects. Angles count 65536 to a full turn.
 */
#include "fields/skarnhold/quarters.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"

namespace {

// Supplies the values that most rows share, so a table names class, flags or push only where they
// differ.
constexpr CollisionEntry Row(uint8_t shape, Vec3 centre, float a, float b, float c, uint8_t cls = 0x00,
                             uint32_t flags = 0, uint8_t push = 0x77) {
    return {cls, shape, push, 0, flags, centre, a, b, c, 0, {0, 0, 0}};
}

// Holds the draw routines back until no logic passes are left; the state still steps on each pass.
bool Drawing() { return LogicPassesLeft == 0; }

void PushAt(const TaskWork* tw) { PushFieldObjectFrame(tw, tw->rotation.y); }

void Register(TaskWork* tw) {
    if (tw->collision != nullptr) RegisterCollision(tw);
}

// ---- slot machine ----

constexpr CollisionEntry kSlotRows[] = {
    Row(kShapeBox, {2.5f, 39.5f, 3.0f}, 20.75f, 20.0f, 15.0f),
    Row(kShapeUprightCylinder, {0.0f, 10.0f, 0.0f}, 12.0f, 10.0f, 0.0f),
};
// A turn holds eight symbols of 8192, and the reel rests half a symbol in, at 4096 plus a multiple
// of 8192.
constexpr int32_t kReelRest = 4096, kReelSymbol = 8192;
constexpr int32_t kLeverUp = 8192;
constexpr int32_t kPullFrames = 16, kSettleFrames = 80, kNextPullWait = 16;

// Its meaning depends on the step of play: passes left while waiting, passes gone during lever
// movements, and the reel's speed while spinning.
int32_t& SlotCounter(TaskWork* tw) { return tw->objectInt; }
int32_t& Lever(TaskWork* tw) { return tw->workIntA; }
int32_t& Reel(TaskWork* tw) { return tw->workIntB; }
int16_t& LeverSpeed(TaskWork* tw) { return tw->spareHalf; }

void DrawSlot(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw);
    if (Model* body = SkOutsideModel(13)) DrawModelCulled(body, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.5f, 48.0f, 13.0f);
    kvRotateX(nullptr, Reel(tw));
    if (Model* reel = SkOutsideModel(14)) DrawModelCulled(reel, 1.0f);
    kvPopMatrix1();
    // The reel's matrix has been popped, so this offset is measured from the machine's body, not
    // from the reel.
    kvTranslate(nullptr, 0.0f, 31.0f, 0.0f);
    kvRotateX(nullptr, Lever(tw));
    if (Model* lever = SkOutsideModel(15)) DrawModelCulled(lever, 1.0f);
    kvPopMatrix1();
}

// Plays one pull after another without a player. A full round takes 525 passes: 16 waiting, 16
// pulling, 368 spinning, 29 stopping, 16 for the lever's return and 80 settling.
void StepSlot(TaskWork* tw) {
    int32_t& counter = SlotCounter(tw);
    switch (tw->subMode) {
    case SlotPlay::Waiting:
        // A starting count of 0 or less begins the pull on the first pass.
        if (--counter <= 0) {
            tw->subMode = SlotPlay::Pulled;
            counter = 0;
        }
        break;
    case SlotPlay::Pulled:
        // Half a cosine wave carries the lever from 4096 through 8192 at count 8 towards 12288.
        // Starting exactly at 4096 also removes what little error the settling left.
        Lever(tw) = kLeverUp - static_cast<int32_t>(kvCos(counter * 2048) * 4096.0f);
        if (++counter == kPullFrames) {
            tw->subMode = SlotPlay::Spinning;
            counter = 6144; // the reel's speed from here
        }
        break;
    case SlotPlay::Spinning:
        // The speed falls from 6144 to 256 in 368 passes, which turns the reel 18 full turns and
        // 896 further.
        Reel(tw) += counter;
        counter -= 16;
        if (counter <= 256) tw->subMode = SlotPlay::Stopping;
        break;
    case SlotPlay::Stopping: {
        // Distance to the next rest position, from 1 to 8192; a reel exactly at rest would go a
        // whole symbol on. After a spin from rest the remainder is 896, so d is 7296: 28 steps of
        // 256 and one of 128. Each pull thus moves the reel on by one symbol.
        const int32_t d = kReelSymbol - ((Reel(tw) - kReelRest) & 0x1FFF);
        if (d > 256) {
            Reel(tw) += 256;
        } else {
            // Adding the exact remainder lands the reel on its rest angle, so no error builds up
            // from pull to pull.
            Reel(tw) += d;
            tw->subMode = SlotPlay::LeverBack;
            counter = 0;
        }
        break;
    }
    case SlotPlay::LeverBack:
        Lever(tw) = static_cast<int32_t>(kvCos(counter * 1792) * 4096.0f) + kLeverUp;
        if (++counter == kPullFrames) {
            // The slope of the return curve at count 16, where 16 * 1792 is 28672: about -269 per
            // pass. The spring takes over at the speed the lever already had, without a jerk.
            LeverSpeed(tw) = static_cast<int16_t>(static_cast<int32_t>(kvSin(28672) * -703.716608f));
            tw->subMode = SlotPlay::Settling;
            counter = 0;
        }
        break;
    case SlotPlay::Settling: {
        int32_t d = 4096 - Lever(tw);
        // Adds a full turn to the difference, so that the spring pulls the short way round.
        if (d < -32768) d = 0x11000 - Lever(tw);
        const auto spring = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(d) * 3.0f + LeverSpeed(tw)));
        // A damped spring towards 4096. The first pass starts near 4732, so d is -636 and the
        // speed goes from -269 to about -1806; the lever overshoots to about 2926 and swings back,
        // each swing smaller than the last.
        LeverSpeed(tw) = static_cast<int16_t>(static_cast<float>(spring) * 0.83f);
        Lever(tw) += LeverSpeed(tw);
        if (++counter == kSettleFrames) {
            tw->subMode = SlotPlay::Waiting;
            counter = kNextPullWait;
        }
        break;
    }
    default: break;
    }
}

void SlotExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Drawn before stepping, so the picture shows the state left by the previous pass.
    DrawSlot(task);
    Register(tw);
    StepSlot(tw);
}

// ---- bed ----

constexpr CollisionEntry kBedUpright = Row(kShapeBox, {30.0f, 5.0f, 0.0f}, 10.0f, 30.0f, 24.0f);
constexpr CollisionEntry kBedDown = Row(kShapeBox, {15.0f, 5.0f, 0.0f}, 15.0f, 5.0f, 12.0f);
namespace Bed {
enum : int8_t { Upright = 1, Down = 2, Folding = 3 };
}
int32_t& FoldSpeed(TaskWork* tw) { return tw->workIntA; }

void DrawBed(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (ObjectNode* bed = SkOutsideObject(8); bed != nullptr && bed->model != nullptr)
        DrawModelCulled(static_cast<Model*>(bed->model), 1.0f);
    kvPopMatrix1();
}

// Waits for switch 1, then tips the bed from a quarter turn to flat. Down has no case of its own,
// so the bed stays down for the rest of this task's life.
void BedExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Bed::Upright:
        if (GetSwitchFlag(1) != 0) tw->mode = Bed::Folding;
        break;
    case Bed::Folding:
        // The speed grows by 16 a pass up to 512. The quarter turn of 16384 takes 48 passes, 32 of
        // them speeding up.
        FoldSpeed(tw) = FoldSpeed(tw) + 16 > 512 ? 512 : FoldSpeed(tw) + 16;
        tw->rotation.z -= FoldSpeed(tw);
        if (tw->rotation.z < 1) {
            tw->rotation.z = 0;
            // The upright box stays in force through the whole fold; it is freed here before the
            // flat one is set up in its place.
            FreeCollision(tw);
            InitCollision(task, &kBedDown, 1, 4);
            tw->mode = Bed::Down;
        }
        break;
    default: break;
    }
    Register(tw);
    DrawBed(task);
}

// ---- moving seat ----

constexpr CollisionEntry kSeatRows[] = {
    Row(kShapeBox, {0.0f, 2.0f, 0.0f}, 15.0f, 4.0f, 10.0f, 0xE0, 0x2000),
    Row(kShapeSphere, {0.0f, 15.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0xE0, 0x2000),
};
// Three full turns of the rocking angle, 192 passes at 1024 each.
constexpr int32_t kSeatSwings = 0x30000;
int32_t& RockAngle(TaskWork* tw) { return tw->workIntA; }

void DrawSeat(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    ObjectNode* seat = SkOutsideObject(42);
    if (seat == nullptr) return;
    PushAt(tw);
    if (seat->model != nullptr) DrawModelCulled(static_cast<Model*>(seat->model), 1.0f);
    if (ObjectNode* base = seat->child) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, base->position.x, base->position.y, base->position.z);
        if (base->model != nullptr) DrawModelCulled(static_cast<Model*>(base->model), 1.0f);
        kvPopMatrix1();
        if (ObjectNode* top = base->sibling) {
            const Angle a = RockAngle(tw);
            // The top sits 1 unit up at angle 0 and 2 units down at half a turn, while the sine
            // tilts it up to 4096, or 22.5 degrees, to either side.
            kvTranslate(nullptr, top->position.x, top->position.y + (kvCos(a) - 1.0f) * 1.5f + 1.0f, top->position.z);
            kvRotateZ(nullptr, static_cast<int32_t>(kvSin(a) * 4096.0f));
            if (top->model != nullptr) DrawModelCulled(static_cast<Model*>(top->model), 1.0f);
        }
    }
    ResetMaterial();
    kvPopMatrix1();
}

bool SphereHitThisFrame(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr) return false;
    // Entry 1 is the sphere in kSeatRows, so the order of those rows matters; touching the box
    // alone does not start the rocking. The second bound keeps the loop within the hit slots.
    for (int i = 0; i < c->hitCount && i < kCollisionHitSlots; ++i)
        if (c->hits[i].ownEntry == 1) return true;
    return false;
}

// A touch starts the rocking and flag 0x0002 stays set until it ends. Further touches during it
// are ignored and do not lengthen it.
void SeatExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        if (SphereHitThisFrame(tw)) {
            tw->flags |= 0x0002;
            RockAngle(tw) = 0;
            tw->mode = 2;
        }
    } else if (tw->mode == 2) {
        RockAngle(tw) += 1024;
        if (RockAngle(tw) >= kSeatSwings) {
            tw->flags &= static_cast<uint16_t>(~0x0002);
            RockAngle(tw) = 0;
            tw->mode = 1;
        }
    }
    Register(tw);
    DrawSeat(task);
}

// ---- elevator ----

constexpr CollisionEntry kElevatorRow = Row(kShapeBox, {0.0f, 15.0f, 0.25f}, 10.0f, 15.0f, 0.25f, 0xE0, 0, 0x27);
namespace Elevator {
enum : int8_t { Resting = 1, Closing = 2, Opening = 3, Lit = 4 };
}
constexpr uint16_t kLampSide1 = 0x0200, kLampSide0 = 0x0100;
constexpr int32_t kElevatorRest = 240;
float& DoorOffset(TaskWork* tw) { return tw->workFloatA; }
uint8_t& Side(TaskWork* tw) { return tw->spareByteA; }
int32_t& LitFrames(TaskWork* tw) { return tw->workIntB; }

// Sets exactly one of the two door flags: B for side 0, A for any other side.
void SetSideFlags(uint8_t side) {
    if (side == 0) {
        ClearEventFlag(kElevatorDoorFlagA);
        SetEventFlag(kElevatorDoorFlagB);
    } else {
        SetEventFlag(kElevatorDoorFlagA);
        ClearEventFlag(kElevatorDoorFlagB);
    }
}

uint16_t LampOf(uint8_t side) { return side == 1 ? kLampSide1 : kLampSide0; }

bool HitThisFrame(const TaskWork* tw) { return tw->collision != nullptr && tw->collision->hitCount != 0; }

void DrawElevator(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    ObjectNode* cab = SkOutsideObject(26);
    if (cab == nullptr) return;
    SetMaterial(1.0f, 0.0f, 0.0f, 0.0f);
    PushAt(tw);
    kvScale(nullptr, 0.5f, 0.5f, 0.5f);
    if (cab->model != nullptr) DrawModelCulled(static_cast<Model*>(cab->model), 0.5f);
    if (ObjectNode* left = cab->child) {
        kvPushMatrix(nullptr);
        // Both panels slide by the same offset, which the half scale above reduces to 2 units on
        // screen at its full -4.
        kvTranslate(nullptr, left->position.x, left->position.y, left->position.z + DoorOffset(tw));
        if ((tw->flags & kLampSide1) != 0) SetMaterial(1.0f, 0.6f, 0.6f, 0.0f);
        else SetMaterial(1.0f, -0.3f, -0.3f, -0.3f);
        if (left->model != nullptr) DrawModelCulled(static_cast<Model*>(left->model), 0.5f);
        kvPopMatrix1();
        if (ObjectNode* right = left->sibling) {
            kvTranslate(nullptr, right->position.x, right->position.y, right->position.z + DoorOffset(tw));
            if ((tw->flags & kLampSide0) != 0) SetMaterial(1.0f, 0.0f, 0.6f, 0.6f);
            else SetMaterial(1.0f, -0.3f, -0.3f, -0.3f);
            if (right->model != nullptr) DrawModelCulled(static_cast<Model*>(right->model), 0.5f);
        }
    }
    kvPopMatrix1();
    // The panels' colours would otherwise carry over to whatever is drawn next.
    ResetMaterial();
}

// A touch sends the panels to -4 and back in 8 passes each way, then the lamp stays lit for 240.
// Both door flags are clear throughout and touches are ignored; only at the end does one flag come
// on again, for the other side.
void ElevatorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Elevator::Resting:
        if (HitThisFrame(tw)) {
            ClearEventFlag(kElevatorDoorFlagA);
            ClearEventFlag(kElevatorDoorFlagB);
            tw->mode = Elevator::Closing;
        }
        break;
    case Elevator::Closing:
        DoorOffset(tw) -= 0.5f;
        if (DoorOffset(tw) <= -4.0f) {
            DoorOffset(tw) = -4.0f;
            tw->flags |= LampOf(Side(tw));
            tw->mode = Elevator::Opening;
        }
        break;
    case Elevator::Opening:
        DoorOffset(tw) += 0.5f;
        if (DoorOffset(tw) >= 0.0f) {
            DoorOffset(tw) = 0.0f;
            tw->flags |= LampOf(Side(tw));
            LitFrames(tw) = 0;
            tw->mode = Elevator::Lit;
        }
        break;
    case Elevator::Lit:
        if (++LitFrames(tw) >= kElevatorRest) {
            tw->flags &= static_cast<uint16_t>(~(kLampSide0 | kLampSide1));
            Side(tw) = Side(tw) == 1 ? 0 : 1;
            // Must follow the change of side, since the flags are set from the new value.
            SetSideFlags(Side(tw));
            tw->mode = Elevator::Resting;
        }
        break;
    default: break;
    }
    Register(tw);
    DrawElevator(task);
}

} // namespace

// Meaningful only for a task begun by ObjSlotMain, because other objects keep other things in
// these fields.
SlotView SlotOf(const Task* task) {
    TaskWork* tw = task->work;
    return {tw->subMode, Reel(tw), Lever(tw)};
}

void ObjSlotMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kSlotRows, 2, 4);
    // The placement's x scale gives the wait before the first pull, so machines can be placed to
    // play out of step.
    SlotCounter(tw) = static_cast<int32_t>(tw->scale.x);
    Lever(tw) = 0;
    Reel(tw) = kReelRest;
    LeverSpeed(tw) = 0;
    tw->subMode = SlotPlay::Waiting;
    tw->mode = 1;
    task->exec = SlotExec;
    task->display = DrawSlot;
}

void ObjBedMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.z = 16384;
    FoldSpeed(tw) = 0;
    InitCollision(task, &kBedUpright, 1, 4);
    tw->mode = Bed::Upright;
    task->exec = BedExec;
    task->display = DrawBed;
}

void ObjMoveSeatMain(Task* task) {
    InitCollision(task, kSeatRows, 2, 4);
    RockAngle(task->work) = 0;
    task->work->mode = 1;
    task->exec = SeatExec;
    task->display = DrawSeat;
}

void ObjElevatorMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kElevatorRow, 1, 4);
    // Entrance 0 starts on side 0 and any other on side 1. The door flags are set at once, so they
    // agree with the side before the first pass.
    Side(tw) = GetEntrance() == 0 ? 0 : 1;
    SetSideFlags(Side(tw));
    DoorOffset(tw) = 0.0f;
    tw->mode = Elevator::Resting;
    task->exec = ElevatorExec;
    task->display = DrawElevator;
}
