#pragma once
// The pinball tables' passive kickers: round bumpers, the bumper pair,
// slingshots, the outlane kickers with their lane posts and the centre
// post. Each throws the ball (player 0), sounds and pays rings.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

struct BumperModels {
    ObjectNode* bumper[2];   // plain, lit
    ObjectNode* sling[2][2]; // left, right; plain, lit
    ObjectNode* postBase[2]; // the centre post's base and post, plain and lit
    ObjectNode* post[2];
    ObjectNode* kicker[2];   // the outlane kicker's paddle, plain and lit (armed)
};
extern BumperModels JackorraBumpers;

namespace BumperFlag {
enum : uint16_t { PlayerNear = 0x0100, RightOrChildHit = 0x0200, Latch = 0x8000 };
}
constexpr int32_t kBumperSound = 245, kSlingSound = 9;
constexpr uint8_t kBumperBonusHits = 20, kBumperLitFrames = 2;
constexpr float kCentrePostSunk = -4.5f, kCentrePostStep = 0.5f;
constexpr int32_t kKickerFlat = -4642, kKickerStep = 256;
constexpr float kKickerSpeed = 5.0f;
constexpr uint8_t kKickerRings = 8;
constexpr int32_t kSlingTurn = 23165;
constexpr float kPairLift = 2.0f, kPairSteer = 0.05f;

// Named work.
uint8_t BumperHits(const TaskWork* tw);      // hits toward the next bonus
uint16_t BumperBonuses(const TaskWork* tw);  // bonuses paid so far
uint8_t BumperLitFrames(const TaskWork* tw); // frames left lit (slings: their own byte)
float CentrePostHeight(const TaskWork* tw);  // -4.5 sunk to 0 raised
int32_t KickerTilt(const TaskWork* tw);      // -4642 flat to 0 upright

// A counted hit: the rings it pays (1, or 10 x the bonuses + 1 on each
// twentieth hit, never more than 255).
uint8_t CountBumperHit(TaskWork* tw);

void Bumper1Main(Task* task);
void Bumper2Main(Task* task);
void SlingLMain(Task* task);
void SlingRMain(Task* task);
void StoperCMain(Task* task);
void StoperLMain(Task* task);
void StoperRMain(Task* task);
void RoundBumperExec(Task* task);
void BumperChildExec(Task* task);
void BumperPairExec(Task* task);
void BumperDisplay(Task* task);
void SlingExec(Task* task);
void SlingDisplay(Task* task);
void CentrePostExec(Task* task);
void CentrePostDisplay(Task* task);
void KickerExec(Task* task);
void KickerDisplay(Task* task);
void LanePostExec(Task* task);

void BuildBumperModels();
