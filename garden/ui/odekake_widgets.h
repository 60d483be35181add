#pragma once
// The going-out menu's widgets: the title plate, option buttons, button
// prompts, side icons, the emblem frame, the creature window, the help strip,
// the moving background and the name screen's grid. Each widget waits its
// delay, opens, fades in, follows the menu's cursor, leaves when the menu
// closes the screen and keeps the menu busy while it moves.
#include <cstdint>

struct Task;

// The stand-in colours (0xRRGGBB) of the option bars, the name grid's
// cursor and the link ports' bars, drawn with the widget's alpha.
namespace odekake_colour {
constexpr uint32_t kOption = 0x1A66B3, kOptionLit = 0x4DB3FF, kOptionOff = 0x666666, kOptionChosen = 0xFFCC33;
constexpr uint32_t kNameCursor = 0xFFFF00;
constexpr uint32_t kPort = 0x2E8B57, kPortLit = 0x66E0A0, kLabel = 0x8040A0;
} // namespace odekake_colour

enum OdekakeWidgetState : int8_t {
    kOdekakeWait = 0,
    kOdekakeOpen = 1,
    kOdekakeFadeIn = 2,
    kOdekakeIdle = 3,
    kOdekakeLit = 4,
    kOdekakeChosen = 5,
    kOdekakeLeave = 6,
    kOdekakeFadeOut = 7,
    kOdekakeShut = 8,
    kOdekakeEnd = 9,
};

enum OdekakeWidgetKind : uint8_t {
    kOdekakeTitleWidget,
    kOdekakeOptionWidget,
    kOdekakePromptWidget,
    kOdekakeIconsWidget,
    kOdekakeFrameWidget,
    kOdekakeCreatureWidget,
    kOdekakeLabelWidget,
    kOdekakeReceivePortWidget,
    kOdekakeSendPortWidget,
};

struct OdekakeWidget {
    OdekakeWidgetKind kind;
    int8_t state;
    uint8_t index;   // option, button or title kind
    uint8_t flag;    // option: enabled
    uint8_t chosen;  // option: confirmed
    uint8_t phase;   // title: 0 sliding, 1 growing
    uint16_t counter;
    float x, y;
    float alpha;
    float width;
    float fullWidth;
    float size;       // title
    int8_t rows;      // frames: middle rows 0-9
    int32_t pulseAngle;
    float pulse;
    int32_t delay;
    int32_t row;          // prompt: its row; icons: the set
    int32_t columnLimit;  // prompt
    int32_t emblemAngle;  // frame
    Task* creature;       // creature window: the creature on show
};

void AL_CreateOdekakeTitle(int32_t kind, float x, float y);
void AL_CreateOdekakeOption(int32_t option, float x, float y, int32_t delay, int32_t enabled);
void AL_CreateOdekakePrompt(int32_t button, int32_t columnLimit, int32_t row, float x, float y, int32_t delay);
void AL_CreateOdekakeSideIconsA(float x, float y, int32_t delay);
void AL_CreateOdekakeSideIconsB(float x, float y, int32_t delay);
void AL_CreateOdekakeFrame(float x, float y, int32_t delay);
void AL_CreateOdekakeCreatureWindow(float x, float y, int32_t delay);
void AL_OdekakeHideCreature();
void AL_CreateOdekakeLabel(int32_t kind, float x, float y, float width, int32_t delay);
// The link ports' panels, port 1-3.
void AL_CreateOdekakeReceivePort(int32_t port, float x, float y, int32_t delay);
void AL_CreateOdekakeSendPort(int32_t port, float x, float y, int32_t delay);
void AL_CreateOdekakeHelpStrip();
void AL_ClearOdekakeHelpStrip();
void AL_AddOdekakeHelpText(int32_t message);
void AL_RemoveOdekakeHelpStrip();
void AL_CreateOdekakeBackground();
void AL_DrawOdekakeNameScreen();

const OdekakeWidget* AL_GetOdekakeWidget(const Task* task);
// The help strip's messages (at most four), -1 past the last.
int32_t AL_GetOdekakeHelpText(int32_t i);
