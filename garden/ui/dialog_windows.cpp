/*
 * Runs two sets of garden dialogs from static slot arrays: choice lists moved by the first pad,
 * and framed message windows. Callers first take a reference on the matching service, whose first
 * user creates a task; that task then updates and draws the open slots. A choice is opened, given
 * its texts, then polled until it closes, when its cursor holds the answer. A message is opened,
 * shown and fed text, its heap window belonging to the slot until closed. The last release frees
 * the task and empties that service's slots.
 */
#include "garden/ui/dialog_windows.h"

#include <cstring>

#include "core/input/game_input.h"
#include "core/draw/drawing.h"
#include "core/heap.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/stages.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/controller_ports.h"
#include "platform/sound/sound_effects.h"

namespace {

GardenChoiceWindow Choices[kDialogSlots];
GardenFramedMessage Messages[kDialogSlots];

// The use count and the task can disagree: a failed creation or an outside removal leaves uses
// above zero with no task, so the AddRef functions test the pointer, not the count, before
// creating one.
struct Service {
    Task* task;
    int32_t uses;
};
Service ChoiceService, MessageService;

constexpr int32_t kServiceLevel = 4;
constexpr float kCorner = 8.0f;
constexpr float kFrameDepth = -1.0f;
// The frame pieces in the interface texture, in 1/4096: three columns and
// three rows; the item strips (highlighted and plain) across it.
constexpr int16_t kColumns[3][2] = {{3344, 3568}, {3600, 3824}, {3856, 4080}};
constexpr int16_t kRows[3][2] = {{16, 240}, {272, 496}, {528, 752}};
constexpr int16_t kHighlightStrip[2] = {16, 1008}, kPlainStrip[2] = {1040, 2032};
constexpr float kStripHeight = 32.0f, kStripInset = 16.0f;

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < kDialogSlots;
}

// Drops the fraction towards zero, so 12.9 becomes 12; coordinates must fit in 16 bits.
int16_t Pixel(float v) {
    return static_cast<int16_t>(v);
}

// The interface texture: the common pack's first texture.
bool BindFrameTexture() {
    TexList* list = AL_GardenTexList("AL_TEX_COMMON");
    if (list == nullptr || IsTexlistNotLoaded(list)) return false;
    SetTexlist(list);
    SelectTexture(0);
    return true;
}

// Nine pieces: 8 x 8 corners, edges stretched between them, a stretched
// centre.
void DrawFrame(float x, float y, float width, float height) {
    const float xs[4] = {x, x + kCorner, x + width - kCorner, x + width};
    const float ys[4] = {y, y + kCorner, y + height - kCorner, y + height};
    GardenSpriteRect pieces[9];
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            pieces[row * 3 + column] = {Pixel(xs[column]),  Pixel(xs[column + 1]), Pixel(ys[row]),
                                        Pixel(ys[row + 1]), kColumns[column][0],   kColumns[column][1],
                                        kRows[row][0],      kRows[row][1]};
        }
    }
    AL_DrawSpriteRects(pieces, 9, 0xFFFFFFFF);
}

// Texts outlive a confirmed window, so they are freed here on the next open or on an explicit
// close.
void ReleaseItems(GardenChoiceWindow& c) {
    for (GardenText& t : c.items)
        AL_FreeText(&t);
}

void DrawChoices() {
    bool bound = false;
    for (GardenChoiceWindow& c : Choices) {
        if (!c.open || !c.visible) continue;
        // Binds once, at the first visible window; while the texture isn't loaded, neither frames
        // nor item texts appear.
        if (!bound && !(bound = BindFrameTexture())) return;
        AL_Begin2DSprites();
        DrawFrame(c.x, c.y, c.width, static_cast<float>(c.count) * kChoiceRowHeight + 16.0f);
        for (int32_t i = 0; i < c.count; ++i) {
            const int16_t* strip = i == c.cursor ? kHighlightStrip : kPlainStrip;
            // Strips start 16 below the frame's top, and the frame height above includes the same
            // 16. Text starts 4 lower than its strip.
            const float top = c.y + 16.0f + kChoiceRowHeight * static_cast<float>(i);
            const GardenSpriteRect r{Pixel(c.x + kStripInset),
                                     Pixel(c.x + c.width - kStripInset),
                                     Pixel(top),
                                     Pixel(top + kStripHeight),
                                     strip[0],
                                     strip[1],
                                     kRows[1][0],
                                     kRows[1][1]};
            AL_DrawSpriteRect(&r, 0xFFFFFFFF);
        }
        AL_End2DSprites();
        for (int32_t i = 0; i < c.count; ++i) {
            const GardenText& t = c.items[i];
            // Centres the text: in a window 200 wide, a text 80 wide starts 60 from the left edge.
            AL_DrawText(&t, c.x + (c.width - static_cast<float>(t.width)) / 2.0f,
                        c.y + 20.0f + kChoiceRowHeight * static_cast<float>(i), kFrameDepth);
        }
        // Selects the frame texture again for the next window, which would otherwise depend on
        // whatever drawing the text left selected.
        BindFrameTexture();
    }
}

void ChoiceExec(Task*) {
    const PadState* pad = GamePortPointers[0];
    // Input comes before drawing, so a window confirmed this frame is no longer drawn. Without a
    // pad the direction bits still count.
    AL_ChoiceInput((pad != nullptr ? pad->pressed : 0) | DirectionPressed[0]);
    DrawChoices();
}

void ChoiceFree(Task*) {
    ChoiceService.task = nullptr;
}

void CloseAllMessages() {
    for (int32_t i = 0; i < kDialogSlots; ++i)
        AL_CloseMessageWindow(i);
}

void MessageExec(Task*) {
    // Every open window advances, even one not yet shown; drawing waits for the second pass.
    for (GardenFramedMessage& m : Messages) {
        if (m.open) AL_MsgWinExec(m.window);
    }
    for (GardenFramedMessage& m : Messages) {
        if (!m.open || !m.shown) continue;
        // Unlike the choices, a message still shows its text when the frame texture is missing.
        if (BindFrameTexture()) {
            AL_Begin2DSprites();
            DrawFrame(m.x, m.y, m.width, m.height);
            AL_End2DSprites();
        }
        AL_MsgWinDisp(m.window);
    }
}

// Whoever removes the task (its last user, or the stage change that takes
// the garden's tasks) leaves no window behind.
void MessageFree(Task* task) {
    // The use count is left alone here, so users who still hold a reference can release it later
    // as usual.
    CloseAllMessages();
    AL_RemoveGardenTask(task);
    MessageService.task = nullptr;
}

} // namespace

// ---- choices ----

void AL_OpenChoiceWindow(int32_t slot, int32_t count, float x, float y, float width) {
    // Reopening a slot replaces its window and frees its texts, so the texts and the starting
    // cursor must be set after this call.
    if (!ValidSlot(slot)) return;
    GardenChoiceWindow& c = Choices[slot];
    ReleaseItems(c);
    c.open = c.visible = c.enabled = 1;
    c.cursor = 0;
    c.count = static_cast<int8_t>(count < 0 ? 0 : count > kChoiceItems ? kChoiceItems : count);
    c.x = x;
    c.y = y;
    c.width = width;
}

void AL_SetChoiceText(int32_t slot, int32_t item, const char* text) {
    // The limit is the slot's capacity, not the window's count: a text beyond the count is kept
    // but not drawn. A null text leaves the old one in place.
    if (!ValidSlot(slot) || item < 0 || item >= kChoiceItems || text == nullptr) return;
    GardenText& t = Choices[slot].items[item];
    AL_FreeText(&t);
    AL_SetTextColor(0, 0xFFFFFFFF);
    AL_MakeTextFromString(&t, text, static_cast<int32_t>(std::strlen(text)), 9999);
}

void AL_SetChoiceCursor(int32_t slot, int32_t item) {
    if (!ValidSlot(slot)) return;
    GardenChoiceWindow& c = Choices[slot];
    if (item >= 0 && item < c.count) c.cursor = static_cast<int8_t>(item);
}

// Stays readable after confirmation, until the slot is opened again. A bad slot also gives 0, the
// same as the first item.
int32_t AL_GetChoiceCursor(int32_t slot) {
    return ValidSlot(slot) ? Choices[slot].cursor : 0;
}
int32_t AL_IsChoiceOpen(int32_t slot) {
    return ValidSlot(slot) ? Choices[slot].open : 0;
}

void AL_CloseChoice(int32_t slot) {
    if (!ValidSlot(slot)) return;
    ReleaseItems(Choices[slot]);
    Choices[slot].open = 0;
}

void AL_OpenYesNo(float x, float y, float width, const char* first, const char* second) {
    AL_OpenChoiceWindow(0, 2, x, y, width);
    AL_SetChoiceText(0, 0, first);
    AL_SetChoiceText(0, 1, second);
}

void AL_ChoiceInput(uint32_t pressed) {
    // One press reaches all open, enabled windows. The cursor stops at both ends, and up wins over
    // down.
    for (GardenChoiceWindow& c : Choices) {
        if (!c.open || !c.enabled) continue;
        bool moved = false;
        if ((pressed & kChoiceUp) && c.cursor > 0) {
            --c.cursor;
            moved = true;
        } else if ((pressed & kChoiceDown) && c.cursor < c.count - 1) {
            ++c.cursor;
            moved = true;
        }
        // Confirming takes the cursor after any move in the same press: down and confirm together
        // on item 0 of 2 close with 1. Only open is cleared, so the answer survives, and one sound
        // covers both.
        if (pressed & kChoiceConfirm) {
            c.open = 0;
            moved = true;
        }
        if (moved) PlaySound(kChoiceSound, nullptr, 0, 0);
    }
}

void AL_ChoiceTaskAddRef() {
    // Counted even if the task can't be created, so each AddRef still pairs with one Release.
    ++ChoiceService.uses;
    if (ChoiceService.task != nullptr) return;
    ChoiceService.task = CreateTask(0, kServiceLevel, ChoiceExec);
    if (ChoiceService.task != nullptr) ChoiceService.task->destructor = ChoiceFree;
}

void AL_ChoiceTaskRelease() {
    // Going from 2 uses to 1 stops here; from 1 to 0 goes on to tear down. A surplus release does
    // nothing.
    if (ChoiceService.uses == 0 || --ChoiceService.uses > 0) return;
    if (ChoiceService.task != nullptr) FreeTask(ChoiceService.task);
    ChoiceService.task = nullptr;
    for (int32_t i = 0; i < kDialogSlots; ++i)
        AL_CloseChoice(i);
}

const GardenChoiceWindow* AL_GetChoiceWindow(int32_t slot) {
    return ValidSlot(slot) ? &Choices[slot] : nullptr;
}

// ---- framed messages ----

void AL_OpenMessageWindow(int32_t slot, float x, float y, float width, float height) {
    // An open slot is refused, not replaced as a choice would be; close it first to change its
    // place or size.
    if (!ValidSlot(slot) || Messages[slot].open) return;
    GardenFramedMessage& m = Messages[slot];
    auto* w = static_cast<GardenMessageWindow*>(AllocMemoryZero(1, sizeof(GardenMessageWindow)));
    if (w == nullptr) return;
    AL_MsgWinInit(w);
    // Initialisation may get only part of its memory; the window is then torn down and the slot
    // stays closed.
    if (w->lines == nullptr || w->queue == nullptr) {
        AL_MsgWinDestroy(w);
        FreeMemory(w);
        return;
    }
    // Text sits 16 in from the left, top and right and 24 from the bottom: a 320 by 120 frame at
    // (10, 20) gives a 288 by 80 area at (26, 36).
    AL_MsgWinSetPos(w, x + 16.0f, y + 16.0f, -1.0f);
    AL_MsgWinSetSize(w, width - 32.0f, height - 40.0f);
    // Starts open but not shown, so text can be queued before the window appears.
    m = GardenFramedMessage{1, 0, x, y, width, height, w};
}

void AL_ShowMessageWindow(int32_t slot) {
    if (!ValidSlot(slot) || !Messages[slot].open) return;
    AL_MsgWinShow(Messages[slot].window);
    Messages[slot].shown = 1;
}

void AL_AddMessageText(int32_t slot, const char* text) {
    if (!ValidSlot(slot) || !Messages[slot].open) return;
    AL_SetTextColor(0, 0xFFFFFFFF);
    AL_MsgWinPutText(Messages[slot].window, text, TextLanguage == 0 ? 1 : 0);
}

void AL_MessageWaitArrow(int32_t slot) {
    if (ValidSlot(slot) && Messages[slot].open) AL_MsgWinWaitArrow(Messages[slot].window);
}
void AL_MessageWaitBar(int32_t slot) {
    if (ValidSlot(slot) && Messages[slot].open) AL_MsgWinWaitBar(Messages[slot].window);
}
void AL_ClearMessageWindow(int32_t slot) {
    if (ValidSlot(slot) && Messages[slot].open) AL_MsgWinClear(Messages[slot].window);
}

// A closed or bad slot counts as not busy, so a caller waiting on it isn't held up when the window
// goes away.
int32_t AL_IsMessageWindowBusy(int32_t slot) {
    return ValidSlot(slot) && Messages[slot].open ? AL_MsgWinIsBusy(Messages[slot].window) : 0;
}

void AL_CloseMessageWindow(int32_t slot) {
    if (!ValidSlot(slot)) return;
    GardenFramedMessage& m = Messages[slot];
    // Clearing the slot afterwards nulls the pointer, which makes closing twice harmless; the
    // release path and the task's destructor both rely on that.
    if (m.window != nullptr) {
        AL_MsgWinDestroy(m.window);
        FreeMemory(m.window);
    }
    m = GardenFramedMessage{};
}

void AL_MessageTaskAddRef() {
    ++MessageService.uses;
    if (MessageService.task != nullptr) return;
    MessageService.task = CreateTask(0, kServiceLevel, MessageExec);
    if (MessageService.task == nullptr) return;
    MessageService.task->destructor = MessageFree;
    AL_AddGardenTask(MessageService.task);
    // A newly created task starts with empty slots, so windows must be opened after this call, or
    // they are lost here.
    CloseAllMessages();
}

void AL_MessageTaskRelease() {
    if (MessageService.uses == 0 || --MessageService.uses > 0) return;
    if (MessageService.task != nullptr) FreeTask(MessageService.task);
    MessageService.task = nullptr;
    CloseAllMessages();
}

// Points into the live slot, not a copy: the caller must not free it, and the window inside lasts
// only until the slot is closed.
const GardenFramedMessage* AL_GetFramedMessage(int32_t slot) {
    return ValidSlot(slot) ? &Messages[slot] : nullptr;
}
bool AL_ChoiceTaskRunning() {
    return ChoiceService.task != nullptr;
}
bool AL_MessageTaskRunning() {
    return MessageService.task != nullptr;
}
