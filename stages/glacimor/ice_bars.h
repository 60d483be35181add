#pragma once
// Rows of ice blocks that build one by one, each with a flash, while their
// switch is pressed: players may use a row as a bridge for a while. Each
// block cracks when touched or after 900 frames, shakes, spits fragments
// and falls, and a cracking block makes its neighbours crack 131 frames
// later; when every block has fallen the switch is released again.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct Sprite;

constexpr int32_t kIceBarMaxBlocks = 50;
constexpr int32_t kIceBarFragments = 300;
constexpr float kIceBarSpacing = 30.0f, kIceBarFlashSpacing = 15.0f, kIceBarFlashSize = 4.0f;
constexpr int32_t kIceBarFirstBlock = 8, kIceBarSettle = 50;
constexpr int32_t kIceBarChainDelay = 131;
constexpr uint16_t kIceBarCrackAfter = 900;
constexpr int32_t kFragmentLife = 60;

enum IceBarBlockMode : int8_t { kBlockStart = 0, kBlockStanding = 1, kBlockGone = 2 };
enum IceBarBlockState : uint8_t { kBlockWhole = 0, kBlockBreaking = 1 };

struct IceFragment {
    Vec3 position, velocity;
    int32_t rotation[3];
    int32_t spin[3];
    float size;
    int32_t age;
    IceFragment* next;
};
struct IceFragmentPool {
    IceFragment* active;
    IceFragment* free;
    IceFragment fragments[kIceBarFragments];
};
// A falling block's record.
struct IceBarFall {
    float speed;
    int32_t rotation[3];
    int32_t spin[3];
};

struct IceBarModelSet {
    ObjectNode* blocks[2];     // ICEBAR1's and ICEBAR2's block
    ObjectNode* fragments[2];
    Sprite* glints[2];
};
extern IceBarModelSet IceBarModels;

// A bar's block count from its first parameter: 1 to 50.
int32_t IceBarBlockCount(float parameter);

void IceBarMain1(Task* task);
void IceBarMain2(Task* task);
void AllocIceBarWork(Task* task);
void IceBarManager(Task* task);
void IceBarBlockExec(Task* task);
void InitIceBarBlock(Task* task);
void IceBarBlockLogic(Task* task);
void DrawIceBarBlock(Task* task);
void ClearIceBarBlocks(TaskWork* bar);
void SpawnIceFragment(TaskWork* bar, const Vec3* position, const Vec3* velocity, float size);
void UpdateIceFragments(TaskWork* bar);
void DrawIceFragments(TaskWork* bar);
void IceBarDestructor(Task* task);
