#pragma once
// The camera task's view: the position and the three rotations the camera
// hands to the graphics library.
// provisional: replaced when the player framework is built.
struct TaskWork;

// The camera task's TaskWork; null while no camera task exists.
extern TaskWork* CameraView;
