#pragma once
// Ryn's goal: a balloon whose basket catches her, clears the stage and
// carries her up.
#include <cstdint>

#include "objects/common/common_object_models.h" // the balloons' models

struct Task;
struct ObjectNode;


enum BalloonMode : int8_t { kBalloonInit = 0, kBalloonWaiting = 1, kBalloonCatching = 2, kBalloonRising = 3, kBalloonRemove = 4 };

void BalloonMain(Task* task);
void BalloonDisplay(Task* task);
// Size of the drop shadow at a lift offset; 0 draws none.
float BalloonShadowSize(float offset);
