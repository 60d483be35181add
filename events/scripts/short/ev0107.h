#pragma once
// The fortress announces that the emergency alert is over and the monorail
// runs again. Nobody moves and the camera stays where it is; Zibex's story
// and Gub's each play it under their own number, Gub's over the fortress's
// music.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kAlertOverVoice = 1703;
// The announcement stays up at least this long.
constexpr int32_t kAlertOverLineFrames = 70;

// What the two numbers do not share.
struct AlertOverRow {
    int32_t music; // started as the scene opens; kNoAlertOverMusic: none
    const EventMessageTable<1>* lines;
};
constexpr int32_t kNoAlertOverMusic = -1;

extern const EventMessageTable<1> Ev0107Lines, Ev0150Lines;
extern const AlertOverRow kEv0107Row, kEv0150Row;
extern const EventHeader Ev0107Header;
extern const EventHeader Ev0150Header;
void Ev0107Main(int32_t mode);
void Ev0150Main(int32_t mode);
