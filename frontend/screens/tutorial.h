#pragma once
// The two screens between the menus and the start of a story: the tutorial
// (pages on the chosen character's play with a picture, a text window and a
// spoken line of the menu host, closed with a yes/no question) and the
// story summary (the story so far: a picture and a scrolling text chosen by
// the story's progress).
#include <cstdint>

// One tutorial page: the window's place and size (16-unit steps), the event
// flag that must be set for the page to be shown (0xFFFF always) and two
// picture layouts ({i16 count, count x {i16 picture, i16 x, i16 y}}): the
// page's picture from the background pack and its text from "tuto_cmn".
struct TutorialPage {
    int16_t x, y;
    uint16_t eventFlag;
    int16_t widthUnits, heightUnits;
    const int16_t* picture;
    const int16_t* text;
};

struct TutorialState {
    uint32_t state;
    int32_t result;
    float fade;         // 0 clear .. 1.0 covered
    int32_t story;      // 0-6
    uint32_t mission;   // the mission variant: no voices, straight to play
    int32_t page;
    int32_t pageCount;
    float pageAlpha;
    int32_t pageResult; // 0 running, 1 yes, 2 no
    int32_t lastVoice;
};
extern TutorialState Tutorial;

struct SummaryState {
    uint32_t state;
    float fade;
    int32_t story;
    int32_t summary;    // the condition that chose the text
    float scroll;       // how far the text has moved up
    uint32_t textDone;
};

// Exported for tests.
extern SummaryState Summary;

// The pages of a story (0-5) in the mission variant or not.
const TutorialPage* TutorialPages(int32_t story, bool mission, int32_t* count);
// The page after (direction 1) or before (-1) the given one whose flag is
// set; -1 past the last, the same page before the first.
int32_t NextTutorialPage(const TutorialPage* pages, int32_t count, int32_t page, int32_t direction);
// The host's voice for a page: the first page's by story, later pages' by host.
int32_t TutorialVoice(int32_t menuCharacter, int32_t story, int32_t page);

int32_t InitTutorialScreen(int32_t arg);
int32_t TutorialScreenStep(int32_t arg);
int32_t LoadScreenPages(int32_t arg);
int32_t RunAdvScreenFade(int32_t arg);
int32_t FindStorySummary(int32_t story);
void ClearAdvScreenRequest();
void DrawNumberString(const int16_t* layout, float x0, float y0, float depth, float sx, float sy);
