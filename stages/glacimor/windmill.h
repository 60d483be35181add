#pragma once
// Small scenery of the ice stage: the windmill whose blades turn in gusts,
// two plain boards, and water grass that sways through a looping motion.
#include <cstdint>

struct Task;
struct ObjectNode;
struct Action;

struct WindmillBoardGrassModelSet {
    ObjectNode* windmillBody;
    ObjectNode* windmillBlade;   // turned about its model's centre
    ObjectNode* boards[2];
    const Action* grass[2];      // kinds A and B, 29 frames each
};
extern WindmillBoardGrassModelSet WindmillBoardGrassModels;

constexpr float kWindmillRangeSq = 1000000.0f;
constexpr float kWaterGrassFrames = 29.0f;

// The blades' turn on frame t: between 2.2 and 2.7 degrees, a gust every
// 130 frames.
int32_t WindmillBladeStep(uint32_t frame);

void WindmillMain(Task* task);
void WindmillExec(Task* task);
void DrawWindmill(Task* task);
void BoardMain1(Task* task);
void BoardMain2(Task* task);
void BoardExec1(Task* task);
void BoardExec2(Task* task);
void DrawBoard1(Task* task);
void DrawBoard2(Task* task);
void WaterGrassMainA(Task* task);
void WaterGrassMainB(Task* task);
void WaterGrassExecA(Task* task);
void WaterGrassExecB(Task* task);
