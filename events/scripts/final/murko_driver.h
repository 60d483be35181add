#pragma once
// The water creature as the final story's scenes show it before the last
// fight: its event body, pulsing in place, driven by a small task that runs
// the states of Graxol's blob (wobble, glide, fade, gone) over the body
// instead of a model of its own. Each scene keeps its driver in a holder of
// its own work.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/zibex/ev0002.h"

struct Task;

// The driver's record and its heap block are the blob's: the block keeps
// the body, the states' velocity, limit, size factor and alpha.
using MurkoDriver = Ev002BlobWork;
using MurkoDriverBlock = Ev002BlobBlock;

// Makes the driver at (x, y, z) into `driver`, and the creature's event
// body with the yaw, set up as kind 5. Nothing is made when the task or its
// block cannot be had.
void CreateMurkoDriver(EventTaskRef& driver, float x, float y, float z, int32_t yaw);
void MurkoDriverInit(Task* t);
void MurkoDriverExec(Task* t);
// Hands the body the block's alpha and the driver's place and scale.
void MurkoDriverDisplay(Task* t);
// Destroys the body at once and frees the driver; nothing for an empty
// holder.
void DestroyMurkoDriver(EventTaskRef& driver);
