#pragma once
// Display routines that stage and field objects share.
struct Task;

// On the drawing pass only: the object tree held in the task's object word
// (work word A) at the task's position turned about y, with the level's
// object texture list, at scale 1.0; no motion is applied.
void DisplayTaskMotionY(Task* task);
