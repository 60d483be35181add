#include "objects/effects/effect_tasks.h"

#include "core/task.h"
#include "player/player_slots.h"

void InvincibleEffectTaskInit(Task* task) {
    if (task->work == nullptr) {
        FreeTask(task);
        return;
    }
    task->work->workWordA = 0;
    task->exec = InvincibleEffectTaskExec;
    InvincibleEffectTaskExec(task);
}

void InvincibleEffectTaskExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->workWordA >= static_cast<uint32_t>(kInvincibilityPasses)) {
        // pending: PlayerWork effect bits (clear 0x8000 of player 0)
        FreeTask(task);
        return;
    }
    ++tw->workWordA;
    // Set again every pass, so damage code that clears it loses.
    // pending: PlayerWork effect bits (set 0x8000 of player 0)
    if (TaskWork* p = PlayerTaskWorks[0]) tw->position = p->position;
    // pending: star children and the aura model
}
