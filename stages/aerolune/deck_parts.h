#pragma once
// The fortress's furniture: one routine for every part placed by number
// (edges, branches, poles, bases, blocks, rails, towers, the fan, the
// control tower, the cloud-sea silhouettes), its dynamic collision and its
// shadow on the cloud sea, the vent flaps, and the Aerolune range test.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;

constexpr int kDeckPartCount = 81;
constexpr int kDeckMotionCount = 11;
constexpr float kAeroluneDefaultRangeSq = 168100.0f;

struct DeckPartRow {
    ObjectNode* draw;      // null: nothing drawn
    ObjectNode* collision; // null: no collision
    ObjectNode* shadow;    // null: no shadow on the cloud sea
};
// The stage data fills both tables.
extern DeckPartRow DeckPartTable[kDeckPartCount];
struct DeckMotionRow {
    Action* action;
    float frames;
};
extern DeckMotionRow DeckMotionTable[kDeckMotionCount];
// The rows of the animated parts: the fan, the hose and the control tower.
// A part keeps its row as variant + 1 (0: not animated), so its main routine
// is given the row less one.
constexpr int32_t kFanMotionRow = 8, kHoseMotionRow = 9, kTowerMotionRow = 10;
constexpr int32_t MotionVariant(int32_t row) { return row - 1; }

void StaticPartMain(Task* task, int32_t part, int32_t variant);
void DrawStaticPart(Task* task);
void UpdatePartCollision(Task* task);
void DrawCloudShadow(Task* task, ObjectNode* object);
int32_t PartOutOfRange(Task* task, float radiusSq);
// The Aerolune range test with the placement's own range, or the default.
int32_t PartOutOfRangeDefault(Task* task);
void FlapMain(Task* task);
// Gives a placed part its number (0 for one out of the table).
void StaticPartNumber(Task* task, int32_t part);

// The list entries that are parts: the part number and animation variant
// (-1 for none) of each name.
template <int32_t Part, int32_t Variant = -1>
void StaticPartEntry(Task* task) {
    StaticPartMain(task, Part, Variant);
}
template <int32_t Part>
void FlapEntry(Task* task) {
    StaticPartNumber(task, Part);
    FlapMain(task);
}
