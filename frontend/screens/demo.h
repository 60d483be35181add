#pragma once
// The attract demo (an event played in a field or stage with a given
// character, taken in turn from a fixed table), the movie screen and the
// reset the game runs whenever it goes back to the title and the menus.
#include <cstdint>

#include "events/scripts/event_ids.h"

struct Task;

struct DemoTableEntry {
    uint16_t level;
    uint16_t act;
    uint16_t character;
    EventId event;
};
static_assert(sizeof(DemoTableEntry) == 8);

constexpr uint32_t kDemoCount = 6;

// The next table entry to play (0-5).
extern uint32_t DemoIndex;
// Nonzero while the level being played is a demo.
extern int32_t AttractDemoFlag;
// 2 while an attract demo is under way, 0 otherwise.
extern int32_t DemoStateWord;
// The event the demo plays (negative: none).
extern int32_t DemoEventWord;
// -1 once the demo's event has ended; the play-mode handlers leave on it.
extern int32_t DemoEndWord;

void StartDemo();
// Created by the stage start while a demo with an event is prepared.
void EventStarterTask(Task* t);
void EventDemoWaitTask(Task* t);
// Plays the opening movie once a demo cycle has come round; always 0.
int32_t PlayMovieAfterDemoCycle();
int32_t PlayMovieScreen(uint32_t movie);
void ResetGameForTitle();
