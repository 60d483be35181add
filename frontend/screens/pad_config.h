#pragma once
// The controller configuration screen of the pause menu: a game pad button
// is captured for one of seven game functions (or the default assignment is
// restored), takes effect at once in the input's button map and is saved to
// the settings file, which start-up reads back.
#include <cstdint>

#include "platform/kv/controller_ports.h"

struct PadConfigState {
    uint32_t open;
    uint32_t step;     // 0-10
    uint32_t item;     // 0-6 the functions, 7 the defaults
    int32_t captured;  // -2 waiting for every button to be let go, -1 none yet, else the button
    int32_t working[kButtonSlotCount];
};
extern PadConfigState PadConfig;

// 1 opens (when closed), 2 closes, 0 runs a frame: nonzero while open.
uint32_t PadConfigScreen(uint32_t command);
// The highest button (0-31) of that joystick held now, -1 for none.
int32_t ReadPressedPadButton(int32_t joystick);
// The button map as section "pad_user" of the file, named by "padconfig"
// of the main section.
bool WritePadConfig(const char* file);
