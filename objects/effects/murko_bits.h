#pragma once
// The fading bits the water creature sprays in its scenes.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

// The model of one bit, bound at start-up.
extern ObjectNode* MurkoBitPieceObject;

// The emitter's record the pieces take their values from: five parameter
// words, the angle step (91), two size values (100.0 and 1.3) and the count.
struct MurkoBitEmitterRecord {
    int32_t p1, p2, p3, p4, p5;
    int32_t angleStep;
    float sizeA;
    float sizeB;
    int32_t count;
};

// The block of one piece.
struct MurkoBitPiece {
    int32_t first;     // p1: its life in frames
    float sizeA, sizeB;
    int32_t angleStep;
    int32_t params[4]; // p2-p5
    int32_t spin[2];
    int32_t tilt[2];
    int32_t age;
};

// A piece task (list 4) at the position with the record's values and random
// spin and tilt angles; null when no task is free. It drifts and tumbles for
// its life (p1 frames), drawn each pass smaller as it fades.
Task* SpawnMurkoBitPiece(const Vec3* position, const MurkoBitEmitterRecord* record);
