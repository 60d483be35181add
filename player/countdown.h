#pragma once
// The underwater count-down task that the per-frame reset starts when a
// player has been under water for 18 seconds.
// provisional: replaced when the timed power-ups and the miss are built.
struct Task;

// Small work word 0: the slot of the player.
void PlayerCountdownTask(Task* task);
