/*
 * Runs the interior's machinery: a lift, paired doors and switches, hammer switches, a turntable,
 * automatic doors and a barrier. Each main routine unpacks settings that the placement carries in
 * its rotation or scale, sets up collision where needed and installs an Exec routine that steps a
 * small state machine. The objects do not point at each other: a switch writes an event flag byte
 * that its door polls, the turntable takes requests and answers through its own byte, and hammer
 * switches set switch flags that the automatic doors consult. Moving parts shift their collision
 * along with the drawn model, so the two must change together.
 */
#include "fields/skarnhold/interior_mechanisms.h"

#include <string>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/skarnhold/field_objects.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

// Builds a collision entry with the fields that this file's objects share, leaving shape, centre,
// sizes, flags and angles to the caller.
constexpr CollisionEntry Row(uint8_t shape, Vec3 centre, float a, float b, float c, uint32_t flags = 0,
                             int32_t ax = 0, int32_t ay = 0, int32_t az = 0) {
    return {0x00, shape, 0x77, 0, flags, centre, a, b, c, 0, {ax, ay, az}};
}

bool Drawing() { return LogicPassesLeft == 0; }

// Leaves a matrix pushed; each draw routine that calls it ends with kvPopMatrix1.
void PushAt(const TaskWork* tw, Angle yaw) { PushFieldObjectFrame(tw, yaw); }

void DrawTree(ObjectNode* o) {
    if (o != nullptr) DrawObjectCulled(o, 1.0f);
}

// Tolerates a task without a collision record, for which there is nothing to register.
void Register(TaskWork* tw) {
    if (tw->collision != nullptr) RegisterCollision(tw);
}

// The character of the player whose record the task's last hit touched; -1
// when the other record was not a player's.
int32_t LastHitCharacter(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr) return -1;
    return GetCharacterOfPlayerTask(c->lastOther->owner);
}

// Needs both the given contact bit and a last-touched record of kind 0. Unlike LastHitCharacter it
// does not care which character it was.
bool HitByPlayer(const TaskWork* tw, uint16_t bit) {
    if ((tw->flags & bit) == 0) return false;
    const CollisionInfo* c = tw->collision;
    return c != nullptr && c->lastOther != nullptr && c->lastOther->kind == 0;
}

// ---- lift ----

namespace Lift {
// A ride goes Waiting, Rising or Sinking, Arrived, StepOff and back to Waiting.
enum : int8_t { Waiting = 0, Rising = 1, Sinking = 2, StepOff = 5, Arrived = 6 };
// Kept in subMode: the end where the lift stands. It is 0 during a ride and decides the direction
// of the next one.
enum : uint8_t { AtTop = 1, AtBottom = 2 };
}
constexpr uint32_t kLiftRegisterFlags = 0x8000000;
// Used when the placement gives zero or a negative value.
constexpr float kLiftDefaultSpeed = 1.0f, kLiftDefaultTravel = 180.0f;

// The placement's scale carries the lift's settings; the model itself is drawn unscaled.
float& LiftSpeed(TaskWork* tw) { return tw->scale.x; }
// Counted in passes, not units, so the height covered is speed times travel: the defaults give 180
// units, while speed 2 with travel 180 gives 360.
float& LiftTravel(TaskWork* tw) { return tw->scale.y; }
uint8_t& LiftStoodOn(TaskWork* tw) { return tw->spareByteA; }
uint16_t& LiftCounter(TaskWork* tw) { return tw->spareWord; }
ObjectNode* LiftNode(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

// Stores the platform's step per pass in the task's carry record. It must match the step applied
// to the position, and it must go back to zero when the lift stops.
void SetLiftMove(Task* task, float dy) {
    if (task->extWork != nullptr) task->extWork->Carry(0).displacement = {0.0f, dy, 0.0f};
}

void DrawBLift(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw, tw->rotation.y);
    DrawTree(SkInsideObject(4));
    kvPopMatrix1();
}

// Steps the ride and moves the drawn lift and its collision node by the same amount. It returns at
// once when the range check has killed the task.
void BLiftExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ObjectNode* node = LiftNode(tw);
    const Model* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    // The live radius follows the platform's own size plus 10 units; without a node or model it is
    // just 10.
    const float reach = (model != nullptr ? model->radius : 0.0f) + 10.0f;
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if (FindPlayerInSphere(&tw->position, reach)) tw->flags |= kFieldLive;
    const float speed = LiftSpeed(tw);
    switch (tw->mode) {
    case Lift::Waiting:
        // Asks about player 0 only when the word is still 0, because StepOff may have set it
        // beforehand to send an empty lift down.
        if (LiftStoodOn(tw) == 0) LiftStoodOn(tw) = static_cast<uint8_t>(IsPlayerOnObject(0, task));
        if (LiftStoodOn(tw) != 0) {
            const bool fromTop = tw->subMode == Lift::AtTop;
            LiftStoodOn(tw) = 0;
            LiftCounter(tw) = 0;
            tw->subMode = 0;
            tw->mode = fromTop ? Lift::Sinking : Lift::Rising;
            // The carry step is set on this pass, while the platform itself first moves on the
            // next.
            SetLiftMove(task, fromTop ? -speed : speed);
        }
        break;
    case Lift::Rising:
    case Lift::Sinking: {
        const float dy = tw->mode == Lift::Rising ? speed : -speed;
        ++LiftCounter(tw);
        tw->position.y += dy;
        // The node has its own position, so it needs the same step; otherwise the floor the player
        // stands on would part from the drawn platform.
        if (node != nullptr) node->position.y += dy;
        PlaySound3D(560, task, 1, 0, 2);
        // The travel is cut to a whole number, so 180.9 counts as 180 passes.
        if (LiftCounter(tw) >= static_cast<uint16_t>(static_cast<int32_t>(LiftTravel(tw)))) {
            SetLiftMove(task, 0.0f);
            tw->subMode = tw->mode == Lift::Rising ? Lift::AtTop : Lift::AtBottom;
            tw->mode = Lift::Arrived;
            LiftCounter(tw) = 0;
            PlaySound3D(559, task, 1, 0, 2);
        }
        break;
    }
    case Lift::Arrived:
        // Rests for ten passes before looking whether the rider has left.
        if (++LiftCounter(tw) >= 10) {
            LiftCounter(tw) = 0;
            tw->mode = Lift::StepOff;
            LiftStoodOn(tw) = static_cast<uint8_t>(IsPlayerOnObject(0, task));
            host::trace::event("field", std::string("lift at the ") + (tw->subMode == Lift::AtTop ? "top" : "bottom") +
                                            (LiftStoodOn(tw) != 0 ? " with its rider" : " empty"));
        }
        break;
    case Lift::StepOff:
        LiftStoodOn(tw) = static_cast<uint8_t>(IsPlayerOnObject(0, task));
        // The lift does not start again until player 0 is off it, so a rider who stays on is not
        // carried straight back.
        if (LiftStoodOn(tw) == 0) {
            // At the bottom the word stays 0 and the lift waits for a rider. At the top it is set
            // to 1, and the next Waiting pass takes that as a rider and sinks.
            tw->mode = Lift::Waiting;
            // From the top it goes back down by itself.
            if (tw->subMode == Lift::AtTop) LiftStoodOn(tw) = 1;
        }
        break;
    default: break;
    }
    DrawBLift(task);
}

// ---- door and switch pairs ----

constexpr CollisionEntry kJDoorRow = Row(kShapeBox, {0.0f, 25.0f, 0.0f}, 55.0f, 25.0f, 2.0f);
constexpr CollisionEntry kJSwitchRow = Row(kShapeUprightCylinder, {0.0f, 5.0f, 15.0f}, 5.0f, 5.0f, 0.0f, 0x400);
// Values in the pair's event flag byte: 1 says the switch is fully down, while bit 0x04 asks the
// switch to press itself.
constexpr uint8_t kSwitchDown = 1, kPressFromElsewhere = 0x04;
constexpr float kJDoorRise = 37.0f;

namespace Pair {
// Shared by the door and the switch. For the switch, Shaking is the button going down and Open
// means it is down. Open has no step in either routine, so both stay that way for the life of the
// task.
enum : int8_t { Closed = 1, Open = 2, Shaking = 3, Opening = 4 };
}

int32_t PairFlag(const TaskWork* tw) { return tw->spareByteA; }
// Door and switch find each other by carrying the same number in rotation.x. The low byte plus 33,
// wrapped at 256, is the flag's number: 0 gives 33, 230 gives 7. The rotation is cleared because
// it held a number, not an angle.
void TakePairFlag(TaskWork* tw) {
    tw->spareByteA = static_cast<uint8_t>(((tw->rotation.x & 0xFF) + 33) % 256);
    tw->rotation.x = 0;
}
float& DoorRaise(TaskWork* tw) { return tw->workFloatA; }
int32_t& DoorShake(TaskWork* tw) { return tw->workIntB; }

void DrawJDoor(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw, tw->rotation.y);
    // The tremble vanishes once shaking ends, because the shake angle is set back to 0 and its
    // sine with it.
    kvTranslate(nullptr, 0.0f, DoorRaise(tw) + 0.5f * kvSin(DoorShake(tw)), 0.0f);
    DrawTree(SkInsideObject(28));
    kvPopMatrix1();
}

// Waits for the switch, shakes, then rises and stays up.
void JDoorExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Pair::Closed:
        // Compares the whole byte, so the door stays shut while another bit is set beside the 1.
        if (GetEventFlagByte(PairFlag(tw)) == kSwitchDown) {
            PlaySound(16, nullptr, 0, 0);
            tw->mode = Pair::Shaking;
        }
        break;
    case Pair::Shaking:
        // About a fifth of a turn per pass, so the door trembles once every five passes. The limit
        // of 393216 is six turns, passed on the 31st pass.
        DoorShake(tw) += 13107;
        for (int i = 0; i < 3; ++i) {
            // Three sprites a pass, scattered up to 50 units to either side along x and just above
            // the door's foot.
            const Vec3 at{tw->position.x + (Random01() * 2.0f - 1.0f) * 50.0f, tw->position.y + 1.0f, tw->position.z + 2.0f};
            const Vec3 still{0.0f, 0.0f, 0.0f};
            SpawnSpriteFxSpin(&at, &still, 1.0f);
        }
        if (DoorShake(tw) > 393216) {
            DoorShake(tw) = 0;
            tw->mode = Pair::Opening;
        }
        break;
    case Pair::Opening:
        PlaySound3D(15, task, 1, 0, 2);
        // At half a unit per pass the full rise of 37 takes 74 passes.
        DoorRaise(tw) += 0.5f;
        if (DoorRaise(tw) >= kJDoorRise) {
            DoorRaise(tw) = kJDoorRise;
            tw->mode = Pair::Open;
        }
        break;
    default: break;
    }
    // Keeps the collision box on the door: its centre starts at 25 and ends at 62, leaving the
    // doorway clear.
    if (tw->collision != nullptr) tw->collision->entries[0].centre.y = DoorRaise(tw) + 25.0f;
    Register(tw);
    DrawJDoor(task);
}

float& ButtonOffset(TaskWork* tw) { return tw->workFloatA; }

void DrawJSwitch(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw, tw->rotation.y);
    DrawTree(SkInsideObject(27));
    // The housing is already drawn, so this offset moves only the button.
    kvTranslate(nullptr, 0.0f, ButtonOffset(tw), 0.0f);
    DrawTree(SkInsideObject(26));
    kvPopMatrix1();
}

// Starts going down on a player's press or on a request left in the flag byte, and reports to the
// door only at the bottom.
void JSwitchExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Pair::Closed: {
        const uint8_t flag = GetEventFlagByte(PairFlag(tw));
        const bool pressedHere = HitByPlayer(tw, kWorkCarrying);
        const bool pressedElsewhere = (flag & kPressFromElsewhere) != 0;
        // Takes back the request bit and keeps the others, so one request causes one press.
        if (pressedElsewhere) SetEventFlagByte(PairFlag(tw), static_cast<uint8_t>(flag & ~kPressFromElsewhere));
        if (pressedHere || pressedElsewhere) tw->mode = Pair::Shaking; // going down
        break;
    }
    case Pair::Shaking:
        ButtonOffset(tw) -= 0.4f;
        // At 0.4 per pass the eighth step gives -3.2, which is clamped to -3.
        if (ButtonOffset(tw) < -3.0f) {
            ButtonOffset(tw) = -3.0f;
            tw->mode = Pair::Open;
            // Overwrites the whole byte, which leaves exactly the 1 that the door compares with.
            SetEventFlagByte(PairFlag(tw), kSwitchDown);
        }
        break;
    default: break;
    }
    // Drops this pass's contact so that an old one is not read as a press next time; a new
    // collision has to set the bit again.
    tw->flags &= static_cast<uint16_t>(~kWorkCarrying);
    if (tw->collision != nullptr) tw->collision->entries[0].centre.y = ButtonOffset(tw) + 5.0f;
    Register(tw);
    DrawJSwitch(task);
}

// ---- hammer switch ----

constexpr CollisionEntry kHammerRow = Row(kShapeUprightCylinder, {0.0f, 1.75f, 0.0f}, 3.54f, 1.75f, 0.0f, 0x400);

// The placement's scale.x carries the switch number, cut to a whole number.
int32_t HammerSwitchNumber(const TaskWork* tw) { return static_cast<int32_t>(tw->scale.x); }

void DrawHammerSw(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw, tw->rotation.y);
    if (Model* base = SkInsideModel(31)) DrawModelCulled(base, 1.0f);
    // The button's position follows the switch flag, not the task, so a switch created again while
    // its flag is set shows as pressed at once.
    if (GetSwitchFlag(HammerSwitchNumber(tw)) != 0) kvTranslate(nullptr, 0.0f, -2.77f, 0.0f);
    if (Model* button = SkInsideModel(30)) DrawModelCulled(button, 1.0f);
    kvPopMatrix1();
}

// Sets the flag and never clears it. Gub needs the carrying contact and Ryn the damage contact;
// other characters have no effect.
void HammerSwExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        const int32_t who = LastHitCharacter(tw);
        const bool gub = (tw->flags & kWorkCarrying) != 0 && who == Character::Gub;
        const bool ryn = (tw->flags & kWorkDamaged) != 0 && who == Character::Ryn;
        if (gub || ryn) SetSwitchFlag(HammerSwitchNumber(tw), 1);
    }
    if (tw->collision != nullptr)
        tw->collision->entries[0].centre.y = GetSwitchFlag(HammerSwitchNumber(tw)) != 0 ? -1.02f : 1.75f;
    Register(tw);
    DrawHammerSw(task);
}

// ---- turntable ----

int32_t& TurnAngle(TaskWork* tw) { return tw->workIntA; }
// The angle to stop at. Neither it nor the current angle is wrapped to one turn, so the comparison
// in RotaryExec holds however many turns have been made.
int32_t& TurnTarget(TaskWork* tw) { return tw->workIntB; }

void DrawRotary(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    PushAt(tw, tw->rotation.y + TurnAngle(tw));
    DrawTree(SkInsideObject(37));
    kvPopMatrix1();
}

// Works as a handshake through one byte: another party sets the request bit, the table clears the
// finished bit as it starts, and on stopping it clears the request and sets finished in a single
// write.
void RotaryExec(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t flag = GetEventFlagByte(kRotaryFlag);
    if (tw->mode == 1) {
        if ((flag & kTurnRequested) != 0) {
            SetEventFlagByte(kRotaryFlag, static_cast<uint8_t>(flag & ~kTurnFinished));
            TurnTarget(tw) = TurnAngle(tw) + kRotaryTurn;
            tw->mode = 2;
        }
    } else if (tw->mode == 2) {
        TurnAngle(tw) += 256;
        if (TurnAngle(tw) >= TurnTarget(tw)) {
            // Snaps to the target so that a step of 256 that overshoots does not add up over
            // repeated turns.
            TurnAngle(tw) = TurnTarget(tw);
            // A request made while the table turned ends with this turn.
            SetEventFlagByte(kRotaryFlag, static_cast<uint8_t>((flag & ~kTurnRequested) | kTurnFinished));
            tw->mode = 1;
        }
    }
    DrawRotary(task);
}

// ---- villain's doors ----

constexpr CollisionEntry kGraxDoorRows[] = {
    Row(kShapeBox, {0.0f, 20.0f, 2.0f}, 20.2f, 20.2f, 5.2f),
    Row(kShapeBox, {-17.5f, 20.0f, 2.0f}, 2.7f, 20.2f, 5.2f),
    Row(kShapeBox, {17.5f, 20.0f, 2.0f}, 2.7f, 20.2f, 5.2f),
    Row(kShapeCapsule, {0.0f, 32.0f, 4.0f}, 6.0f, 11.0f, 0.0f, 0, 0, 0, 16384),
};
// The last frame is held just below 14. Opening takes 14 steps of 1, the last one clamped from 14
// to 13.99.
constexpr float kGraxDoorReach = 50.0f, kGraxDoorOpenFrame = 13.99f;

namespace GraxDoor {
// Runs in a circle from Closed. Opening and Closing always finish, so a player who comes back
// while the door closes must wait until it is shut.
enum : int8_t { Opening = 1, Closing = 2, Closed = 3, Open = 4 };
}

float& DoorFrame(TaskWork* tw) { return tw->workFloatA; }
uint8_t& DoorVariant(TaskWork* tw) { return tw->spareByteA; }

// Writes the slot whenever a nearest player exists, even one out of reach. Squares are compared to
// avoid a root: offsets of 30 and 40 give 2500, which is not below 50 squared, so exactly 50 units
// is outside.
bool NearestWithin(const TaskWork* tw, float reach, int32_t* slot) {
    const int32_t s = FindNearestPlayer(&tw->position);
    const TaskWork* p = s >= 0 && s < kPlayerSlotCount ? PlayerTaskWorks[s] : nullptr;
    if (p == nullptr) return false;
    *slot = s;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

void DrawGraxDoor(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const Action* action = SkInsideAction(6);
    if (action == nullptr) return;
    PushAt(tw, tw->rotation.y);
    DrawAction(action, DoorFrame(tw));
    kvPopMatrix1();
}

// Swaps the entry that fills the doorway for the two narrow ones at its sides. The fourth entry,
// the capsule overhead, is not touched and keeps its state.
void SetLeaves(TaskWork* tw, bool open) {
    if (open) {
        DisableCollisionEntry(tw, 0);
        EnableCollisionEntry(tw, 1);
        EnableCollisionEntry(tw, 2);
    } else {
        EnableCollisionEntry(tw, 0);
        DisableCollisionEntry(tw, 1);
        DisableCollisionEntry(tw, 2);
    }
}

void GraxDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    int32_t slot = 0;
    const bool near = NearestWithin(tw, kGraxDoorReach, &slot);
    switch (tw->mode) {
    case GraxDoor::Closed:
        // Permission is asked only here. Once open, the door stays open for as long as any nearest
        // player is within reach, whoever it is.
        if (near && GraxDoorOpens(DoorVariant(tw), GetPlayerCharacter(slot), GetPlayerCharacter(0))) {
            // The way is freed as the door starts to open, and blocked again only when it has
            // fully closed.
            SetLeaves(tw, true);
            tw->mode = GraxDoor::Opening;
            host::trace::event("field", "villain's door of variant " + std::to_string(DoorVariant(tw)) + " opens");
        }
        break;
    case GraxDoor::Opening:
        DoorFrame(tw) += 1.0f;
        if (DoorFrame(tw) >= kGraxDoorOpenFrame) {
            DoorFrame(tw) = kGraxDoorOpenFrame;
            tw->mode = GraxDoor::Open;
        }
        break;
    case GraxDoor::Open:
        if (!near) tw->mode = GraxDoor::Closing;
        break;
    case GraxDoor::Closing:
        DoorFrame(tw) -= 1.0f;
        if (DoorFrame(tw) <= 0.0f) {
            DoorFrame(tw) = 0.0f;
            SetLeaves(tw, false);
            tw->mode = GraxDoor::Closed;
        }
        break;
    default: break;
    }
    Register(tw);
    DrawGraxDoor(task);
}

// ---- barrier ----

constexpr CollisionEntry kBattenRow = Row(kShapeBox, {0.0f, 20.0f, 5.0f}, 16.0f, 10.0f, 2.0f);

// Keeps a flag bit set while the nearest player is Q702 and the variant's condition holds. Variant
// 0 needs event 190 seen, variant 1 needs event 197 not yet seen, and other variants need only the
// character.
void BattenExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    int32_t slot = 0;
    const int32_t s = FindNearestPlayer(&tw->position);
    slot = s;
    bool active = GetPlayerCharacter(slot) == Character::Q702;
    if (active && tw->spareByteA == 0) active = GetEventSeenFlag(190) != 0;
    if (active && tw->spareByteA == 1) active = GetEventSeenFlag(197) == 0;
    if (active) tw->flags |= kFieldFlag200;
    else tw->flags &= static_cast<uint16_t>(~kFieldFlag200);
}

} // namespace

// Decides from the character nearest the door, player 0's character and the story flags; it
// changes nothing. The distance has already been tested by the caller.
bool GraxDoorOpens(int32_t variant, uint32_t nearest, uint32_t player0) {
    switch (variant) {
    case 0: return nearest == Character::Q702 && GetEventSeenFlag(191) != 0;
    case 2: return nearest == Character::Q702 || GetSwitchFlag(0) != 0;
    case 3: return GetEventFlag(40) != 0;
    case 4:
        return nearest == Character::Q702 || nearest == Character::Gub ||
               (nearest == Character::Ryn && GetEventFlag(338) != 0);
    case 5: return nearest == Character::Q702 && GetEventSeenFlag(190) == 0;
    case 6:
        // Some stories hold the door shut until a later flag.
        if (player0 == Character::Ryn && GetEventFlag(343) != 0 && GetEventFlag(344) == 0) return false;
        if (player0 == Character::Q702 && GetEventFlag(414) != 0 && GetEventFlag(76) == 0) return false;
        if (player0 == Character::Gub && GetEventFlag(470) != 0 && GetEventFlag(77) == 0) return false;
        // Reached only when none of the holds above applies. With player 0 as Ryn, flag 343 set
        // and 344 clear, the door stays shut even with switch 1 on.
        return GetSwitchFlag(1) != 0 || (nearest == Character::Q702 && GetEventFlag(397) != 0);
    default: return true; // 1, 7 and above
    }
}

void ObjBLiftMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    if (LiftSpeed(tw) <= 0.0f) LiftSpeed(tw) = kLiftDefaultSpeed;
    if (LiftTravel(tw) <= 0.0f) LiftTravel(tw) = kLiftDefaultTravel;
    SetLiftMove(task, 0.0f);
    tw->mode = Lift::Waiting;
    // Counts as standing at the bottom, so the first ride goes up.
    tw->subMode = Lift::AtBottom;
    LiftStoodOn(tw) = 0;
    LiftCounter(tw) = 0;
    // The entry's position is an offset from the lift, so the two are added, with the node set 3
    // units lower. Without the entry the lift has no node, which BLiftExec allows for.
    if (const ObjectNode* entry = SkInsideObject(5))
        AttachEntryNode(task, entry, kLiftRegisterFlags,
                        {entry->position.x + tw->position.x, entry->position.y + tw->position.y - 3.0f,
                         entry->position.z + tw->position.z});
    task->display = DrawBLift;
    task->destructor = ReleaseDynamicObject;
    task->exec = BLiftExec;
}

void ObjJDoorMain(Task* task) {
    // The number must be read before the first step, since JDoorExec polls the flag at once. If
    // the byte is already 1, the door begins to shake on its first pass.
    TakePairFlag(task->work);
    InitCollision(task, &kJDoorRow, 1, 4);
    task->exec = JDoorExec;
    task->display = DrawJDoor;
    task->work->mode = Pair::Closed;
}

void ObjJSwitchMain(Task* task) {
    TakePairFlag(task->work);
    InitCollision(task, &kJSwitchRow, 1, 4);
    task->exec = JSwitchExec;
    task->display = DrawJSwitch;
    task->work->mode = Pair::Closed;
}

void ObjHammerSwMain(Task* task) {
    InitCollision(task, &kHammerRow, 1, 4);
    task->exec = HammerSwExec;
    task->display = DrawHammerSw;
    task->destructor = NullFunction;
    task->work->mode = 1;
}

void ObjRotaryMain(Task* task) {
    // Clears requests and answers left from an earlier visit, so the table starts at rest at angle
    // 0.
    SetEventFlagByte(kRotaryFlag, 0);
    TurnAngle(task->work) = 0;
    task->exec = RotaryExec;
    task->display = DrawRotary;
    task->destructor = NullFunction;
    task->work->mode = 1;
}

void ObjGraxDoorMain(Task* task) {
    TaskWork* tw = task->work;
    DoorFrame(tw) = 0.0f;
    // The variant travels in the low byte of rotation.z, so 0x0106 means variant 6. It has to be
    // read before the next line clears it.
    DoorVariant(tw) = static_cast<uint8_t>(tw->rotation.z & 0xFF);
    tw->rotation.z = 0;
    InitCollision(task, kGraxDoorRows, 4, 4);
    // Must follow InitCollision, because it switches entries of the record that call sets up.
    SetLeaves(tw, false);
    task->exec = GraxDoorExec;
    task->display = DrawGraxDoor;
    tw->mode = GraxDoor::Closed;
}

void ObjBattenMain(Task* task) {
    TaskWork* tw = task->work;
    // Read before rotation.z is cleared, as with the doors; BattenExec uses it to choose its event
    // condition.
    tw->spareByteA = static_cast<uint8_t>(tw->rotation.z & 0xFF);
    tw->rotation.z = 0;
    InitCollision(task, &kBattenRow, 1, 4);
    task->exec = BattenExec;
    task->destructor = NullFunction;
    tw->mode = 1;
}
