#pragma once
// What the event models and actors share when they stand and draw: the
// placement of a task and the ground under an actor with a control record.
#include <cstdint>

struct TaskWork;

// Pushes a matrix placed at the task's position and turned about Z, X and
// Y by its rotation (each only when nonzero).
void PushTaskPlacement(const TaskWork* tw);

// Under the control record's flags: snaps the actor onto the ground (plus
// `lift`), takes the ground's x and z angles, and on a drawing pass casts
// the shadow 0.3 above the ground. The ground is looked for from `probeFrom`
// above the position. Returns the ground height.
float ActorGroundStep(TaskWork* tw, float lift, float probeFrom);
