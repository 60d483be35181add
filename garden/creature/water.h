#pragma once
// A creature in the water: the strokes it swims with, floating at the
// surface, climbing out along the shore, and the long gliding leap it takes
// from a height.
#include <cstdint>

struct Task;

int32_t AL_BehaviorSwimStart(Task* creature);
int32_t AL_BehaviorSwimPaddle(Task* creature);
int32_t AL_BehaviorSwimStrokeA(Task* creature);
int32_t AL_BehaviorSwimStrokeB(Task* creature);
int32_t AL_BehaviorSwimStrokeC(Task* creature);
int32_t AL_BehaviorSwimFloat(Task* creature);
int32_t AL_BehaviorClimbOut(Task* creature);
int32_t AL_BehaviorJumpOut(Task* creature);

// The steps the swimming routines run each frame; 1 when another behaviour
// was started.
int32_t AL_SwimStep(Task* creature);
int32_t AL_FloatStep(Task* creature);
// Land when thirsty, else a water cell within 60 (the middle when none is
// found in 100 tries); the heading points to it.
void AL_PickSwimTarget(Task* creature);
