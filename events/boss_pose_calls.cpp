/*
 * Forwards each pose call straight to its own event-action setter in the story hooks.
 */
#include "events/boss_pose_calls.h"

#include "frontend/screens/story_hooks.h"

void EV_BossPoseCAction1() { SetEventAction8Sub19(); }
void EV_BossPoseCAction2() { SetEventAction9Sub18(); }
void EV_BossPoseCAction3(uint32_t value) { SetEventAction13NoFlag(value); }
