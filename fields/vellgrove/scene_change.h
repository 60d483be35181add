#pragma once
// Vellgrove's invisible box triggers: the exits that send player 0 to
// another level ("SCENE CHANGE", "SCENE CHANGE VG"), the kart circuit's
// entrance ("O KARTCHANGER") and the light changer that cross-fades the
// field's two light palettes ("O LIGHTCHANGER").
#include <cstdint>

struct Task;
struct TaskWork;

void InitSceneChange(Task* task);
void ObjSceneChangeExec(Task* task);
void InitKartChanger(Task* task);
void ObjKartChangerExec(Task* task);
void InitLightChanger(Task* task);
void ObjLightChangerExec(Task* task);

// Whether player 0 stands in the box: the scene change's faces are outside,
// the kart changer's inside.
int32_t IsPlayerInSceneChangeBox(TaskWork* work);
int32_t IsPlayerInKartChangerBox(TaskWork* work);

// The act a character arrives in: some stages open in another act for some
// characters. Level 0 requests nothing.
int32_t SceneChangeActFor(int32_t level, int32_t act, uint32_t character);
void RequestSceneLevelAct(int32_t level, int32_t act);
void RequestKartLevelAct(int32_t level, int32_t act);

// The light changer blends its palettes this much further each frame.
constexpr float kLightChangerStep = 0.02f;
