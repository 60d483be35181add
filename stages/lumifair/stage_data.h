#pragma once
// Lumifair's own stage data, built into the program: the land of its three
// acts (the cart ride's start, the coaster entrance high above the park and
// the park beyond, the hall of mirrors), the sky, the coaster's track and
// car, the spark sprites and the texture lists. BindLumifairStageData puts
// them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct TexPackTableEntry;

// One square of ground: its centre (at its height) and side.
struct LumifairGround {
    int8_t act;
    Vec3 centre;
    float side;
};
extern const LumifairGround LumifairGrounds[4];
// Textures in each land pack ("LUMIFAIR01" .. "LUMIFAIR03").
constexpr uint32_t kLumifairLandTextures = 4;

// The coaster track: its points, length and ends.
constexpr uint16_t kCoasterPathPoints = 189;
constexpr float kCoasterPathLength = 6169.1f;
constexpr Vec3 kCoasterPathStart{520.0f, 900.0f, 1668.0f};
constexpr Vec3 kCoasterPathEnd{-154.1f, 152.1f, -1000.0f};
const PathData& LumifairCoasterPath();

extern TexPackTableEntry LumifairObjectTexPacks[];

void BindLumifairStageData();
