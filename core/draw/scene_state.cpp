#include "core/draw/scene_state.h"

uint32_t LightSetWord;
uint8_t StageFogOn;
uint32_t FogEmulationFlags;
