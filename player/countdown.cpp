// provisional: replaced when the timed power-ups and the miss are built.
#include "player/countdown.h"

#include "core/task.h"

void PlayerCountdownTask(Task*) {}
