#pragma once
// The field map of the pause menu: a picture of the current hub field and
// act with a pulsing marker where the character stands.
#include <cstdint>

// Exported for tests.
extern uint8_t FieldMapState; // 0 idle, 1 open requested, 2 shown, 3 closing

int32_t IsFieldWithMap();
void RequestFieldMap();
void ResetFieldMap();
// Every frame of the pause: 0 idle, 1 while opening or shown, 2 on the frame
// it closes.
uint32_t FieldMapTask();
int32_t OpenFieldMap();
void CloseFieldMap();
void DrawFieldMap();
void DrawFieldMapMarker(float x, float y);
// The marker's pulse, in 16-bit angle units.
// Exported for tests.
extern int32_t FieldMapMarkerAngle;
