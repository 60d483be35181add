#pragma once
// The ice stage's hanging icicle that Zibex grabs and hangs from, the ice
// ramp players run on, and the six ice blocks in three shapes: solid for
// good, or shattering into falling pieces when struck.
#include <cstdint>

struct Task;
struct ObjectNode;

constexpr int kIceBlockShapes = 3;
constexpr int kIceBlockMaxPieces = 18;
constexpr int kIceBlockPieceCounts[kIceBlockShapes] = {12, 18, 13};
constexpr float kIceBlockRise = 3.0f, kIceBlockRiseStep = 0.2f, kIceBlockRiseEnd = -10.0f;
constexpr int32_t kIceBlockSpinStep = 1024;
constexpr int32_t kIceBlockShatterSound = 236;
constexpr int32_t kIcicleGrabEntry = 3;

struct IcePieceModelSet {
    ObjectNode* icicle;
    ObjectNode* iceJump;
    ObjectNode* blocks[kIceBlockShapes][2];       // each shape drawn as two models
    ObjectNode* pieces[kIceBlockShapes];          // one shattered piece model each
};
extern IcePieceModelSet IcePieceModels;

// One shattered piece: its start offset from the block and the way it flies.
struct IceBlockPiece {
    float x, y, z;
    int32_t angle;
};

void IcicleMain(Task* task);
void IcicleExec(Task* task);
void DrawIcicle(Task* task);
void IceJumpMain(Task* task);

void IceBlockMainNoExp1(Task* task);
void IceBlockMainNoExp2(Task* task);
void IceBlockMainNoExp3(Task* task);
void IceBlockMainExp1(Task* task);
void IceBlockMainExp2(Task* task);
void IceBlockMainExp3(Task* task);
void IceBlockSolidExec(Task* task);
void IceBlockBreakableExec(Task* task);
void DrawIceBlock(Task* task);
void IceFragmentA_Exec(Task* task);
void IceFragmentB_Exec(Task* task);
void IceFragmentC_Exec(Task* task);
void DrawFallingIcePiece(const Task* task, int32_t angle, float x, float y, float z, ObjectNode* model);
