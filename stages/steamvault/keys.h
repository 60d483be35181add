#pragma once
// Ryn's turning keys ("O KAITENKEY"): she turns one by circling the stick
// as she aims in front of it, and each full turn one way or the other is
// counted in the key's record. Meters ("O KAITENMETER") show the counts;
// the key gate ("O GATE2") rises a step for each turn one way and drops
// for each the other; the combination gate ("GATE13") opens at one turn
// left and three right at once.
#include <cstdint>

struct ObjectNode;
struct Task;

constexpr int32_t kKeyCount = 8;

// One key's turning: the quarter it was last in (1-4, 0 before the first
// turn), the ring of the last four quarters entered (0: a broken
// sequence), where the next goes, and the full turns each way.
struct KeyTurnRecord {
    int32_t quarter;
    int32_t ring[4];
    int32_t writeIndex;
    int32_t right;
    int32_t left;
};
static_assert(sizeof(KeyTurnRecord) == 32);
extern KeyTurnRecord KeyTurnRecords[kKeyCount];

// A key's id and the most turns each way it keeps (more go back to 0).
struct KeyLimits {
    uint8_t id;
    uint8_t rightMax;
    uint8_t leftMax;
};

// What follows a key's counts: its id, the height it rests at, its top,
// its step a turn and the height it moves to.
struct KeyFollowerMotion {
    int32_t keyId;
    float bottom;
    float top;
    float step;
    float target;
};

struct SteamvaultKeyModels {
    ObjectNode* keyBase;
    ObjectNode* handle; // turns about z at its node's place on the base
    ObjectNode* meter;
    ObjectNode* leftNeedle;
    ObjectNode* rightNeedle;
    ObjectNode* gate; // 82 wide and 62 high at scale 0, standing on its origin
    ObjectNode* lift; // the key lift's platform, its top at its origin
};
extern SteamvaultKeyModels SteamvaultKeys;

constexpr int32_t kKeyTurnSound = 308;
constexpr float kKeyRangeSq = 1000000.0f, kMeterRangeSq = 250000.0f, kKeyGateRangeSq = 250000.0f;
constexpr float kKeyGateStep = 2.8f, kKeyGateSpeed = 0.2f, kKeyGateOpenAbove = 6.0f;
constexpr int32_t kMeterMostShown = 5;
constexpr float kMeterNeedleStep = 9.0f;
constexpr float kLiftStep = 10.0f, kLiftRise = 0.5f, kLiftDrop = 0.75f, kLiftTopBelow = 0.2f;
constexpr float kLiftKeyAhead = 15.0f, kLiftKeyAbove = 5.0f, kLiftNearReach = 60.0f, kLiftRangeSq = 1000000.0f;
constexpr float kLiftDepthBias = -37952.0f;
constexpr uint8_t kLiftKeyMost = 100;
constexpr uint16_t kLiftPlayerNear = 0x0100;
constexpr uint32_t kLiftLandFlags = 0x28000000;
// Gate modes: following the key, waiting for its combination, rising,
// open.
constexpr int8_t kKeyGateFollowing = 0, kKeyGateWaiting = 1, kKeyGateRising = 2, kKeyGateOpen = 3;

// The turns a key has made each way.
void GetKeyTurnCounts(int32_t keyId, int32_t* right, int32_t* left);
// The key task's destructor: clears its record.
void ClearKeyTurnRecord(Task* key);
// Player 0 standing 3 to 10 in front of the key and within 5 of its axis.
int32_t IsPlayerAtKey(const Task* key);
// A turn of the key to `angle`: the quarter it is in enters the ring;
// four quarters in a row one way count one turn that way.
void AdvanceKeyTurn(int32_t angle, int32_t keyId);
KeyLimits GetKeyLimits(const Task* key);
// A key id from a placed parameter: its size, modulo 8.
int32_t KeyIdFrom(float parameter);

void TurningKeyMain(Task* task);
void KeyMeterMain(Task* task);
void KeyGateMain(Task* task);
void CombinationGateMain(Task* task);
KeyFollowerMotion* FollowerMotion(Task* follower);
// The key lift ("O KAITENASHIBA"): a platform with its own key 15 in front
// of it, rising 10 for each turn left and sinking 10 for each turn right,
// taking player 0 with it.
void KeyLiftMain(Task* task);
// Takes the key turns a follower has not yet taken: each left raises its
// target a step (at most its top), each right lowers it (at least its
// bottom). The counts taken are in the work's words A (right) and B.
void TakeKeyTurns(Task* follower);
