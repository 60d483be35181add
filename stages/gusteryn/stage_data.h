#pragma once
// Gusteryn's own stage data, built into the program: the land of its three
// acts (the valley road to the whirlwind, the floor inside it, the high
// ground above), the sky and wind models, its texture lists and its path
// lists. BindGusterynStageData puts them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct ActPathList;
struct PathData;
struct TexPackTableEntry;

// Each act's ground: a square of this side around its centre at its height.
struct GusterynGround {
    Vec3 centre;
    float side;
};
extern const GusterynGround GusterynGrounds[3];
// Textures in each land pack ("GUSTERYN01" .. "GUSTERYN03").
constexpr uint32_t kGusterynLandTextures = 4;

// One path of the stage's list: its act, points, length and routine.
struct GusterynPathRow {
    int8_t act;
    uint16_t points;
    float length;
    void (*start)(struct Task*);
    Vec3 from, to; // a straight path between these
};
extern const GusterynPathRow GusterynPathRows[7];

void BindGusterynStageData();
