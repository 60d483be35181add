#pragma once
// The past village's fires and torches: the animated fire, rings of
// flames, rising smoke with sparks, the torch lamps with their flickering
// glow, and the invisible ambient sound sources (fields/past/fire.cpp).
#include <cstdint>

struct SpriteGroupListEntry;
struct Task;

void PastSmokeMain(Task* task);
void PastSoundMain(Task* task);
void BrokenLampMain(Task* task);
void PastFireMain(Task* task);
void BurningMain(Task* task);
void FireSmokeMain(Task* task);

// The fire frame the last fire wrote before it drew: 0-15.
extern uint32_t PastFireFrame;
// The sound an ambient source's slot plays (slots below 0 play slot 0's,
// above 6 slot 6's).
int32_t PastAmbientSound(int32_t slot);
// The field's flame-and-spark and smoke groups, made at each start of the past.
extern SpriteGroupListEntry* const PastSpriteGroups[];
// Gives the groups their definitions; the past's binding calls it.
void SetPastSpriteGroupDefs();
