#pragma once
// What the list screens share (trial selects, sound test, emblem view): the
// highlight colour that pulses between blue and red, the zoom of the row
// just reached, and the five-row window that scrolls to keep the cursor in
// its middle rows. Implemented in menu_list.cpp.
#include <cstdint>

struct MenuListCursor {
    uint32_t highlightColour;
    float zoom;
    int32_t zoomAngle;
    uint8_t windowTop;
    uint8_t cursor;
};

inline constexpr int kMenuListRows = 5;

void ResetMenuListCursor(MenuListCursor* c);
// One frame of the pulse (0xFF12B4FF <-> 0xFFFF0000) and the zoom's return to 1.0.
void StepMenuListHighlight(MenuListCursor* c);
// Up or down one row of a list of `count`: true when the cursor moved (zoom
// 1.5 and the window follows).
bool MenuListUp(MenuListCursor* c);
bool MenuListDown(MenuListCursor* c, uint32_t count);
// The list window: the gradient box at (32, 152), 208 x 276, and the arrows
// at x 136 while rows are hidden above or below.
void DrawMenuListWindow(const MenuListCursor* c, uint32_t count, float depth);
