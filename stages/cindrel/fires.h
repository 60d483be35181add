#pragma once
// Cindrel's flame jet ("o_honoo"): it opens, burns (its flame hurts only
// after a while), closes, rests and opens again, or burns without pause.
#include <cstdint>

struct Model;
struct Task;

// The jet's nozzle and flame; null until bound.
struct CindrelFireModels {
    Model* jet;
};
extern CindrelFireModels CindrelFires;

enum FlameJetMode : int8_t { kJetSetUp, kJetOpening, kJetBurning, kJetDying, kJetClosing, kJetClosed };
constexpr uint16_t kJetOpenFrames = 13;    // opening ends past this frame
constexpr uint8_t kJetFlameLive = 60;      // the flame hurts from this burning pass on
constexpr uint8_t kJetBurnPasses = 180, kJetDyingPasses = 20, kJetClosedPasses = 180;

// Whether the jet's flame shape can hurt this pass.
bool FlameJetHurts(const Task* task);
void FlameJetMain(Task* task);
void DrawFlameJet(Task* task);
