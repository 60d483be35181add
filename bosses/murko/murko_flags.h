#pragma once
// What the event scripts set of the water creature: its appear flags and the
// stream boost of its body (murko_framework.cpp, murko_water.cpp). Kept
// apart from murko.h, whose body record brings the motion control's names.
#include <cstdint>

// 1 from the level's start until the boss's opening runs.
extern uint8_t MurkoIntroPending;
// Cleared when a fight starts; set by the events that release a boss pose.
extern uint8_t MurkoFlagB;

void SetMurkoAppearFlags();
void SetMurkoAppearFlagB();
// The stream boost: the final events raise the body's stream rate with it.
void SetMurkoEventWord(float boost);
