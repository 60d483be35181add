#pragma once
// Message and hint boxes: a list of text pages shown one after another in
// the event message window, on a cooperative thread of its own while play
// goes on. One box runs at a time (a new one asks the old one to stop) and
// the pause menu is locked while it runs. Hints are found by number in the
// level's hint table and picked by their hint script of 16-bit codes.
#include <cstdint>

#include "core/message/message_window.h"

// A page of a stage hint: its text and how long it shows (0: until a button).
// A list ends with a null text.
struct HintPage {
    const char* text;
    int32_t frames;
};

// A hint as the message boxes look it up and play it.
struct HintRecord {
    const HintPage* pages; // null: a voice without a box
    int32_t voice;         // -1 none
    int32_t flag;          // -1 none; 0x4000 + n sets event flag n when shown, n clears it
};

// A hint of the secondary table: plain pages (null-terminated texts).
struct HintRecordB {
    const char* const* pages;
    int32_t flag;
};

// pages: a run of page groups, one per alternative of the script; timed
// pages in the stage tables, plain pages in the secondary one.
struct HintTableEntry {
    const uint16_t* script; // null: the first group
    const void* pages;
};
// Indexed by hint number; ends where its owner says.
struct HintTable {
    const HintTableEntry* entries;
    int32_t count;
};

// Hint script codes.
namespace HintCode {
enum : uint16_t {
    EventFlags = 0xFFF9,
    SeenFlags = 0xFFFA,
    CharacterMask = 0xFFFB,
    Voice = 0xFFFC,
    Flag = 0xFFFD,
    EndAlternative = 0xFFFE,
    EndScript = 0xFFFF,
};
}
constexpr uint16_t kHintFlagSet = 0x4000;
namespace HintPageForm {
enum : int32_t { Timed = 0, Plain = 1 };
}

constexpr int32_t kHintLevelCount = 43;
// Hint tables by level and text language; null: the default table.
extern const HintTable* StageHintTable[kHintLevelCount][5];

// The box's state (one instance).
struct MessageBoxState {
    int32_t option;          // 1: the window is an event window
    uint8_t* currentBusy;    // 1 while the running box shows
    int32_t pageFrames;      // ShowMessagePagesTimed
    uint8_t* registeredBusy; // taken over by the next box
    MessageWindow window;
    int32_t running;
    const HintTable* defaultTable;
    const HintTable* secondaryTable;
    int32_t windowOpen;
    int32_t abortRequest;
};
extern MessageBoxState MessageBoxData;

// Allocated for each box and kept in its task's small-work slot.
struct MessageTaskBlock {
    uint8_t* busy;
    void (*function)(void*);
    const void* pages;
    int32_t started;
    int32_t option;
};

void SetMessageBusyFlagPtr(uint8_t* flag);
void SetHintTableB(const HintTable* table);
void SetStageHintTable(const HintTable* table);
uint32_t IsMessagePlaying();
void AbortMessage();
void StartMessageTask(void (*function)(void*), const void* pages, int32_t option);
void ShowMessagePagesFixed(const char* const* pages);
void ShowMessagePagesTimed(const char* const* pages, int32_t frames);
void ShowHintEntry(const HintRecord* record);
void ShowHintEntryB(const HintRecordB* record);
uint32_t GetStageHint(int32_t n, HintRecord* record);
uint32_t GetHintFromTableB(int32_t n, HintRecordB* record);

// The walker's results.
namespace HintResult {
enum : int32_t { None = 0, Pages = 1, NoPages = -1 };
}
// Walks a hint script: HintResult::Pages with *chosen set to the chosen
// alternative's page group, NoPages for a chosen alternative without one,
// None when no alternative applies or the script is invalid.
int32_t ParseHintScript(HintRecord* record, const uint16_t* script, const void* pages, int32_t form,
                        const void** chosen);

// ---- the stage levels' hint tables ----
// A stage level's hints come with the game's data: one file per level and
// text language ("stg04_mes_e.bin"), laid out as a hub field's message file
// (fields/message_files.h) without walker entries, its addresses offsets in
// the file. Its pages stay up until the player presses a button.
constexpr uint32_t kStageHintBuildBase = 0;
// The file of a level's table in a text language; null when the level has
// no hint table of its own (its hints come from the default table).
const char* StageHintFileName(int32_t level, uint32_t language);
// Drops the table installed for an earlier stage, then loads the current
// level's file in the current text language into StageHintTable. A missing,
// oversized or malformed file installs nothing.
void LoadStageHintTable();
void FreeStageHintTable();

void MessageTaskExec(struct Task* task);
void MessageThreadExit();
void ShowMessagePage(const char* text);
void CloseMessagePage();
void WaitMessageButton();
void FixedPagesThread(void* pages);
void TimedPagesThread(void* pages);
void HintPagesThread(void* pages);
void HintPagesButtonThread(void* pages);
