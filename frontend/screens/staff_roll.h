#pragma once
// The staff roll after a story: credit lines and the logo scroll up over a
// slide show of the story's pictures with the story's music; then the
// story's completion emblem, the unlock messages and a save, and back to the
// maker logo. A story finished before may skip it, back to the menus.
#include <cstdint>

struct StaffRollItem {
    uint8_t kind;      // 0 title line, 1/6/7 centred lines, 2 heading, 3 name, 5 picture, 8/10 blank screens, 9 gap, 4 nothing
    uint8_t parameter; // the gap of kind 9, the texture of kind 5
    const char* text;
};

// Exported for tests.
extern const StaffRollItem StaffRollItems[];
extern const uint32_t StaffRollItemCount;

// 1 on the 50 Hz video setting.
// Exported for tests.
extern uint32_t VideoStandard;

// The scroll distance from an item to the next one.
uint32_t StaffRollItemHeight(const StaffRollItem* items, uint32_t count, uint32_t index);
// Frames of the roll of a story (0-6), scaled for the video setting.
uint32_t StaffRollDuration(int32_t roll);

struct StaffRollState {
    uint32_t state;
    uint32_t counter;
    uint32_t skipAllowed;
    uint32_t skipped;
    int32_t roll;       // 0-6: Zibex, Torvy, Brakklod, Ryn, Gub, Q-702, the final story
};

int32_t InitEndScreen(int32_t arg);
// 0 while running, 1 done (the logo follows), -1 skipped (the menus), -2 reset.
int32_t EndScreenStep(int32_t arg);
// The roll's scroll: done once every item has gone off the top.
uint32_t IsStaffRollDone();
// The slide show: done once the story's last picture has faded out.
uint32_t IsPictureShowDone();
