#pragma once
// The plant's fittings, one family told by a table: signs, fences, lamps
// and light beams, supports, ornaments, a drum can, a computer, a
// propeller, the gate's sides and a smoking chimney. Each draws itself at
// its place and yaw, some play a looped animation, some have a collision.
#include <cstdint>

struct ObjectNode;
struct Task;

enum SteamvaultDecoration : uint8_t {
    kDecoWcMark1,
    kDecoWcMark2,
    kDecoKanso,
    kDecoFence,
    kDecoBeam,
    kDecoLight4,
    kDecoBlueLight,
    kDecoGateSide,
    kDecoComputer,
    kDecoLamp,
    kDecoOrnament1,
    kDecoOrnament2,
    kDecoDrumCan,
    kDecoPropeller,
    kDecoTukikou,
    kDecoSupportA,
    kDecoSupportB,
    kDecoSupportC,
    kDecoSupportD,
    kDecoLight1,
    kDecoLight2,
    kDecoLight3,
    kDecoChimney,
    kDecorationCount
};

// Each member's shape, and the computer's land shape; null until the
// stage data binds them.
struct SteamvaultDecorationModels {
    ObjectNode* models[kDecorationCount];
    ObjectNode* computerShape;
};
extern SteamvaultDecorationModels SteamvaultDecorations;

constexpr float kDecoDepthBias = -47952.0f, kFenceDepthBias = -37952.0f;
constexpr float kChimneySmokeSize = 5.0f, kChimneySmokeSpeed = -3.0f;
constexpr float kChimneyTopY = 171.81044f, kChimneyTopZ = -43.439468f;
constexpr int32_t kChimneyPuffEvery = 4;
// Act 0's tank hall: a lamp within 100 of it draws without the bias.
constexpr float kLight1HallX = 750.2f, kLight1HallZ = -618.6f, kLight1HallReach = 100.0f;

template <SteamvaultDecoration Member> void SteamvaultDecorationMain(Task* task);
// Whether the lamp "O LIGHT1" at this place draws with the depth bias in
// the current act.
bool Light1Biased(float x, float z);
// The frame of an animated member, and the chimney's counter.
float DecorationFrame(const Task* task);
