/*
 * Keeps a background task in step with the level and act; after false the caller must leave the
 * task alone.
 */
#include "stages/common/background_phase.h"

#include "core/level_state.h"
#include "core/task.h"

bool StepStageBackgroundPhase(Task* task, int level) {
    if (CurrentLevel != level) {
        FreeTask(task);
        return false;
    }
    TaskWork* tw = task->work;
    const int mode = tw->mode;
    // Going from act 1 to act 2, mode 4 becomes 5 and mode 3 becomes 6; mode 5 stays.
    if (mode / 3 != CurrentAct) {
        if (mode % 3 == 1) {
            tw->mode = static_cast<int8_t>(mode + 1);
        } else if (mode % 3 == 0) {
            tw->mode = static_cast<int8_t>(3 * CurrentAct);
        }
    }
    return true;
}
