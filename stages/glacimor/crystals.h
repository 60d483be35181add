#pragma once
// The balloons that rise slowly into the sky while turning, and the ice
// crystals: three kinds that stand and now and then sparkle, and a large
// one that topples over when the player comes near.
#include <cstdint>

struct Task;
struct ObjectNode;
struct Action;

struct BalloonCrystalModelSet {
    ObjectNode* balloons[4];     // one per balloon kind
    ObjectNode* crystals[3];     // the standing crystals B, BM and R
    const Action* topple;        // the toppling crystal, frames 0-29
};
extern BalloonCrystalModelSet BalloonCrystalModels;

constexpr int32_t kBalloonTurnStep = 102;
constexpr float kBalloonRise = 1.0f, kBalloonCameraReach = 3000.0f;
// The toppling crystal: it starts to fall once player 0 is this near, two
// frames of its action a pass, and lies at frame 29.
constexpr float kCrystalWakeDistance = 850.0f, kCrystalFallStep = 2.0f, kCrystalLyingFrame = 29.0f;
constexpr uint16_t kCrystalFalling = 0x0100, kCrystalLying = 0x0200, kCrystalStartFlags = 0xFCFF;
constexpr int32_t kCrystalDownSound = 224;
enum CrystalKind : int8_t { kCrystalTaore = 0, kCrystalB = 1, kCrystalBM = 2, kCrystalR = 4 };

void BalloonMain1(Task* task);
void BalloonMain2(Task* task);
void BalloonMain3(Task* task);
void BalloonMain4(Task* task);
void BalloonExec(Task* task);
void DrawBalloon(Task* task);
void CrystalMainTaore(Task* task);
void CrystalMainB(Task* task);
void CrystalMainBM(Task* task);
void CrystalMainR(Task* task);
void CrystalExec(Task* task);
void DrawCrystal(Task* task);
