#pragma once
// Logo, title, attract demo, movie, summary, tutorial and ending screens.
// provisional: replaced when the front end is built.
#include <cstdint>

#include "frontend/screens/demo.h"
#include "frontend/screens/field_map.h"
#include "frontend/screens/logo.h"
#include "frontend/screens/pad_config.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/staff_roll.h"
#include "frontend/screens/story_hooks.h"
#include "frontend/screens/title.h"
#include "frontend/screens/title_card.h"
#include "frontend/screens/tutorial.h"

extern uint8_t DemoInputFlag;
extern uint8_t DemoInputModeFlag;
// Per playable character: the movie after a cleared stage was already seen.
extern uint8_t MovieSeenFlags[6];

// One frame of a recorded attract-demo input; a held word of 0xFFFFFFFF
// ends the recording.
struct DemoInputRecord {
    uint32_t held;
    uint16_t leftTrigger;
    uint16_t rightTrigger;
    int16_t x;
    int16_t y;
    uint32_t heldNot;
    uint32_t pressed;
    uint32_t released;
};
static_assert(sizeof(DemoInputRecord) == 24);

// The next record of the demo that plays.
extern uint32_t DemoInputIndex;

// Copies the next record into game port 0 while a demo replays.
void PlayDemoInput();

int32_t DemoModeStep();
void FreeDemoInput();

// Confirm buttons of the front-end screens (player 0's pressed word).
constexpr uint32_t kConfirmButtons = 0xC;

struct Task;
struct SceneSequenceRecord;
void StoryCreateCharacter(SceneSequenceRecord* r);
void StoryLoadCharacter(SceneSequenceRecord* r);
void StoryDeleteCharacter(SceneSequenceRecord* r);
