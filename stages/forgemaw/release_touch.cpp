/*
 * Clears the stage when player 0 enters a sphere round the object, and puts a goal capsule there
 * instead once a story flag is up. Each watching pass reads the flag before it tests the touch, so
 * a raised flag wins.
 */
#include "stages/forgemaw/release_touch.h"

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/goal_capsule.h"
#include "objects/range_out.h"
#include "player/player_slots.h"

void CheckClearTouch(Task* task) {
    TaskWork* tw = task->work;
    // A scale x of 0 still leaves a radius of 14; 2 gives 42.
    if (FindPlayerInSphere(&tw->position, (tw->scale.x + 1.0f) * kClearTouchUnit) != 1) return;
    StageClear();
    // Mode 5 has no case in ReleaseTouchMain, so a touched trigger does not clear again.
    tw->mode = kClearTouchedMode;
}

void ReleaseTouchMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kReleaseSetUp:
        task->display = nullptr;
        tw->mode = kReleaseWatching;
        break;
    case kReleaseWatching:
        if (GetEventFlag(kReleaseCapsuleFlag) != 0)
            tw->mode = kReleasePlaceCapsule;
        else
            CheckClearTouch(task);
        break;
    case kReleasePlaceCapsule:
        if (Task* capsule = CreateTask(kTaskWork, 2, GoalCapsuleMain)) capsule->work->position = tw->position;
        tw->mode = kReleaseCapsulePlaced;
        break;
    default:
        break;
    }
}
