/*
 * Runs three kinds of task: the board stand, the gates and the combo counter. The stand sets
 * itself up, then draws itself, holds Zibex in front of it and waits for his touch. The touch
 * tells the level task through its flags, and the stand then spins, shrinks and sinks until it
 * removes itself. A gate turns its first hit into ScoreGate, which raises ComboCount and refills
 * ComboTimer. The counter task has to run for that timer to fall, and it queues the late drawing
 * that reads both values.
 */
#include "stages/glacimor/board_run.h"

#include <algorithm>
#include <string>

#include "characters/zibex/zibex.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "stages/glacimor/glacimor.h"

BoardRunModelSet BoardRunModels{};
uint8_t ComboCount = 1;
uint8_t ComboTimer = 0;

namespace {

constexpr CollisionEntry kStandBox = {0, kShapeBox, 0x77, 0, 0, {0, 20, -169}, 80, 45, 180, 0, {0, 0, 0}};
constexpr CollisionEntry kGateShape = {0, kShapeCapsule, 0x70, 0, 0, {0, 23, 0}, 20, 17, 0, 0, {0, 0, 0}};
// Sink is both falling speed and shrink. It drops by 0.2 a pass from 0, so after about 50 passes
// it nears -10, where the pieces' scale 1 + 0.1 * sink reaches 0, and the next step takes it past
// the limit that removes the stand.
constexpr float kStandHeight = 3.0f, kSinkStep = 0.2f, kSinkGone = -10.0f;
constexpr int32_t kSpinStep = 512;
constexpr float kChannelHalfWidth = 30.0f, kChannelFront = 20.0f, kChannelInset = 0.5f;
constexpr uint16_t kPlayerBit0200 = 0x0200;

// The stand's pieces: which model, its x offset, how far below the drawing
// height (0, 6 or 13) and its spin factor; F (the board) only while it is
// there, F and G without spin.
struct StandPiece {
    uint8_t model;
    float xOffset;
    float drop;
    int8_t spin;
};
// These index BoardRunModels.pieces, so their order has to match the order of that array.
constexpr uint8_t kA = 0, kB = 1, kC = 2, kD = 3, kE = 4, kF = 5, kG = 6, kH = 7, kI = 8, kJ = 9;
constexpr StandPiece kStandPieces[14] = {
    {kA, -20, 0, 4},  {kA, 20, 0, -4}, {kB, -15, 6, 3}, {kB, 15, 6, -3}, {kB, -25, 6, 5},
    {kB, 25, 6, -5},  {kC, -10, 0, 2}, {kD, -5, 0, 1},  {kE, -5, 13, 1}, {kF, 0, 0, 0},
    {kG, 0, 13, 0},   {kH, 5, 0, -1},  {kI, 5, 13, -1}, {kJ, 10, 0, -2},
};

// The stand's work: spin in work word A, drawing height and sink in scale.
int32_t& Spin(TaskWork* tw) { return tw->workIntA; }
float& DrawHeight(TaskWork* tw) { return tw->scale.x; }
float& Sink(TaskWork* tw) { return tw->scale.y; }

bool HitByPlayer(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c != nullptr && (c->flags & kCollisionHit) && c->lastOther != nullptr && c->lastOther->kind == 0;
}

void DrawStand(TaskWork* tw) {
    if (LogicPassesLeft != 0) return;
    const bool taken = tw->flags & kStandBoardTaken;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (const StandPiece& p : kStandPieces) {
        if (p.model == kF && taken) continue;
        DrawBoardStandPiece(Spin(tw) * p.spin, Sink(tw), p.xOffset, DrawHeight(tw) - p.drop,
                            BoardRunModels.pieces[p.model]);
    }
    kvPopMatrix1();
}

// Zibex cannot walk past the stand's front: in front of it he is kept in
// the channel that leads onto it.
void KeepZibexInChannel(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || GetCurrentCharacter() != Character::Zibex) return;
    Matrix world{};
    kvLoadIdentity(&world);
    kvTranslate(&world, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(&world, tw->rotation.y);
    // The inverse takes Zibex into the stand's own axes, where the channel is a plain box; if the
    // matrix can't be inverted he is left where he is.
    Matrix local = world;
    if (kvInvertMatrix(&local) == 0) return;
    Vec3 at{};
    kvTransformPoint(&local, &p->position, &at);
    if (!(at.z < kChannelFront)) return;
    // In the stand's axes a player at x 42, z -3 goes to x 30, z 0.5. The height comes through
    // unchanged, and from z 20 outward nothing is held.
    at.x = std::clamp(at.x, -kChannelHalfWidth, kChannelHalfWidth);
    at.z = std::max(at.z, kChannelInset);
    Vec3 back{};
    kvTransformPoint(&world, &at, &back);
    SetPlayerPosition(0, back.x, back.y, back.z);
}

void TakeBoard(TaskWork* tw) {
    tw->flags |= kStandBoardTaken;
    ClearPlayerInputFlag(0);
    TaskWork* p = PlayerTaskWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    if (PlayerMotionWorks[0] != nullptr && pw != nullptr) ClearObjectMotion(PlayerMotionWorks[0], pw);
    if (p != nullptr && pw != nullptr) ZibexStopMode(p, pw);
    if (p != nullptr) p->flags &= static_cast<uint16_t>(~kPlayerBit0200);
    // A plain assignment, which drops the level task's other flag bits. BoardStandMain looks for
    // this bit, so a stand created while it is set frees itself at once.
    if (GlacimorLevelTask != nullptr) GlacimorLevelTask->work->flags = kBoardTakenFlag;
    PlaySound(kBoardTakenSound, nullptr, 0, 0);
}

} // namespace

void BoardStandMain(Task* task) {
    if (GlacimorLevelTask != nullptr && (GlacimorLevelTask->work->flags & kBoardTakenFlag)) {
        FreeTask(task);
        return;
    }
    TaskWork* tw = task->work;
    InitCollision(task, &kStandBox, 1, 4);
    tw->flags &= static_cast<uint16_t>(~kStandBoardTaken);
    Spin(tw) = 0;
    Sink(tw) = 0.0f;
    DrawHeight(tw) = kStandHeight;
    task->exec = BoardStandExec;
    task->display = BoardStandExec;
    task->destructor = NullFunction;
}

void BoardStandExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawStand(tw);
    // Read before TakeBoard can change it: on the pass of the touch the stand still registers its
    // collision once, and it starts to sink on the next pass.
    const bool taken = tw->flags & kStandBoardTaken;
    if (!taken) {
        KeepZibexInChannel(tw);
        if (HitByPlayer(tw)) TakeBoard(tw);
    } else {
        if (Sink(tw) < kSinkGone) {
            KillObjectAndForget(task);
            return;
        }
        Sink(tw) -= kSinkStep;
        Spin(tw) += kSpinStep;
        // Adding the growing Sink makes the fall speed up: from 3 the height goes to 2.8, 2.4 and
        // 1.8.
        DrawHeight(tw) += Sink(tw);
    }
    if (!taken && tw->collision != nullptr) {
        RegisterCollision(tw);
        ClearCollisionHits(tw);
    }
}

void DrawBoardStandPiece(int32_t spin, float sink, float xOffset, float height, ObjectNode* model) {
    if (model == nullptr) return;
    const float scale = 1.0f + 0.1f * sink;
    kvPushMatrix(nullptr);
    // Moving comes before turning and scaling, so a piece spins and shrinks about its own origin
    // and its offset isn't scaled.
    kvTranslate(nullptr, xOffset, height, 0.0f);
    if (spin) kvRotateZ(nullptr, spin);
    if (spin / 2) kvRotateX(nullptr, spin / 2);
    kvScale(nullptr, scale, scale, scale);
    DrawObjectCulled(model, scale);
    kvPopMatrix1();
}

// ---- gates ----

bool IsBoardSubGameRun() {
    return GameMode == GameModeId::Trial && ModeSelectState.trialKind == TrialKind::SubGames;
}

// Without stop flags a gate outside the sub-game run removes itself. With them it stays whatever
// the mode, but gets no display function here.
void GateMain(Task* task) {
    const bool stopFlags = GetGlobalStopFlags() != 0;
    const bool trialRun = IsBoardSubGameRun();
    if (!stopFlags && !trialRun) {
        KillObjectAndForget(task);
        return;
    }
    task->work->flags &= static_cast<uint16_t>(~kGatePassed);
    InitCollision(task, &kGateShape, 1, 4);
    task->exec = glacimor::GateExec;
    task->destructor = NullFunction;
    if (!stopFlags) task->display = glacimor::GateExec;
}

// Three gates in quick succession, after the timer has run out, count 1, 2 and 3 and pay 10, 20
// and 30 points. The count stays at 50 once there, so a gate pays 500 at most.
void ScoreGate() {
    ComboCount = ComboTimer == 0 ? 1 : static_cast<uint8_t>(std::min<int>(ComboCount + 1, kComboMax));
    ComboTimer = kComboShowFrames;
    AddResultPoints(ComboCount * kComboPointsEach);
    PlaySound(kGateSound, nullptr, 0, 0);
    host::trace::event("stage", "glacimor gate passed, combo " + std::to_string(ComboCount));
}

void glacimor::GateExec(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft == 0 && BoardRunModels.gate != nullptr) {
        SetStageObjectTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        DrawObjectCulled(BoardRunModels.gate, 1.0f);
        kvPopMatrix1();
    }
    if (task->exec != glacimor::GateExec) return; // drawn as display only
    const CollisionInfo* c = tw->collision;
    // kGatePassed lets a gate score once, however long it is touched. The hit has to be read
    // before ClearCollisionHits below wipes it.
    if (c != nullptr && (c->flags & kCollisionHit) && !(tw->flags & kGatePassed)) {
        tw->flags |= kGatePassed;
        ScoreGate();
    }
    if (tw->collision != nullptr) {
        RegisterCollision(tw);
        ClearCollisionHits(tw);
    }
}

// ---- combo counter ----

void ComboCounterTask(Task* task) {
    ComboCount = 1;
    ComboTimer = 0;
    task->exec = ComboCounterExec;
    task->display = ComboCounterDisplay;
}

void ComboCounterExec(Task* task) {
    if (CurrentLevel != Level::Glacimor || CurrentAct != 2) {
        FreeTask(task);
        return;
    }
    // Stops at 0, which both hides the counter and makes the next gate start again at 1.
    if (ComboTimer != 0) --ComboTimer;
    LateDrawCallback(DrawComboCounter, 0, 22047.99f, 1);
}

void ComboCounterDisplay(Task*) { LateDrawCallback(DrawComboCounter, 0, 22047.99f, 1); }

void DrawComboCounter(uint32_t) {
    TexList* numbers = GetHudTexlist();
    if (ComboTimer == 0 || numbers == nullptr) return;
    // Kept to be put back at the end, since the counter is drawn under a perspective of its own.
    // The early return above comes before the drawing state is changed.
    const int32_t previous = kvProjection.angle;
    kvSetPerspective(kBoardRunPerspective);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&white);
    Sprite sprite{{518.0f, 40.0f, 0.0f}, 1.0f, 1.0f, 0, numbers, HudFrames};
    LateDrawSpriteOnTop(&sprite, kHudSeparatorFrame, -1.0f, 32);
    sprite.position.x += 32.0f;
    // With a count of 37 the separator sits at x 518, the 3 at 550 and the 7 at 582; with 7 the
    // single digit takes 550. The cap of 50 keeps it to two digits.
    if (ComboCount >= 10) {
        LateDrawSpriteOnTop(&sprite, ComboCount / 10, -1.0f, 32);
        sprite.position.x += 32.0f;
    }
    LateDrawSpriteOnTop(&sprite, ComboCount % 10, -1.0f, 32);
    ResetMaterial();
    if (previous != kNoPerspectiveAngle) kvSetPerspective(previous);
}
