/*
 * Swings a frog task's y scale along a sine wave, and separately clears the stage when the first
 * player comes close enough.
 */
#include "stages/dunmarro/frog_touch.h"

#include "core/flow/stage.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "player/player_slots.h"

namespace {
constexpr float kTouchUnit = 14.0f;
}

void UpdateFrogBob(Task* task) {
    TaskWork* tw = task->work;
    ++tw->spareWord;
    tw->scale.y = kFrogBobHeight * kvSin(DegreesToAngle(static_cast<float>(tw->spareWord)));
}

void CheckClearTouchFrog(Task* task) {
    TaskWork* tw = task->work;
    // Any other result, nobody included, leaves the stage running.
    if (FindPlayerInSphere(&tw->position, (tw->scale.x + 1.0f) * kTouchUnit) != 1) return;
    StageClear();
    tw->mode = kFrogTouchedMode;
}
