#pragma once
// Ryn's goal: a balloon whose basket catches her, clears the stage and
// carries her up.
#include <cstdint>

struct Task;
struct ObjectNode;

extern ObjectNode* BalloonModel;
extern ObjectNode* BalloonBasketModel;
extern ObjectNode* BalloonRopeModel;
// The small balloon's knot and string (the missions' balloons to pop share
// the body above).
extern ObjectNode* BalloonKnotModel;
extern ObjectNode* BalloonStringModel;

enum BalloonMode : int8_t { kBalloonInit = 0, kBalloonWaiting = 1, kBalloonCatching = 2, kBalloonRising = 3, kBalloonRemove = 4 };

void BalloonMain(Task* task);
void BalloonDisplay(Task* task);
// Size of the drop shadow at a lift offset; 0 draws none.
float BalloonShadowSize(float offset);
