#pragma once
// The stage's light-set word and fog switches, and the view the camera task
// keeps. The stage lights and the fog code set the switches; the deferred
// draw queue captures them with every entry and puts them back when the entry
// is drawn.
#include <cstdint>

struct TaskWork;

// The camera task's TaskWork (the view: position and three rotations); null
// while no camera task exists. Written by the camera task
// (player/camera/camera_task.cpp) alone.
extern TaskWork* CameraView;

// Fog-emulation flag bits: the settings file asks for the emulation, and
// the level arms it. It runs only while both are set; the drawers clear the
// armed bit around the unfogged copies they leave for the fog layers.
constexpr uint32_t kFogEmulationSetting = 0x1;
constexpr uint32_t kFogEmulationArmed = 0x2;
constexpr uint32_t kFogEmulationActive = kFogEmulationSetting | kFogEmulationArmed;

extern uint32_t LightSetWord;       // 0-3: the light palette in use
extern uint8_t StageFogActive;          // the stage fog is switched on
extern uint32_t FogEmulationFlags;
