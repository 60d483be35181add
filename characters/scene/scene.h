#pragma once
// The two characters played only in certain scenes: Ossra (character 4) and
// Graxol (character 1). They walk, run, jump, fall, turn hard, push against
// walls (Graxol), follow event paths and move freely; neither attacks.
//
//   ossra.cpp    OssraMain, OssraActions, OssraTakeRequest, OssraDisplay
//   graxol.cpp   GraxolMain, GraxolActions, GraxolCheckRequest, GraxolDisplay
#include <cstdint>

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;

void OssraMain(Task* task);
void OssraActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t OssraTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void OssraDisplay(Task* task);
void OssraDestructor(Task* task);
void OssraRunMotion(PlayerWork* pw, MotionWork* mw);

void GraxolMain(Task* task);
void GraxolActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t GraxolCheckRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void GraxolDisplay(Task* task);
void GraxolDestructor(Task* task);
void GraxolRunMotion(PlayerWork* pw, MotionWork* mw);
