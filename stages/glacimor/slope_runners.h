#pragma once
// The ten runners that race down the board run's lower slope beside the
// player on paths of their own, always a little faster than he is: five
// leave a trail of snow clouds, five drop pieces that burst on the ground
// and hurt for a moment. The first path of act 2's list starts them.
#include <cstdint>

struct Task;
struct ObjectNode;
struct PathData;

constexpr int kSlopeRunners = 10, kSlopeRunnersA = 5;
constexpr int kSlopePathPoints = 241;
constexpr float kSlopeRunnerStartAY = -11675.515f, kSlopeRunnerStartBY = -13561.108f;
constexpr float kRunnerBonusA = 8.0f, kRunnerBonusB = 5.0f;
constexpr float kRunnerBehind = 200.0f;
constexpr int32_t kRunnerCounterLast = 15;
constexpr int32_t kRunnerSound = 234, kPieceDropSound = 232, kPieceBurstSound = 233;
constexpr float kPieceProbe = 200.0f, kPieceLower = 20.0f, kPieceFall = 10.0f;
constexpr int32_t kPieceHurtFrames = 40;

struct SlopeRunnerRow {
    float start, end, pathLength;
    int32_t kind;   // 0: a trail of snow clouds; else drops a piece when the counter equals it
    float bonus;
};
extern const SlopeRunnerRow SlopeRunnerTable[kSlopeRunners];

// The runners' paths, one per row, and act 2's path list (null-ended).
extern PathData* const GlacimorAct2Paths[kSlopeRunners + 1];

struct SlopeRunnerModelSet {
    ObjectNode* runner;
    ObjectNode* piece;
};
extern SlopeRunnerModelSet SlopeRunnerModels;

// Shared by the group-B runners: 1 .. 15, advanced by B1 each frame.
extern int32_t SlopeRunnerCounter;

void SlopeRunnerStart(Task* task);
void SlopeRunnerSpawnA(Task* task);
void SlopeRunnerSpawnB(Task* task);
void SlopeRunnerExecA(Task* task);
void SlopeRunnerExecB(Task* task);
void FollowSlopePath(int32_t kind, const PathData* path, Task* task);
void DrawSlopeRunner(Task* task);
void FallingPieceExec(Task* task);
void FallingPieceHurt(Task* task);
void DrawFallingPiece(Task* task);
// Lays the runners' paths down the board run's chute, each ending at its
// length above the foot.
void BuildSlopeRunnerPaths();
