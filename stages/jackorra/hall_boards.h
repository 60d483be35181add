#pragma once
// The hall's signboards: the turning slot and card signs ("O SLOTKAN",
// "O CARDKAN") whose middle and top parts turn about the upright, the neon
// panel and plain signboard ("O M1FNEO", "O KBS") and the animated board
// ("O KBC"). Each steps its pictures through three frames at parameter 3's
// pitch.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;
struct UvFrameEntry;

constexpr float kBoardRangeSq = 360010.0f, kBoardSeen = 40.0f;
constexpr uint16_t kTopStartAngle = 62351;
constexpr int32_t kShapeUpright = 16384;

enum class HallBoard : uint8_t { Slot = 0, Card = 1, Neon = 2, Plain = 3, Animated = 4 };
constexpr int kHallBoardKinds = 5;

// A board's stand-in: its base, its middle and top parts (turning boards),
// its action (the animated board), and its picture frames: three frames of
// `perFrame` entries.
struct HallBoardModels {
    ObjectNode* base[kHallBoardKinds];
    ObjectNode* middle[2];
    ObjectNode* top[2];
    Action* animated;
    UvFrameEntry* frames[kHallBoardKinds];
    uint8_t perFrame[kHallBoardKinds];
};
extern HallBoardModels JackorraBoards;

// The turn a part takes a pass for its parameter in degrees.
int32_t BoardTurnStep(float degrees);
uint16_t BoardMiddleAngle(const TaskWork* tw);
uint16_t BoardTopAngle(const TaskWork* tw);
uint8_t BoardFrame(const TaskWork* tw);
float BoardAnimationFrame(const TaskWork* tw);

template <HallBoard Kind>
void HallBoardMain(Task* task);
void TurningBoardExec(Task* task);
void TurningBoardDisplay(Task* task);
void PictureBoardExec(Task* task);
void PictureBoardDisplay(Task* task);
void AnimatedBoardExec(Task* task);
void AnimatedBoardDisplay(Task* task);
void BuildHallBoardModels();
