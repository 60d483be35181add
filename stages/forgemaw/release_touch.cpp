#include "stages/forgemaw/release_touch.h"

#include "core/flow/stage.h"
#include "core/task.h"
#include "core/work.h"
#include "player/player_slots.h"

void CheckClearTouch(Task* task) {
    TaskWork* tw = task->work;
    if (FindPlayerInSphere(&tw->position, (tw->scale.x + 1.0f) * kClearTouchUnit) != 1) return;
    StageClear();
    tw->mode = kClearTouchedMode;
}
