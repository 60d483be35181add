/*
 * Turns the host's keyboard, mouse and joystick state into fixed per-port records once per frame.
 * For each kind an init call clears the records, opens the devices and then registers a frame
 * callback, which fills the records that the getters hand out. Keyboard and mouse have one device
 * each, copied to every port, while joysticks take ports in enumeration order. When a device is
 * lost, the read tries a bounded number of times to acquire it again and leaves the data to a
 * later frame. ButtonRemapTable links joystick buttons to logical slots, and the two settings-file
 * functions load and save it.
 */
#include "platform/kv/controller_ports.h"

#include <cstdio>
#include <cstring>

#include "host/input/input.h"
#include "host/os/profile.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/vibration.h"

using host::input::Axis;
using host::input::Device;
using host::input::JoystickCaps;
using host::input::JoystickState;
using host::input::MouseState;
using host::input::Result;

namespace {

struct KeyMapping {
    uint8_t code;
    uint8_t usage;
};
// Keys that report a usage; every other code is ignored or a modifier.
constexpr KeyMapping kUsageKeys[] = {
    {0x01, 0x29}, {0x0C, 0x2D}, {0x0D, 0x2E}, {0x0E, 0x2A}, {0x0F, 0x2B}, {0x10, 0x14}, {0x11, 0x1A},
    {0x12, 0x08}, {0x13, 0x15}, {0x14, 0x17}, {0x15, 0x1C}, {0x16, 0x18}, {0x17, 0x0C}, {0x18, 0x12},
    {0x19, 0x13}, {0x1C, 0x28}, {0x1E, 0x04}, {0x1F, 0x16}, {0x20, 0x07}, {0x21, 0x09}, {0x22, 0x0A},
    {0x23, 0x0B}, {0x24, 0x0D}, {0x25, 0x0E}, {0x26, 0x0F}, {0x27, 0x33}, {0x28, 0x34}, {0x2B, 0x87},
    {0x2C, 0x1D}, {0x2D, 0x1B}, {0x2E, 0x06}, {0x2F, 0x19}, {0x30, 0x05}, {0x31, 0x11}, {0x32, 0x10},
    {0x33, 0x36}, {0x34, 0x37}, {0x35, 0x38}, {0x37, 0x55}, {0x39, 0x2C}, {0x45, 0x53}, {0x46, 0x47},
    {0x47, 0x5F}, {0x48, 0x60}, {0x49, 0x61}, {0x4A, 0x56}, {0x4B, 0x5C}, {0x4C, 0x5D}, {0x4D, 0x5E},
    {0x4E, 0x57}, {0x4F, 0x59}, {0x50, 0x5A}, {0x51, 0x5B}, {0x52, 0x62}, {0x57, 0x44}, {0x58, 0x45},
    {0x79, 0x8A}, {0x7B, 0x8B}, {0x7D, 0x89}, {0x90, 0x2E}, {0x91, 0x2F}, {0x92, 0x34}, {0x9C, 0x28},
    {0xB3, 0x63}, {0xB5, 0x54}, {0xB7, 0x46}, {0xC5, 0x48}, {0xC7, 0x4A}, {0xC8, 0x52}, {0xC9, 0x4B},
    {0xCB, 0x50}, {0xCD, 0x4F}, {0xCF, 0x4D}, {0xD0, 0x51}, {0xD1, 0x4E}, {0xD2, 0x49}, {0xD3, 0x4C},
};
constexpr KeyMapping kModifierKeys[] = {{0x1D, 0x01}, {0x2A, 0x02}, {0x38, 0x04},
                                        {0x9D, 0x10}, {0x36, 0x20}, {0xB8, 0x40}};

// Expands the short key lists into one entry per key code, so a read needs only an index.
// Everything starts as kind 2, ignored, and later writes win. The table is built at compile time,
// so a listed code of kKeyUsageCount or more stops the build.
struct KeyUsageTableBuilder {
    KeyUsageEntry entries[kKeyUsageCount] = {};
    constexpr KeyUsageTableBuilder() {
        for (KeyUsageEntry& e : entries) e = {2, 0, 0};
        for (int i = 0; i < 10; ++i) entries[0x02 + i] = {0, static_cast<uint8_t>(0x1E + i), 0}; // digits
        for (int i = 0; i < 10; ++i) entries[0x3B + i] = {0, static_cast<uint8_t>(0x3A + i), 0}; // F1-F10
        for (const KeyMapping& k : kUsageKeys) entries[k.code] = {0, k.usage, 0};
        for (const KeyMapping& k : kModifierKeys) entries[k.code] = {1, k.usage, 0};
    }
};
constexpr KeyUsageTableBuilder kKeyUsageTable;

uint8_t keyboardInfo[kPortCount][4];
std::unique_ptr<Device> keyboardDevice;

uint8_t mouseInfo[kPortCount][3];
std::unique_ptr<Device> mouseDevice;
// The records kvDevInitMouse was given.
MouseButtonState* mouseButtonRecords = nullptr;
MouseMoveState* mouseMoveRecords = nullptr;
// Both record pointers are borrowed from the caller and must stay valid until kvDevReleaseMouse
// clears them. A count of 0 makes kvReadMouse touch no record.
int32_t mouseRecordCount = 0;

PadExtension padExtensions[kPortCount];
PadState* padRecords = nullptr;
int32_t padRecordCount = 0;

// A device that keeps answering "lost" is given up for this frame rather
// than waited for.
constexpr int kMaxAcquireTries = 64;

// Tries to get a lost device back, stopping at the first answer other than InputLost, whether that
// is success or another failure. The result is not reported; the next frame's read finds out.
void reacquire(Device* device) {
    for (int i = 0; i < kMaxAcquireTries && device->acquire() == Result::InputLost; ++i) {
    }
}

// Port n answers to id 6n; -1 for any other id.
int portOfId(int32_t id) {
    for (int i = 0; i < kPortCount; ++i) {
        if (id == 6 * i) return i;
    }
    return -1;
}

// The joystick of port n when it can take a force, else null.
Device* forceDevice(int32_t n) {
    // This is also the range check for the start and stop vibration calls, which do nothing when
    // they get null.
    if (n < 0 || n >= kPortCount) return nullptr;
    JoystickDevice& dev = JoystickDevices[n];
    if (dev.forceAxes == 0 || !dev.effect) return nullptr;
    return dev.device.get();
}

// Derives the edges from two held words. With previous 0x3 and held 0x6, changed is 0x5, pressed
// 0x4 and released 0x1. previous is only read here, so the caller stores held afterwards; storing
// it earlier would lose both edges.
void finishButtons(uint32_t held, uint32_t& previous, uint32_t& heldNot, uint32_t& pressed, uint32_t& released) {
    const uint32_t changed = held ^ previous;
    heldNot = ~held;
    pressed = changed & held;
    released = changed & previous;
}

} // namespace

static const KeyUsageEntry* const KeyUsageTable = kKeyUsageTable.entries;  // kKeyUsageCount entries by key code

// Indexed by logical slot and holding the physical button that drives it, -1 for none: slot 9
// answers to button 5. Several slots may name the same button.
int16_t ButtonRemapTable[kButtonSlotCount] = {0, 1, -1, 3, 4, -1, 6, 7, 8, 5, 2, -1, -1};
const int16_t DefaultButtonRemapTable[kButtonSlotCount] = {0, 1, -1, 3, 4, -1, 6, 7, 8, 5, 2, -1, -1};
// Settings-file function numbers 1..17 -> logical slot (-1 none); index 0 unused.
static const int8_t ButtonFunctionSlotTable[18] = {-1, 1, 0, 8, 9, 10, 11, 12, 5, 4, 3, -1, -1, -1, -1, -1, 7, 6};

KeyboardState KeyboardPorts[kPortCount];
static MouseButtonState MouseButtonPorts[kPortCount];
static MouseMoveState MouseMovePorts[kPortCount];
PadState PadPorts[kPortCount];
JoystickDevice JoystickDevices[kPortCount];
int32_t JoystickDeviceCount = 0;

// ---- keyboard ----

void kvDevInitKeyboard(KeyboardState* records, int32_t count) {
    keyboardDevice = host::input::createKeyboard();
    if (keyboardDevice) keyboardDevice->acquire();
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* info = records[i].info;
        if (info == nullptr) continue;
        info[0] = 1;
        info[1] = 2;
        info[2] = 0;
        info[3] = 0;
    }
}

void kvInitKeyboardPorts() {
    for (int i = 0; i < kPortCount; ++i) {
        // The reset clears the info pointer, so it is set afterwards, and before kvDevInitKeyboard
        // writes through it.
        KeyboardPorts[i] = KeyboardState {};
        KeyboardPorts[i].info = keyboardInfo[i];
    }
    kvDevInitKeyboard(KeyboardPorts, kPortCount);
    kvRegisterFrameCallback(kvKeyboardFrameCallback);
}

void kvReadKeyboard() {
    uint8_t state[host::input::kKeyStateSize];
    const Result r = keyboardDevice ? keyboardDevice->keyboardState(state) : Result::Failed;
    // A missing or failing keyboard releases every key at once, so none stays stuck down. The read
    // is not repeated after reacquire; the next frame picks up the state.
    if (r != Result::Ok) {
        for (KeyboardState& port : KeyboardPorts) {
            port.modifiers = 0;
            std::memset(port.usages, 0, sizeof port.usages);
        }
        if (keyboardDevice) reacquire(keyboardDevice.get());
        return;
    }
    for (KeyboardState& port : KeyboardPorts) {
        uint8_t previous[6];
        std::memcpy(previous, port.usages, sizeof previous);
        uint8_t found[6] = {};
        int count = 0;
        uint8_t modifiers = 0;
        for (int code = 0; code < kKeyUsageCount; ++code) {
            if ((state[code] & 0x80) == 0) continue;
            const KeyUsageEntry& e = KeyUsageTable[code];
            // Codes are scanned upwards, so with more than six usage keys down the six lowest
            // codes are collected. Modifiers have no such limit, as they are bits.
            if (e.kind == 0 && count < 6) found[count++] = e.value;
            if (e.kind == 1) modifiers |= e.value;
        }
        // Keys held since the last read keep their slots, so a held key
        // does not move when another is pressed.
        auto contains = [](const uint8_t* list, int n, uint8_t usage) {
            for (int i = 0; i < n; ++i) {
                if (list[i] == usage) return true;
            }
            return false;
        };
        uint8_t ordered[6] = {};
        int n = 0;
        for (uint8_t usage : previous) {
            if (usage != 0 && contains(found, count, usage) && !contains(ordered, n, usage)) ordered[n++] = usage;
        }
        for (int i = 0; i < count && n < 6; ++i) {
            // New usages follow the kept ones. If 0x07 was held and code 0x1F goes down too, found
            // is 0x16, 0x07 by code order but ordered is 0x07, 0x16. Kept entries close up when an
            // earlier key is let go.
            if (!contains(previous, 6, found[i])) ordered[n++] = found[i];
        }
        port.modifiers = modifiers;
        std::memcpy(port.usages, ordered, sizeof ordered);
    }
}

void kvKeyboardFrameCallback() { kvReadKeyboard(); }

void kvDevReleaseKeyboard() {
    if (keyboardDevice) keyboardDevice->unacquire();
    keyboardDevice.reset();
}

void kvReleaseKeyboard() {
    // The callback goes first, so frames stop reading the keyboard before its device is released.
    kvUnregisterFrameCallback(kvKeyboardFrameCallback);
    kvDevReleaseKeyboard();
}

KeyboardState* kvGetKeyboardState(int32_t id) {
    const int port = portOfId(id);
    return port < 0 ? nullptr : &KeyboardPorts[port];
}

// ---- mouse ----

void kvDevInitMouse(uint8_t (*info)[3], MouseButtonState* buttons, MouseMoveState* moves, int32_t count) {
    mouseDevice = host::input::createMouse();
    if (mouseDevice) mouseDevice->acquire();
    mouseButtonRecords = buttons;
    mouseMoveRecords = moves;
    mouseRecordCount = count;
    for (int32_t i = 0; i < count; ++i) {
        info[i][1] = 6;
        info[i][2] = 3;
    }
}

void kvInitMousePorts() {
    std::memset(mouseInfo, 0, sizeof mouseInfo);
    for (int i = 0; i < kPortCount; ++i) {
        MouseButtonPorts[i] = MouseButtonState {};
        MouseMovePorts[i] = MouseMoveState {};
    }
    kvDevInitMouse(mouseInfo, MouseButtonPorts, MouseMovePorts, kPortCount);
    kvRegisterFrameCallback(kvMouseFrameCallback);
}

void kvReadMouse() {
    MouseState state {};
    const Result r = mouseDevice ? mouseDevice->mouseState(state) : Result::Failed;
    if (r != Result::Ok) {
        // The deltas and the wheel are per read: kept, a lost mouse would
        // go on moving and turning the camera until it came back. The
        // buttons keep their last state, so that one still down when the
        // mouse comes back is not taken for a new press.
        for (int32_t i = 0; i < mouseRecordCount; ++i) {
            MouseMoveState& move = mouseMoveRecords[i];
            move.dx = move.dy = move.dz = 0;
            MouseButtonState& b = mouseButtonRecords[i];
            const uint32_t held = b.held & ~(kMouseWheelForward | kMouseWheelBackward);
            // Wheel bits have left held while previous still has them, so a wheel turn ends as
            // released on the first failed read. The ordinary buttons are equal in both words and
            // give no edge.
            uint32_t previous = b.held;
            finishButtons(held, previous, b.heldNot, b.pressed, b.released);
            b.held = held;
        }
        if (mouseDevice) reacquire(mouseDevice.get());
        return;
    }
    for (int32_t i = 0; i < mouseRecordCount; ++i) {
        MouseMoveState& move = mouseMoveRecords[i];
        const int32_t delta[3] = {state.x, state.y, state.z};
        int16_t* out[3] = {&move.dx, &move.dy, &move.dz};
        for (int a = 0; a < 3; ++a) {
            *out[a] = static_cast<int16_t>(delta[a]);
            // The bit is only added here, so it stays set over later reads until the record is
            // reset. A delta of 511 does not set it, 512 does; the stored delta is not clamped to
            // that range.
            if (delta[a] < -512 || delta[a] > 511) move.overflow |= static_cast<uint8_t>(1u << a);
        }
        MouseButtonState& b = mouseButtonRecords[i];
        uint32_t held = 0;
        if (state.buttons[0] & 0x80) held |= kMouseLeft;
        if (state.buttons[1] & 0x80) held |= kMouseRight;
        if (state.buttons[2] & 0x80) held |= kMouseMiddle;
        // The wheel acts as two buttons, held for as long as reads report movement: turning it one
        // way over three reads in a row gives one press, and the first read with z at 0 gives the
        // release.
        if (state.z > 0) held |= kMouseWheelForward;
        if (state.z < 0) held |= kMouseWheelBackward;
        uint32_t previous = b.held;
        finishButtons(held, previous, b.heldNot, b.pressed, b.released);
        b.held = held;
        b.connected = 1;
    }
}

void kvMouseFrameCallback() { kvReadMouse(); }

void kvDevReleaseMouse() {
    if (mouseDevice) mouseDevice->unacquire();
    mouseDevice.reset();
    mouseButtonRecords = nullptr;
    mouseMoveRecords = nullptr;
    mouseRecordCount = 0;
}

void kvReleaseMouse() {
    kvUnregisterFrameCallback(kvMouseFrameCallback);
    kvDevReleaseMouse();
}

// Takes the port index 0 to 3 as it is, not a 6n id like the keyboard and pad getters, and does no
// range check.
MouseButtonState* kvGetMouseButtonState(int32_t n) { return &MouseButtonPorts[n]; }
MouseMoveState* kvGetMouseMoveState(int32_t n) { return &MouseMovePorts[n]; }

// ---- joysticks ----

void kvEnumJoystickAxis(JoystickDevice* dev, const JoystickCaps& caps) {
    auto present = [&](Axis a) { return (caps.axisPresent >> static_cast<int>(a)) & 1; };
    auto setRange = [&](int stick, Axis a) {
        const host::input::AxisRange& r = caps.range[static_cast<int>(a)];
        dev->range[stick][0] = r.min;
        dev->range[stick][1] = r.max;
    };
    // Rz and the sliders fill whichever second-stick axis is still free.
    auto assignFree = [&](Axis a, int8_t source) {
        if (dev->stick2ySource == kAxisSourceNone) {
            dev->stick2ySource = source;
            setRange(3, a);
        } else if (dev->stick2xSource == kAxisSourceNone) {
            dev->stick2xSource = source;
            setRange(2, a);
        }
    };
    if (present(Axis::X)) setRange(0, Axis::X);
    if (present(Axis::Y)) setRange(1, Axis::Y);
    if (present(Axis::Rx)) {
        dev->stick2xSource = kAxisSourceRx;
        setRange(2, Axis::Rx);
    }
    if (present(Axis::Ry)) {
        dev->stick2ySource = kAxisSourceRy;
        setRange(3, Axis::Ry);
    }
    if (present(Axis::Rz)) assignFree(Axis::Rz, kAxisSourceRz);
    if (present(Axis::Slider0)) assignFree(Axis::Slider0, kAxisSourceSlider0);
    if (present(Axis::Slider1)) assignFree(Axis::Slider1, kAxisSourceSlider1);
}

// Makes y hold the higher source number, moving the ranges along so that each stays with its axis.
// Rz and Slider0 alone arrive as y = 2, x = 3 and leave as x = 2, y = 3. A lone Rx moves to y,
// because kAxisSourceNone is -1.
void kvOrderSecondStickAxes(JoystickDevice* dev) {
    if (dev->stick2ySource >= dev->stick2xSource) return;
    const int8_t source = dev->stick2xSource;
    dev->stick2xSource = dev->stick2ySource;
    dev->stick2ySource = source;
    for (int k = 0; k < 2; ++k) {
        const int32_t v = dev->range[2][k];
        dev->range[2][k] = dev->range[3][k];
        dev->range[3][k] = v;
    }
}

// Returns 0 only when the ports or records are used up, which ends the enumeration. A joystick
// that cannot be created returns 1 without using a port, so the ones after it move up.
int32_t kvEnumJoystickDevice(int32_t index) {
    if (JoystickDeviceCount >= padRecordCount || JoystickDeviceCount >= kPortCount) return 0;
    std::unique_ptr<Device> device = host::input::createJoystick(index);
    if (!device) return 1;
    JoystickDevice& dev = JoystickDevices[JoystickDeviceCount];
    JoystickCaps caps;
    // Without caps the device still takes the port, with the default ranges, no second stick and
    // no force.
    if (device->caps(caps)) {
        kvEnumJoystickAxis(&dev, caps);
        kvOrderSecondStickAxes(&dev);
        dev.forceAxes = caps.forceFeedbackAxes > 2 ? 2 : caps.forceFeedbackAxes;
        dev.effect = dev.forceAxes >= 1;
    }
    device->acquire();
    dev.device = std::move(device);
    ++JoystickDeviceCount;
    return 1;
}

void kvDevInitJoysticks(PadState* records, int32_t count) {
    // A repeated init has to let go of earlier devices and restore the axis defaults, because the
    // enumeration below builds on them.
    for (JoystickDevice& dev : JoystickDevices) {
        if (dev.device) dev.device->unacquire();
        dev.device.reset();
        dev.effect = false;
        dev.capsSize = 44;
        dev.effectSize = 56;
        for (auto& r : dev.range) {
            r[0] = -128;
            r[1] = 127;
        }
        dev.stick2xSource = kAxisSourceNone;
        dev.stick2ySource = kAxisSourceNone;
        dev.forceAxes = 0;
    }
    padRecords = records;
    padRecordCount = count;
    JoystickDeviceCount = 0;
    const int attached = host::input::joystickCount();
    for (int i = 0; i < attached; ++i) {
        if (!kvEnumJoystickDevice(i)) break;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (records[i].extension) records[i].extension->flags |= 1;
    }
}

void kvInitJoystickPorts() {
    for (int i = 0; i < kPortCount; ++i) {
        PadPorts[i] = PadState {};
        padExtensions[i] = PadExtension {};
        PadPorts[i].extension = &padExtensions[i];
    }
    kvDevInitJoysticks(PadPorts, kPortCount);
    kvRegisterFrameCallback(kvJoystickFrameCallback);
    kvInitVibration();
}

// Maps min..max to -127..128, then takes 16 off both sides so that a band about the middle reads
// 0. With the range -128..127, raw -128 gives -111, raw 0 gives 1 and so 0, and raw 127 gives 112.
// The 64-bit sums keep wide ranges from overflowing, and the clamp catches raw values far outside
// the range.
int16_t kvScaleAxis(int32_t raw, int32_t min, int32_t max) {
    if (max <= min) return 0; // a range the device reported wrongly
    const int64_t v = (static_cast<int64_t>(raw) - min) * 255 / (static_cast<int64_t>(max) - min) - 127;
    const int64_t a = v <= 0 ? -v : v;
    if (a < 16) return 0;
    const int64_t out = (v <= 0 ? -1 : 1) * (a - 16);
    return static_cast<int16_t>(out < -32768 ? -32768 : (out > 32767 ? 32767 : out));
}

// Sectors share their end points, so a diagonal sets two bits: 4500 is 45 degrees, up and right.
// The division drops fractions, so 4599 still counts as 45 while 4600 is right alone. Low 16 bits
// all set mean a centred hat.
uint32_t kvHatDirections(uint32_t pov) {
    if ((pov & 0xFFFF) == 0xFFFF) return 0;
    const uint32_t degrees = pov / 100;
    uint32_t bits = 0;
    if (degrees >= 315 || degrees <= 45) bits |= kButtonUp;
    if (degrees >= 45 && degrees <= 135) bits |= kButtonRight;
    if (degrees >= 135 && degrees <= 225) bits |= kButtonDown;
    if (degrees >= 225 && degrees <= 315) bits |= kButtonLeft;
    return bits;
}

void kvReadJoysticks() {
    // Physical-button slots in the order the held word is built.
    static constexpr struct {
        int slot;
        uint32_t bit;
    } kSlotBits[kButtonSlotCount] = {
        {8, 0x8}, {9, 0x10}, {10, 0x20}, {11, 0x40}, {12, 0x80}, {0, 0x4}, {1, 0x2},
        {2, 0x1}, {3, 0x400}, {4, 0x200}, {5, 0x100}, {6, 0x20000}, {7, 0x10000},
    };
    for (int32_t p = 0; p < padRecordCount; ++p) {
        PadState& pad = padRecords[p];
        // Cleared before any early exit, so a port with no joystick or a failed read shows nothing
        // held. previous is left alone: a button still down when the joystick returns is then no
        // new press.
        pad.held = pad.heldNot = pad.pressed = pad.released = 0;
        pad.rightTrigger = pad.leftTrigger = 0;
        pad.x1 = pad.y1 = pad.x2 = pad.y2 = 0;
        JoystickDevice& dev = JoystickDevices[p];
        if (p >= JoystickDeviceCount || !dev.device) continue;
        const Result polled = dev.device->poll();
        if (polled == Result::InputLost || polled == Result::NotAcquired) {
            reacquire(dev.device.get());
            continue;
        }
        if (polled != Result::Ok && polled != Result::NoEffect) continue;
        JoystickState js {};
        if (dev.device->joystickState(js) != Result::Ok) continue;

        // The hat sets the same direction bits as slots 9 to 12, so either can give a direction
        // and both together do no harm.
        uint32_t held = kvHatDirections(js.pov[0]);
        for (const auto& sb : kSlotBits) {
            const int16_t button = ButtonRemapTable[sb.slot];
            if (button >= 0 && button < 128 && (js.buttons[button] & 0x80)) held |= sb.bit;
        }
        auto source = [&](int8_t s) -> int32_t {
            switch (s) {
            case kAxisSourceRx: return js.rx;
            case kAxisSourceRy: return js.ry;
            case kAxisSourceRz: return js.rz;
            case kAxisSourceSlider0: return js.slider[0];
            case kAxisSourceSlider1: return js.slider[1];
            default: return 0;
            }
        };
        pad.x1 = kvScaleAxis(js.x, dev.range[0][0], dev.range[0][1]);
        pad.y1 = kvScaleAxis(js.y, dev.range[1][0], dev.range[1][1]);
        if (dev.stick2xSource != kAxisSourceNone)
            pad.x2 = kvScaleAxis(source(dev.stick2xSource), dev.range[2][0], dev.range[2][1]);
        if (dev.stick2ySource != kAxisSourceNone)
            pad.y2 = kvScaleAxis(source(dev.stick2ySource), dev.range[3][0], dev.range[3][1]);
        // The triggers are on or off: with the default map button 6 drives slot 6, which sets
        // 0x20000 and gives leftTrigger 255.
        pad.rightTrigger = (held & kButtonTurnRight) ? 255 : 0;
        pad.leftTrigger = (held & kButtonTurnLeft) ? 255 : 0;
        finishButtons(held, pad.previous, pad.heldNot, pad.pressed, pad.released);
        pad.previous = held;
        pad.held = held;
    }
}

void kvJoystickFrameCallback() { kvReadJoysticks(); }

PadState* kvGetPadState(int32_t id) {
    const int port = portOfId(id);
    return port < 0 ? nullptr : &PadPorts[port];
}

void kvDevStartVibration(int32_t n, int32_t magnitude) {
    if (Device* device = forceDevice(n)) device->setForce(magnitude);
}

void kvDevStopVibration(int32_t n) {
    if (Device* device = forceDevice(n)) device->setForce(0);
}

void kvDevReleaseJoysticks() {
    for (JoystickDevice& dev : JoystickDevices) {
        if (dev.device) dev.device->unacquire();
        dev.device.reset();
        dev.effect = false;
    }
    JoystickDeviceCount = 0;
}

void kvReleaseJoysticks() {
    // Forces are stopped while the devices still exist; once they are released forceDevice returns
    // null and the stop would do nothing.
    for (int i = 0; i < kPortCount; ++i) kvDevStopVibration(i);
    kvDevReleaseJoysticks();
    kvUnregisterFrameCallback(kvJoystickFrameCallback);
    kvExitVibration();
}

// ---- button map in the settings file ----

void kvReadButtonMap(const char* file, const char* section) {
    // Functions for buttons whose key is missing: button 3 gets function 10, which
    // ButtonFunctionSlotTable turns into slot 3.
    static constexpr int8_t kDefaultFunctions[9] = {2, 1, 13, 10, 9, 12, 17, 16, 3};
    int32_t count = static_cast<int32_t>(GetPrivateProfileIntA(section, "buttons", 0, file));
    if (count == 0) return;
    if (count > kButtonSlotCount) count = kButtonSlotCount;
    // Cleared only after the count test, so a section without a map leaves the table intact. Slots
    // that no button claims below stay at -1.
    for (int16_t& slot : ButtonRemapTable) slot = -1;
    for (int32_t i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "pad%d", i);
        int32_t function = static_cast<int32_t>(GetPrivateProfileIntA(section, key, -2, file));
        // -2 tells a missing key from a stored -1: the first takes the default, the second leaves
        // the button unused.
        if (function == -2) function = i < 9 ? kDefaultFunctions[i] : -1;
        if (function < 1 || function > 17) continue;
        const int8_t slot = ButtonFunctionSlotTable[function];
        // When two buttons name the same function, the higher button number wins.
        if (slot >= 0) ButtonRemapTable[slot] = static_cast<int16_t>(i);
    }
}

bool kvWriteButtonMap(const char* file, const char* mainSection) {
    static constexpr const char* kUserSection = "pad_user";
    int32_t functionOf[32];
    for (int32_t& f : functionOf) f = -1;
    int32_t count = 0;
    // Lowest function number first when one button drives several slots.
    for (int32_t function = 17; function >= 1; --function) {
        const int8_t slot = ButtonFunctionSlotTable[function];
        if (slot < 0) continue;
        const int16_t button = ButtonRemapTable[slot];
        // functionOf has 32 entries, so higher button numbers are not saved.
        if (button < 0 || button > 31) continue;
        functionOf[button] = function;
        // The count is the highest used button plus one: buttons 0 and 8 alone give 9 keys, pad0
        // to pad8.
        if (button + 1 > count) count = button + 1;
    }
    // The keys go first and "padconfig" last, so a failed write never
    // leaves the settings naming a map that was not written.
    char text[16];
    for (int32_t b = 0; b < count; ++b) {
        char key[16];
        std::snprintf(key, sizeof key, "pad%d", b);
        // Unused buttons are written as -1 rather than left out, since kvReadButtonMap would give
        // a missing key its default.
        std::snprintf(text, sizeof text, "%d", functionOf[b]);
        if (!WritePrivateProfileStringA(kUserSection, key, text, file)) return false;
    }
    std::snprintf(text, sizeof text, "%d", count);
    if (!WritePrivateProfileStringA(kUserSection, "buttons", text, file)) return false;
    return WritePrivateProfileStringA(mainSection, "padconfig", kUserSection, file) != 0;
}
