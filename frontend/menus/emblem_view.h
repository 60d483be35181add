#pragma once
// The emblem view (ten pages of emblem charts, the earned ones filled in)
// and the hand-off that gives the whole frame to the handheld-console
// emulator and takes it back when the emulator ends. Implemented in
// emblem_view.cpp.
#include <cstdint>

#include "frontend/menus/menu_list.h"
#include "frontend/menus/menus.h"

struct Task;

namespace EmblemViewState {
enum : int32_t { Browse = 0, Done = 2 };
}

// Cell flags.
inline constexpr uint8_t kCellStyle2 = 0x01;
inline constexpr uint8_t kCellBit = 0x02;     // the mission field is the emblem bit
inline constexpr uint8_t kCellMission = 0x04; // the bit of (character, level, mission)
inline constexpr uint8_t kCellRelative = 0x10;

struct EmblemCell {
    uint8_t flags;
    int8_t characterIndex;
    int16_t level;
    uint32_t mission;
    float x, y;
    uint32_t colour;
};
struct EmblemPage {
    int16_t rowPicture, titlePicture;
    float titleOffsetX;
    const EmblemCell* cells;
    int32_t cellCount;
    float windowX, windowY, windowWidth, windowHeight;
};
inline constexpr int kEmblemPageCount = 10;

// A cell placed: its position and, for an emblem cell, its bit (-1 for a frame).
struct PlacedEmblemCell {
    float x, y;
    int32_t bit;
    uint8_t style; // 1 or 2 for a frame cell
};
// Places every cell of the page; returns the count written (at most max).
int32_t PlaceEmblemPage(int32_t page, PlacedEmblemCell* out, int32_t max);

struct EmblemViewWork {
    MenuScreenWork head;
    int32_t subState;
    MenuListCursor cursor;
    float grow;
    int32_t pageCount;
    uint8_t zoomAlpha;
};

Task* CreateEmblemView(const MenuScreenArgs* args);
void DestroyEmblemView();
EmblemViewWork* GetEmblemViewWork();
void EmblemViewExec(Task* task);
void EmblemViewStep(Task* task);
void EmblemViewDisplay(Task* task);
void ResetEmblemView();

namespace HandOffState {
enum : int32_t { Counting = 0, Waiting = 1, Running = 2, Reloading = 3 };
}
struct EmulatorHandOffWork {
    int32_t state;
    int32_t releaseCounter;
    int32_t timer;
};
Task* CreateEmulatorHandOff(const MenuScreenArgs* args);
void DestroyEmulatorHandOff();
// The hand-off's work once its task has run (null otherwise).
EmulatorHandOffWork* GetEmulatorHandOffWork();
void EmulatorHandOffExec(Task* task);
void EmulatorHandOffDestructor(Task* task);
