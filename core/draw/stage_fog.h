#pragma once
// Stage fog: the stage's fog record turned into the library's fog table and
// colour, the switches that keep fog off around unfogged drawing, and the
// fog emulation by translucent full-screen layers sorted among the queued
// 3D drawing, used where the device fog is not.
#include <cstdint>

struct StageFog {
    float nearZ;    // fog starts; a positive distance is used negated
    float farZ;     // full fog; the same sign rule
    uint32_t color; // ARGB; the emulation uses its RGB only
    uint32_t mode;  // low byte 0: no fog
};
static_assert(sizeof(StageFog) == 16);

extern StageFog CurrentStageFog;

// Exported for tests.
extern int32_t FogLayerCount;       // emulation layers, 32
extern float StageFogTable[128];
extern float FogTableRange[2];      // near and far the table was last built for

extern float FogEmulationRangeA[2]; // near and far view distances of the stage
extern float FogEmulationRangeB[2]; // the far clip range: the sky, far land, the fog layers' flush
// Scale of the stage's sky dome, set with the act's fog row.
extern float StageColourScale[3];

int32_t ApplyStageFog();
void FogOn();
void FogOff();
void ResetFogTable();
void DrawFogEmulationLayers(int32_t drawNow);
// Sets the view planes to a depth range and, while the emulation runs,
// queues its layers for that range.
void FogEmulationPass(float nearZ, float farZ);

// Whether the emulation runs: the settings file asks for it, the level arms
// it and the stage fog is on.
bool FogEmulationRunning();
// Around the frame's queue flush: the layers and the emulation's clip pair
// before it, the stage's clip pair after it.
void BeginFogEmulationFlush();
void EndFogEmulationFlush();
