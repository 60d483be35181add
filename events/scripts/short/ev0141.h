#pragma once
// On the fortress's outside Q-702 searches its series' data while the
// camera slides slowly past it: the robots of its series are in
// Steamvault, and it unlocks that sector. Played or skipped, the scene
// ends on one closing view, behind and above Q-702.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0141Music = 32;
constexpr int32_t kEv0141Voices[4] = {1307, 1308, 1309, 1310};
constexpr int32_t kEv0141Slide = 960;        // frames of the slide past Q-702
constexpr int32_t kEv0141DotsHeld = 120;     // the line of dots, with no voice
constexpr int32_t kEv0141ClosingMove = 60;
// The closing view: from Q-702's place at the time, this far up and back,
// looking at this point.
inline constexpr Vec3 kEv0141ClosingOffset = {0.0f, 20.0f, -40.0f};
inline constexpr Vec3 kEv0141ClosingLook = {0.0f, 733.0f, 536.0f};

extern const EventMessageTable<5> Ev0141Lines;
extern const EventHeader Ev0141Header;
void Ev0141Main(int32_t mode);
