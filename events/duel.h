#pragma once
// The story duels: the player's character fights a second playable character
// in player slot 1. The opponent runs its ordinary character main; the duel
// task plays its pad, writing slot 1's stick and buttons every pass. Three
// hits on the opponent win; a player who stops qualifying loses on time.
//
// Kinds: 0 and 1 Zibex (DuelStepA), 2 and 3 Brakklod (DuelStepB), 4 and 5
// Q-702 (DuelStepC). The outcome goes to the event-character word: 0 while
// the duel runs, 1 won, 2 out of time.
#include <cstdint>

#include "core/flow/story/story_state.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct PlayerWork;

using DuelRecord = SceneSequenceRecord;

constexpr uint32_t kDuelKindCount = 6;
constexpr uint8_t kDuelOpponentSlot = 1;
constexpr int8_t kDuelHitsToWin = 3;
constexpr uint32_t kDuelPlannedAttack = 0x01; // DuelWork flags: a planned attack runs

// The duel task's block (hung on its small-work slot; byte 2 is the kind,
// which the chase camera reads).
struct DuelWork {
    uint8_t state;
    uint8_t subStep;
    uint8_t kind;
    int8_t hits;               // taken by the opponent
    uint16_t frames;           // in the state
    const uint8_t* attackTable;
    uint8_t attackCount;
    uint32_t flags;
    Vec3 target;
    Task* player;
    Task* opponent;
    TaskWork* playerWork;
    TaskWork* opponentWork;
    PlayerWork* playerRecord;
    PlayerWork* opponentRecord;
    float attackRange, nearRange, jumpRange;
    uint16_t startWait, faceTime, attackHold, chaseTime, blinkMask;
    Vec3 home;                 // the opponent's
    Task* ringMarkers;
    Task* scenery;
    Task* extraObject;         // the kind's own object: kind 1's ball, the Q-702 duel's object
    DuelRecord* record;
    uint8_t alternate;         // Brakklod and Q-702 at one hit: 8 next (else 10)
    uint8_t shotsLeft;         // throws left in states 17 and 18
    // The pad being built this pass.
    int32_t stickAngle;
    float stickStrength;
    uint32_t held;
    uint32_t pressed;
    int16_t rawStickY;
    bool rawStick;
};

// 1 while a duel runs.
extern uint32_t DuelRunningFlag;

void LoadCharacterForEvent(DuelRecord* record);
void CreateCharacterTask(DuelRecord* record);
void DeleteCharacterTask(DuelRecord* record);
// Normalises the x and z parts of src into dst (y 0); returns 1 / length,
// 0 (and a zero vector) for a vector without length.
float Normalize2D(const Vec3* src, Vec3* dst);

void DuelStepA(Task* task);
void DuelStepB(Task* task);
void DuelStepC(Task* task);
void DuelHitDisplay(Task* task);
void DuelDestructor(Task* task);

// Where the opponent stands in the duel of a level and act; false for a
// place without a duel.
bool DuelHomePosition(int32_t level, int32_t act, Vec3* out);
DuelWork* DuelWorkOf(Task* task);
