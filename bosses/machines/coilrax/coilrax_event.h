#pragma once
// The hooks the Coilrax opening scene calls: they build a scene version of
// the machine (the fight's pods and segments behind a head of its own and a
// cockpit figure), switch the head between idle, open, close and leave, raise
// the flags the cockpit waits for, and free it all at the scene's end and
// again in its clean-up.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// CoilraxEventFlags bits.
constexpr uint32_t kCoilraxEventScript1 = 0x01;
constexpr uint32_t kCoilraxEventScript2 = 0x02;
constexpr uint32_t kCoilraxEventClose = 0x04;
constexpr uint32_t kCoilraxEventRetracted = 0x08;
constexpr uint32_t kCoilraxEventMouthOpen = 0x10;
constexpr uint32_t kCoilraxEventMouthClosed = 0x20;

extern uint32_t CoilraxEventFlags;
extern Task* CoilraxEventCockpit;

void CoilraxEventStart(float x, float y, float z, int32_t yaw);
void CoilraxEventSetMode();
void CoilraxEventSetFlag();
void CoilraxEventSetFlag2();
void CoilraxEventSetMode3();
void CoilraxEventSetMode4();
void CoilraxEventFreeAll();

void CoilraxEventHeadExec(Task* task);
// The head's states, by its mode byte (1 is idle and does nothing).
struct TaskWork;
struct CoilraxWork;
void CoilraxEventHeadInit(Task* task, TaskWork* tw, CoilraxWork* w);
void CoilraxEventHeadOpen(Task* task, TaskWork* tw, CoilraxWork* w);
void CoilraxEventHeadClose(TaskWork* tw, CoilraxWork* w);
void CoilraxEventHeadLeave(TaskWork* tw, CoilraxWork* w);
void CoilraxEventCockpitExec(Task* task);
void CoilraxEventHeadDisplay(Task* task);
void CoilraxEventCockpitDisplay(Task* task);
