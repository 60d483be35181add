/*
 * Defines the scene's shared state, which starts out null or zero.
 */
#include "core/draw/scene_state.h"

TaskWork* CameraView = nullptr;
uint32_t LightSetWord;
uint8_t StageFogActive;
uint32_t FogEmulationFlags;
