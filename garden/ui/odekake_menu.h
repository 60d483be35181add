#pragma once
// The going-out room's menu: the main screen (name, release, leave), the
// name screen with its character grid and the release screen that asks
// twice. The menu's widgets (odekake_widgets.cpp) read its cursor and
// closing flag and report busy while they move.
#include <cstdint>

struct MopiSaveRecord;
struct Task;

enum OdekakeScreen : int32_t {
    kOdekakeMain = 0,
    kOdekakeSend = 1,
    kOdekakeReceive = 2,
    kOdekakeName = 3,
    kOdekakeRelease = 4,
};

struct OdekakeMenu {
    int32_t previousScreen;
    int32_t screen;
    int32_t nextScreen;
    int32_t step;
    int32_t stepTimer;
    int32_t spare;
    int32_t spare2;
    uint32_t busy;     // a widget still moves this frame
    uint32_t closing;  // the screen ends: widgets leave
    int32_t column;
    int32_t row;
    Task* task;
    void* screenData;
    void (*screenCleanup)();
    uint8_t available[5];  // the main screen's options
};

constexpr int32_t kNameLength = 7;
constexpr int32_t kNameGridRows = 15, kNameGridColumns = 16;
constexpr uint8_t kNameBlank = 95, kVoicedMark = 239, kSemiVoicedMark = 240;

struct OdekakeNameEntry {
    MopiSaveRecord* record;
    uint8_t name[8];
    uint8_t active;
    uint8_t result;  // 1 name taken, 2 left without one
    int8_t cursor;
    int8_t length;
    int16_t buttonRow;
    int16_t gridRow;
    int16_t gridColumn;  // 16 and 17: the side buttons
    int16_t blinkA;
    int16_t blinkB;
};

extern OdekakeMenu* OdekakeMenuRecord;

void AL_CreateOdekakeMenu();
void AL_OdekakeMenuExec(Task* task);
void AL_OdekakeMenuDestructor(Task* task);
void AL_OdekakeSetNextScreen(int32_t screen);
void AL_OdekakeChangeScreen();
int32_t AL_OdekakeGetStep();
void AL_OdekakeSetStep(int32_t step);
void AL_OdekakeClose();
uint32_t AL_OdekakeIsClosing();
void AL_OdekakeSetBusy();
int32_t AL_OdekakeIsBusy();
int32_t AL_CountReceivePending();

// The character grid's code at a row and column.
uint8_t AL_NameGridCode(int32_t row, int32_t column);
// One frame of the name entry's input with these newly pressed buttons.
void AL_NameEntryInput(OdekakeNameEntry& entry, uint32_t pressed);
// The name screen's block while it is open, else null.
const OdekakeNameEntry* AL_GetNameEntry();
