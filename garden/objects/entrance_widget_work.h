#pragma once
// The work every entrance widget keeps (allocated from the game heap and
// freed by the widget's destructor), and the steps the widgets share:
// creation under a parent, the busy report, the spring scale, the wobble of
// a focused entry and the stand-in drawing of a plate. Used by
// entrance_widgets.cpp and entrance_choice.cpp only.
#include <cstdint>

struct GardenText;
struct Task;

enum WidgetMode : uint8_t { kWidgetDelay = 0, kWidgetOpening, kWidgetIdle, kWidgetCloseDelay, kWidgetClosing };

struct EntranceWidgetWork {
    uint8_t mode;
    uint8_t subState;
    uint8_t delay;
    uint8_t flags;        // bit 0: the focus's help message is shown
    uint16_t frames;
    float x, y;
    float scale;
    float alpha;
    float velocity;
    float offset;         // a slide's offset from the resting place
    float height;         // a frame's current height (or width)
    float target;         // and the one it grows to
    int32_t index;        // list index
    int32_t group;        // race group, course or kind
    int32_t sprite;       // the entrance sprite it draws
    int32_t wobble[2];
    int32_t phase;
    int32_t closeDelay;
    int32_t rows;
    int32_t lastKey;      // what the shown creature was made for
    int32_t seenResult;   // the manager's result as the widget last saw it
    Task* creature;       // a display creature
};

constexpr uint8_t kWidgetHelpShown = 0x01;

EntranceWidgetWork* AL_WidgetWork(Task* task);
// A widget task under the parent with its work; null when either cannot be had.
Task* AL_CreateWidget(Task* parent, void (*exec)(Task*), int32_t delay);
void AL_WidgetDestructor(Task* task);
void AL_WidgetReportBusy();
// The manager's result when it changed since the widget's last look, else
// 0: widgets answer a result as it comes, not one left from a screen before.
int32_t AL_WidgetNewResult(EntranceWidgetWork& w);
// One step of the spring toward scale 1.
void AL_WidgetSpring(EntranceWidgetWork& w);
// Focused entries wobble, others ease back to rest.
void AL_WidgetWobble(EntranceWidgetWork& w, bool focused);
// A plate of the screen's panel colour (stand-in frame) with the sprite's
// label on it, drawn at (x, y) of the given size and alpha.
void AL_DrawWidgetPlate(float x, float y, float width, float height, float alpha, int32_t sprite);
// The panel colour of the screen kind (ARGB).
uint32_t AL_EntrancePanelColour(int32_t screen, float alpha);
// Deletes the widget's display creature.
void AL_WidgetDropCreature(EntranceWidgetWork& w);
// A display creature of the record standing still at the world point under
// the screen point, turned to yaw.
Task* AL_MakeDisplayCreature(void* record, float x, float y, float depth, int32_t kind, int32_t yaw);
// Draws a short line of the race messages (n) at the screen point.
void AL_DrawEntranceMessage(int32_t n, float x, float y, float alpha);
