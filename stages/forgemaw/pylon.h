#pragma once
// The factory's moving pylon ("O TATEKAN"): a pillar that sways up and down
// and back and forth, its energy beam showing the effect sheet's pictures
// one after another.
#include <cstdint>

struct Task;
struct TaskWork;
struct Model;
struct ObjectNode;

constexpr int32_t kPylonPhaseStep = 256;
constexpr float kPylonHeadPerHeight = 22.0f, kPylonBeamLift = 4.0f;

struct PylonModelSet {
    ObjectNode* base;
    ObjectNode* head;
    Model* beam; // drawn with the effect sheet's pictures
    ObjectNode* cap;
};
extern PylonModelSet PylonModels;

// The picture its beam showed last (0-5).
int32_t PylonBeamPicture(const TaskWork* pylon);
void PylonMain(Task* task);

void BuildPylonModels();
