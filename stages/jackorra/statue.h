#pragma once
// The hall's golden statue. For any player but Zibex it is breakable: a
// grounded attack on its sensitive shape bursts it into its 168 pieces,
// which fly, bounce and settle while the camera watches from a fixed point.
// Its six fragments lie about and its box blocks only once it is broken.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

namespace StatueMode {
enum : int8_t { Intact = 0, Breaking = 1, Broken = 2, Done = 3 };
}

constexpr int kStatuePieces = 168;
constexpr int kStatueShapes = 7;
constexpr int kStatueFragments = 6;
constexpr uint16_t kStatueGrowPasses = 30, kStatueBreakPasses = 150;
constexpr float kStatueSphereRadius = 61.0f;
constexpr int32_t kStatueBreakSound = 240, kStatueBounceSound = 277;

struct StatuePiece {
    Vec3 position; // in the statue's own frame
    Vec3 velocity;
    Angle roll;
    Angle yaw;
    Angle yawSpin;
    Angle rollSpin;
};
static_assert(sizeof(StatuePiece) == 10 * 4);

// The break record: the pieces follow it in the same block.
struct StatueBreak {
    uint32_t count;
    StatuePiece* pieces;
    float floor; // relative to the statue
};

struct StatueModels {
    ObjectNode* statue;                 // its children are the pieces' nodes, in order
    ObjectNode* shine;
    ObjectNode* land;                   // what the player stands on while it is whole
    ObjectNode* pieces[kStatuePieces];
    ObjectNode* fragments[kStatueFragments];
};
extern StatueModels JackorraStatue;

void ZibexStatueMain(Task* task);
void InitBreakableStatue(Task* task);
void BreakableStatueExec(Task* task);
void BreakableStatueDisplay(Task* task);
void ReleaseStatue(Task* task);
StatueBreak* StatueBreakOf(const TaskWork* tw);
template <int Fragment>
void StatueFragmentMain(Task* task);
void StatueFragmentExec(Task* task);
void StatueFragmentDisplay(Task* task);
void StatueBoxMain(Task* task);
void StatueBoxExec(Task* task);
// The statue's state, or -1 while there is none.
int32_t StatueStateNow();

void BuildStatueModels();
