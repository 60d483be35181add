/*
 * Drives the ball-operated pieces of the tables: banks of three targets that drop when hit, gates
 * that sink open, the wall behind them and the cannons that spray coins. Each Main function sets
 * up its task and installs the Exec and Display functions, and Exec then moves the piece and draws
 * it. The pieces talk through JackorraState.flags: the gates set their open bits and the wall
 * hides panels by them, while a bank cleared under a bonus loads the cannons. Private state is
 * packed into spare TaskWork fields reached through small reference helpers, so a field named
 * there is taken. Targets, gate boxes and coins are child tasks that run when their parent runs
 * them.
 */
#include "stages/jackorra/targets.h"

#include <algorithm>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/level_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_camera.h"
#include "stages/jackorra/table_hits.h"

// The nodes stay null until BuildDropTargetModels fills them; DrawNode skips a null node, so
// drawing earlier shows nothing.
TargetModels JackorraTargets{};

namespace {

constexpr uint8_t kKindCollision = 4;
// The three DownBit values together: 0x0200 | 0x0800 | 0x2000. The dropping bits are left out, so
// a bank counts as cleared only when its last target has reached the bottom.
constexpr uint16_t kDownBits = 0x2A00;
// The standing bits of targets 0, 1 and 2 in the stage flags.
constexpr uint32_t kStandingBits[kBankTargets] = {0x20, 0x10, 0x08};
// The three kStandingBits together; the two must be changed in step.
constexpr uint32_t kAllStanding = 0x38;
// Indexed by side, 0 left and 1 right. A bit is set while that gate is open.
constexpr uint32_t kGateBits[2] = {0x40, 0x80};
constexpr float kCoinRise = 5.0f, kCoinFloor = -10.0f, kCoinSlow = 0.05f;
// A coin hangs at the muzzle for frames 0-9, flies for frames 10-19 and falls from frame 20 on.
constexpr uint8_t kCoinWait = 10, kCoinFly = 20;

// Indexed by the bank's kind. The centre's x is a placeholder that InitBank replaces with the
// target's own place in the row.
const CollisionEntry kTargetBoxes[2] = {
    {0, kShapeBox, 0, 0, 0, {0, 0, 0}, 5.0f, 13.0f, 0.5f, 0, {0, 0, 0}},
    {0, kShapeBox, 0, 0, 0, {0, 0, 0}, 10.0f, 13.0f, 0.5f, 0, {0, 0, 0}},
};
const CollisionEntry kGateCylinders[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {18.0f, 5.0f, -7.5f}, 5.0f, 10.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-20.0f, 5.0f, -7.0f}, 5.0f, 10.0f, 0, 0, {0, 0, 0}},
};
const CollisionEntry kGateBox = {0, kShapeBox, 0x77, 0, 0, {0, -3.0f, -1.0f}, 12.0f, 8.0f, 3.0f, 0, {0, 0, 0}};

// The bank's work: its kind in the sub-mode, the targets that finished
// dropping this frame in byte B, the jackpot stage and the blink timer in
// the object word's last two bytes, the drop offsets in word B and scale x
// and y; a target's index in its object word's first byte.
uint8_t Spacing(const TaskWork* bank) { return bank->subMode == 0 ? 12 : 24; }
uint8_t& Finished(TaskWork* bank) { return bank->spareByteB; }
uint8_t& Stage(TaskWork* bank) { return bank->objectBytes[2]; }
uint8_t& Blink(TaskWork* bank) { return bank->objectBytes[3]; }
// Two of the offsets live in the bank's scale, so that field can't serve as a drawing scale;
// BankDisplay takes its scale from the kind instead.
float& Offset(TaskWork* bank, int target) {
    return target == 0 ? bank->workFloatB : target == 1 ? bank->scale.x : bank->scale.y;
}
// Each target owns two neighbouring bits, dropping and then down. Target 1, for example, has
// 0x0400 and 0x0800.
uint16_t DroppingBit(int target) { return static_cast<uint16_t>(0x0100 << (2 * target)); }
uint16_t DownBit(int target) { return static_cast<uint16_t>(0x0200 << (2 * target)); }
uint8_t& TargetIndex(TaskWork* child) { return child->objectBytes[0]; }

// The gate's open frames in its spare word; the coin's frame count in byte
// B, its speed in the object word, its angle in word A, its direction in
// its scale.
uint16_t& OpenFrames(TaskWork* gate) { return gate->spareWord; }
bool IsRightGate(const TaskWork* gate) { return gate->mode == 1; }
uint8_t& Frames(TaskWork* coin) { return coin->spareByteB; }
float& Speed(TaskWork* coin) { return coin->objectFloat; }
int32_t& CoinAngle(TaskWork* coin) { return coin->workIntA; }

// True when at least one of the given bits is set. To require several bonuses at once, call it
// once for each.
bool Running(uint32_t bits) { return (JackorraState.flags & bits) != 0; }

void DrawNode(const ObjectNode* node, float scale = 1.0f) {
    if (node != nullptr) DrawModelCulledSorted(static_cast<Model*>(node->model), 1, scale);
}

// Leaves a matrix pushed, so a caller must end with kvPopMatrix1. The move comes before the turn,
// so the model turns about its own place.
void BeginDraw(const TaskWork* tw) {
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

void InitBank(Task* task, uint8_t kind) {
    TaskWork* tw = task->work;
    tw->subMode = kind;
    for (int i = 0; i < kBankTargets; ++i) {
        Task* child = CreateChildTask(2, TargetExec, task);
        if (child == nullptr) continue;
        child->work->rotation = tw->rotation;
        child->work->position = tw->position;
        TargetIndex(child->work) = static_cast<uint8_t>(i);
        CollisionEntry box = kTargetBoxes[kind];
        // Centres the row on the bank: x is -12, 0 and 12 for kind 0, and -24, 0 and 24 for kind
        // 1. BankDisplay uses the same sum, which keeps the boxes on the drawn targets.
        box.centre.x = static_cast<float>((i - 1) * Spacing(tw));
        InitCollision(child, &box, 1, kKindCollision);
        Offset(tw, i) = 0.0f;
    }
    tw->flags &= static_cast<uint16_t>(~kDownBits);
    JackorraState.flags = (JackorraState.flags & ~JackorraFlag::JackpotView) | JackorraFlag::BankResetSeen | kAllStanding;
    Stage(tw) = 0;
    task->exec = BankExec;
    task->display = BankDisplay;
    task->destructor = DestroyChildTasks;
}

// Resets the bank's own record of the target. The stage's standing bits are untouched; BankExec
// sets them again when the blink ends.
void StandUp(TaskWork* tw, int target) {
    Offset(tw, target) = 0.0f;
    tw->flags &= static_cast<uint16_t>(~DownBit(target));
}

// A dropping target sinks a unit a frame; at the bottom it is down.
void DropTargets(TaskWork* tw) {
    for (int i = 0; i < kBankTargets; ++i) {
        if ((tw->flags & DroppingBit(i)) == 0) continue;
        Offset(tw, i) -= 1.0f;
        // Still above the bottom, so it keeps its dropping bit for the next frame. Past this line
        // the offset is clamped and the target changes from dropping to down.
        if (Offset(tw, i) >= kTargetDown) continue;
        Offset(tw, i) = kTargetDown;
        tw->flags = static_cast<uint16_t>((tw->flags & ~DroppingBit(i)) | DownBit(i));
        JackorraState.flags &= ~kStandingBits[i];
        // Records who finished this frame, which is how ShowJackpot knows which targets to raise.
        Finished(tw) |= static_cast<uint8_t>(1 << i);
    }
}

// With slot bonus 4 and card bonus 1 running the first three clears show
// the jackpot views, the last target to drop popping back up each time.
void ShowJackpot(TaskWork* tw) {
    // Counted up first, so the views below use Stage - 1: the first clear picks Jackpot1 itself
    // and the second the preset after it.
    ++Stage(tw);
    // Two targets can reach the bottom in the same frame, and then both pop up.
    for (int i = 0; i < kBankTargets; ++i)
        if (Finished(tw) & (1 << i)) StandUp(tw, i);
    SetCameraRecordView(TableCameraPresets[TableView::Jackpot1 + Stage(tw) - 1]);
    JackorraState.tableCameraPreset = static_cast<uint8_t>(TableView::Moving | (TableView::Jackpot1 + Stage(tw) - 1));
    if (Stage(tw) == 1) JackorraState.flags |= JackorraFlag::JackpotView;
    ClearPlayerMotionState();
}

void PayClearedBank(TaskWork* tw) {
    SetCameraRecordView(TableCameraPresets[TableView::Normal]);
    JackorraState.tableCameraPreset = kTableViewPreset;
    // Starts the blink. The targets stay down until BankExec has counted this to zero.
    Blink(tw) = kBankBlinkFrames;
    // Back to zero so the next round of clears can show the jackpot views again and single hits
    // pay their ring.
    Stage(tw) = 0;
    // Either bonus is enough here, unlike the jackpot views, which need both.
    if (Running(SlotBonusBit(4) | CardBonusBit(1))) {
        ++JackorraState.dropTargetBonusCount;
        // The count was raised just before, so the first bonus clear pays kBankBonusPay once, the
        // second twice and so on, until ByteRings caps it at 255.
        StartRingPayout(ByteRings(kBankBonusPay * JackorraState.dropTargetBonusCount));
        JackorraState.flags |= JackorraFlag::CannonsLoaded;
    } else {
        StartRingPayout(kBankPay);
    }
    JackorraState.flags = (JackorraState.flags & ~JackorraFlag::JackpotView) | JackorraFlag::BankResetSeen;
    if (CurrentAct == JackorraAct::TableB) JackorraState.flags |= JackorraFlag::LeftKickerArmed;
}

void InitGate(Task* task, int8_t side) {
    TaskWork* tw = task->work;
    tw->mode = side;
    InitCollision(task, &kGateCylinders[side], 1, kKindCollision);
    // The box has its own task and collision. SinkingGateExec tests hits on the gate's own
    // cylinder, so touching the box doesn't open the gate.
    if (Task* box = CreateChildTask(2, SinkingGateBoxExec, task); box != nullptr) {
        box->work->position = tw->position;
        box->work->rotation.y = tw->rotation.y;
        InitCollision(box, &kGateBox, 1, kKindCollision);
    }
    task->exec = SinkingGateExec;
    task->display = SinkingGateDisplay;
    task->destructor = DestroyChildTasks;
}

void InitCannon(Task* task, int8_t side) {
    task->work->mode = side;
    task->exec = CoinCannonExec;
    task->display = CoinCannonDisplay;
    task->destructor = DestroyChildTasks;
}

void DrawCannon(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawNode(JackorraTargets.cannon);
    kvPopMatrix1();
}

void FireCoins(Task* task) {
    const TaskWork* tw = task->work;
    // The two cannons fire opposite ways for the same rotation: with no yaw or tilt the left one
    // shoots along -z and the right one along +z.
    const float side = tw->mode == 0 ? -1.0f : 1.0f;
    const Vec3 dir{side * kvSin(tw->rotation.y), side * kvSin(tw->rotation.x), side * kvCos(tw->rotation.y)};
    for (int i = 0; i < kCannonCoins; ++i) {
        Task* coin = CreateChildTask(2, CoinExec, task);
        // When no more tasks can be made the shot just has fewer coins; those already created
        // still fly.
        if (coin == nullptr) return;
        coin->work->position = {tw->position.x, tw->position.y + kCoinRise, tw->position.z};
        coin->work->scale = dir;
        // Between 8 and 28 units a frame, so the coins spread out along one line of fire.
        Speed(coin->work) = Random01() * 20.0f + 8.0f;
        Frames(coin->work) = 0;
    }
}

} // namespace

bool TargetDropping(const TaskWork* bank, int target) { return (bank->flags & DroppingBit(target)) != 0; }
bool TargetDown(const TaskWork* bank, int target) { return (bank->flags & DownBit(target)) != 0; }
// The cast is there because Offset returns a writable reference; the value is only read.
float TargetOffset(const TaskWork* bank, int target) { return Offset(const_cast<TaskWork*>(bank), target); }
uint8_t BankJackpotStage(const TaskWork* bank) { return bank->objectBytes[2]; }
uint8_t BankBlinkTimer(const TaskWork* bank) { return bank->objectBytes[3]; }
uint16_t GateOpenFrames(const TaskWork* gate) { return gate->spareWord; }
uint8_t CoinFrames(const TaskWork* coin) { return coin->spareByteB; }

// Clamps before narrowing: 300 becomes 255, where a plain cast would wrap it to 44.
uint8_t ByteRings(int32_t rings) { return static_cast<uint8_t>(std::clamp(rings, 0, 255)); }

void DtargetMain(Task* task) { InitBank(task, 0); }
void Dtarget2Main(Task* task) { InitBank(task, 1); }

// A standing target knocked by the ball starts to drop; the ball bounces
// back off it (its yaw mirrored across the table's x) at half its speed. A
// down target lets the ball through until the bank stands up again.
void TargetExec(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* bank = task->parent != nullptr ? task->parent->work : nullptr;
    if (bank == nullptr || tw->collision == nullptr || tw->collision->entries == nullptr) return;
    const int i = TargetIndex(tw) % kBankTargets;
    uint32_t& entry = tw->collision->entries[0].flags;
    // The box is switched off only once the target is fully down, so a sinking target still blocks
    // the ball.
    entry = TargetDown(bank, i) ? entry | kEntryDisabled : entry & ~kEntryDisabled;
    const TaskWork* p = PlayerTaskWorks[0];
    // A target already dropping or down ignores further hits, so one drop pays and sounds once.
    if (TableHitThisFrame(tw) && (bank->flags & (DroppingBit(i) | DownBit(i))) == 0 && p != nullptr) {
        bank->flags |= DroppingBit(i);
        const Vec3 speed{0.5f * GetPlayerAbsForwardSpeed(), 0.0f, 0.0f};
        // Only the sign of the yaw changes; the bank's own rotation plays no part in the bounce.
        const PlayerYaw mirrored(-YawOfPlayer(p).Units());
        SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading::FromPlayerYaw(mirrored), 0}, 0);
        PlaySound(kTargetSound, nullptr, 0, 0);
        // Once the jackpot views have begun, single hits pay nothing until PayClearedBank resets
        // the stage.
        if (Stage(bank) == 0) StartRingPayout(1);
    }
    RegisterTableShapes(tw);
}

void BankExec(Task* task) {
    TaskWork* tw = task->work;
    // The targets run first, so one hit in this frame already sinks its first unit in DropTargets
    // below.
    RunChildTasks(task);
    // Must be cleared before DropTargets, or ShowJackpot would also raise targets that finished in
    // earlier frames.
    Finished(tw) = 0;
    DropTargets(tw);
    // While the timer runs the down bits are still set. Taking this branch first keeps the same
    // clear from being paid again each frame.
    if (Blink(tw) != 0) {
        // Bit 3 of the timer switches the light every 8 frames: 15-8 is lit and 7-1 dark, so the
        // blink ends with the base unlit.
        tw->flags = (Blink(tw) & 8) ? tw->flags | TargetFlag::Lit : tw->flags & ~TargetFlag::Lit;
        if (--Blink(tw) == 0) {
            for (int i = 0; i < kBankTargets; ++i) StandUp(tw, i);
            JackorraState.flags |= kAllStanding;
        }
    } else if ((tw->flags & kDownBits) == kDownBits) {
        // Two calls, because one call with both bits would accept either bonus.
        const bool both = Running(SlotBonusBit(4)) && Running(CardBonusBit(1));
        if (both && Stage(tw) < kJackpotViews) ShowJackpot(tw);
        else PayClearedBank(tw);
    }
    BankDisplay(task);
}

void BankDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    const float scale = tw->subMode == 0 ? 1.0f : 2.0f;
    BeginDraw(tw);
    DrawNode(JackorraTargets.bankBase[(tw->flags & TargetFlag::Lit) != 0]);
    for (int i = 0; i < kBankTargets; ++i) {
        kvPushMatrix(nullptr);
        // The offset is scaled by hand because kvScale comes after the move: on the double-size
        // bank an offset of -3 must draw at -6.
        kvTranslate(nullptr, static_cast<float>((i - 1) * Spacing(tw)), Offset(tw, i) * scale, 0.0f);
        kvScale(nullptr, scale, scale, scale);
        DrawNode(JackorraTargets.target, scale);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void ShoogaiLMain(Task* task) { InitGate(task, 0); }
void ShoogaiRMain(Task* task) { InitGate(task, 1); }

// A hit opens the gate (it sinks) for 1500 frames, not restarted by
// further hits; then it rises again. The slot's gate bonus steps on: the
// left gate from step 0 to 1, the right one from 2 to 3.
void SinkingGateExec(Task* task) {
    TaskWork* tw = task->work;
    const bool right = IsRightGate(tw);
    const uint32_t bit = kGateBits[right];
    RunChildTasks(task);
    if (TableFreshHit(tw)) {
        // The left gate counts only at step 0 and the right one only at step 2, so the right
        // gate's hit is worth nothing extra until the step has reached 2.
        if (Running(SlotBonusBit(2)) && JackorraState.gateBonusStep == (right ? 2 : 0)) {
            JackorraState.gateBonusStep = right ? 3 : 1;
            StartRingPayout(right ? 40 : 10);
        }
        // The timer is set only when the gate is closed, which is why hits on an open gate don't
        // extend it. They still pay the ring below.
        if (!Running(bit)) {
            JackorraState.flags |= bit;
            OpenFrames(tw) = kGateOpenFrames;
        }
        StartRingPayout(1);
        tw->flags |= kTableHitLatch;
    }
    if (Running(bit)) {
        tw->position.y = std::max(tw->position.y - 1.0f, kGateSunk);
        // The test for zero comes first so an open gate with no frames left closes at once;
        // decrementing the unsigned count from 0 would wrap to 65535.
        if (OpenFrames(tw) == 0 || --OpenFrames(tw) == 0) JackorraState.flags &= ~bit;
    } else {
        // It rises at 2 units a frame, twice as fast as it sinks.
        tw->position.y = std::min(tw->position.y + 2.0f, kGateRaised);
    }
    RegisterTableShapes(tw);
    SinkingGateDisplay(task);
}

// The gate's box follows it up and down.
void SinkingGateBoxExec(Task* task) {
    TaskWork* tw = task->work;
    if (const Task* gate = task->parent; gate != nullptr) {
        // SinkingGateExec runs its children before it moves, so the box copies the gate's height
        // from the frame before.
        tw->position = gate->work->position;
        tw->rotation.y = gate->work->rotation.y;
    }
    RegisterTableShapes(tw);
}

void SinkingGateDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    BeginDraw(task->work);
    DrawNode(JackorraTargets.gate);
    kvPopMatrix1();
}

void KuroKabeMain(Task* task) {
    // Setting up the wall also closes both gates, since it clears the bits they use as their open
    // state.
    JackorraState.flags &= ~(kGateBits[0] | kGateBits[1]);
    task->exec = GlassWallExec;
    task->display = GlassWallDisplay;
    task->destructor = DestroyChildTasks;
}

// The wall's shimmer moves on only while the game runs.
void GlassWallExec(Task* task) {
    // With 65536 units to a turn, the shimmer repeats every 64 frames.
    task->work->workIntA += 1024;
    GlassWallDisplay(task);
}

// The panel behind each gate shows while its gate stands; the middle one
// always.
void GlassWallDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    // The first value swings between about -0.63 and 0.03.
    SetMaterial(kvSin(tw->workIntA) / 3.0f - 0.3f, 1.0f, 1.0f, 1.0f);
    if (!Running(kGateBits[0])) DrawNode(JackorraTargets.wallPanels[0]);
    DrawNode(JackorraTargets.wallPanels[1]);
    if (!Running(kGateBits[1])) DrawNode(JackorraTargets.wallPanels[2]);
    ResetMaterial();
    kvPopMatrix1();
}

void HoudaiLMain(Task* task) { InitCannon(task, 0); }
void HoudaiRMain(Task* task) { InitCannon(task, 1); }

// A loaded cannon waits for the ball to touch the table, then sprays 50
// coins.
void CoinCannonExec(Task* task) {
    TaskWork* tw = task->work;
    // Cleared before the children run, because CoinExec reads it from its parent to decide whether
    // to move.
    tw->flags &= static_cast<uint16_t>(~TargetFlag::Paused);
    // Calls DrawCannon rather than CoinCannonDisplay, which would set Paused again and run the
    // coins a second time.
    DrawCannon(task);
    RunChildTasks(task);
    const uint32_t loaded = tw->mode == 0 ? JackorraFlag::LeftCannonLoaded : JackorraFlag::RightCannonLoaded;
    const TaskWork* p = PlayerTaskWorks[0];
    if (Running(loaded) && p != nullptr && (p->flags & 1) != 0) {
        // The children have already run, so new coins make their first step on the next frame.
        FireCoins(task);
        PlaySound(kCannonSound, nullptr, 0, 0);
        // One load gives one shot; the cannon stays silent until the flag is set again.
        JackorraState.flags &= ~loaded;
    }
}

// Drawn without the logic, the coins stand still.
void CoinCannonDisplay(Task* task) {
    task->work->flags |= TargetFlag::Paused;
    DrawCannon(task);
    RunChildTasks(task);
}

void CoinExec(Task* task) {
    TaskWork* tw = task->work;
    const Task* cannon = task->parent;
    if (cannon != nullptr && (cannon->work->flags & TargetFlag::Paused) == 0) {
        // A fresh angle each frame makes the coin tumble, picks its model and steers its drift.
        // While paused the old angle is kept, so the coin holds its pose.
        CoinAngle(tw) = static_cast<int32_t>(Random01() * 65536.0f);
        const uint8_t frame = Frames(tw);
        // Ten frames of straight flight, so a coin travels 80 to 280 times its direction vector.
        if (frame >= kCoinWait && frame < kCoinFly) {
            tw->position.x += tw->scale.x * Speed(tw);
            tw->position.y += tw->scale.y * Speed(tw);
            tw->position.z += tw->scale.z * Speed(tw);
        } else if (frame >= kCoinFly) {
            tw->position.x += kvSin(CoinAngle(tw));
            tw->position.z += kvCos(CoinAngle(tw));
            tw->position.y -= Speed(tw);
        }
        // Stops at 255. Wrapping to 0 would make a coin still falling hang and then fly again.
        if (frame < 255) ++Frames(tw);
        // Met once, as the count goes from 19 to 20. The speed drops from 8-28 to 0.4-1.4 units a
        // frame and from then on is the rate of fall.
        if (Frames(tw) == kCoinFly) Speed(tw) *= kCoinSlow;
        if (frame >= kCoinFly && tw->position.y <= kCoinFloor) {
            // Returns at once, since the task and its work must not be used after being freed.
            FreeTask(task);
            return;
        }
    }
    if (LogicPassesLeft != 0) return;
    BeginDraw(tw);
    if (const Angle a = CoinAngle(tw); a) kvRotateY(nullptr, a);
    // Bit 2 of the random angle chooses the model, so the coin flickers between the two.
    DrawNode(JackorraTargets.coins[(CoinAngle(tw) >> 2) & 1]);
    kvPopMatrix1();
}

// Fills the shared models with plain coloured boxes. The indices matter to the drawing code:
// bankBase[1] is the lit base, wallPanels[0] and [2] belong to the left and right gates, and the
// two coins differ only in colour.
void BuildDropTargetModels() {
    JackorraTargets.bankBase[0] = stand_in::BoxNode({{0, 0.5f, 3.0f}, {20.0f, 0.5f, 3.0f}}, 0xFF505070);
    JackorraTargets.bankBase[1] = stand_in::BoxNode({{0, 0.5f, 3.0f}, {20.0f, 0.5f, 3.0f}}, 0xFFFFF080);
    JackorraTargets.target = stand_in::BoxNode({{0, 6.5f, 0}, {5.0f, 6.5f, 0.5f}}, 0xFFE04080);
    JackorraTargets.gate = stand_in::BoxNode({{0, 5.0f, -1.0f}, {12.0f, 5.0f, 3.0f}}, 0xFF4080C0);
    JackorraTargets.wallPanels[0] = stand_in::BoxNode({{-24.0f, 10.0f, -12.0f}, {12.0f, 10.0f, 0.5f}}, 0xFF202030);
    JackorraTargets.wallPanels[1] = stand_in::BoxNode({{0, 10.0f, -12.0f}, {12.0f, 10.0f, 0.5f}}, 0xFF202030);
    JackorraTargets.wallPanels[2] = stand_in::BoxNode({{24.0f, 10.0f, -12.0f}, {12.0f, 10.0f, 0.5f}}, 0xFF202030);
    JackorraTargets.cannon = stand_in::BoxNode({{0, 4.0f, 0}, {4.0f, 4.0f, 8.0f}}, 0xFF808090);
    JackorraTargets.coins[0] = stand_in::BoxNode({{0, 0, 0}, {1.5f, 1.5f, 0.3f}}, 0xFFFFD020);
    JackorraTargets.coins[1] = stand_in::BoxNode({{0, 0, 0}, {1.5f, 1.5f, 0.3f}}, 0xFFE0B010);
}
