#pragma once
// Story progress that lives for the whole run: one StoryState per story
// character number (kept in the save record), eight progress bytes, the
// story switches, and the bookkeeping of the story that is being played.
#include <cstdint>

constexpr int kStoryStateCount = 8;
// Story character number of the final story.
constexpr uint16_t kFinalStoryCharacter = 4;

struct StoryState {
    int8_t timeOfDay;    // 0, 1 or 2: the hub fields' time of day
    uint8_t unused;      // not kept in the save record
    int16_t sceneStep;   // the scene script's step; -1: scene finished
    int16_t sceneIndex;  // finished scenes; -1: the story is finished
    uint16_t entrance;   // entrance at the resume point (low byte used)
    uint16_t resumePoint; // level << 8 | act
    uint16_t target;     // level << 8 | act the script waits for; 0xFFFF none
};

// A scene's step script: set-up when the scene is entered, then one call per
// logic pass with the scene step.
struct StoryStepTable {
    void (*init)();
    void (*step)(int32_t step);
};
// The story code's own name for it.
using SequenceStepTable = StoryStepTable;

// One scene of a story: its script and the field it takes place in.
struct SequenceRecord {
    const SequenceStepTable* steps;
    uint8_t level;
    uint8_t act;
    uint8_t entrance;
    uint8_t zero;
    char label[32]; // a caption; never read by the game
};

// What the event character code is told about a running scene character
// sequence: the duel's kind, the two fighters and the end callback (the
// duel record of events/duel.h).
struct Task;
struct SceneSequenceRecord {
    uint32_t characterKind;
    Task* player;
    Task* opponent;     // filled by CreateCharacterTask
    uint32_t result;    // cleared when the duel starts
    void (*end)(SceneSequenceRecord* record);
};

extern StoryState StoryStates[kStoryStateCount];
extern StoryState* CurrentStoryState; // the selected story's record; null before one is selected
extern uint8_t StoryProgressBytes[8];
extern uint32_t StoryModeFlag;   // 1: story mode is on
extern uint8_t FinalStorySwitch; // the final story is being played

extern uint16_t StoryCharacter;                    // whose story runs (4: the final story)
extern const SequenceRecord* CurrentStoryTable;     // scenes of the selected story
extern const SequenceStepTable* CurrentStepTable;   // script of the scene entered; null outside one
extern uint32_t StoryFrameCounter;                 // logic passes since the scene was entered
extern uint32_t StoryEventCountdown;               // passes before the deferred story event starts
extern uint32_t PendingStoryEvent;                 // the deferred story event
extern uint32_t StoryFinishedFlag;                 // the story is finished (set by StoryFrame)
extern int32_t SceneSequenceSet;                   // sound set of the pending sequence; -1 none
extern int32_t SceneSequenceIndex;                 // the running scene character sequence; -1 none
extern SceneSequenceRecord SceneSequence;

void SetStoryModeOn();
void SetStoryModeOff();

// Clears the bookkeeping of the story being played (the new-game reset).
void ResetStoryProgress();

// story_tables.cpp
// The story tables: scenes and scene count per story character. While the
// final-story switch is set every character gets the final story.
const SequenceRecord* GetStoryTable(int32_t character);
int32_t GetStoryLength(int32_t character);
