#pragma once
// The calls that event scripts make on characters and actors, on their
// thread's message window, on voices and on scripted pad input. A null task
// makes every call do nothing (waits return at once). Headings given to the
// calls are stored in TaskWork as 16384 - heading where noted.
#include <cstdint>

struct Task;
struct TaskWork;
struct Action;
struct ObjectNode;
struct Motion;
struct TexList;
struct ActorPath;

using EventTaskCreator = Task* (*)();
using EventCharacterMain = void (*)(Task*);

// Recorded pad input: one 3-byte record per logic pass.
struct PadInputRecord {
    uint8_t buttons;
    int8_t direction; // high byte of a 16-bit angle
    uint8_t strength; // 0-255
};
struct PadInputList {
    const PadInputRecord* records;
    uint32_t count;
};

// Scene frame and tasks.
void EV_EnableControl();
void EV_DisableControl();
Task* EV_GetPlayer(int32_t slot);
void FreeTaskRef(Task** ref);
void EV_CreatePlayer(uint8_t slot, EventCharacterMain main, float x, float y, float z, int32_t angleX,
                     int32_t heading, int32_t angleZ);
void EV_RemovePlayer(int32_t slot);
void EV_StopPlayer(int32_t slot);
void EV_CreateEffect(Task** ref, float x, float y, float z, int32_t angleX, int32_t angleY, int32_t angleZ);
void EV_CreateObjectFunc(Task** ref, EventTaskCreator creator, float x, float y, float z, int32_t angleX,
                         int32_t angleY, int32_t angleZ);

// Placement and appearance.
void EV_SetPosition(Task* task, float x, float y, float z);
void EV_SetAngle(Task* task, int32_t angleX, int32_t heading, int32_t angleZ);
void EV_SetGroundFlags(Task* task, uint8_t flags);
void EV_SetShadowScale(Task* task, float size);
void EV_SetCollisionSize(Task* task, float size);

// Motion and path queues.
void EV_QueueAction(Task* task, const Action* action, TexList* texlist, float speed, uint8_t modeFlags,
                    uint8_t blendFrames);
void EV_QueueMotion(Task* task, ObjectNode* object, Motion* motion, TexList* texlist, float speed,
                    uint8_t modeFlags, uint8_t blendFrames);
void EV_ClearMotionQueue(Task* task);
void EV_MoveAlongPath(Task* task, const ActorPath* path, float speed, uint8_t flags);
void EV_ClearPathQueue(Task* task);
void EV_WaitMotionQueue(Task* task);
void EV_WaitPathQueue(Task* task);

// Look, move and face.
void EV_LookAtPoint(Task* task, float x, float y, float z);
void EV_LookAlong(Task* task, float x, float y, float z);
void EV_LookAtTaskPoint(Task* task, Task* target, float dx, float dy, float dz);
void EV_LookOff(Task* task);
void EV_MoveToPoint(Task* task, float x, float y, float z);
void EV_MoveToPointEx(Task* task, float x, float y, float z, float a, float b);
void EV_TurnTo(Task* task, int32_t angleX, int32_t angleY, int32_t angleZ);
void EV_MoveOff(Task* task);
void EV_WaitMoveEnd(Task* task);
void EV_SetFaceAnim(Task* task, const char* letters);
void EV_ClearFaceAnim(Task* task);
void EV_ClearActorControl(Task* task);

// Text and voice, in the calling thread's own message window.
void EV_MsgShow(const char* text);
void EV_MsgShowTimed(int32_t frames, const char* text);
void EV_MsgFadeOut();
void EV_MsgClose();
void EV_PlayVoiceAfter(int32_t voice);
int32_t EV_WaitVoiceEnd();
void EV_StopVoice();

// Scripted pad input.
void EV_PlayPadInput(uint8_t slot, const PadInputList* list);
void PadInputThread(void* arg);
void SetPadInputRecord(uint8_t slot, const PadInputRecord* record);
