#pragma once
// The pause menu: the items the situation offers, the window with its title,
// item lines and cursor, and the camera-mode window opened from it. The
// pause state of the play handlers draws it every frame and acts on the
// confirmed item.
#include <cstdint>

struct TexList;

// Items of the item mask, bit i for item i.
namespace PauseMenuItem {
enum : uint8_t { Continue = 0, Restart = 1, PadConfig = 2, Quit = 3, FieldMap = 4, Camera = 5, Mission = 6 };
}

// The pause pictures ("_E" when the text language is not 0), loaded while
// the menu is drawn and released with the stage.
void ReleasePauseMenuTextures();

uint8_t GetPauseMenuMask(uint8_t* mask);
int8_t NextPauseMenuItem(int8_t item);
int8_t PrevPauseMenuItem(int8_t item);
void DrawPauseMenu(uint16_t selected);
void DrawMenuTexture(uint32_t texture, const float position[2], const float scale[2]);
void DrawMenuTitle(float offset);
void DrawMenuItem(uint32_t texture, float y, bool selected);
void DrawMenuWindow(uint32_t texture, float x, float y, bool selected);
// The translucent blue window behind the items, at its top-left corner.
void DrawMenuBackWindow(float x, float y, float scaleX, float scaleY);
// 1 opens (when closed), 2 closes, 0 runs a frame: 1 while open.
uint32_t PauseMenuCameraWindow(uint32_t command);
// The name the play handlers know the camera window by.
inline uint32_t PauseMenuPadConfig(uint32_t command) { return PauseMenuCameraWindow(command); }
