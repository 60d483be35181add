#pragma once
// Tidemarl's sea: one or two swaying sheets of animated quads per act, the
// act-1/act-2 sea task, and act 0's water task with its expanding ripple
// rings, which give the water height at any point.
#include <cstdint>

struct Task;
struct Model;

constexpr int32_t kSeaTaskAct1 = 2;
constexpr int32_t kSeaTaskAct2 = 3;
constexpr int32_t kMaxWaterRipples = 30;
constexpr float kCalmWaterLevel = -1.5f;

struct WaterRipple {
    float x, z;
    float amplitude;
    float radius;
    float width;
    float life; // frames
};
extern WaterRipple WaterRipples[kMaxWaterRipples];

// Frame of the animated sea texture per sheet slot.
struct SeaSheetFrame {
    int8_t index;
    uint8_t timer;
};
extern SeaSheetFrame SeaSheetFrames[2];

extern Task* TidemarlSeaTask;      // acts 1 and 2
extern Task* CurrentWaterTask;    // act 0
extern Model* TidemarlSeaQuadModel; // the level's sea quad; bound with the stage data
struct TexList;
extern TexList* TidemarlSeaTexlist;  // "BEACH_SEA"; bound with the stage data

void SetupSeaSheets();
void DrawSeaSheet(uint32_t slot);
void CreateTidemarlSeaTask(int32_t kind);
void FreeTidemarlSeaTask();
void TidemarlSeaTaskExec(Task* task);
void TidemarlSeaTaskDisplay(Task* task);

// The act-0 water task: init, exec and display.
void TidemarlWaterTask(Task* task);
void TidemarlWaterExec(Task* task);
void TidemarlWaterDisplay(Task* task);
Task* CreateTidemarlWaterTask();
int32_t WaterRippleCount();

int32_t AddWaterRipple(float x, float z, float radius, float width, float amplitude);
float GetWaterHeight(float x, float z);
