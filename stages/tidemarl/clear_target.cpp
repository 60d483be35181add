/*
 * Runs and draws the two stage-clearing tasks of the beach. Both go from set-up to a waiting mode
 * in which each pass tests the touch, animates and draws. The story flags are read as they run, so
 * a flag raised later still swaps the character for a capsule or the frog for its parts. The draw
 * functions of both tasks also serve as display callbacks and hold the models back until
 * LogicPassesLeft is zero. The spare word counts puffs in one task and is the shell's turn in
 * degrees in the other.
 */
#include "stages/tidemarl/clear_target.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/goal_capsule.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "stages/dunmarro/frog_touch.h"
#include "stages/forgemaw/release_touch.h"

// The companion's puff is stage data like the models: without it bound the
// companion puffs nothing.
ClearTargetModels ClearTargetData = {};

namespace {

constexpr float kFrameStep = 0.5f;
constexpr float kCharacterFrames = 60.0f;
constexpr uint16_t kPuffEvery = 10;
constexpr float kCompanionOffset = 50.0f;
constexpr float kCharacterLift = 5.0f;
// Angles run 65536 to the full turn, so 16384 is 90 degrees.
constexpr int32_t kQuarterTurn = 16384;
constexpr int8_t kFrogSetUp = 0, kFrogWaiting = 2;

float& frame(TaskWork* tw) { return tw->workFloatA; }
uint16_t& puffCounter(TaskWork* tw) { return tw->spareWord; }

void rotateZX(const TaskWork* tw) {
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
}

void rotateZXY(const TaskWork* tw) {
    rotateZX(tw);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Turns the current matrix without saving it, so the caller must have pushed one and must draw
// nothing afterwards that should not turn with the shell. It also leaves the shell's texlist
// selected.
void drawShell(const TaskWork* tw) {
    if (ClearTargetData.shell == nullptr) return;
    SetTexlist(ClearTargetData.shellTexlist);
    kvRotateY(nullptr, DegreesToAngle(static_cast<float>(tw->spareWord)));
    DrawObjectCulledMesh(ClearTargetData.shell, 0, 1.0f);
}

} // namespace

float ClearTargetFrame(const Task* task) { return task->work->workFloatA; }
uint16_t ClearTargetPuffCounter(const Task* task) { return task->work->spareWord; }

void ClearTargetExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kClearTargetSetUp: tw->mode = kClearTargetWaiting; break;
    case kClearTargetWaiting:
        // Looked at before the touch test, so once the flag is set this pass neither tests nor
        // draws, and the capsule is made on the next.
        if (GetEventFlag(kCapsuleInsteadFlag)) {
            tw->mode = kClearTargetCapsule;
            return;
        }
        task->display = DrawClearTarget;
        CheckClearTouch(task);
        frame(tw) += kFrameStep;
        DrawClearTarget(task);
        break;
    case kClearTargetCapsule:
        if (Task* capsule = CreateTask(kTaskWork, 2, GoalCapsuleMain)) capsule->work->position = tw->position;
        tw->mode = kClearTargetReplaced;
        break;
    // The frame is no longer advanced, so the character holds its pose while the companion goes on
    // puffing.
    case kClearTargetTouched: DrawClearTarget(task); break;
    default: break;
    }
}

void DrawClearTarget(Task* task) {
    TaskWork* tw = task->work;
    const Action* character = ClearTargetData.character;
    const float frames = character != nullptr && character->motion != nullptr
                             ? static_cast<float>(character->motion->frameCount)
                             : kCharacterFrames;
    // Wraps one short of the frame count: with 60 frames and steps of 0.5 the 118th step reaches
    // 59 and goes back to 0.
    if (frame(tw) >= frames - 1.0f) frame(tw) = 0.0f;
    ++puffCounter(tw);
    if (LogicPassesLeft == 0 && character != nullptr) {
        SetTexlist(ClearTargetData.characterTexlist);
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y + kCharacterLift, tw->position.z);
        rotateZX(tw);
        if (tw->rotation.y != kQuarterTurn) kvRotateY(nullptr, tw->rotation.y - kQuarterTurn);
        DrawActionSortedMesh(character, frame(tw), 0);
        kvPopMatrix1();
    }
    // The companion stands 50 units to the side given by the yaw: yaw 0 puts it at x + 50, yaw
    // 16384 at z - 50. The puff below needs this even on passes that draw no model.
    const float ox = kCompanionOffset * kvCos(tw->rotation.y);
    const float oz = -kCompanionOffset * kvSin(tw->rotation.y);
    // Counted on each call, drawn or not; the count must pass 10, so a puff comes on every 11th
    // call.
    if (puffCounter(tw) > kPuffEvery) {
        puffCounter(tw) = 0;
        if (ClearTargetData.puff != nullptr) {
            // A copy, so that the shared stage description keeps its own position.
            SpriteFxParams puff = *ClearTargetData.puff;
            puff.position = {tw->position.x + ox, tw->position.y, tw->position.z + oz};
            SpawnSpriteFxSpinFromDesc(&puff);
        }
    }
    if (LogicPassesLeft == 0 && ClearTargetData.companion != nullptr) {
        SetLevelTexlist();
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x + ox, tw->position.y, tw->position.z + oz);
        rotateZXY(tw);
        DrawObjectCulled(ClearTargetData.companion, 1.0f);
        kvPopMatrix1();
    }
}

void TidemarlFrogExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kFrogSetUp) {
        tw->mode = kFrogWaiting;
        task->display = DrawTidemarlFrog;
    } else if (tw->mode == kFrogWaiting) {
        CheckClearTouchFrog(task);
        UpdateFrogBob(task);
        DrawTidemarlFrog(task);
    }
}

void DrawTidemarlFrog(Task* task) {
    if (GetEventFlag(kFrogInPartsFlag)) DrawFrogParts(task);
    else DrawFrogWhole(task);
}

void DrawFrogWhole(Task* task) {
    if (LogicPassesLeft != 0 || ClearTargetData.frog == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(ClearTargetData.frogTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + tw->scale.y, tw->position.z);
    rotateZXY(tw);
    DrawObjectCulled(ClearTargetData.frog, 1.0f);
    drawShell(tw);
    kvPopMatrix1();
}

void DrawFrogParts(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetTexlist(ClearTargetData.frogTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + tw->scale.y, tw->position.z);
    rotateZXY(tw);
    // Each part gets its own matrix, so one node's offset does not carry over to the next; a slot
    // lacking its node or its model is skipped.
    for (int i = 0; i < kFrogPartModels; ++i) {
        const ObjectNode* node = ClearTargetData.frogPartNodes[i];
        Model* part = ClearTargetData.frogParts[i];
        if (node == nullptr || part == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
        DrawModelCulled(part, 1.0f);
        kvPopMatrix1();
    }
    drawShell(tw);
    kvPopMatrix1();
}

void DrawTaskObjectScaled(Task* task) {
    if (ClearTargetData.marker == nullptr) return;
    const TaskWork* tw = task->work;
    // A scale x of 0 leaves the marker at its own size, 2 makes it three times as large.
    const float s = 1.0f + tw->scale.x;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, s, s, s);
    DrawObject(ClearTargetData.marker);
    kvPopMatrix1();
}
