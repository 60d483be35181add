#pragma once
// The hanging monkey cages ("O MONKEY CAGE"): a monkey walks about inside,
// turns and wags its tail; a strike from a character the cage answers to
// (or the kill switch pressed beside it) sets that character's cage flag and
// bursts the cage into flying pieces. The cage takes an enemy record so the
// characters' attacks count it as a target.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

enum CageState : uint8_t { kCageCaged = 0, kCageBreaking = 1, kCageGone = 2 };
enum MonkeyBehaviour : uint8_t { kMonkeyWalk = 0, kMonkeyFace = 1, kMonkeyTurnAbout = 2 };
constexpr int kCagePieceCount = 14;
constexpr int kMonkeyWalkAction = 2, kMonkeyTurnAction = 5;
constexpr float kMonkeyCircle = 5.0f;
constexpr int32_t kCageBurstSound = 26;

struct CagePiece {
    Vec3 position;
    Vec3 velocity;
    int32_t angle[3];
    int32_t spin[3];
};
// Blending from one monkey action into the next.
struct MonkeyBlend {
    uint8_t active;
    uint8_t previousAction;
    float weight;
    float previousFrame;
    float currentFrame;
};
// The monkey and the cage's pieces, from the game heap.
struct MonkeyBlock {
    int32_t identifier;
    uint8_t behaviour;
    Vec3 position;
    float speed;
    int32_t yaw;
    int32_t doorSwing;
    int32_t breaking;
    float fade;
    CagePiece pieces[kCagePieceCount];
    int16_t targetYaw;
    MonkeyBlend blend;
    Matrix tailBase[2];
};

uint8_t& CageStateOf(TaskWork* tw);
uint8_t& MonkeyAction(TaskWork* tw);
float& MonkeyFrame(TaskWork* tw);
uint16_t& CageFrames(TaskWork* tw);
uint16_t& MonkeyTimer(TaskWork* tw);
uint8_t& MonkeyNextBehaviour(TaskWork* tw);
MonkeyBlock* MonkeyOf(TaskWork* tw);

// Starts blending into a new action (nothing when it is the current one).
void BlendMonkeyAction(TaskWork* tw, int action);
// One walking step of the monkey: moves it by the speed along its yaw, keeps
// it on the circle and turns it along the circle's edge. Exported for tests.
void WalkMonkey(MonkeyBlock* m);

void MonkeyCageMain(Task* task);
