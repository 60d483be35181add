#pragma once
// The hall's gold: the stage's gold counter, the pile "O KIN" that rises
// with it and the wall "O KINWALL" that blocks a passage until it reaches
// 400. The hall's ring counters bank rings as gold through the two
// services below.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr int32_t kGoldToOpenWall = 400;
constexpr float kGoldPileDepth = 92.0f;
constexpr float kGoldPileNear = 600.0f;
constexpr int32_t kGoldShown = 9999;

// The pile's model (stage data).
extern ObjectNode* GoldPileModel;
// The first pile set up while none was; null when none stands.
extern TaskWork* GoldPileWork;

// The counter, 9999 when it is negative or above 9999.
int32_t GetJackorraGoldCount();
// Stores the counter; returns 1.
int32_t SetJackorraGoldCount(int32_t value);

// How far below its placed height the pile stands for the counter (0 for
// Brakklod, whose hall keeps it at full height).
float GoldPileOffset(int32_t gold, uint32_t character);
// The statue's gold level 0-4 for the counter.
uint8_t GoldLevel(int32_t gold);

void GoldPileMain(Task* task);
void InitGoldPile(Task* task);
void GoldPileExec(Task* task);
void GoldPileDisplay(Task* task);
void GoldPileDestructor(Task* task);
void GoldWallMain(Task* task);
