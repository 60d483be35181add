#pragma once
// The work blocks a task can carry. TaskWork is the layout that players,
// placed objects, enemies and the shared code agree on; the others are laid
// out by their users. Blocks come zeroed from the game heap.
//
// Words that some users fill with an address get a pointer-sized member
// beside the 32-bit word, so the blocks are larger than 64/56/16 bytes on a
// 64-bit build and nothing may depend on their byte size.
#include <cstdint>

#include "platform/kv/math.h"

struct CollisionInfo;
struct PlayerControlWork;

struct TaskWork {
    int8_t mode;                 // 0 = first pass (set-up)
    uint8_t subMode;             // players: the pending action request code
    uint8_t spareByteA;          // players: the player kind; objects: their class
    uint8_t spareByteB;
    uint16_t flags;              // low byte bits 2-5: this pass's collision hits
    uint16_t spareWord;
    union {                      // players: byte 0 slot, byte 1 character
        uint32_t objectWord;
        float objectFloat;
        void* objectPtr;
    };
    union {                      // work word A, as an integer, a float or an address
        uint32_t workWordA;
        float workFloatA;
        void* workPtrA;
    };
    union {                      // work word B; players: the request parameter
        uint32_t workWordB;
        float workFloatB;
        void* workPtrB;
    };
    struct { Angle x, y, z; } rotation; // 16-bit angles held in 32 bits
    Vec3 position;
    Vec3 scale;                  // placed objects: their three parameters
    CollisionInfo* collision;    // freed with the task
    union {                      // freed with the task when set
        PlayerControlWork* control;
        void* extension;
    };
};

// Laid out by its user (players keep their physics link and velocities here;
// enemies hang their EnemyWork in this slot instead).
struct MotionWork {
    union { uint32_t words[16]; float floats[16]; void* ptrs[8]; };
};

struct Task;

// What an object players can stand on does to them each pass. Its owner
// writes one for player slot 0 and one for every other slot into its
// TaskExtWork (`carry`); the players, the ground queries and the land line
// read them there, so all agree on one layout.
struct PlayerCarryRecord {
    void (*callback)(Task* player);
    int32_t rotationStep[3];     // turn per pass about x, y, z
    Vec3 displacement;           // move per pass
};

struct TaskExtWork {
    union {
        uint32_t words[16];
        float floats[16];
        void* ptrs[8];
        PlayerCarryRecord carry[2]; // objects players stand on: slot 0, other slots
    };
};
static_assert(sizeof(PlayerCarryRecord[2]) <= sizeof(uint32_t[16]), "the carry records fit the block");

struct TaskSmallWork {
    union { uint32_t words[4]; float floats[4]; void* ptrs[2]; };
};

// Byte sizes the blocks are allocated with.
constexpr uint32_t kTaskWorkSize = sizeof(TaskWork);
constexpr uint32_t kMotionWorkSize = sizeof(MotionWork);
constexpr uint32_t kTaskExtWorkSize = sizeof(TaskExtWork);
constexpr uint32_t kTaskSmallWorkSize = sizeof(TaskSmallWork);
static_assert(kMotionWorkSize >= 64 && kTaskExtWorkSize >= 56 && kTaskSmallWorkSize >= 16);
