/*
 * Runs a three-reel slot machine as a task that is either idle or in a turn. SlotMachineExec waits
 * for a fresh hit, StartTurn sets the reels spinning and puts the player at the machine, and
 * StopReels brings them to rest, a button press moving it on from one reel to the next. Once no
 * reel turns, Check reads the lines from the reel angles, and Result times the wait, the
 * announcement and the Release that may start a bonus. The turn's own state lives in the task's
 * work; the bonus flags and camera preset are shared through JackorraState.
 */
#include "stages/jackorra/slot_reels.h"

#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/jackorra/bonus_announcement.h"
#include "stages/jackorra/bonus_timers.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/table_camera.h"
#include "stages/jackorra/table_hits.h"

// The pointers stay null until BuildSlotModels fills them, and the display tests them for that.
SlotModels JackorraSlot{};

// The values run from 0 to 5 and pick the entry of kBonuses, so a symbol and its bonus share a
// number. Sixteen symbols of 4096 fill a turn of 65536 exactly, so an angle can wrap without
// slipping off a symbol.
const uint8_t ReelStrips[kReels][kReelSymbols] = {
    {0, 1, 3, 1, 2, 3, 5, 0, 3, 2, 3, 4, 0, 1, 2, 5},
    {0, 5, 3, 5, 1, 2, 1, 4, 5, 3, 5, 1, 2, 1, 5, 3},
    {0, 5, 1, 3, 2, 1, 3, 2, 5, 3, 1, 0, 4, 2, 1, 3},
};

namespace {

constexpr uint8_t kKindCollision = 4;
// The reel bytes are tested here only against zero, which means stopped.
constexpr uint8_t kSpinning = 100;
constexpr uint32_t kButton = 0x0004;
// The narrower mask leaves out bonus 5, because a win can still act while that one runs.
constexpr uint32_t kAnySlotBonus = 0x3F00000, kSlotBonus0To4 = 0x1F00000;
// Counted in exec passes. A wait of 200 reaches kAnnounceAt after 50 passes, while kBusyWinWait
// starts below it and so never announces.
constexpr uint16_t kNoWinWait = 30, kWinWait = 200, kBusyWinWait = 90, kAnnounceAt = 150;
constexpr int32_t kReleaseHeading = 63488;
// Upper, middle, lower rows of reels 1-3 on each line.
constexpr int8_t kLineRows[kSlotLines][kReels] = {{1, 1, 1}, {0, 0, 0}, {-1, -1, -1}, {1, 0, -1}, {-1, 0, 1}};

const CollisionEntry kSlotSphere = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// An entry may raise more than its own bonus bit, as entry 3 does with CentrePostRaised.
struct Bonus {
    uint32_t bits;
    void (*timer)(Task*);
    int16_t frames;
    uint8_t rings;
};
const Bonus kBonuses[6] = {
    {SlotBonusBit(0), BonusTimerMode0Exec, kBonusModeFrames[0], 50},
    {SlotBonusBit(1), BonusTimerMode1Exec, kBonusModeFrames[1], 15},
    {SlotBonusBit(2), BonusTimerMode2Exec, kBonusModeFrames[2], 30},
    {SlotBonusBit(3) | JackorraFlag::CentrePostRaised, BonusTimerMode3Exec, kBonusModeFrames[3], 15},
    {SlotBonusBit(4), BonusTimerMode4Exec, kBonusModeFrames[4], 50},
    {SlotBonusBit(5), BonusTimerMode5Exec, kBonusModeFrames[5], 50},
};

// The work: the reels' angles in the rotation, their spinning bytes in the
// object word, the result timer in the spare word, the winning line, the
// symbol and reel 3's hunting count in word B's bytes 0, 2 and 3. A reel
// stands on a symbol when its angle is a whole number of symbols.
int32_t& Angle_(TaskWork* tw, int reel) { return reel == 0 ? tw->rotation.x : reel == 1 ? tw->rotation.y : tw->rotation.z; }
uint8_t& Spinning(TaskWork* tw, int reel) { return tw->objectBytes[reel]; }
uint16_t& Timer(TaskWork* tw) { return tw->spareWord; }
uint8_t& Line(TaskWork* tw) { return tw->workBytesB[0]; }
uint8_t& Symbol(TaskWork* tw) { return tw->workBytesB[2]; }
uint8_t& Hunt(TaskWork* tw) { return tw->workBytesB[3]; }

bool Running(uint32_t bits) { return (JackorraState.flags & bits) != 0; }
// The mask works because kSymbolAngle is a power of two: 8192 leaves 0 and stands on symbol 2,
// while 9216 leaves 1024 and lies between two symbols.
bool OnSymbol(TaskWork* tw, int reel) { return (Angle_(tw, reel) & (kSymbolAngle - 1)) == 0; }
// A stop waits for the next symbol instead of snapping the angle, at most three further passes
// with steps of 1024. The angle must be a multiple of kReelStep, or the remainder never becomes
// zero.
void StopOnSymbol(TaskWork* tw, int reel) {
    if (Spinning(tw, reel) != 0 && OnSymbol(tw, reel)) Spinning(tw, reel) = 0;
}

SlotWin Check(TaskWork* tw) {
    const int32_t angles[kReels] = {Angle_(tw, 0), Angle_(tw, 1), Angle_(tw, 2)};
    return CheckSlotLines(angles);
}

// The angles are left alone, so a new turn spins on from the symbols where the last one ended.
void StartTurn(TaskWork* tw) {
    // Reel 3 has no flag of its own: its stage is what remains once the first three flags are
    // cleared.
    tw->flags |= SlotFlag::WaitFirstPress | SlotFlag::Reel1Stopping | SlotFlag::Reel2Stopping | SlotFlag::Running |
                 SlotFlag::ResultPending;
    for (int r = 0; r < kReels; ++r) Spinning(tw, r) = kSpinning;
    Line(tw) = Symbol(tw) = kNoWin;
    JackorraState.tableCameraPreset = TableView::Moving | TableView::Slot;
    RequestPlayerAction(0, 13);
    if (TaskWork* p = PlayerTaskWorks[0]) p->position = {tw->position.x, tw->position.y - 10.0f, tw->position.z};
    StartRingPayout(kSlotEntryRings);
    host::trace::event("stage", "jackorra slot turn");
}

// The presses stop reel 1, then reel 2, then let reel 3 hunt for a line
// for at most three more symbols.
void StopReels(TaskWork* tw) {
    // The branches exclude each other, so a press ends one stage at most. A reel may still be
    // short of its symbol when the next stage begins, which is why later branches go on stopping
    // the earlier reels.
    const bool pressed = (GamePorts[0].pressed & kButton) != 0;
    if (tw->flags & SlotFlag::WaitFirstPress) {
        if (pressed) {
            tw->flags &= static_cast<uint16_t>(~SlotFlag::WaitFirstPress);
            Hunt(tw) = 0;
        }
    } else if (tw->flags & SlotFlag::Reel1Stopping) {
        StopOnSymbol(tw, 0);
        if (pressed) tw->flags &= static_cast<uint16_t>(~SlotFlag::Reel1Stopping);
    } else if (tw->flags & SlotFlag::Reel2Stopping) {
        StopOnSymbol(tw, 0);
        StopOnSymbol(tw, 1);
        if (pressed) tw->flags &= static_cast<uint16_t>(~SlotFlag::Reel2Stopping);
    } else {
        StopOnSymbol(tw, 0);
        StopOnSymbol(tw, 1);
        // Hunt rises only on a whole symbol, so passes between symbols don't use up the limit. The
        // third symbol stops the reel with or without a line.
        if (Spinning(tw, 2) != 0 && OnSymbol(tw, 2)) {
            ++Hunt(tw);
            const SlotWin win = Check(tw);
            if (win.line != kNoWin || Hunt(tw) >= kReelHunt) Spinning(tw, 2) = 0;
        }
    }
}

void StartBonus(uint8_t symbol) {
    // The remainder keeps the index inside the six entries.
    const Bonus& b = kBonuses[symbol % 6];
    JackorraState.flags |= b.bits;
    if (symbol == 0) JackorraState.flags &= ~(JackorraFlag::PanelMode0First | JackorraFlag::PanelMode0Both);
    if (symbol == 2) JackorraState.gateBonusStep = 0;
    if (symbol == 4) JackorraState.dropTargetBonusCount = 0;
    CreateBonusTimer(b.timer, b.frames);
    if (symbol == 5) StartRingCollection(b.rings);
    else StartRingPayout(b.rings);
}

// The ball is thrown back onto the table; a win with no bonus of 0-4
// running starts the symbol's bonus, or, while bonus 5 runs, a second 5
// pays 100 and loads the cannons.
void Release(TaskWork* tw) {
    RequestPlayerAction(0, kPinballAction);
    // The random part varies the throw: a draw of 0.5 gives 2.25 in x and 0.7 in z.
    const Vec3 speed{2.0f + 0.5f * Random01(), 0.5f, 0.6f + 0.2f * Random01()};
    SetPlayerSpeedAndAngle(0, &speed, PlayerTurn{0, Heading(kReleaseHeading), 0}, 0);
    JackorraState.tableCameraPreset = kTableViewPreset;
    // Cleared before the early return below, so the machine also goes idle after a turn that
    // starts no bonus.
    tw->flags &= static_cast<uint16_t>(~SlotFlag::Running);
    // The flags are read afresh here, not carried over from Result, so a win still gets its bonus
    // if the one in its way ended during the wait.
    if (Symbol(tw) == kNoWin || Running(kSlotBonus0To4)) return;
    if (!Running(SlotBonusBit(5))) {
        StartBonus(Symbol(tw));
    } else if (Symbol(tw) == 5) {
        JackorraState.flags |= JackorraFlag::CannonsLoaded;
        StartRingPayout(100);
    }
}

// Called on each pass with the reels at rest. The first call sets the wait and clears
// ResultPending, so the lines aren't checked again; later calls count down until Release ends the
// turn. With no win that is 30 calls after the first.
void Result(TaskWork* tw) {
    const bool win = Symbol(tw) != kNoWin;
    if (tw->flags & SlotFlag::ResultPending) {
        tw->flags &= static_cast<uint16_t>(~SlotFlag::ResultPending);
        const bool busy = Running(kAnySlotBonus);
        Timer(tw) = !win ? kNoWinWait : busy ? kBusyWinWait : kWinWait;
        // Symbol 5 differs when no bonus is running, matching StartBonus, which calls
        // StartRingCollection for it instead of StartRingPayout.
        if (win) PlaySound(Symbol(tw) == 5 && !busy ? kSlotCostSound : kSlotWinSound, nullptr, 0, 0);
        host::trace::event("stage", win ? "jackorra slot line " + std::to_string(Line(tw)) + " symbol " +
                                              std::to_string(Symbol(tw))
                                        : std::string("jackorra slot no win"));
        return;
    }
    if (Timer(tw) != 0) --Timer(tw);
    if (Timer(tw) == kAnnounceAt && win && !Running(kAnySlotBonus)) {
        // The countdown doesn't depend on this task, so a failed creation loses only the
        // announcement.
        if (Task* t = CreateTask(kTaskWork, 1, InitBonusAnnouncement)) t->work->mode = static_cast<int8_t>(Symbol(tw));
    }
    if (Timer(tw) == 0) Release(tw);
}

} // namespace

// The second remainder makes negative indices valid: reel 0 at angle 0 with row -1 gives index -1,
// which becomes 15 and shows symbol 5.
uint8_t ReelSymbol(int reel, int32_t angle, int row) {
    const int32_t i = angle / kSymbolAngle + row;
    return ReelStrips[reel % kReels][((i % kReelSymbols) + kReelSymbols) % kReelSymbols];
}

SlotWin CheckSlotLines(const int32_t (&angles)[kReels]) {
    for (uint8_t line = 0; line < kSlotLines; ++line) {
        const uint8_t a = ReelSymbol(0, angles[0], kLineRows[line][0]);
        if (a == ReelSymbol(1, angles[1], kLineRows[line][1]) && a == ReelSymbol(2, angles[2], kLineRows[line][2]))
            return {line, a};
    }
    return {kNoWin, kNoWin};
}

bool ReelSpinning(const TaskWork* tw, int reel) { return tw->objectBytes[reel] != 0; }
int32_t ReelAngle(const TaskWork* tw, int reel) {
    return reel == 0 ? tw->rotation.x : reel == 1 ? tw->rotation.y : tw->rotation.z;
}
SlotWin SlotResult(const TaskWork* tw) { return {tw->workBytesB[0], tw->workBytesB[2]}; }
uint16_t SlotResultTimer(const TaskWork* tw) { return tw->spareWord; }

void SlotMachineMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kSlotSphere, 1, kKindCollision);
    tw->flags &= static_cast<uint16_t>(~(SlotFlag::WaitFirstPress | SlotFlag::Reel1Stopping | SlotFlag::Reel2Stopping |
                                         SlotFlag::Running | SlotFlag::ResultPending));
    for (int r = 0; r < kReels; ++r) Spinning(tw, r) = 0;
    JackorraState.flags &= ~kAnySlotBonus;
    task->exec = SlotMachineExec;
    task->display = SlotMachineDisplay;
    task->destructor = NullFunction;
}

void SlotMachineExec(Task* task) {
    TaskWork* tw = task->work;
    if ((tw->flags & SlotFlag::Running) == 0) {
        if (TableFreshHit(tw)) {
            StartTurn(tw);
            tw->flags |= SlotFlag::Latch;
        }
    } else {
        StopReels(tw);
        if (!ReelSpinning(tw, 0) && !ReelSpinning(tw, 1) && !ReelSpinning(tw, 2)) {
            if (tw->flags & SlotFlag::ResultPending) {
                // This must come before Result, which clears ResultPending and picks the wait and
                // sound from the stored symbol.
                const SlotWin win = Check(tw);
                Line(tw) = win.line;
                Symbol(tw) = win.symbol;
            }
            Result(tw);
        }
        // Stepping after StopReels keeps a reel that has just stopped on its symbol. The mask
        // wraps 64512 + 1024 to 0, so the angle stays within one turn.
        for (int r = 0; r < kReels; ++r)
            if (Spinning(tw, r) != 0) Angle_(tw, r) = (Angle_(tw, r) + kReelStep) & 0xFFFF;
    }
    SlotMachineDisplay(task);
    RegisterTableShapes(tw);
}

void SlotMachineDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    GetJackorraTexlist(kTableTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvTranslate(nullptr, -21.0f, -55.0f, 79.0f);
    // Bit 3 of the timer changes every eight passes, which makes the line blink; at 0 it is clear,
    // so the highlight ends with the wait.
    if ((SlotResultTimer(tw) & 8) && Line(tw) != kNoWin && JackorraSlot.highlight != nullptr) {
        for (int r = 0; r < kReels; ++r) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, 30.0f * r, 8.0f * kLineRows[Line(tw) % kSlotLines][r], -9.0f);
            DrawModelCulledSorted(static_cast<Model*>(JackorraSlot.highlight->model), 1, 1.0f);
            kvPopMatrix1();
        }
    }
    for (int r = 0; r < kReels; ++r) {
        // This shift lies outside the push and pop, so it adds up from reel to reel while a reel's
        // rotation does not.
        if (r != 0) kvTranslate(nullptr, 30.0f, 0.0f, 0.0f);
        kvPushMatrix(nullptr);
        if (const int32_t a = Angle_(tw, r); a) kvRotateX(nullptr, a);
        if (JackorraSlot.reels[r] != nullptr)
            DrawModelCulledSorted(static_cast<Model*>(JackorraSlot.reels[r]->model), 1, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

void BuildSlotModels() {
    const uint32_t colours[kReels] = {0xFFE04040, 0xFF40E040, 0xFF4040E0};
    for (int r = 0; r < kReels; ++r)
        JackorraSlot.reels[r] = stand_in::BoxNode({{0, 0, 0}, {12.0f, 8.0f, 8.0f}}, colours[r]);
    // A half height of 4 fits the row spacing of 8 used when the highlight is drawn.
    JackorraSlot.highlight = stand_in::BoxNode({{0, 0, 0}, {12.0f, 4.0f, 0.5f}}, 0xFFFFFF80);
}
