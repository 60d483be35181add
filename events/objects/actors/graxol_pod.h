#pragma once
// The villain seated in his hover pod: the floating pod (slot A) that bobs,
// glides to a point turning and banking, and carries three jet exhausts
// (a jet task of its own, slot J); and the landing pod (slot B) dropped to
// the ground, where it lands and throws up dust.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

namespace GraxolPodMode {
inline constexpr int8_t Hover = 0;
inline constexpr int8_t Glide = 1;
} // namespace GraxolPodMode

namespace GraxolPodBMode {
inline constexpr int8_t Start = 0;
inline constexpr int8_t Fall = 1;
inline constexpr int8_t Land = 2;
inline constexpr int8_t Landed = 3;
inline constexpr int8_t Still = 4;
} // namespace GraxolPodBMode

namespace GraxolJetMode {
inline constexpr int32_t Off = 0;
inline constexpr int32_t Low = 1;
inline constexpr int32_t Full = 2;
inline constexpr int32_t Hold = 3;
} // namespace GraxolJetMode

// Object word 3 of the floating pod.
struct GraxolPodBlock {
    Vec3 target;
    Vec3 start;
    int32_t bank;
    float baseSpeed;
};

struct FrameCycle {
    int32_t counter;
    int32_t period;
    int32_t phase;
};
struct SpriteCycle {
    int32_t counter;
    int32_t period;
    uint16_t phase;
};
struct JetShapes {
    Vec3* copyA; // the jet model's own shape
    Vec3* copyB; // its flame shape
    uint32_t count;
};
constexpr int kGraxolJetCount = 5;

// The jet task's block (its small-work record).
struct GraxolJetBlock {
    FrameCycle textureCycles[kGraxolJetCount];
    SpriteCycle spriteCycles[3];
    JetShapes shapes[kGraxolJetCount];
    Task* pod;
    float scale;      // s
    float flameBlend; // b
    int32_t settledFrames;
    int32_t mode;
};

extern Task* GraxolPodTask;   // slot A
extern Task* GraxolJetTask;   // slot J
extern Task* GraxolPodBTask;  // slot B

void EV_CreateGraxolPod(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_FreeGraxolPod();
void EV_MoveGraxolPod(float x, float y, float z);
void EV_SetGraxolPodPose(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_SetGraxolPodParam(float speed);
void EV_GraxolPodJet0();
void EV_GraxolPodJet1();
void EV_GraxolPodJet2();
void EV_GraxolPodJet3();
// Counts every cycle one frame; a cycle at its period restarts and its
// phase steps 0, 1, 2, 0, ...
void EV_StepFrameCycles(GraxolJetBlock* block);

Task* EV_CreateGraxolPodB(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_SetGraxolPodBMode(int8_t mode);
void EV_SetGraxolPodBTarget(float size, float height);
void EV_FreeGraxolPodB();
