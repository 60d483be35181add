/*
 * Runs the goal gem that ends a stage and, apart from it, the timer that cycles the textures of a
 * set of materials. GemMain looks up an event flag once, then tests for touch and draws on each
 * pass until a player reaches the gem, which clears the stage, or until the flag is found set,
 * after which a goal capsule is put in its place. The shimmer keeps its counters in its own task
 * and writes straight into the materials listed in ShimmerTargets.
 */
#include "stages/glacimor/goal_gem.h"

#include "characters/race/race.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/race_companion.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "stages/gusteryn/props.h"
#include "stages/jackorra/stage_data.h"

GoalGemModelSet GlacimorGemModels{};
const uint32_t ShimmerFrameTable[kShimmerFrames] = {40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};
ModelMaterial* ShimmerTargets[kShimmerTargets] = {};

namespace {

// Other levels get an empty set, whose null gem makes DrawGem return before it sets any texture
// list.
GoalGemModelSet ModelsFor(int32_t level) {
    if (level == Level::Gusteryn)
        return {{GusterynProps.gems[0], GusterynProps.gems[1], GusterynProps.gems[2]}, GusterynProps.gemTexlist};
    if (level == Level::Glacimor) return GlacimorGemModels;
    if (level == Level::Jackorra) return JackorraGemModels;
    return {};
}

} // namespace

int32_t GemEventFlag(int32_t level, bool zibex) {
    switch (level) {
    case Level::Gusteryn: return zibex ? 167 : 225;
    case Level::Glacimor: return zibex ? 172 : 228;
    case Level::Jackorra: return zibex ? 168 : 226;
    default: return 0;
    }
}

// The cast drops the fraction, so 2.9 gives 2 and 0.7 gives 0, while 1, 3 or -4 give 1. The result
// stays inside the three-model array whatever the parameter holds.
int GemVariant(float colour) {
    const int v = static_cast<int>(colour);
    return v == 0 ? 0 : v == 2 ? 2 : 1;
}

void GemMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGemStart:
        tw->mode = kGemWaiting;
        tw->objectInt = GemEventFlag(CurrentLevel, GetCurrentCharacter() == Character::Zibex);
        break;
    case kGemWaiting:
        // Tested before the touch, so a gem whose flag is set is neither drawn nor able to clear
        // the stage.
        if (GetEventFlag(tw->objectInt)) {
            tw->mode = kGemTaken;
            break;
        }
        GemTouch(task);
        DrawGem(task);
        break;
    case kGemTaken:
        // The capsule waits until the race companion's task is gone. Moving to kGemDone in the
        // same step keeps a second capsule from being made on the next pass.
        if (GetRaceCompanionTask() == nullptr) {
            if (Task* capsule = CreateTask(kTaskWork, 2, GoalCapsuleMain)) capsule->work->position = tw->position;
            tw->mode = kGemDone;
        }
        break;
    default: break;
    }
}

void GemTouch(Task* task) {
    TaskWork* tw = task->work;
    // The parameter widens the sphere from its base: 0 gives a radius of 14, 0.5 gives 21.
    const float radius = (tw->scale.x + 1.0f) * kGemTouchUnit;
    const int32_t p = FindPlayerInSphere(&tw->position, radius);
    // As Zibex, only result 1 counts and no race state is set. Otherwise 1 or 2 picks the race
    // state, which is set before StageClear runs.
    if (GetCurrentCharacter() == Character::Zibex) {
        if (p != 1) return;
    } else if (p == 1) {
        SetRaceState1();
    } else if (p == 2) {
        SetRaceState2();
    } else {
        return;
    }
    StageClear();
    tw->mode = kGemDone;
}

void DrawGem(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const GoalGemModelSet models = ModelsFor(CurrentLevel);
    ObjectNode* gem = models.gems[GemVariant(tw->scale.y)];
    if (gem == nullptr) return;
    if (models.texlist != nullptr) SetTexlist(models.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + kGemDrawLift, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulledMesh(gem, 1, 1.0f);
    kvPopMatrix1();
}

// ---- shimmer ----

void ShimmerMain(Task* task) {
    task->exec = ShimmerExec;
    task->work->spareByteB = 0;
    task->work->objectWord = 0;
}

void ShimmerExec(Task* task) {
    TaskWork* tw = task->work;
    // Four calls make one step, so the 15 textures take 60 calls to come round. The index moves
    // before it is used: the first write is entry 1 (43), and entry 0 (40) appears after the wrap.
    if (++tw->spareByteB < kShimmerStep) return;
    tw->spareByteB = 0;
    tw->objectWord = (tw->objectWord + 1) % kShimmerFrames;
    for (ModelMaterial* m : ShimmerTargets) {
        if (m != nullptr) m->texture = ShimmerFrameTable[tw->objectWord];
    }
}
