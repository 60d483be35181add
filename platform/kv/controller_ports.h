#pragma once
// The library's controller ports: four keyboard, four mouse and four
// joystick ports, each kind read once per frame by a per-frame callback into
// fixed records that the game's input layer fetches by port id (6n for port
// n). Physical joystick buttons drive logical button slots through
// ButtonRemapTable, which start-up rewrites from the settings file.
#include <cstdint>
#include <memory>

namespace host::input {
class Device;
struct JoystickCaps;
} // namespace host::input

// Game button bits, one per logical slot of ButtonRemapTable.
constexpr uint32_t kButtonJump = 0x4;
constexpr uint32_t kButtonAction = 0x200;
constexpr uint32_t kButtonStart = 0x8;
constexpr uint32_t kButtonUp = 0x10;
constexpr uint32_t kButtonDown = 0x20;
constexpr uint32_t kButtonLeft = 0x40;
constexpr uint32_t kButtonRight = 0x80;
constexpr uint32_t kButtonTurnRight = 0x10000; // right trigger
constexpr uint32_t kButtonTurnLeft = 0x20000;  // left trigger

struct PadExtension {
    uint32_t flags; // bit 0: enumeration done
    uint32_t words[3];
};

struct PadState {
    uint32_t id;
    uint32_t support;
    uint32_t held;
    uint32_t heldNot;
    uint32_t pressed;
    uint32_t released;
    uint16_t rightTrigger;
    uint16_t leftTrigger;
    int16_t x1, y1, x2, y2;
    uint32_t reserved[2];
    uint32_t previous;
    PadExtension* extension;
};

struct KeyboardState {
    uint8_t modifiers; // 0x01/0x10 Ctrl, 0x02/0x20 Shift, 0x04/0x40 Alt (left/right)
    uint8_t reserved;
    uint8_t usages[6]; // HID usages held, 0 = empty slot
    uint8_t* info;
};

struct MouseButtonState {
    uint32_t held;
    uint32_t heldNot;
    uint32_t pressed;
    uint32_t released;
    uint8_t connected;
};

struct MouseMoveState {
    uint8_t overflow; // bit 0 x, 1 y, 2 z: a delta outside -512..511 was seen
    int16_t dx, dy, dz;
};

// Library mouse button bits.
constexpr uint32_t kMouseLeft = 0x4;
constexpr uint32_t kMouseRight = 0x2;
constexpr uint32_t kMouseMiddle = 0x8;
constexpr uint32_t kMouseWheelForward = 0x20000;
constexpr uint32_t kMouseWheelBackward = 0x10000;

// Second-stick axis sources.
constexpr int8_t kAxisSourceNone = -1;
constexpr int8_t kAxisSourceRx = 0, kAxisSourceRy = 1, kAxisSourceRz = 2, kAxisSourceSlider0 = 3,
                 kAxisSourceSlider1 = 4;

struct JoystickDevice {
    uint32_t capsSize = 44;
    std::unique_ptr<host::input::Device> device;
    bool effect = false;       // the constant-force effect exists
    uint32_t effectSize = 56;
    int32_t range[4][2];       // stick 1 x, 1 y, 2 x, 2 y: (min, max)
    int8_t stick2xSource;
    int8_t stick2ySource;
    int32_t forceAxes;         // 0..2
};

constexpr int kPortCount = 4;
constexpr int kButtonSlotCount = 13;

struct KeyUsageEntry {
    uint16_t kind; // 0 usage, 1 modifier bit, 2 ignored
    uint8_t value;
    uint8_t zero;
};
constexpr int kKeyUsageCount = 237;

extern int16_t ButtonRemapTable[kButtonSlotCount];
extern const int16_t DefaultButtonRemapTable[kButtonSlotCount];

// Exported for tests.
extern KeyboardState KeyboardPorts[kPortCount];

extern PadState PadPorts[kPortCount];
extern JoystickDevice JoystickDevices[kPortCount];
extern int32_t JoystickDeviceCount;

// Keyboard.
void kvInitKeyboardPorts();
void kvDevInitKeyboard(KeyboardState* records, int32_t count);
void kvReadKeyboard();
void kvKeyboardFrameCallback();
void kvReleaseKeyboard();
void kvDevReleaseKeyboard();
KeyboardState* kvGetKeyboardState(int32_t id);

// Mouse.
void kvInitMousePorts();
void kvDevInitMouse(uint8_t (*info)[3], MouseButtonState* buttons, MouseMoveState* moves, int32_t count);
void kvReadMouse();
void kvMouseFrameCallback();
void kvReleaseMouse();
void kvDevReleaseMouse();
MouseButtonState* kvGetMouseButtonState(int32_t n);
MouseMoveState* kvGetMouseMoveState(int32_t n);

// Joysticks.
void kvInitJoystickPorts();
void kvDevInitJoysticks(PadState* records, int32_t count);
int32_t kvEnumJoystickDevice(int32_t index);
void kvEnumJoystickAxis(JoystickDevice* dev, const host::input::JoystickCaps& caps);
void kvOrderSecondStickAxes(JoystickDevice* dev);
void kvReadJoysticks();
void kvJoystickFrameCallback();
PadState* kvGetPadState(int32_t id);
void kvDevStartVibration(int32_t n, int32_t magnitude);
void kvDevStopVibration(int32_t n);
void kvReleaseJoysticks();
void kvDevReleaseJoysticks();

// A raw axis value scaled by its range to the library's stick value.
int16_t kvScaleAxis(int32_t raw, int32_t min, int32_t max);
// Hat value (hundredths of a degree) to direction bits.
uint32_t kvHatDirections(uint32_t pov);

// The button map of the settings file: "buttons" and "pad%d" in section.
// "buttons" = 0 (or missing) keeps ButtonRemapTable as it is.
void kvReadButtonMap(const char* file, const char* section);
// Saves ButtonRemapTable as section "pad_user" and names it in "padconfig"
// of the main section; false when the file could not be written.
bool kvWriteButtonMap(const char* file, const char* mainSection);
