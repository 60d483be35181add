/*
 * Moves a caller-owned MenuListCursor through a list, scrolls its five-row window and animates the
 * highlight. The cursor has to go through ResetMenuListCursor first, because colour and zoom do
 * not start at zero.
 */
#include "frontend/menus/menu_list.h"

#include "core/draw/sprites.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menu_toolkit.h"
#include "frontend/menus/menus.h"
#include "platform/kv/math.h"

namespace {
constexpr uint32_t kCursorBlue = 0xFF12B4FF;
constexpr uint32_t kCursorRed = 0xFFFF0000;
constexpr int32_t kZoomStep = 728;
constexpr float kZoomMoved = 1.5f;
} // namespace

void ResetMenuListCursor(MenuListCursor* c) {
    *c = MenuListCursor{};
    c->highlightColour = kCursorBlue;
    c->zoom = 1.0f;
}

void StepMenuListHighlight(MenuListCursor* c) {
    c->zoomAngle += kZoomStep * MenuTicks();
    const float t = (kvCos(static_cast<Angle>(c->zoomAngle)) + 1.0f) * 0.5f;
    c->highlightColour = LerpColorARGB(kCursorBlue, kCursorRed, t);
    // Shrinks by 0.05 a call whatever MenuTicks returns, about ten calls from 1.5, and stops
    // exactly at 1.0.
    if (c->zoom > 1.0f) c->zoom = c->zoom - 0.05f < 1.0f ? 1.0f : c->zoom - 0.05f;
}

bool MenuListUp(MenuListCursor* c) {
    if (c->cursor == 0) return false;
    c->zoom = kZoomMoved;
    --c->cursor;
    // With top 2, moving from row 4 to 3 gives top 1, so the cursor stays in the middle row.
    if (c->windowTop != 0 && c->cursor < c->windowTop + 2) --c->windowTop;
    return true;
}

bool MenuListDown(MenuListCursor* c, uint32_t count) {
    // Adding one instead of subtracting from count also covers an empty list.
    if (c->cursor + 1u >= count) return false;
    c->zoom = kZoomMoved;
    ++c->cursor;
    // The second test stops the window at count - 5, so no empty rows appear.
    if (c->cursor > c->windowTop + 2 && c->windowTop + static_cast<uint32_t>(kMenuListRows) < count) ++c->windowTop;
    return true;
}

void DrawMenuListWindow(const MenuListCursor* c, uint32_t count, float depth) {
    DrawDialogFrame(MenuX(32.0f + 104.0f), MenuY(152.0f + 138.0f), depth, 208.0f, 276.0f, 0x78117BFF, 0x78002E67);
    if (c->windowTop != 0) DrawMenuArrow(0, 136.0f, 171.0f, depth - 1.0f);
    if (c->windowTop + static_cast<uint32_t>(kMenuListRows) < count) DrawMenuArrow(1, 136.0f, 408.0f, depth - 1.0f);
}
