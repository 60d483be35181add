#pragma once
// Which loaded set file and which loaded camera file each act of a level
// uses. Several acts may share a file, and camera acts may be ordered apart
// from set acts.
#include <cstdint>

// The slot an act uses (0 for levels and acts outside the maps).
uint32_t ActSetFileSlot(uint32_t level, uint32_t act);
uint32_t ActCameraFileSlot(uint32_t level, uint32_t act);
// Point the per-act tables of the set manager (acts 0-5) and of the camera
// (acts 0-6) at the level's loaded files.
void SetActSetFileSlots(uint32_t level);
void SetActCameraFileSlots(uint32_t level);
