#pragma once
// The scripted-control record that hangs on the TaskWork of a player or an
// event actor: a queue of motions played one after another with blending, a
// queue of paths to walk, a look target, an automatic move or turn, a face
// sequence for spoken lines, a draw offset and a shadow size. Also the event
// actor, a light task that is nothing but a model driven by this record.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Action;
struct ObjectNode;
struct Motion;
struct TexList;

// Motion entry mode flags.
constexpr uint8_t kControlMotionLoop = 0x01;
constexpr uint8_t kControlMotionLate = 0x04;       // through the late draw queue
constexpr uint8_t kControlMotionSortedMesh = 0x08; // sorted per mesh
constexpr uint8_t kControlMotionNoLight = 0x20;    // leave the light set alone
// Path entry flags.
constexpr uint8_t kControlPathLoop = 0x01;
constexpr uint8_t kControlPathRelative = 0x02; // offset by the task's position when it starts
// Record flags.
constexpr uint8_t kControlSnapToGround = 0x01;
constexpr uint8_t kControlGroundAngles = 0x02;

struct ControlMotionEntry {
    uint8_t modeFlags;
    uint8_t blendFrames; // 0: no blending from the previous motion
    ObjectNode* object;
    Motion* motion;
    TexList* texlist;    // made current before drawing; null keeps the current one
    ControlMotionEntry* next;
    float speed;         // motion frames per logic frame
};

// A path of the event modules: angles are 16-bit angles divided by 256.
struct ActorPathPoint {
    int8_t angleX, angleY, angleZ;
    uint8_t unused;
    float x, y, z;
};
struct ActorPath {
    int32_t count;
    const ActorPathPoint* points;
};

struct ControlPathEntry {
    uint8_t flags;
    const ActorPath* path;
    float speed;         // path points per logic frame
    ControlPathEntry* next;
};

struct PlayerControlWork {
    // The task's control word is shared with other kinds' own blocks; a
    // record made by AllocPlayerControlWork points at itself here, so the
    // task system never walks another kind's block as queues.
    const PlayerControlWork* self;
    uint8_t flags;           // kControlSnapToGround | kControlGroundAngles at creation
    uint8_t lookMode;        // 0 none, 1 point, 2 direction, 3 a point of another task
    Vec3 lookPoint;
    Vec3 lookDirection;      // mode 2: direction; mode 3: offset from the target
    Task* lookTarget;
    uint8_t autoMoveMode;    // 2 to a point, 5 turn; 1, 3, 4, 6 the player framework's own
    float moveTargetX, moveTargetY, moveTargetZ; // move mode 2
    int32_t turnAngles[3];   // move mode 5
    float speedLimit;        // the two extra move words; 0: the player's own limits
    float accelerationLimit;
    float motionFrame;
    ControlMotionEntry* motionQueue;
    ControlMotionEntry* previousMotion; // the entry that finished last, kept for blending
    float pathPosition;      // point index plus fraction
    ControlPathEntry* pathQueue;
    Vec3 pathOffset;
    uint8_t faceCommand;     // the face shape shown
    uint8_t nextFaceCommand;
    int16_t faceDuration;    // 0: face sequence stopped
    int16_t faceCounter;
    const char* faceLetters; // rest of the letter string; null when used up
    const uint8_t* facePairs; // into the current FaceShapeTable list
    Vec3 drawOffset;         // applied after the actor's rotation
    float shadowSize;        // 0 or less: no shadow
};

// The 31 face lists, letters 'A'-'Z' then 'a'-'e': {frames, shape} pairs
// ended by a zero byte.
constexpr int32_t kFaceListCount = 31;

void AllocPlayerControlWork(TaskWork* tw);
void FreePlayerControlWork(TaskWork* tw);

void QueueControlMotion(TaskWork* tw, const Action* action, TexList* texlist, float speed, uint8_t modeFlags,
                        uint8_t blendFrames);
void QueueControlObjectMotion(TaskWork* tw, ObjectNode* object, Motion* motion, TexList* texlist, float speed,
                              uint8_t modeFlags, uint8_t blendFrames);
void FreeControlMotionQueue(TaskWork* tw);
void PlayControlMotion(TaskWork* tw, int32_t lightSet);
// The queue player with the seams of each drawn pose closed by join (a
// player's own join list when join is null).
using ControlMotionJoiner = void (*)(TaskWork* tw, ObjectNode* object, Motion* motion, float frame);
void PlayControlMotionJoined(TaskWork* tw, int32_t lightSet, ControlMotionJoiner join);
void PlayControlMotionDefault(TaskWork* tw);

void QueueControlPath(TaskWork* tw, const ActorPath* path, float speed, uint8_t flags);
void FreeControlPathQueue(TaskWork* tw);
void FollowControlPath(TaskWork* tw);
// Re-expresses a rotation in x-y-z order as the task's z-x-y angles (in place).
void RotationXYZToTaskAngles(int32_t angles[3]);

void StartControlCommandList(TaskWork* tw, const char* letters);
void UpdateControlCommandList(TaskWork* tw);
void ClearControlCommandList(TaskWork* tw);
int32_t NextFaceLetter(TaskWork* tw);
void SelectFaceList(TaskWork* tw, int32_t index);

void ExecEventActor(Task* task);
Task* CreateEventActorTask();
