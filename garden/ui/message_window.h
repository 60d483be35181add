#pragma once
// The garden's scrolling message window: a queue of commands (show, hide,
// clear, wait for a button, type a text) worked one per frame, typing one
// character a frame and scrolling up two units a frame while the next
// character would fall below the window.
#include <cstdint>

#include "garden/ui/text.h"

constexpr int32_t kMsgWinQueueSize = 32;
constexpr int32_t kMsgWinLineCount = 8;
constexpr uint32_t kMsgWinAnyButton = 0x40E;

enum MsgWinCommandKind : uint32_t {
    kMsgWinNop = 0,
    kMsgWinShow = 1,
    kMsgWinHide = 2,
    kMsgWinClear = 3,
    kMsgWinWaitArrow = 4,
    kMsgWinWaitBar = 5,
    kMsgWinType = 6,
};

struct MsgWinLine {
    GardenText text;
    float xOffset, y, scaleX, scaleY;
    uint32_t flags;
    float height;
};

struct MsgWinCommand {
    uint32_t kind;
    uint32_t pressedMask, heldMask;  // waits
    GardenText text;                 // typing
    float xOffset, yOffset, scaleX, scaleY;
    uint32_t flags;
};

struct GardenMessageWindow {
    MsgWinLine* lines;
    MsgWinCommand* queue;
    int16_t lineCount;
    int16_t commandCount;
    float depth;
    float x, y;
    float width, height;
    float scroll;
    float contentHeight;
    int16_t counter;
    uint8_t visible;
    uint32_t cursorColour;
};

void AL_MsgWinInit(GardenMessageWindow* w);
void AL_MsgWinSetPos(GardenMessageWindow* w, float x, float y, float depth);
void AL_MsgWinSetSize(GardenMessageWindow* w, float width, float height);
void AL_MsgWinSetCursorColor(GardenMessageWindow* w, uint32_t argb);
int32_t AL_MsgWinIsBusy(const GardenMessageWindow* w);
void AL_MsgWinShow(GardenMessageWindow* w);
void AL_MsgWinHide(GardenMessageWindow* w);
void AL_MsgWinClear(GardenMessageWindow* w);
void AL_MsgWinWaitArrow(GardenMessageWindow* w);
void AL_MsgWinWaitArrowEx(GardenMessageWindow* w, uint32_t pressed, uint32_t held);
void AL_MsgWinWaitBar(GardenMessageWindow* w);
void AL_MsgWinWaitBarEx(GardenMessageWindow* w, uint32_t pressed, uint32_t held);
void AL_MsgWinPutText(GardenMessageWindow* w, const char* message, int32_t doubleByte);
void AL_MsgWinPutTextEx(GardenMessageWindow* w, const char* message, int32_t doubleByte, float xOffset,
                        float yOffset, float scaleX, float scaleY, uint32_t flags);
// Works the head command with the first controller's button words; 1 while
// commands remain.
int32_t AL_MsgWinExec(GardenMessageWindow* w);
int32_t AL_MsgWinExecButtons(GardenMessageWindow* w, uint32_t pressed, uint32_t held);
void AL_MsgWinDisp(GardenMessageWindow* w);
void AL_MsgWinDestroy(GardenMessageWindow* w);
