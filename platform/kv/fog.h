#pragma once
// Depth fog. The library describes fog as a table of 128 densities over a
// logarithmic depth scale plus a density word that places the scale in
// depth; the device only offers linear fog between a start and an end
// depth, so the table's ramp is turned into those two depths here.
#include <cstdint>

constexpr int32_t kFogTableSize = 128;
// The density word for a fog that lies beyond every reachable depth.
constexpr uint32_t kFogDensityFar = 0x8010;

// Public switches.
void kvEnableFog();
void kvDisableFog();
void kvSetFogColor(uint32_t argb);
void kvSetFogTable(const float table[kFogTableSize]);
// Fills the table for a near and a far plane (negative view depths) and
// hands the density word to the device.
void kvBuildFogTable(float table[kFogTableSize], float nearZ, float farZ);
// The density word kvBuildFogTable gives for a near and far plane.
uint32_t kvFogDensityWord(float nearZ, float farZ);

// Device side.
void kvDevInitFog();
void kvDevEnableFog();
void kvDevDisableFog();
void kvDevSetFogColor(uint32_t argb);
void kvDevSetFogDensity(uint32_t word);
void kvDevSetFogTable(const float table[kFogTableSize]);
void kvDevApplyFog();

// What the device layer keeps, for inspection.
struct KvFogState {
    uint32_t available; // w-based table fog and not switched off by CtrlFlags
    uint32_t enabled;
    uint32_t color;     // low 24 bits
    int32_t farIndex;   // F: first entry that is not 1.0
    int32_t nearIndex;  // N: one past the last entry after F that is not 0.0
    float farValue, nearValue;
    float start, end;   // the linear fog last derived
};
const KvFogState& kvGetFogState();
// The view depth table position i stands for under the current density word.
float kvFogDepth(int32_t i);
