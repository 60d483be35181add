/*
 * Defines the story globals; story mode starts on and the final story off.
 */
#include "core/story_state.h"

StoryState StoryStates[kStoryStateCount];
StoryState* CurrentStoryState;
uint8_t StoryProgressBytes[8];
uint32_t StoryModeFlag = 1;
uint8_t FinalStorySwitch = 0;

void SetStoryModeOn() { StoryModeFlag = 1; }
void SetStoryModeOff() { StoryModeFlag = 0; }
