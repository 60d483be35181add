#pragma once
// The snake pool's water surface ("O Suimen"): three floating switches set
// the level it heads for, one unit a pass; the giant snake follows that
// level. Wherever it is placed, it stands at the pool.
//
// Surface (TaskWork): scale (the switches' button offset, the height it
// heads for, the height a switch asks for), objectPtr its land node, flags
// bit 8 while a player is near the pool, bit 9 while a switch is stood on.
// Switch: a child of the surface; its small work's float is 1 while stood on.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;

// The level the water surface heads for: 0 until a water surface runs.
extern float WaterSurfaceLevel;

constexpr float kWaterSurfaceX = 5599.5f, kWaterSurfaceZ = 1355.0f, kWaterSurfaceStart = -2679.0f;
constexpr Vec3 kWaterPoolCentre{5597.0f, -2639.0f, 1348.0f};
constexpr float kWaterPoolNear = 500.0f, kWaterRise = 1.0f;
constexpr uint32_t kWaterLandFlags = 0x8000002;
constexpr uint16_t kWaterPlayerNear = 0x0100, kWaterSwitchStood = 0x0200;
constexpr int kFloatSwitchCount = 3;
extern const Vec3 FloatSwitchPlaces[kFloatSwitchCount];
constexpr float kFloatSwitchReach = 11.0f, kFloatSwitchBelow = 5.0f;
constexpr float kFloatButtonDown = -2.0f, kFloatButtonUp = 2.8f, kFloatButtonRise = 0.1f, kFloatButtonRest = 2.9f;
constexpr int32_t kFloatSwitchSound = 200;

void WaterSurfaceMain(Task* task);
void WaterSurfaceExec(Task* task);
void DrawWaterSurface(Task* task);
void FloatSwitchExec(Task* task);
void DrawFloatSwitch(Task* task);

struct WaterSurfaceModels {
    Model* water;
    ObjectNode* land;         // the surface's land, drawn nowhere
    ObjectNode* floatSwitch;  // its child is the button
};
extern WaterSurfaceModels WaterSurface;
