#pragma once
// The ruin's running water: a waterfall whose texture scrolls down
// ("O TAKI") and a tap whose stream scrolls ("O TAP").
//
// Waterfall (TaskWork): spareWord its pass counter; scale its set
// parameters (the model is drawn scaled by 1 + each).
#include <cstdint>

struct Model;
struct ModelMesh;
struct ObjectNode;
struct Task;

// The waterfall's scroll speed: the texture moves TakiSpeed + 8 a pass.
extern uint8_t TakiSpeed;
// The tap stream's scroll, shared by every tap: each tap adds its step.
extern int16_t TapScroll;

constexpr float kWaterfallRangeSq = 1440000.0f;
constexpr uint8_t kTakiSpeedStart = 10, kTakiStepBase = 8;
constexpr int16_t kTapStep = 30, kTapScrollMask = 0x1FF;

// The waterfall's texture shift for a pass counter.
int32_t WaterfallShift(uint16_t counter);

void WaterfallMain(Task* task);
// The beach has a waterfall of its own under the same names.
namespace vinecrypt {
void WaterfallExec(Task* task);
void DrawWaterfall(Task* task);
} // namespace vinecrypt
void TapMain(Task* task);
void ScrollTapStream();
void DrawTap(Task* task);

struct RuinWaterModels {
    Model* waterfall;   // two meshes
    Model* tapBody;
    ObjectNode* tapStream;
};
extern RuinWaterModels RuinWater;
