#pragma once
// Zibex's own statue in the hall: nothing until his gold reaches 200, then
// one of four looks the gold pile chooses. For Brakklod the object is the
// breakable golden statue instead.
#include <cstdint>

struct ObjectNode;
struct Task;

constexpr int kZibexStatueLooks = 5; // look 0 shows nothing

struct ZibexStatueModels {
    ObjectNode* looks[kZibexStatueLooks][2]; // the trees of each look, null where it has fewer
};
extern ZibexStatueModels JackorraZibexStatue;

void ZibexOwnStatueMain(Task* task);
void InitZibexOwnStatue(Task* task);
void ZibexOwnStatueExec(Task* task);
void ZibexOwnStatueDisplay(Task* task);
// The gold pile's level (0-4) becomes the registered statue's look; levels
// of 5 and over, or no statue, change nothing.
void SetStatueGoldLevel(int32_t level);

void BuildZibexStatueModels();
