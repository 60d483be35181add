/*
 * Turns raw key, pointer and pad readings from a replaceable back end into polled device states. A
 * Device must be acquired before its state can be read; each read first checks for a lost device,
 * then asks the current back end and converts the answer, using the key table for the keyboard and
 * stored positions for the mouse. The create functions probe the back end first and return null
 * when the device is absent. ScriptedBackend is a back end whose answers are set by calls,
 * including losses and failed acquires.
 */
#include "host/input/input.h"

#include "host/input/input_script.h"

#include <cstring>

namespace host::input {

Backend& systemBackend(); // sdl_backend.cpp

namespace {

// Not owned: whoever installs a back end keeps it alive until it is replaced. Null means the
// fallbacks in backend() apply.
Backend* installed = nullptr;

// PC keyboard key codes and the HID usages of the same keys.
struct KeyPair {
    uint8_t code;
    uint16_t usage;
};
// No pair uses 0 on either side, which lets 0 mean "no such key" in the maps built from this
// table.
constexpr KeyPair kKeyPairs[] = {
    {0x01, 0x29}, {0x02, 0x1E}, {0x03, 0x1F}, {0x04, 0x20}, {0x05, 0x21}, {0x06, 0x22}, {0x07, 0x23},
    {0x08, 0x24}, {0x09, 0x25}, {0x0A, 0x26}, {0x0B, 0x27}, {0x0C, 0x2D}, {0x0D, 0x2E}, {0x0E, 0x2A},
    {0x0F, 0x2B}, {0x10, 0x14}, {0x11, 0x1A}, {0x12, 0x08}, {0x13, 0x15}, {0x14, 0x17}, {0x15, 0x1C},
    {0x16, 0x18}, {0x17, 0x0C}, {0x18, 0x12}, {0x19, 0x13}, {0x1A, 0x2F}, {0x1B, 0x30}, {0x1C, 0x28},
    {0x1D, 0xE0}, {0x1E, 0x04}, {0x1F, 0x16}, {0x20, 0x07}, {0x21, 0x09}, {0x22, 0x0A}, {0x23, 0x0B},
    {0x24, 0x0D}, {0x25, 0x0E}, {0x26, 0x0F}, {0x27, 0x33}, {0x28, 0x34}, {0x29, 0x35}, {0x2A, 0xE1},
    {0x2B, 0x31}, {0x2C, 0x1D}, {0x2D, 0x1B}, {0x2E, 0x06}, {0x2F, 0x19}, {0x30, 0x05}, {0x31, 0x11},
    {0x32, 0x10}, {0x33, 0x36}, {0x34, 0x37}, {0x35, 0x38}, {0x36, 0xE5}, {0x37, 0x55}, {0x38, 0xE2},
    {0x39, 0x2C}, {0x3A, 0x39}, {0x3B, 0x3A}, {0x3C, 0x3B}, {0x3D, 0x3C}, {0x3E, 0x3D}, {0x3F, 0x3E},
    {0x40, 0x3F}, {0x41, 0x40}, {0x42, 0x41}, {0x43, 0x42}, {0x44, 0x43}, {0x45, 0x53}, {0x46, 0x47},
    {0x47, 0x5F}, {0x48, 0x60}, {0x49, 0x61}, {0x4A, 0x56}, {0x4B, 0x5C}, {0x4C, 0x5D}, {0x4D, 0x5E},
    {0x4E, 0x57}, {0x4F, 0x59}, {0x50, 0x5A}, {0x51, 0x5B}, {0x52, 0x62}, {0x53, 0x63}, {0x56, 0x64},
    {0x57, 0x44}, {0x58, 0x45}, {0x70, 0x88}, {0x73, 0x87}, {0x79, 0x8A}, {0x7B, 0x8B}, {0x7D, 0x89},
    {0x9C, 0x58}, {0x9D, 0xE4}, {0xB5, 0x54}, {0xB7, 0x46}, {0xB8, 0xE6}, {0xC5, 0x48}, {0xC7, 0x4A},
    {0xC8, 0x52}, {0xC9, 0x4B}, {0xCB, 0x50}, {0xCD, 0x4F}, {0xCF, 0x4D}, {0xD0, 0x51}, {0xD1, 0x4E},
    {0xD2, 0x49}, {0xD3, 0x4C}, {0xDB, 0xE3}, {0xDC, 0xE7}, {0xDD, 0x65},
};

// Both directions of the table, filled at compile time; an entry too large for its array would
// stop the build. The pair {0x1E, 0x04} gives codeOfUsage[0x04] = 0x1E and usageOfCode[0x1E] =
// 0x04. Slots without a pair stay 0.
struct KeyMaps {
    uint8_t codeOfUsage[kUsageCount] = {};
    uint16_t usageOfCode[kKeyStateSize] = {};
    constexpr KeyMaps() {
        for (const KeyPair& p : kKeyPairs) {
            codeOfUsage[p.usage] = p.code;
            usageOfCode[p.code] = p.usage;
        }
    }
};
constexpr KeyMaps kKeyMaps;

} // namespace

void setBackend(Backend* b) { installed = b; }

// Chosen anew at each call: an installed back end wins, then a script, then the system. A swap
// thus reaches devices that already exist, while a mouse keeps the positions it stored from the
// earlier back end.
Backend& backend() {
    if (installed != nullptr) return *installed;
    if (ScriptedBackend* script = inputScriptBackend()) return *script;
    return systemBackend();
}

uint8_t keyCodeOfUsage(int usage) {
    return usage >= 0 && usage < kUsageCount ? kKeyMaps.codeOfUsage[usage] : 0;
}

int usageOfKeyCode(uint8_t code) { return kKeyMaps.usageOfCode[code]; }

// ---- devices ----

Device::Device(DeviceKind kind, int index) : kind_(kind), index_(index) {
    if (kind == DeviceKind::Mouse) {
        // Filled because the call requires it, then dropped; only the three positions are kept as
        // the starting point for the first delta.
        uint32_t buttons = 0;
        // Motion counts from the moment the device exists.
        backend().mouse(lastX_, lastY_, lastWheel_, buttons);
    }
}

Device::~Device() { unacquire(); }

// A failed attempt also drops an acquisition held before.
Result Device::acquire() {
    const Result r = backend().acquireResult(kind_);
    acquired_ = r == Result::Ok;
    return r;
}

void Device::unacquire() { acquired_ = false; }

// The gate before each state read. takeLost clears the loss as it reports it, so one loss gives
// InputLost once and then NotAcquired until acquire succeeds. After loseInput(kind, 2), an
// acquired device reads InputLost, the next two acquires fail and the third works. The back end is
// not asked while unacquired, so a loss in that time surfaces at the first read afterwards.
Result Device::ready() {
    if (!acquired_) return Result::NotAcquired;
    if (backend().takeLost(kind_)) {
        acquired_ = false;
        return Result::InputLost;
    }
    return Result::Ok;
}

// NoEffect tells that a keyboard or mouse is ready but needs no polling. A poll can use up a
// pending loss just as a read does.
Result Device::poll() {
    const Result r = ready();
    if (r != Result::Ok) return r;
    return kind_ == DeviceKind::Joystick ? Result::Ok : Result::NoEffect;
}

Result Device::keyboardState(uint8_t out[kKeyStateSize]) {
    if (kind_ != DeviceKind::Keyboard) return Result::Failed;
    const Result r = ready();
    if (r != Result::Ok) return r;
    // Read into a scratch array first, so that out is left untouched when the back end fails.
    uint8_t down[kUsageCount] = {};
    if (!backend().keys(down)) return Result::Failed;
    std::memset(out, 0, kKeyStateSize);
    for (int usage = 0; usage < kUsageCount; ++usage) {
        const uint8_t code = kKeyMaps.codeOfUsage[usage];
        // Usages with no key code are skipped; otherwise they would all mark entry 0. A held key
        // is shown by the high bit.
        if (down[usage] && code != 0) out[code] = 0x80;
    }
    return Result::Ok;
}

// Reports motion since the last successful read, so reading twice in a row splits the motion.
// Stored positions stand still while reads fail, so movement during that time arrives in the next
// good one.
Result Device::mouseState(MouseState& out) {
    if (kind_ != DeviceKind::Mouse) return Result::Failed;
    const Result r = ready();
    if (r != Result::Ok) return r;
    int64_t x = 0, y = 0, wheel = 0;
    uint32_t buttons = 0;
    if (!backend().mouse(x, y, wheel, buttons)) return Result::Failed;
    // With last at 100 and now at 130 it returns 30, and a repeat at 130 returns 0. The stored
    // position moves to now even when the result is clamped, so the excess is dropped and not
    // carried over.
    auto delta = [](int64_t now, int64_t& last) {
        const int64_t d = now - last;
        last = now;
        return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : d));
    };
    out.x = delta(x, lastX_);
    out.y = delta(y, lastY_);
    out.z = delta(wheel, lastWheel_);
    // Bit i becomes entry i: a mask of 5 sets buttons 0 and 2 to 0x80. Bits above 7 are ignored.
    for (int i = 0; i < 8; ++i) out.buttons[i] = (buttons >> i) & 1 ? 0x80 : 0;
    return Result::Ok;
}

Result Device::joystickState(JoystickState& out) {
    if (kind_ != DeviceKind::Joystick) return Result::Failed;
    const Result r = ready();
    if (r != Result::Ok) return r;
    return backend().joystick(index_, out) ? Result::Ok : Result::Failed;
}

bool Device::caps(JoystickCaps& out) const {
    return kind_ == DeviceKind::Joystick && backend().joystickCaps(index_, out);
}

// Unlike the state reads, this does not ask for the device to be acquired, and neither does caps.
Result Device::setForce(int32_t magnitude) {
    if (kind_ != DeviceKind::Joystick) return Result::Failed;
    return backend().rumble(index_, magnitude) ? Result::Ok : Result::Failed;
}

std::unique_ptr<Device> createKeyboard() {
    // Only a probe for a keyboard; the key values are thrown away.
    uint8_t down[kUsageCount];
    if (!backend().keys(down)) return nullptr;
    return std::make_unique<Device>(DeviceKind::Keyboard, 0);
}

std::unique_ptr<Device> createMouse() {
    int64_t x, y, wheel;
    uint32_t buttons;
    if (!backend().mouse(x, y, wheel, buttons)) return nullptr;
    return std::make_unique<Device>(DeviceKind::Mouse, 0);
}

int joystickCount() { return backend().joystickCount(); }

std::unique_ptr<Device> createJoystick(int index) {
    if (index < 0 || index >= backend().joystickCount()) return nullptr;
    return std::make_unique<Device>(DeviceKind::Joystick, index);
}

// ---- scripted back end ----

ScriptedBackend::ScriptedBackend() = default;

// Takes a HID usage, not a key code; one outside the array is ignored.
void ScriptedBackend::setKey(int usage, bool down) {
    if (usage >= 0 && usage < kUsageCount) keys_[usage] = down ? 1 : 0;
}

void ScriptedBackend::releaseAllKeys() { std::memset(keys_, 0, sizeof keys_); }

void ScriptedBackend::setMouseButton(int button, bool down) {
    if (button < 0 || button >= 8) return;
    const uint32_t bit = 1u << button;
    mouseButtons_ = down ? (mouseButtons_ | bit) : (mouseButtons_ & ~bit);
}

// Returns the new pad's index, or -1 when all slots are taken. The slot is reset before its
// neutral values are set.
int ScriptedBackend::addPad() {
    if (padCount_ >= kMaxPads) return -1;
    Pad& p = pads_[padCount_];
    p = Pad {};
    // One bit for each axis, at the position of its Axis value. The z and rz states are centred
    // below but not announced here.
    p.caps.axisPresent = (1u << static_cast<int>(Axis::X)) | (1u << static_cast<int>(Axis::Y)) |
                         (1u << static_cast<int>(Axis::Rx)) | (1u << static_cast<int>(Axis::Ry));
    for (AxisRange& r : p.caps.range) r = {0, 65535};
    p.caps.buttonCount = 16;
    p.caps.povCount = 1;
    p.caps.forceFeedbackAxes = 2;
    // The middle of the range 0 to 65535, rounded down.
    p.state.x = p.state.y = p.state.z = p.state.rx = p.state.ry = p.state.rz = 32767;
    for (uint32_t& pov : p.state.pov) pov = kPovCentred;
    return padCount_++;
}

// The loss shows at the next read of an acquired device of this kind; failures is how many
// acquires after that are refused.
void ScriptedBackend::loseInput(DeviceKind kind, int failures) {
    lost_[static_cast<int>(kind)] = true;
    failures_[static_cast<int>(kind)] = failures;
}

bool ScriptedBackend::keys(uint8_t down[kUsageCount]) {
    if (!keyboardPresent) return false;
    std::memcpy(down, keys_, sizeof keys_);
    return true;
}

// Gives absolute positions; Device::mouseState makes the deltas.
bool ScriptedBackend::mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) {
    if (!mousePresent) return false;
    x = mouseX_;
    y = mouseY_;
    wheel = wheel_;
    buttons = mouseButtons_;
    return true;
}

// Answers for a detached pad too, whereas joystick() below requires it to be attached.
bool ScriptedBackend::joystickCaps(int index, JoystickCaps& caps) {
    if (index < 0 || index >= padCount_) return false;
    caps = pads_[index].caps;
    return true;
}

bool ScriptedBackend::joystick(int index, JoystickState& state) {
    if (index < 0 || index >= padCount_ || !pads_[index].attached) return false;
    state = pads_[index].state;
    return true;
}

bool ScriptedBackend::rumble(int index, int32_t magnitude) {
    if (index < 0 || index >= padCount_ || pads_[index].caps.forceFeedbackAxes == 0) return false;
    pads_[index].force = magnitude;
    // Keeps accepted calls in order, repeats included, while force holds just the latest
    // magnitude.
    rumbleCalls_.push_back({index, magnitude});
    return true;
}

Result ScriptedBackend::acquireResult(DeviceKind kind) {
    int& failures = failures_[static_cast<int>(kind)];
    if (failures > 0) {
        --failures;
        return Result::InputLost;
    }
    return Result::Ok;
}

bool ScriptedBackend::takeLost(DeviceKind kind) {
    const bool lost = lost_[static_cast<int>(kind)];
    lost_[static_cast<int>(kind)] = false;
    return lost;
}

} // namespace host::input
