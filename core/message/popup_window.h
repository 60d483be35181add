#pragma once
// The pop-up window task of the file screens: a message window of a few
// lines that grows open, shows its text in a gradient frame and shrinks shut.
#include <cstdint>

struct Task;

struct PopupWindowParams {
    const char* const* lines;
    int32_t lineCount;
    uint32_t textureId;
    float x, y;        // centre, 640 x 480 units
    float depth;
    uint32_t colors[2];
};

namespace PopupState {
enum : uint8_t { Opening = 0, Open = 1, Closing = 2, Done = 3 };
}

Task* CreatePopupWindow(int32_t level, const PopupWindowParams* p);
void PopupWindowExec(Task* task);
void PopupWindowDestructor(Task* task);
int32_t ClosePopupWindow(Task* task);
// The pop-up's state (a PopupState value), for the screens.
uint8_t GetPopupState(const Task* task);
