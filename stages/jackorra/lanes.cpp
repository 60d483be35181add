/*
 * Runs the roll-over lanes and turning floor pieces of the pinball tables. A lane row creates
 * three child tasks that test for the ball and set lamp bits in the row's flags; the row runs them
 * first, then blinks, pays out or shifts the lamps. The single lane counts its own passes and
 * needs no children. The turntables share one exec, which a table of kinds steers, and copy their
 * yaw to a collision node so that the floor turns with the picture. Bonuses and trigger state go
 * through the shared JackorraState.
 */
#include "stages/jackorra/lanes.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/jackorra/flippers.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_hits.h"

// BuildLaneModels has to fill this before a turntable starts, because TurntableMain passes the
// model on for collision. The drawing code skips null entries.
LaneModels JackorraLanes{};

namespace {

constexpr uint8_t kKindCollision = 4;
// Offsets from the row's position. Both the hit boxes and the lamps use them, so a change here
// moves the two together.
constexpr Vec3 kLaneCentres[3] = {{-20.5f, 0.0f, -1.5f}, {0.0f, 0.0f, 0.0f}, {20.5f, 0.0f, 1.5f}};
constexpr uint16_t kLampBits[3] = {LaneFlag::Lamp0, LaneFlag::Lamp1, LaneFlag::Lamp2};
constexpr uint8_t kLeftTrigger = 1, kRightTrigger = 2;
constexpr uint32_t kShiftButton = 0x0004;
constexpr float kTurntableReach = 20.0f;

CollisionEntry LaneBox(int lane) {
    return {0, kShapeBox, 0, 0, 0, kLaneCentres[lane], 8.0f, 1.0f, 8.0f, 0, {0, 0, 0}};
}
const CollisionEntry kSingleLaneBox = {0, kShapeBox, 0, 0, 0, {0, 0, 0}, 8.0f, 8.0f, 0.1f, 0, {0, 0, 0}};

struct TurntableKind {
    uint32_t landFlags;
    int32_t step;     // turn per frame ("RollDownL": its phase's)
    int32_t pause;    // frames it waits at each stop
    bool swings;      // "RollDownL" swings half a turn to each side
};
// Indexed by the task's mode, in the same order as JackorraLanes.turntable. The sign of the step
// sets the direction of turning.
constexpr TurntableKind kTurntables[3] = {
    {0x40000001, 128, 0, false},
    {0x40000001, -512, 60, false},
    {0x40200001, 512, 30, true},
};

// The work: the row's blink timer in the spare word, a lane's number and
// the single lane's passes in byte B, the turntable's kind in the mode, its
// phase in word A and its pause in word B, its node in the object word.
uint16_t& Blink(TaskWork* tw) { return tw->spareWord; }
// This byte and the one Passes returns are the same; a row's child uses it as its number and the
// single lane as its count, so no task needs both.
uint8_t& LaneNumber(TaskWork* tw) { return tw->spareByteB; }
uint8_t& Passes(TaskWork* tw) { return tw->spareByteB; }
int32_t& Phase(TaskWork* tw) { return tw->workIntA; }
int32_t& Pause(TaskWork* tw) { return tw->workIntB; }
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

bool Running(uint32_t bit) { return (JackorraState.flags & bit) != 0; }

// The amount is cut to a byte, so callers must stay within 0 to 255.
void Pay(int32_t rings) { StartRingPayout(static_cast<uint8_t>(rings)); }

void SetLamps(TaskWork* row, uint16_t lamps) {
    // Replaces the three lamp bits and keeps the others. The lamps given must lie within AllLamps,
    // or they would set foreign flags.
    row->flags = static_cast<uint16_t>((row->flags & ~LaneFlag::AllLamps) | lamps);
}

// The lane change: a trigger newly pressed moves the lit lamps its way
// (the jump button moves them right); a held one moves them only once.
void ChangeLanes(TaskWork* row) {
    const PadState& pad = PlayerPads[0];
    const uint8_t held = static_cast<uint8_t>((TriggerPressed(pad.leftTrigger) ? kLeftTrigger : 0) |
                                              (TriggerPressed(pad.rightTrigger) ? kRightTrigger : 0));
    // Keeps just the triggers that were up last time: with left held before and both held now, 3 &
    // ~1 leaves 2, the right one. The held state must be updated after this line.
    JackorraState.triggersPressed = held & static_cast<uint8_t>(~JackorraState.triggersHeld);
    JackorraState.triggersHeld = held;
    const uint16_t lamps = LaneLamps(row);
    // Left is tested first, so pressing both triggers in the same pass shifts left.
    if (JackorraState.triggersPressed & kLeftTrigger) SetLamps(row, ShiftLampsLeft(lamps));
    else if ((JackorraState.triggersPressed & kRightTrigger) || (GamePorts[0].pressed & kShiftButton))
        SetLamps(row, ShiftLampsRight(lamps));
}

} // namespace

uint16_t LaneLamps(const TaskWork* row) { return row->flags & LaneFlag::AllLamps; }
uint16_t LaneBlinkTimer(const TaskWork* row) { return row->spareWord; }
uint8_t SingleLanePasses(const TaskWork* lane) { return lane->spareByteB; }
int32_t TurntablePause(const TaskWork* tw) { return tw->workIntB; }

// Reads the old lamps throughout, so nothing is overwritten midway. Lamps 0 and 1 (0x0300) become
// 2 and 0 (0x0500); the number of lit lamps stays the same.
uint16_t ShiftLampsLeft(uint16_t lamps) {
    return static_cast<uint16_t>(((lamps & LaneFlag::Lamp0) ? LaneFlag::Lamp2 : 0) |
                                 ((lamps & LaneFlag::Lamp1) ? LaneFlag::Lamp0 : 0) |
                                 ((lamps & LaneFlag::Lamp2) ? LaneFlag::Lamp1 : 0));
}

// The reverse of ShiftLampsLeft: 0x0300 becomes 0x0600, lamps 1 and 2.
uint16_t ShiftLampsRight(uint16_t lamps) {
    return static_cast<uint16_t>(((lamps & LaneFlag::Lamp0) ? LaneFlag::Lamp1 : 0) |
                                 ((lamps & LaneFlag::Lamp1) ? LaneFlag::Lamp2 : 0) |
                                 ((lamps & LaneFlag::Lamp2) ? LaneFlag::Lamp0 : 0));
}

void LaneRowMain(Task* task) {
    TaskWork* tw = task->work;
    for (int lane = 0; lane < 3; ++lane) {
        Task* child = CreateChildTask(2, LaneExec, task);
        // A lane that can't be created is left out and the others still work, but its lamp then
        // lights only by shifting.
        if (child == nullptr) continue;
        // The child stands at the row's own position; its sideways offset is in its box's centre.
        child->work->position = tw->position;
        child->work->rotation = tw->rotation;
        LaneNumber(child->work) = static_cast<uint8_t>(lane);
        const CollisionEntry box = LaneBox(lane);
        InitCollision(child, &box, 1, kKindCollision);
    }
    SetLamps(tw, 0);
    // Mode 0 tells LaneDestructor that this task has children to destroy; the single lane sets 1.
    tw->mode = 0;
    task->exec = LaneRowExec;
    task->display = LaneRowDisplay;
    task->destructor = LaneDestructor;
}

void LaneDestructor(Task* task) {
    if (task->work->mode == 0) DestroyChildTasks(task);
}

// A lane lights its lamp and pays a ring; lane 0 also steps the slot's
// gate bonus on from its third step.
void LaneExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* row = task->parent != nullptr ? task->parent->work : nullptr;
    if (TableFreshHit(tw) && row != nullptr) {
        // The remainder keeps the index inside kLampBits whatever the byte holds.
        const uint8_t lane = LaneNumber(tw) % 3;
        row->flags |= kLampBits[lane];
        if (lane == 0 && Running(SlotBonusBit(2)) && JackorraState.gateBonusStep >= 3) {
            ++JackorraState.gateBonusStep;
            JackorraState.flags |= JackorraFlag::CannonsLoaded;
            Pay(static_cast<uint8_t>((JackorraState.gateBonusStep - 2) ^ 0x50));
        }
        Pay(1);
        // The latch goes on the lane's own flags, while the lamp went on the row's.
        tw->flags |= LaneFlag::Latch;
    }
    RegisterTableShapes(tw);
}

// A full row blinks for 80 frames and pays (on the second table it also
// arms the right kicker); otherwise the triggers shift the lamps.
void LaneRowExec(Task* task) {
    TaskWork* tw = task->work;
    // The lanes run first, so a third lamp lit in this pass makes the row full in this same pass.
    RunChildTasks(task);
    if (Blink(tw) != 0) {
        --Blink(tw);
        // Bit 3 of the timer switches the lamps every 8 passes: 79 to 72 lit, 71 to 64 dark, and
        // so on down to 7 to 0 dark. The row therefore ends empty and can't pay twice, and a lamp
        // the ball lights meanwhile is overwritten.
        SetLamps(tw, (Blink(tw) & 8) ? LaneFlag::AllLamps : 0);
    } else if (LaneLamps(tw) == LaneFlag::AllLamps) {
        // Starting the timer sends the next passes to the branch above, so a full row pays once.
        Blink(tw) = kLaneBlinkFrames;
        if (Running(SlotBonusBit(3))) {
            JackorraState.flags |= JackorraFlag::CannonsLoaded;
            Pay(kLaneRowBonusPay);
        } else {
            Pay(kLaneRowPay);
        }
        if (CurrentAct == JackorraAct::TableB) JackorraState.flags |= JackorraFlag::RightKickerArmed;
    } else {
        ChangeLanes(tw);
    }
    LaneRowDisplay(task);
}

void LaneRowDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (int lane = 0; lane < 3; ++lane) {
        const ObjectNode* lamp = JackorraLanes.lamp[(tw->flags & kLampBits[lane]) != 0];
        // Skipped before the push, which keeps pushes and pops matched.
        if (lamp == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, kLaneCentres[lane].x, kLaneCentres[lane].y, kLaneCentres[lane].z);
        DrawModelCulledSorted(static_cast<Model*>(lamp->model), 1, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void SingleLaneMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    Passes(tw) = 0;
    InitCollision(task, &kSingleLaneBox, 1, kKindCollision);
    task->exec = SingleLaneExec;
    // Shared with the row; mode 1 makes it do nothing here.
    task->destructor = LaneDestructor;
}

// Every pass pays 3 and every fifth 13; the slot's gate bonus and the
// card bonus 3 pay on top.
void SingleLaneExec(Task* task) {
    TaskWork* tw = task->work;
    if (TableFreshHit(tw)) {
        // Step 1 becomes 2 at the first hit, so the 20 is not paid again at the next one.
        if (Running(SlotBonusBit(2)) && JackorraState.gateBonusStep == 1) {
            JackorraState.gateBonusStep = 2;
            Pay(20);
        }
        // The count rises before it is used: from 0, the first hit pays 5, the second 10, the
        // third 15.
        if (Running(CardBonusBit(3))) Pay(5 * ++JackorraState.laneBonusCount);
        // Five passes pay 3 + 3 + 3 + 3 + 13 = 25. The reset after the fifth keeps the count
        // between 0 and 4 from one pass to the next.
        if (++Passes(tw) % 5 != 0) {
            Pay(kSingleLanePay);
        } else {
            Pay(kSingleLaneFifthPay);
            Passes(tw) = 0;
        }
        tw->flags |= LaneFlag::Latch;
    }
    RegisterTableShapes(tw);
}

// Kind must be 0, 1 or 2: it indexes the models and kTurntables here and is stored as the mode for
// the later passes.
template <int Kind>
void TurntableMain(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = Kind;
    ObjectNode* node = AddObjectDynamicCollision(JackorraLanes.turntable[Kind], task, kTurntables[Kind].landFlags);
    if (node != nullptr) node->scale = {1.0f, 1.0f, 1.0f};
    tw->objectPtr = node;
    Phase(tw) = 0;
    Pause(tw) = 0;
    task->exec = TableTurntableExec;
    task->display = TableTurntableDisplay;
    task->destructor = ReleaseDynamicObjectNoCheck;
}
// The template's body is in this file alone, so other files can link just to the kinds
// instantiated here; a new kind needs its own line.
template void TurntableMain<0>(Task*);
template void TurntableMain<1>(Task*);
template void TurntableMain<2>(Task*);

// "RollUpR" turns on and on; "RollUpL" stops for 60 frames at each quarter;
// "RollDownL" swings half a turn each way, stopping 30 frames at each end.
void TableTurntableExec(Task* task) {
    TaskWork* tw = task->work;
    const TurntableKind& k = kTurntables[static_cast<uint8_t>(tw->mode) % 3];
    const ObjectNode* model = JackorraLanes.turntable[static_cast<uint8_t>(tw->mode) % 3];
    // The player counts as near within the model's radius plus 20, or within 20 when there is no
    // model.
    const float reach = (model != nullptr ? static_cast<const Model*>(model->model)->radius : 0.0f) + kTurntableReach;
    if (FindPlayerInSphere(&tw->position, reach)) tw->flags |= kTurntableNear;
    else tw->flags &= static_cast<uint16_t>(~kTurntableNear);
    // Neither yaw nor phase moves during a pause, so the same stop isn't met again until the next
    // step has left it.
    if (Pause(tw) > 0) {
        --Pause(tw);
    } else if (k.swings) {
        Phase(tw) += k.step;
        // The phase reaches 0x4000 after 32 steps of 512, and the ends are 64 steps apart.
        const int32_t at = Phase(tw) & 0xFF00;
        if (at == 0x4000 || at == 0xC000) Pause(tw) = k.pause;
        // The swing is centred on -32768: a sine of 1 gives yaw 0 and a sine of -1 gives -65536,
        // half a turn either way. The sine slows the piece towards its ends.
        tw->rotation.y = -32768 + static_cast<int32_t>(kvSin(Phase(tw)) * 32768.0f);
    } else {
        tw->rotation.y += k.step;
        // A stop needs the high byte to land exactly on a quarter. Steps of 512 change that byte
        // by 2, so a piece starting at a yaw with an odd high byte would never pause; from 0 it
        // stops after 32 steps.
        const int32_t at = tw->rotation.y & 0xFF00;
        if (k.pause != 0 && (at == 0 || at == 0x4000 || at == 0x8000 || at == 0xC000)) Pause(tw) = k.pause;
    }
    // Without this the drawn piece would turn while its collision node stayed put.
    if (ObjectNode* node = NodeOf(tw)) node->rotation[1] = tw->rotation.y;
    TableTurntableDisplay(task);
}

void TableTurntableDisplay(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* model = JackorraLanes.turntable[static_cast<uint8_t>(tw->mode) % 3];
    if (LogicPassesLeft != 0 || model == nullptr) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulledSorted(static_cast<Model*>(model->model), 1, 1.0f);
    kvPopMatrix1();
}

void BuildLaneModels() {
    // Dark and lit lamps differ in colour alone; LaneRowDisplay picks between them by whether the
    // lane's bit is set.
    JackorraLanes.lamp[0] = stand_in::BoxNode({{0, 0.5f, 0}, {4.0f, 0.5f, 4.0f}}, 0xFF504020);
    JackorraLanes.lamp[1] = stand_in::BoxNode({{0, 0.5f, 0}, {4.0f, 0.5f, 4.0f}}, 0xFFFFD040);
    // Flat plates the ball rolls on, longer than wide so that their turn shows.
    JackorraLanes.turntable[0] = stand_in::BoxNode({{0, 0.5f, 0}, {30.0f, 0.5f, 10.0f}}, 0xFF30A060);
    JackorraLanes.turntable[1] = stand_in::BoxNode({{0, 0.5f, 0}, {30.0f, 0.5f, 10.0f}}, 0xFF3060A0);
    // This plate spans x 0 to 30, so it swings about its end, while the other two span -30 to 30
    // and turn about their middle.
    JackorraLanes.turntable[2] = stand_in::BoxNode({{15.0f, 0.5f, 0}, {15.0f, 0.5f, 6.0f}}, 0xFFA06030);
}
