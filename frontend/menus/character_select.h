#pragma once
// The character select: a ring of faces the player turns, the highlighted
// character posing as a 3D model on the carousel behind it, the story
// percentage in adventure, and the choice that starts a story, opens the
// trial lists or starts mission mode. Implemented in character_select.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;
struct TexList;

namespace CharacterSelectState {
enum : int32_t {
    Browse = 0,
    TurnLeft = 1,
    TurnRight = 2,
    TrialChosen = 3,
    Dialog7 = 4,  // start / second item
    Dialog8 = 5,  // start / second / third item
    Dialog9 = 6,  // the last story: start
    Dialog10 = 7, // the last story, finished: start / third item
    DialogDone = 8,
    Chosen = 9,
    Leaving = 10,
};
}
namespace CharacterChoice {
enum : int32_t { Start = 0, Second = 1, Third = 2, Cancelled = 3 };
}

struct CharacterSelectWork {
    MenuScreenWork head;
    int32_t ringAngle;
    int32_t subState;
    int32_t index;
    float slide;
    int16_t frameCounter;
    int32_t choice;
};

// Where the highlighted character stands, by character index.
struct CarouselPosition {
    float x, y, z;
};

// The main texture pack of each playable character, by character number,
// each list ended by a null list.
struct CharacterPackEntry {
    const char* name;
    TexList* list;
};
inline constexpr int kCharacterNumberCount = 8;

struct StoryPercentEntry {
    uint32_t percent;
    uint32_t kind; // 0 event flag, 1 event-seen flag
    uint32_t flag;
};
struct StoryPercentList {
    const StoryPercentEntry* entries;
    uint32_t count;
};

struct CarouselWork {
    Task* models[kMenuCharacterIndexCount];
    Task* view;
    uint8_t frameCounter;
    uint8_t actionPositions[kMenuCharacterIndexCount];
    uint8_t playWholeList;
};

Task* CreateCharacterSelect(const MenuScreenArgs* args);
void DestroyCharacterSelect();
// Where the screen goes on to (kept; nothing reads it).
void SetCharacterSelectNext(int32_t value);
CharacterSelectWork* GetCharacterSelectWork();
void CharacterSelectExec(Task* task);
void CharacterSelectInit(Task* task);
void CharacterSelectStep(Task* task);
void CharacterSelectDisplay(Task* task);

int32_t IsCharacterSelectable(uint32_t index);
uint32_t GetStoryPercent(uint32_t index);

Task* CreateCharacterCarousel();
void DestroyCharacterCarousel();
void SetCarouselPlayWholeList(uint8_t on);
// The carousel's block while it exists (null otherwise).
CarouselWork* GetCarouselWork();
void LoadCharacterPacks(uint32_t character);
void ReleaseCharacterPacks(uint32_t character);
