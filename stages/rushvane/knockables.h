#pragma once
// Street props a running player knocks over: traffic cones kicked along the
// ground, the fire hydrant whose top flies off while the stump sprays, and
// the bucket that breaks into two tumbling pieces. The kick's strength is
// player 0's forward speed, 0 while in the air.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

struct KnockableModels {
    ObjectNode* cones[2];
    ObjectNode* hydrant; // the top that flies off, drawn whole while standing
    Model* stump;
    Model* bucket[2];    // the standing bucket's two models, also its pieces
};
extern KnockableModels RushvaneKnockables;

constexpr int32_t kConeSound = 118, kHydrantSound = 120, kSpraySound = 121;

void InitCone1(Task* task);
void InitCone2(Task* task);
void ConeExec(Task* task);
void DrawCone(Task* task);
// The yaw from player 0 toward a point (hydrant and bucket).
int32_t AwayFromPlayerYaw(float x, float z);

void InitHydrant(Task* task);
void HydrantExec(Task* task);
void HydrantSpoutExec(Task* task);
void DrawHydrant(Task* task);
void HydrantTopExec(Task* task);
void MoveHydrantTop(Task* task);
void DrawHydrantTop(Task* task);

void BucketMain(Task* task);
void KnockBucket(Task* task);
void DrawBucket(Task* task);
void BucketPieceExec(Task* task);
void MoveBucketPiece(Task* task);
void DrawBucketPiece(Task* task);
