#pragma once
// The menu dialog: one small modal choice window at a time (a row, a column,
// a grid or a fixed three-entry layout of icons) with its opening and closing
// animations, a pulsing highlight, disabled entries and sounds. The caller
// creates the task, opens a definition, polls for the result and closes or
// destroys it.
#include <cstdint>

struct Task;
struct TexList;

// What the definition's callback is given after the frame is drawn.
struct MenuDialogCallbackArgs {
    float x, y, depth;
    float scaleX, scaleY;
    uint32_t framesSinceMove;
};
using MenuDialogCallback = void (*)(const MenuDialogCallbackArgs* args);

// Entry positions are relative to the dialog centre, before scaling.
struct MenuDialogEntry {
    float x, y;
    uint32_t texture;
};

// Indices into a definition's sound table.
namespace MenuDialogSound {
inline constexpr int Open = 0, Close = 1, Move = 2, Confirm = 3, Cancel = 4, Count = 5;
}

struct MenuDialogDefinition {
    uint32_t kind;                   // 0-5: layout and input
    MenuDialogCallback callback;     // null = none
    TexList* texlist;                // the entry icons
    const MenuDialogEntry* entries;
    const int32_t* sounds;           // MenuDialogSound::Count ids; null = silent
    uint32_t highlightColour;        // the window frame's two gradient colours
    uint32_t frameColour;
    float centreX, centreY, depth;   // 640 x 480 layout
    float frameWidth, frameHeight;
    float entryScaleX, entryScaleY;
    int8_t entryCount;
    int8_t cancelEntry;
};

namespace MenuDialogState {
inline constexpr int32_t Idle = 0, Opening = 1, Open = 2, CloseWait = 3, Closing = 4, Closed = 5;
}

inline constexpr int kMenuDialogMaxDisabled = 16;

struct MenuDialogWork {
    const MenuDialogDefinition* definition;
    int32_t state;
    uint32_t fade;
    float scaleX, scaleY;
    float cursorZoom;               // 1.5 right after a move, back to 1.0
    uint32_t highlightColour;       // pulsing
    uint32_t baseColour;
    int32_t pulseAngle;
    uint16_t framesSinceMove;       // saturates at 32767
    uint16_t counter;               // animation counter
    int8_t cursor;                  // the result once closed
    uint8_t cursorAlpha;
    int8_t disabled[kMenuDialogMaxDisabled]; // ended by a negative byte
    int32_t alwaysAllowed;          // drawn dimmed but choosable; -1 none
    int32_t pulseSpeed;
};

// The dialog's block while one exists (null otherwise); tests read it.
MenuDialogWork* GetMenuDialogWork();

Task* CreateMenuDialogTask();
void DestroyMenuDialogTask();
void OpenMenuDialog(const MenuDialogDefinition* definition);
void OpenMenuDialogEx(const MenuDialogDefinition* definition, uint8_t initialEntry, const int8_t* disabled);
void ShowMenuDialog(const MenuDialogDefinition* definition, uint8_t initialEntry, const int8_t* disabled);
// 255 without a dialog, -1 until it has closed, then the chosen entry.
int32_t GetMenuDialogResult();
// 1 when closing was started (or already is), 0 while still opening.
uint32_t CloseMenuDialog();
uint16_t GetMenuDialogCounter();
void SetMenuDialogCounter(uint16_t frames);
void RunMenuDialogOnce();
void DrawMenuDialog();

// Cursor zoom: pulse angle, zoom falling back to 1.0 and the cursor alpha.
void StepZoomInEffect(MenuDialogWork* work);
// Colour between a and b, t in [0, 1].
uint32_t LerpColorARGB(uint32_t a, uint32_t b, float t);

// The icon and frame drawers of the dialog.
void DrawDialogFrame(float x, float y, float depth, float width, float height, uint32_t top, uint32_t bottom);
void DrawDialogIconA(float x, float y, float depth, float scaleX, float scaleY, uint32_t colour);
void DrawDialogIconB(float x, float y, float depth, float scaleX, float scaleY, uint32_t colour);
void DrawDialogHighlight(float x, float y, float depth, float scaleX, float scaleY, uint32_t alpha);
