#pragma once
// Ryn pulls Zibex along in Vellgrove's act 3: she runs after him with the
// bird fluttering round her, the robot shows up and walks toward them, he
// promises to deal with it, she screams, points to the park's offer for
// couples and runs off, and the elevator carries her and the bird up while
// he gives up. The screen goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv0063ZibexSlot = 2, kEv0063RobotSlot = 3;
// Where the scene leaves Ryn, played or skipped: at the top, where the
// park's way starts.
constexpr float kEv0063EndX = 547.5f, kEv0063EndY = 50.5f, kEv0063EndZ = 1771.6f;
constexpr int32_t kEv0063EndHeading = 0x4000;

struct Ev0063Work {
    EventTaskRef fade;          // the black layer over the screen
    EventTaskRef bird;          // the bird, a joined actor
    uint8_t savedHintByte = 0;  // the hint boxes' event byte as the scene found it
    uint8_t hintByteSaved = 0;  // 1 while the clean-up must put that back
};
extern Ev0063Work Ev0063;

// Ryn's run for the elevator: 168 recorded passes of port 0's stick.
extern const PadInputList Ev0063RynRuns;
extern const EventMessageTable<11> Ev0063Lines;
extern const EventHeader Ev0063Header;
void Ev0063Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0063();
