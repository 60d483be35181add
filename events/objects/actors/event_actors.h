#pragma once
// Event actors driven through a control record (motion queue, path queue,
// look, ground flags, shadow): the robots, the robot
// Q-701 with its bobbing part, Ryn's pursuer, a car on a path, a figure that
// speaks with face shapes and a figure with a shape-animated head.
#include <cstdint>

struct Task;

Task* EV_CreateQ703Actor();
Task* EV_CreateQ704Actor();
Task* EV_CreateQ705Actor();

Task* EV_CreateQ701Actor();
Task* EV_CreateRynRobot();
void EV_SetRynRobotParam(float speed);
Task* EV_CreatePathActor();
Task* EV_CreateFaceActor();
Task* EV_CreateHeadActor();
void EV_SetHeadActorMotion(uint32_t row, float speed);

// The pursuer and head actor slots (the latest created).
extern Task* RynRobotTask;
extern Task* HeadActorTask;
