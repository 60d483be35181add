#pragma once
// Story progress that lives for the whole run and is kept in the save
// record: one StoryState per story character number, eight progress bytes,
// and the story switches.
#include <cstdint>

constexpr int kStoryStateCount = 8;

struct StoryState {
    int8_t timeOfDay;    // 0, 1 or 2: the hub fields' time of day
    uint8_t unused;      // not kept in the save record
    int16_t sceneStep;   // the scene script's step; -1: scene finished
    int16_t sceneIndex;  // finished scenes; -1: the story is finished
    uint16_t entrance;   // entrance at the resume point (low byte used)
    uint16_t resumePoint; // level << 8 | act
    uint16_t target;     // level << 8 | act the script waits for; 0xFFFF none
};

extern StoryState StoryStates[kStoryStateCount];
extern StoryState* CurrentStoryState; // the selected story's record; null before one is selected
extern uint8_t StoryProgressBytes[8];
extern uint32_t StoryModeFlag;   // 1: story mode is on
extern uint8_t FinalStorySwitch; // the final story is being played

void SetStoryModeOn();
void SetStoryModeOff();
