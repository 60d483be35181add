/*
 * Holds the storage behind the story bookkeeping, together with the reset that empties it. The
 * reset does not touch the mode flag, so story mode is switched separately.
 */
#include "core/flow/story/story_state.h"

#include <cstring>

StoryState StoryStates[kStoryStateCount];
StoryState* CurrentStoryState;
uint8_t StoryProgressBytes[8];
uint32_t StoryModeFlag = 1;
uint8_t FinalStorySwitch = 0;

uint16_t StoryCharacter;
const SequenceRecord* CurrentStoryTable;
const SequenceStepTable* CurrentStepTable;
uint32_t StoryFrameCounter;
uint32_t StoryEventCountdown;
uint32_t PendingStoryEvent;
uint32_t StoryFinishedFlag;
int32_t SceneSequenceSet = -1;
int32_t SceneSequenceIndex = -1;
SceneSequenceRecord SceneSequence;

void SetStoryModeOn() { StoryModeFlag = 1; }
void SetStoryModeOff() { StoryModeFlag = 0; }

void ResetStoryProgress() {
    std::memset(StoryStates, 0, sizeof StoryStates);
    PendingStoryEvent = 0;
    StoryFrameCounter = 0;
    StoryCharacter = 0;
    SceneSequence = {};
    // Zero would name a sequence, so "none running" has to be -1.
    SceneSequenceIndex = -1;
    CurrentStoryState = nullptr;
    CurrentStepTable = nullptr;
    StoryEventCountdown = 0;
}
