#pragma once
// The shared enemy record. An enemy allocates it zeroed from the game heap
// and hangs it on its task's motion-work slot; it goes with the task.
// provisional: the field order is settled, the per-kind words get their
// names (and pointer-sized members where a kind keeps an address) when the
// enemies are built.
#include <cstdint>

// One 32-bit word of a kind's own state.
union EnemyKindWord {
    uint32_t u;
    int32_t i;
    float f;
};

struct GroundProbeHit {
    uint32_t found;               // nonzero when a surface lies in this direction
    uint32_t attributes;          // surface attributes of the land entry hit
    int32_t slopeX;               // slope angles from the surface normal
    int32_t slopeZ;
    float coordinate;             // nearest surface along the probe's axis
    struct { float x, y, z; } normal;
};

struct EnemyGroundQuery {
    struct { float x, y, z; } point;
    GroundProbeHit hits[6];       // -x, +x, floor, ceiling, -z, +z
};

struct EnemyWork {
    EnemyKindWord kindWord0;
    struct { float x, y, z; } velocity;
    EnemyKindWord kindWords1[15];
    int16_t kindShort;
    uint16_t flags;               // default 0x0480
    struct { float x, y, z; } homePos;
    struct { float x, y, z; } targetPos;
    struct { float x, y, z; } savedPos;
    EnemyKindWord kindWords2[10];
    struct { float x, y, z; } queryOffset;
    float bodyHeight;
    float wallRadius;
    float footOffset;
    float ledgeDrop;
    float wallBounce;
    float floorBounce;
    float landingFriction;
    float spareFactor;
    int32_t wallTurnStep;
    float shadowSize;
    float shadowDepth;
    EnemyGroundQuery ground;
    float squashSpeed;
    EnemyKindWord kindWord3;
    int32_t turnSpeed;
    EnemyKindWord kindWords4[9];
    int32_t wantedAngle;
    int32_t viewAngle;
    float searchRangeSq;
    float nearRangeSq;
    EnemyKindWord kindWords5[23];
};
static_assert(sizeof(EnemyWork) == 572, "EnemyWork is a 572-byte record");
