#pragma once
// The hall's guide points, numbered in a chain, that steer the player on
// its own from one to the next, and its lamps that blink at random with a
// hum.
#include <cstdint>

struct ObjectNode;
struct Task;

// The points, newest first, and the one the player was last sent from.
extern Task* GuidePointList;
extern Task* ActiveGuidePoint;

constexpr uint16_t kGuideNoControl = 60;
constexpr int32_t kLampHum = 275;
constexpr uint32_t kLampOnTexture = 16, kLampOffTexture = 15;

void GuidePointMain(Task* task);
void GuidePointExec(Task* task);
void GuidePointDestructor(Task* task);
Task* FindNextGuidePoint(uint8_t number, const Task* self);

// The two lamps' models ("O LHTG", "O LHTR").
extern ObjectNode* HallLampModels[2];
// In the hall's own namespace: other levels have lamps of these names.
namespace jackorra {
template <int L>
void LampMain(Task* task);
void LampExec(Task* task);
void LampDisplay(Task* task);
void LampDestructor(Task* task);
} // namespace jackorra

void BuildHallLampModels();
