#pragma once
// The first garden's own hint box: woken from the front within its range,
// it glows, turns the camera on itself and opens the garden's hint reader.
#include <cstdint>

#include "objects/common/hints.h"

struct Task;

// The box's record, hung on its TaskWork: the talking box's own fields
// first (the common box's helpers read them), then the garden's children.
struct GardenHintWork {
    HintBoxWork box;
    Task* glow;
    Task* reader;
};

GardenHintWork* AL_GetGardenHintWork(Task* box);
void GardenHintBoxMain(Task* box);
void AL_SetHintGlow(Task* box, int32_t on);
// Placed as the first garden places it.
Task* AL_CreateGardenHintBox();
