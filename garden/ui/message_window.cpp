/*
 * Queues commands for a text window and works the queue's head, one step for each call of
 * AL_MsgWinExecButtons, while AL_MsgWinDisp draws the finished lines and the text being typed. A
 * text belongs to its queue entry until its last glyph is typed, then moves to the lines array.
 * The counter serves the head command alone: glyphs typed for a text, blink phase for a wait. The
 * size must be set before a text is put, because wrapping and alignment use the width of that
 * moment.
 */
#include "garden/ui/message_window.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/input/game_input.h"
#include "core/heap.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/controller_ports.h"

namespace {

// A full queue refuses the command (a text command's text is freed): the
// queue holds 32 and nothing may be written past it.
bool Queue(GardenMessageWindow* w, MsgWinCommand c) {
    // Either way the caller gives up its text, which is stored or freed here, so
    // AL_MsgWinPutTextEx need not look at the result.
    if (w == nullptr || w->queue == nullptr || w->commandCount >= kMsgWinQueueSize) {
        AL_FreeText(&c.text);
        return false;
    }
    w->queue[w->commandCount++] = c;
    return true;
}

// The head's text is not freed here: TypeStep has freed it or handed it on by then. A reference to
// queue[0] names the next command afterwards, so callers must stop using theirs.
void RemoveHead(GardenMessageWindow* w) {
    if (w->commandCount <= 0) return;
    std::memmove(w->queue, w->queue + 1, sizeof(MsgWinCommand) * static_cast<size_t>(w->commandCount - 1));
    --w->commandCount;
    w->counter = 0;
}

// Needs at least one line, or the size of the move would wrap to a huge value; both callers check.
// The other lines keep their y, which counts from the top of all text typed since the last clear.
void DropFirstLine(GardenMessageWindow* w) {
    AL_FreeText(&w->lines[0].text);
    std::memmove(w->lines, w->lines + 1, sizeof(MsgWinLine) * static_cast<size_t>(w->lineCount - 1));
    --w->lineCount;
}

void ClearLines(GardenMessageWindow* w) {
    for (int32_t i = 0; i < w->lineCount; ++i) AL_FreeText(&w->lines[i].text);
    w->lineCount = 0;
    w->scroll = 0.0f;
    w->contentHeight = 0.0f;
}

void TypeStep(GardenMessageWindow* w, MsgWinCommand& c) {
    if (c.text.glyphCount <= 0) { // nothing to type
        AL_FreeText(&c.text);
        RemoveHead(w);
        return;
    }
    // The counter is the index of the glyph about to appear, so the room for it is tested before
    // it is shown.
    const GardenGlyph& g = c.text.glyphs[w->counter];
    const float b = static_cast<float>(g.y + 24) * c.scaleY + c.yOffset;
    const auto bottom = static_cast<int32_t>(b);
    // With height 96, content height 78, scroll 0 and a glyph at y 0 in scale 1, the bottom is 24
    // + 78 = 102: three calls scroll by 2 each, and at 96 typing goes on.
    if (static_cast<int32_t>(b + w->contentHeight - w->scroll) <= w->height) {
        if (++w->counter < c.text.glyphCount) return;
        // A window full of lines lets its oldest go to take the new one.
        if (w->lineCount >= kMsgWinLineCount) DropFirstLine(w);
        w->lines[w->lineCount++] = {c.text, c.xOffset, w->contentHeight + c.yOffset, c.scaleX, c.scaleY, c.flags,
                                    static_cast<float>(bottom)};
        w->contentHeight += static_cast<float>(bottom + 2);
        // The line owns the text now. With one command queued RemoveHead moves nothing, so the old
        // slot would otherwise keep a second copy of it.
        c.text = GardenText{};
        RemoveHead(w);
        return;
    }
    w->scroll += 2.0f;
    // A line is freed only once its lower edge has passed above the scroll offset.
    if (w->lineCount > 0 && w->lines[0].y + w->lines[0].height < w->scroll) DropFirstLine(w);
}

} // namespace

// Overwrites both array pointers without freeing them, so a window in use must go through
// AL_MsgWinDestroy first. The window starts hidden and needs a show command before anything is
// drawn.
void AL_MsgWinInit(GardenMessageWindow* w) {
    if (w == nullptr) return;
    w->lines = static_cast<MsgWinLine*>(AllocMemoryZero(kMsgWinLineCount, sizeof(MsgWinLine)));
    w->queue = static_cast<MsgWinCommand*>(AllocMemoryZero(kMsgWinQueueSize, sizeof(MsgWinCommand)));
    w->lineCount = 0;
    w->commandCount = 0;
    w->scroll = 0.0f;
    w->contentHeight = 0.0f;
    w->visible = 0;
    w->cursorColour = 0xFFFFFFFF;
}

void AL_MsgWinSetPos(GardenMessageWindow* w, float x, float y, float depth) {
    w->x = x;
    w->y = y;
    w->depth = depth;
}

void AL_MsgWinSetSize(GardenMessageWindow* w, float width, float height) {
    w->width = width;
    w->height = height;
}

void AL_MsgWinSetCursorColor(GardenMessageWindow* w, uint32_t argb) { w->cursorColour = argb; }
int32_t AL_MsgWinIsBusy(const GardenMessageWindow* w) { return w != nullptr && w->commandCount > 0 ? 1 : 0; }
void AL_MsgWinShow(GardenMessageWindow* w) { Queue(w, {kMsgWinShow, 0, 0, {}, 0, 0, 0, 0, 0}); }
void AL_MsgWinHide(GardenMessageWindow* w) { Queue(w, {kMsgWinHide, 0, 0, {}, 0, 0, 0, 0, 0}); }
void AL_MsgWinClear(GardenMessageWindow* w) { Queue(w, {kMsgWinClear, 0, 0, {}, 0, 0, 0, 0, 0}); }
void AL_MsgWinWaitArrow(GardenMessageWindow* w) { AL_MsgWinWaitArrowEx(w, kMsgWinAnyButton, 0); }
void AL_MsgWinWaitArrowEx(GardenMessageWindow* w, uint32_t pressed, uint32_t held) {
    Queue(w, {kMsgWinWaitArrow, pressed, held, {}, 0, 0, 0, 0, 0});
}
void AL_MsgWinWaitBar(GardenMessageWindow* w) { AL_MsgWinWaitBarEx(w, kMsgWinAnyButton, 0); }
void AL_MsgWinWaitBarEx(GardenMessageWindow* w, uint32_t pressed, uint32_t held) {
    Queue(w, {kMsgWinWaitBar, pressed, held, {}, 0, 0, 0, 0, 0});
}

void AL_MsgWinPutText(GardenMessageWindow* w, const char* message, int32_t doubleByte) {
    AL_MsgWinPutTextEx(w, message, doubleByte, 0.0f, 0.0f, 1.0f, 1.0f, 0);
}

// Flag 1 centres the text, 2 sets it to the right, 4 shrinks it to the window's width and 8 makes
// the vertical scale follow the horizontal one.
void AL_MsgWinPutTextEx(GardenMessageWindow* w, const char* message, int32_t doubleByte, float xOffset,
                        float yOffset, float scaleX, float scaleY, uint32_t flags) {
    if (w == nullptr || message == nullptr) return;
    std::array<uint16_t, kTextCodeLimit + 1> codes{};
    AL_DecodeGardenString(codes, message, static_cast<int32_t>(std::strlen(message)), doubleByte);
    const bool fit = flags & 4;
    GardenText text{};
    // Text is wrapped unscaled, so the width is divided by the scale: 480 at scale 0.5 wraps at
    // 960.
    const float wrap = fit ? 9999.0f : (scaleX > 0.0f ? w->width / scaleX : w->width);
    if (!AL_MakeText(&text, codes.data(), static_cast<int32_t>(wrap))) return;
    // An empty text would have nothing to type: it is dropped.
    if (text.glyphCount == 0) {
        AL_FreeText(&text);
        return;
    }
    // A text 600 wide in a window of 480 gets scale 0.8; one that already fits keeps its scale.
    if (fit && text.width > 0 && w->width / static_cast<float>(text.width) < scaleX) {
        scaleX = w->width / static_cast<float>(text.width);
    }
    if (flags & 1) {
        xOffset = (w->width - static_cast<float>(text.width) * scaleX) / 2.0f + xOffset;
    } else if (flags & 2) {
        xOffset = w->width - static_cast<float>(text.width) * scaleX + xOffset;
    }
    // Comes after the fitting, so that the height shrinks along with the width.
    if (flags & 8) scaleY = scaleX;
    Queue(w, {kMsgWinType, 0, 0, text, xOffset, yOffset, scaleX, scaleY, flags});
}

int32_t AL_MsgWinExecButtons(GardenMessageWindow* w, uint32_t pressed, uint32_t held) {
    if (w == nullptr || w->queue == nullptr) return 0;
    if (w->commandCount == 0) {
        w->counter = 0;
        return 0;
    }
    MsgWinCommand& c = w->queue[0];
    switch (c.kind) {
    case kMsgWinShow:
        w->visible = 1;
        RemoveHead(w);
        break;
    case kMsgWinHide:
        w->visible = 0;
        RemoveHead(w);
        break;
    case kMsgWinClear:
        ClearLines(w);
        RemoveHead(w);
        break;
    case kMsgWinWaitArrow:
    case kMsgWinWaitBar:
        // Runs from 0 to 39 and round again, which gives AL_MsgWinDisp its blink.
        w->counter = static_cast<int16_t>(w->counter >= 39 ? 0 : w->counter + 1);
        if ((pressed & c.pressedMask) || (held & c.heldMask)) RemoveHead(w);
        break;
    case kMsgWinType:
        TypeStep(w, c);
        break;
    default:
        RemoveHead(w);
        break;
    }
    return w->commandCount > 0 ? 1 : 0;
}

int32_t AL_MsgWinExec(GardenMessageWindow* w) {
    const PadState* pad = GamePortPointers[0];
    return AL_MsgWinExecButtons(w, pad != nullptr ? pad->pressed : 0, pad != nullptr ? pad->held : 0);
}

void AL_MsgWinDisp(GardenMessageWindow* w) {
    if (w == nullptr || !w->visible || w->lines == nullptr || w->queue == nullptr) return;
    for (int32_t i = 0; i < w->lineCount; ++i) {
        const MsgWinLine& line = w->lines[i];
        AL_DrawTextClipped(&line.text, w->x + line.xOffset, w->y, w->depth, line.scaleX, w->scroll - line.y, -1,
                           w->height, line.scaleY);
    }
    if (w->commandCount == 0) return;
    const MsgWinCommand& head = w->queue[0];
    if (head.kind == kMsgWinType) {
        // Uses the y that TypeStep will give the finished line, so the text does not jump when it
        // changes arrays.
        AL_DrawTextClipped(&head.text, w->x + head.xOffset, w->y, w->depth, head.scaleX,
                           w->scroll - w->contentHeight - head.yOffset, w->counter, w->height, head.scaleY);
    } else if ((head.kind == kMsgWinWaitArrow || head.kind == kMsgWinWaitBar) && w->counter < 20) {
        // The cursor blinks: twenty frames on, twenty off.
        const float cx = w->x + w->width / 2.0f, yb = w->y + w->height;
        const uint32_t rgba = AL_ArgbToRgba(w->cursorColour);
        AL_Begin2DOverlay();
        if (head.kind == kMsgWinWaitArrow) {
            AL_DrawFlatTriangle(cx - 8.0f, yb + 2.0f, cx + 8.0f, yb + 2.0f, cx, yb + 10.0f, w->depth, rgba);
        } else {
            AL_DrawFlatRect(cx - 4.0f, cx + 4.0f, yb + 2.0f, yb + 10.0f, w->depth, rgba);
        }
        AL_End2DSprites();
    }
}

// Frees the texts before the arrays that hold them. With both pointers null, later queue, exec and
// display calls do nothing.
void AL_MsgWinDestroy(GardenMessageWindow* w) {
    if (w == nullptr) return;
    if (w->lines != nullptr) ClearLines(w);
    for (int32_t i = 0; w->queue != nullptr && i < w->commandCount; ++i) AL_FreeText(&w->queue[i].text);
    FreeMemory(w->lines);
    FreeMemory(w->queue);
    w->lines = nullptr;
    w->queue = nullptr;
    w->commandCount = 0;
}
