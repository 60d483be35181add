#pragma once
// The red gem in Torvy's hands, as his scenes with it play it: his five
// motions holding it, each queued with the gem's own motion of that number.
#include <cstdint>

struct Action;
struct Task;

// Torvy's gem motion n (1-5; 32 frames, the fourth 20) on his body; null
// before binding or without his body.
const Action* TorvyGemMotion(int n);
// Binds them once, at start-up.
void BindTorvyGemMotions();

// Torvy's gem motion n queued on him and the gem's motion n on the gem
// actor, with the same speed, mode and blend; `fresh` clears both first.
void HoldTheRedGem(Task* gem, int n, float speed, uint8_t mode, uint8_t blend, bool fresh);
// The gem's motion n alone, behind what it plays.
void RedGemPlays(Task* gem, int n, float speed, uint8_t mode, uint8_t blend);
