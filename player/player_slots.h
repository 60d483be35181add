#pragma once
// The eight player slots and the per-player records every character shares:
// PlayerWork, the physics parameter table, the player layout of MotionWork,
// registration and release, the per-frame reset, the 256-frame position
// history and the slot queries. Slot 0 is the player under the user's control.
#include <cstdint>

#include "core/work.h"
#include "objects/ground_query.h"
#include "platform/kv/math.h"
#include "player/player_motion.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct ObjectNode;
struct SphereSweepRecord;
struct PlayerFaceRecord; // player/player_face.h

constexpr int kPlayerSlotCount = 8;
constexpr int kPlayerHistoryLength = 256;
constexpr int kLandingTargetCount = 15;
constexpr int kPhysicsParamCount = 33;
constexpr int kTaggedPointCount = 6;

// TaskWork flags of a player.
constexpr uint16_t kPlayerOnGround = 0x0001;      // found by the land collision this frame
constexpr uint16_t kPlayerGroundHeld = 0x0002;    // held by the character's action
constexpr uint16_t kPlayerGroundAny = 0x0003;
constexpr uint16_t kPlayerDamaged = 0x0004;
constexpr uint16_t kPlayerStateBit = 0x0100;      // the character modules' own
constexpr uint16_t kPlayerHolding = 0x0800;
constexpr uint16_t kPlayerRequestPending = 0x1000;
constexpr uint16_t kPlayerAttached = 0x2000;      // to the path or object in work word B
constexpr uint16_t kPlayerAutoMove = 0x4000;

// Surface bits kept in PlayerWork.
constexpr uint32_t kSurfaceWater = 0x00000002;
constexpr uint32_t kSurfaceSlippery = 0x00000004;
constexpr uint32_t kSurfaceBoard = 0x00000008;
constexpr uint32_t kSurfaceSoft = 0x00000010;
constexpr uint32_t kSurfaceWall = 0x00000040;
constexpr uint32_t kSurfaceGrippy = 0x00000080;
constexpr uint32_t kSurfaceMoving = 0x00004000;
constexpr uint32_t kSurfaceSticky = 0x00020000;
constexpr uint32_t kSurfaceSpecialWall = 0x00200000;
constexpr uint32_t kSurfaceDeepWater = 0x00400000;
constexpr uint32_t kSurfaceInertia = 0x00800000;

struct LandingTargetPoint {
    Vec3 position;
    float radius;
    float distance;       // of the player from the sphere
    float horizontalDistance; // filled by the jump steering
    int32_t angleDiff;    // filled by the jump steering
    int32_t angle;
};

// One row per character: value 0 is the jump hold limit in frames, the rest
// are per-pass speeds, accelerations and body sizes.
struct PlayerPhysicsParams {
    int32_t jumpHoldLimit;
    float values[kPhysicsParamCount - 1];
};
extern const PlayerPhysicsParams PlayerPhysicsTable[8];

struct PlayerWork {
    float motionFrameStep;
    uint16_t upgradeBits;
    uint16_t effectBits;
    uint16_t jumpHoldCounter;
    uint16_t noControlFrames;
    uint16_t underwaterFrames;
    uint16_t idleFrames;
    uint16_t previousTaskFlags;
    int16_t landingTargetCount;
    int32_t pathStartIndex;
    float pathDistance;
    float upHeight;          // y of the normal stood on; 1.0 in the air
    Vec3 carryVelocity;
    Vec3 frameAcceleration;  // forward, up, side
    Vec3 localSpeed;         // x forward, y up, z sideways
    Vec3 bumpNormal;
    Vec3 surfaceUp;
    uint32_t surfaceBits;
    uint32_t previousSurfaceBits;
    SphereSweepRecord* sweep;
    Task* heldObject;
    Task* standingOn;
    PlayerFaceRecord* face;
    ObjectNode* groundNode;
    LandingTargetPoint* landingTargets;
    union {                  // the character modules' own state
        uint32_t characterWords[64];
        float characterFloats[64];
        void* characterPtrs[32];
    };
    union {                  // parameter k is physics[k]; parameter 0 is an integer
        PlayerPhysicsParams params;
        float physics[kPhysicsParamCount];
    };
    MotionStateRecord motion;
    // Tagged points of the posed model (hands, feet, held-object anchors),
    // in the model's own frame: a character turns them by its rotation and
    // adds its body centre, as it draws the model (player_motion.cpp).
    Vec3 pointPositions[kTaggedPointCount];
    Vec3 pointDirections[kTaggedPointCount];
    ShadowGroundRecord groundQuery; // aboveFlags: the current surface bits (water 0x2, 0x400000)
    float shadowSize;
};

// The player's MotionWork, in this order.
struct PlayerMotionWork {
    PlayerWork* player;
    Vec3 velocity;           // world
    Vec3 force;              // cleared every frame
    int32_t tiltX;
    int32_t wantedYaw;
    int32_t tiltZ;
    float inputAcceleration;
    float skidExcess;        // cleared every frame
    float grip;
};
static_assert(sizeof(PlayerMotionWork) <= MotionWork::kBytes);
inline PlayerMotionWork* PlayerMotion(MotionWork* m) { return m != nullptr ? m->As<PlayerMotionWork>() : nullptr; }
inline const PlayerMotionWork* PlayerMotion(const MotionWork* m) {
    return m != nullptr ? m->As<PlayerMotionWork>() : nullptr;
}

// The slot byte and the character byte of a player's per-object word.
uint8_t PlayerSlotOf(const TaskWork* tw);
uint8_t PlayerCharacterOf(const TaskWork* tw);

extern Task* PlayerTasks[kPlayerSlotCount];
extern TaskWork* PlayerTaskWorks[kPlayerSlotCount];
extern MotionWork* PlayerMotionWorks[kPlayerSlotCount];
extern PlayerWork* PlayerWorks[kPlayerSlotCount];

// Set when the player was pulled back against an object it pushes; cleared
// by the per-frame reset.
extern int32_t PlayerPushingFlag;

void ClearPlayerSlotTables();
Task* InitPlayerSlot(int32_t slot, Task* task);
void FreePlayerSlot(int32_t slot);
void ResetPlayerAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// Accessors: an empty slot, or one outside 0..7, reads as no player.
Task* GetPlayerTask(int32_t slot);
PlayerWork* GetPlayerWork(int32_t slot);
uint32_t GetPlayerCharacter(int32_t slot);
int32_t GetCharacterOfPlayerTask(const Task* task);
uint32_t CountPlayers();
uint32_t GetPlayerForwardSpeed(int32_t slot, float* out);
uint32_t IsPlayerOnObject(int32_t slot, const Task* object);
uint32_t GetPlayerOnObjectMask(const Task* object);
uint32_t FindPartnerSlot(int32_t slot);
void SetPlayerSlotValue(int32_t slot, uint32_t value);
int32_t GetPlayerSlotValue(int32_t slot);
int8_t SetPlayerCarryKind(int32_t slot, uint8_t kind);
int32_t GetPlayerCarryKind(int32_t slot);
void SavePlayerTaskFunctions(int32_t slot);
void RestorePlayerTaskFunctions(int32_t slot);
// The input acceleration of the frame kept in the player's MotionWork; 0
// for an empty slot.
float GetPlayerMotionSpeed(int32_t slot);

int32_t FindPlayerInSphere(const Vec3* point, float radius);
uint32_t IsPlayer0InCylinder(const Vec3* centre, float radius, float halfHeight);
int32_t FindNearestPlayer(const Vec3* point);

// Position history: 256 entries per slot, newest at the slot's index.
// 0 for an empty slot; framesAgo 0 is the newest entry.
uint32_t GetPlayerHistory(int32_t slot, uint8_t framesAgo, Vec3* outPos, int32_t (*outRot)[3]);
uint32_t SetPlayerHistory(int32_t slot, uint8_t framesAgo, const Vec3* pos, const int32_t (*rot)[3]);
void SetPlayerPosition(int32_t slot, float x, float y, float z);
// Advances the slot's index and stores the TaskWork's position and rotation.
void RecordPlayerHistory(int32_t slot);
