#pragma once
// The garden's hint reader: a list of the garden's explanations, six
// titles at a time, and a page reader that shows one explanation page by
// page and steps back and forth between them. A hint object opens it as
// its task and frees it once it reports done.
#include <cstdint>

#include "garden/ui/menu_widgets.h"

struct GardenMessageFile;
struct GardenMessageWindow;
struct Task;

constexpr int32_t kHintTopicCount = 14;
constexpr int32_t kHintExitTopic = 13;
// The first message of each topic: its title; its pages follow.
constexpr int32_t kHintTopicFirst[kHintTopicCount] = {0, 3, 8, 11, 15, 20, 24, 27, 31, 76, 79, 83, 89, 92};

enum HintReaderState : int32_t { kHintNew = 0, kHintList = 1, kHintReading = 2, kHintFinished = 3 };
enum HintChoice : int8_t { kHintNoChoice = -1, kHintBack = 0, kHintNext = 1, kHintExit = 2 };

struct HintReader {
    int32_t state;
    Task* owner;
    const GardenMessageFile* messages;
    uint8_t listShown;
    uint8_t confirmed;
    GardenListCursor cursor;
    uint8_t reading;
    uint8_t closed;
    uint8_t pageState;  // 0..4
    int8_t choice;
    GardenMessageWindow* title;
    GardenMessageWindow* titleShadow;
    GardenMessageWindow* body;
};

// Bit 1 of the garden's menu-busy word is held while a reader exists; the
// creature status panel's hide switch is set each time the reader covers it.
constexpr uint32_t kMenuBusyHintReader = 0x02;
extern uint32_t GardenMenuBusy;
extern uint8_t GardenStatusPanelHidden;

// The last message of a topic's pages, exclusive.
int32_t AL_HintTopicEnd(int32_t topic);

// The reader's task exec; its record is made on its first run.
void AL_HintReaderTask(Task* task);
int32_t AL_IsHintReaderDone(const Task* task);
const HintReader* AL_GetHintReader(const Task* task);
