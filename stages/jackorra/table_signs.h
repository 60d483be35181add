#pragma once
// The tables' blinking neon signs and light chains, the decorative arrow,
// the star sprite and the sparkle ring the ball passes through.
#include <cstdint>

#include "platform/kv/primitives.h"
#include "stages/jackorra/hall_kinds.h"

struct ModelMesh;
struct ObjectNode;
struct PathData;
struct Task;
struct TaskWork;

struct TableSignModels {
    ObjectNode* star;            // "StarNeon"
    ObjectNode* arrow;           // "YajiNeon"
    ObjectNode* chain;           // "Densyoku": two parts, one material each
    ObjectNode* decorArrows[4];  // "KazariYaji"'s four frames
};
extern TableSignModels JackorraTableSigns;
extern Sprite BigStarSprite;     // eight frames
extern Sprite SparkleSprite;     // the ring's eight frames

// The neon families: the star's kind is 0, the arrow's 1-3 and the chain's
// 4-6 by the second parameter (0, exactly 1.0, anything else).
namespace NeonFamily {
enum : uint8_t { Star = 0, Arrow = 1, Chain = 4 };
}
uint8_t NeonKindFor(uint8_t family, float parameterY);
uint8_t NeonKind(const TaskWork* tw);
uint8_t NeonFrame(const TaskWork* tw);
// The picture material `material` (0, or 1 for a chain's second part) shows.
uint32_t NeonTexture(uint8_t kind, uint8_t frame, int material);

template <uint8_t Family>
void NeonCycleMain(Task* task);
void NeonCycleExec(Task* task);
void NeonCycleDisplay(Task* task);

// The decorative arrow: every 5 frames the next of its 4 models.
constexpr uint8_t kDecorArrowFrames = 5;
constexpr float kDecorArrowDepthBias = -37952.0f;
uint8_t DecorArrowFrame(const TaskWork* tw);
void DecorArrowMain(Task* task);
void DecorArrowExec(Task* task);
void DecorArrowDisplay(Task* task);

// The star sprite: its frame advances each time its timer reaches its
// third parameter.
uint8_t BigStarFrame(const TaskWork* tw);
void BigStarMain(Task* task);
void BigStarExec(Task* task);
void BigStarDisplay(Task* task);

// The sparkle ring: sixteen sparkles on a circle of radius 40; a ball
// passing shrinks it to 10, then it grows back.
constexpr float kSparkleRadius = 40.0f, kSparkleHitRadius = 38.0f, kSparkleSmallest = 10.0f, kSparkleStep = 2.0f;
constexpr float kSparkleRangeSq = 2250000.0f;
constexpr int kSparkles = 16;
float SparkleRadius(const TaskWork* tw);
uint8_t SparkleFrame(const TaskWork* tw);
void SparkleRingMain(Task* task);
void SparkleRingExec(Task* task);
void SparkleRingDisplay(Task* task);

// The neon wall: its meshes' pictures slide up 32 every fourth frame, and
// its six panels each blink their first two models for 100 frames of 256,
// then show their third.
constexpr int kNeonWallMeshes = 6, kNeonWallPanels = 6, kNeonPanelModels = 3;
constexpr int16_t kNeonWallSlide = 32;
constexpr uint8_t kNeonPanelSteady = 100, kNeonPanelBlink = 25, kNeonPanelBlinkOn = 11;
// How many coordinates of each wall mesh slide.
constexpr int kNeonWallSliding[kNeonWallMeshes] = {8, 8, 4, 4, 4, 4};
struct NeonWallModels {
    ObjectNode* wall;
    ModelMesh* meshes[kNeonWallMeshes];
    ObjectNode* panels[kNeonPanelModels];
};
extern NeonWallModels JackorraNeonWall;
// The model (0-2) a panel at its count shows.
int NeonPanelModel(uint8_t count);
uint8_t NeonPanelCount(const TaskWork* panel);
void NeonWallMain(Task* task);
void NeonWallExec(Task* task);
void NeonWallDisplay(Task* task);
void NeonPanelExec(Task* task);

// The egg capsules circling the second table on their loop paths (0 of
// 1114, 1 of 1844), a unit a frame.
constexpr float kEggLoopLengths[2] = {1114.0f, 1844.0f};
constexpr float kEggFrames = 19.0f, kEggFrameStep = 0.1f, kEggDepthBias = 250.0f;
struct LoopEggModels {
    PathData* paths[2];
    ObjectNode* egg;
};
extern LoopEggModels JackorraLoopEggs;
float LoopEggDistance(const TaskWork* tw);
template <uint8_t Path>
void LoopEggMain(Task* task);
void LoopEggExec(Task* task);
void LoopEggDisplay(Task* task);

// The scrolling panels of the card game: seven models, each drawn with its
// pictures shifted by a shared 12-bit count times its own steps.
constexpr int kCardUvPanels = 7, kCardUvPairs = 12;
struct CardUvPanel {
    ObjectNode* model;
    Vec3 at;              // from the object's place
    UvScrollEntry scroll; // its mesh, pairs and steps; its own pairs
};
struct CardUvModels {
    CardUvPanel panels[kCardUvPanels];
};
extern CardUvModels JackorraCardUv;
uint16_t CardUvCounter(const TaskWork* tw);
// Points panel `i`'s mesh at its pairs shifted for `counter`, written into
// `buffer` (kCardUvPairs pairs); RestoreUvScroll points it back.
void ApplyCardUvPanel(int i, uint16_t counter, int16_t* buffer);
void CardUvMain(Task* task);
void CardUvExec(Task* task);
void CardUvDisplay(Task* task);

void BuildTableSignModels();
