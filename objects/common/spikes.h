#pragma once
// A grid of spikes that rise, stand, sink and hide on a fixed cycle; they
// hurt only while standing fully up.
#include <cstdint>

struct Task;
struct ObjectNode;

// The plate under each cell and the spike that rises from it; bound at
// start-up (null: nothing drawn).
extern ObjectNode* SpikeBaseModel;
extern ObjectNode* SpikeModel;


enum SpikesMode : int8_t { kSpikesHidden = 0, kSpikesRising = 1, kSpikesUp = 2, kSpikesSinking = 3 };
constexpr uint8_t kSpikesHiddenPasses = 60;
constexpr uint8_t kSpikesUpPasses = 60;
constexpr uint8_t kSpikesMovePasses = 10;

void InitSpikes(Task* task);
void SpikesExec(Task* task);
void SpikesDisplay(Task* task);
