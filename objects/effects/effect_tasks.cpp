#include "objects/effects/effect_tasks.h"

#include "core/task.h"
#include "player/player_effects.h"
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
        if (PlayerWork* pw = PlayerWorks[0]) pw->effectBits &= ~kEffectInvulnerable;
        FreeTask(task);
        return;
    }
    ++tw->workWordA;
    // Set again every pass, so damage code that clears it loses.
    if (PlayerWork* pw = PlayerWorks[0]) pw->effectBits |= kEffectInvulnerable;
    if (TaskWork* p = PlayerTaskWorks[0]) tw->position = p->position;
    // pending: star children and the aura model
}
