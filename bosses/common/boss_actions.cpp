/*
 * Defines the shared boss request state; RequestBossAction records a wish and leaves the body's
 * mode untouched.
 */
#include "bosses/common/boss_actions.h"

#include "core/work.h"

TaskWork* CurrentBossWork = nullptr;
MotionControl* CurrentBossMotionControl = nullptr;
uint8_t BossNextAction = 0;
uint8_t BossPreviousAction = 0;
uint8_t BossFollowUpAction = 0;
uint8_t BossNextSubState = 0;
int8_t BossActionRepeat = 0;
uint8_t BossIntroCameraDone = 0;

void RequestBossAction(int32_t action) {
    // An event may ask before any boss body has started.
    if (CurrentBossWork == nullptr || action == CurrentBossWork->mode) return;
    BossNextAction = static_cast<uint8_t>(action);
    BossNextSubState = 0;
    // Read at request time, so repeated requests before the switch keep the same previous action.
    BossPreviousAction = static_cast<uint8_t>(CurrentBossWork->mode);
}
