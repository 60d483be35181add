#pragma once
// The garden menus' two window services: choice windows (a framed list of
// up to four texts with a cursor, answered with the confirm button) and
// framed message windows that type garden messages. One task serves all
// four slots of each kind; it lives while anyone holds a use of it.
#include <cstdint>

#include "garden/ui/message_window.h"
#include "garden/ui/text.h"

constexpr int32_t kDialogSlots = 4;
constexpr int32_t kChoiceItems = 4;
constexpr float kChoiceRowHeight = 48.0f;
constexpr uint32_t kChoiceUp = 0x10, kChoiceDown = 0x20, kChoiceConfirm = 0x04;
constexpr int32_t kChoiceSound = 1;

struct GardenChoiceWindow {
    uint8_t open; // 1 while it waits for an answer
    uint8_t visible;
    uint8_t enabled; // takes input
    int8_t cursor;
    int8_t count;
    float x, y;
    float width;
    GardenText items[kChoiceItems];
};

struct GardenFramedMessage {
    uint8_t open;
    uint8_t shown;
    float x, y, width, height;
    GardenMessageWindow* window; // made when the slot opens
};

void AL_OpenChoiceWindow(int32_t slot, int32_t count, float x, float y, float width);
void AL_SetChoiceText(int32_t slot, int32_t item, const char* text);
void AL_SetChoiceCursor(int32_t slot, int32_t item);
int32_t AL_GetChoiceCursor(int32_t slot);
int32_t AL_IsChoiceOpen(int32_t slot);
void AL_CloseChoice(int32_t slot);
void AL_OpenYesNo(float x, float y, float width, const char* first, const char* second);
void AL_ChoiceTaskAddRef();
void AL_ChoiceTaskRelease();
const GardenChoiceWindow* AL_GetChoiceWindow(int32_t slot);
// One frame of the choices' input with these newly pressed buttons.
void AL_ChoiceInput(uint32_t pressed);

void AL_OpenMessageWindow(int32_t slot, float x, float y, float width, float height);
void AL_ShowMessageWindow(int32_t slot);
void AL_AddMessageText(int32_t slot, const char* text);
void AL_MessageWaitArrow(int32_t slot);
void AL_MessageWaitBar(int32_t slot);
void AL_ClearMessageWindow(int32_t slot);
int32_t AL_IsMessageWindowBusy(int32_t slot);
void AL_CloseMessageWindow(int32_t slot);
void AL_MessageTaskAddRef();
void AL_MessageTaskRelease();
const GardenFramedMessage* AL_GetFramedMessage(int32_t slot);
// Whether each service's task is there.
bool AL_ChoiceTaskRunning();
bool AL_MessageTaskRunning();
