#pragma once
// The game's input: the controller ports of the library turned into the
// console-style state all game code reads. A 256-key table by HID usage, the
// keyboard's own buttons and sticks on port 0, mouse steering and mouse
// commands, four merged game ports with direction auto-repeat, stick angle
// and magnitude, the hand-over to the players gated by the control flags,
// the reset request (Alt+F2) and the keeping of presses across the extra
// logic passes of a frame.
#include <cstdint>

#include "host/os/win_types.h"
#include "platform/kv/controller_ports.h"

struct KeyStateEntry {
    uint8_t down;
    uint8_t last;    // down in the frame before
    uint8_t pressed;
};

struct KeyStates {
    KeyStateEntry keys[256];
    uint8_t modifiers;        // current, as KeyboardState::modifiers
    uint8_t lastModifiers;
    uint8_t pressedModifiers;
};

struct MouseCommand {
    uint16_t code;    // 1..8 a button; a sequence: earlier code << 8 | newly pressed button
    uint16_t buttons; // game button bits
};
constexpr int kMouseCommandMax = 32;

struct MouseCommandRing {
    uint32_t codes[4];
    uint32_t index;      // 0..3, the slot written next
    uint8_t previous;    // button byte of the last read
};

struct MouseSteering {
    int32_t ax, ay;      // accumulated drag, each -200..200
    int32_t magnitude;   // 0, 1..120 or 127
    int32_t x, y;        // steering stick
};

struct WheelHold {
    int32_t state;  // 0 none, 1 forward, 2 backward
    int32_t frames;
};

struct KeyboardStickSmoothing {
    int32_t x, y;
    int32_t angle;
    int32_t countdown;
};

constexpr int kGamePortCount = 4;
extern PadState GamePorts[kGamePortCount];
extern PadState* GamePortPointers[kGamePortCount];
extern uint32_t PortRepeatPressed[kGamePortCount];

// Direction words per game port: held buttons plus stick directions, and
// the pressed form with auto-repeat; the gated copies read 0 while control
// is disabled.
extern uint32_t DirectionHeld[kGamePortCount];
extern uint32_t DirectionPressed[kGamePortCount];

// Exported for tests.
extern uint32_t GatedDirectionHeld[kGamePortCount];

extern uint32_t GatedDirectionPressed[kGamePortCount];

struct AnalogEntry {
    uint32_t angle;    // 16-bit angle, relative to the camera
    float magnitude;   // 0..1
};
extern AnalogEntry GatedAnalogTable[8];

// What the players read, one record per player slot.
extern PadState PlayerPads[8];

// Button masks that game code tests for roles (jump 2, action 6, ...).
extern uint32_t ButtonRoleMasks[8];

struct TaskWork;

// What the input asks of the game, filled at start-up (InstallTaskGameLink,
// core/flow/startup.cpp). A hook left null: the window counts as active, the
// others answer 0 and do nothing.
struct InputGameLink {
    int32_t (*windowActive)() = nullptr;
    const TaskWork* (*playerTaskWork)() = nullptr; // player 0's, for the first-person commands
    // Player 0 moves fast enough that a sudden turn of the keyboard stick is
    // smoothed.
    bool (*playerMovesFast)() = nullptr;
    void (*portsRead)() = nullptr;   // after the game ports are read: the attract demo's replay
    void (*resetTaken)() = nullptr;  // ConsumeResetRequest took a reset
};
void SetInputGameLink(const InputGameLink& link);

// The game's own mouse (buttons only).
void InitMouse(HINSTANCE instance, HWND window);
uint8_t ReadMouse();
void ReleaseMouse();
void SetMouseMode(int32_t mode);
void AddKeyCommandBinding(int32_t command, int32_t code);

void ClearKeyStates();
void InitInputState();
void UpdateKeyStates();
void MouseToStick();
void UpdateInput();
void UpdatePlayerInput();
// After a frame's logic passes: the fed players' records also take every
// press their ports kept over the passes, so that what runs after the passes
// (the pause check, the HUD) sees a press made in any pass.
void KeepFramePressesForPlayers();
void StickToAngleAndMagnitude();
void StickToDirectionBits(int32_t p);

uint8_t IsKeyPressed(uint8_t usage);
uint8_t IsKeyDown(uint8_t usage);
uint8_t GetKeyModifiers();

void EnableControl();
void DisableControl();
int32_t IsControlEnabled();
void SetPlayerInputFlag(int32_t p);
void ClearPlayerInputFlag(int32_t p);
int32_t GetPlayerInputFlag(int32_t p);

void AccumulateKeyPresses(int32_t mode);
void UpdateResetRequest();
int32_t ConsumeResetRequest();

void DrawMouseArrow();

// Test-only: game_input.cpp's own state, exported so that its tests can set
// and read it. No game file touches these; game code goes through the
// functions above.
extern KeyStates KeyStateTable;
extern MouseCommand MouseCommandTable[kMouseCommandMax];
extern int32_t MouseCommandCount;
extern MouseCommandRing MouseCommandState;
extern MouseSteering MouseSteer;
extern WheelHold MouseWheelHold;
extern KeyboardStickSmoothing KeyboardSmoothing;
extern int32_t PortRepeatCounter[kGamePortCount];
extern uint32_t StickDirectionBits[kGamePortCount];
extern int32_t DirectionRepeatCounter[kGamePortCount];
extern AnalogEntry AnalogTable[8];

// Exported for tests.
extern int32_t ControlEnabled;

extern int32_t PlayerInputFlags[2];
// Bit 2: Alt+F2 seen; bit 0: confirmed.
// Exported for tests.
extern uint8_t ResetRequest;

// Nonzero while the game must not be reset.
// Exported for tests.
extern int32_t ResetBlockWord;
