#pragma once
// Glass panes that hold a player for a moment and then shatter (or shatter
// at once when struck hard, or at a touch for the wide pane), and the crane
// whose arm carries a standing player up and across, waits, and returns.
#include <cstdint>

struct Action;
struct Model;
struct ObjectNode;
struct Task;

constexpr int kGlassShards = 13;
struct GlassCraneModels {
    Model* pane;
    ObjectNode* shards[kGlassShards]; // each with its offset from the pane's centre
    ObjectNode* craneBase;
    const Action* craneArm;
};
extern GlassCraneModels RushvaneGlassCrane;

// Pane byte 3.
constexpr uint8_t kGlassIntact = 0, kGlassCracked = 1, kGlassStruck = 2;
constexpr int kGlassHoldFrames = 6;
constexpr int32_t kGlassCrackSound = 94, kGlassBreakSound = 95;
constexpr int32_t kCraneMoveSound = 103, kCraneStopSound = 104;

void GlassMain(Task* task);
void GlassExec(Task* task);
void GlassBreaking(Task* task);
void Glass2Main(Task* task);
void ShatterGlass(Task* task, uint16_t wait);
void GlassShardWait(Task* task);
void GlassShardFall(Task* task);
void DrawGlassPane(Task* task);
void DrawGlassShard(Task* task);

// Crane arm modes.
enum CraneArmMode : int8_t { kArmStart = 0, kArmDown = 1, kArmRising = 2, kArmUp = 3, kArmReturning = 4, kArmBack = 5 };
void CraneMain(Task* task);
void DrawCraneBase(Task* task);
void CraneArmExec(Task* task);
void DrawCraneArm(Task* task);
int32_t IsPlayerOnCraneArm(Task* arm);
void SetCraneLamp(Task* arm);
void UpdateCraneNode(Task* task);
