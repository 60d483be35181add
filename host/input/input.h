#pragma once
// Keyboard, mouse and game controllers in the form the library's input
// layer reads them: the keyboard as 256 state bytes by key code, the mouse as
// relative motion with eight buttons, and controllers in the extended
// joystick form (six axes, two sliders, four hats, 128 buttons). A state
// byte has bit 7 set while its key or button is down.
//
// Devices are acquired before they deliver; a device that lost its input
// answers InputLost until it is acquired again. Where the state comes from is
// a back end: the system one reads SDL's keyboard, mouse and game
// controllers (no controllers in headless runs); tests install a scripted one
// and set the states frame by frame.
#include <cstdint>
#include <memory>
#include <vector>

namespace host::input {

enum class Result : int32_t {
    Ok = 0,
    NoEffect = 1,     // poll on a device that needs none
    InputLost = -1,   // acquire again
    NotAcquired = -2,
    Failed = -3,      // the device is gone
};

enum class DeviceKind : uint8_t { Keyboard, Mouse, Joystick };

constexpr int kKeyStateSize = 256;
// HID keyboard usages (SDL scan codes) a back end reports.
constexpr int kUsageCount = 512;

struct MouseState {
    int32_t x, y, z;      // motion since the last read; z in 120 a wheel notch
    uint8_t buttons[8];   // 0 left, 1 right, 2 middle, 3.. extra
};
static_assert(sizeof(MouseState) == 20);

// Hat value while centred (low word).
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

struct JoystickState {
    int32_t x, y, z, rx, ry, rz;
    int32_t slider[2];
    uint32_t pov[4];      // hundredths of a degree clockwise from up, or kPovCentred
    uint8_t buttons[128];
};

enum class Axis : uint8_t { X, Y, Z, Rx, Ry, Rz, Slider0, Slider1 };
constexpr int kAxisCount = 8;

struct AxisRange {
    int32_t min, max;
};

struct JoystickCaps {
    uint32_t axisPresent = 0;       // bit n: Axis n
    AxisRange range[kAxisCount] = {};
    uint32_t buttonCount = 0;
    uint32_t povCount = 0;
    int32_t forceFeedbackAxes = 0;  // actuator axes (rumble motors)
};

// Where the states come from.
class Backend {
public:
    virtual ~Backend() = default;
    // Keys down by HID usage, 1 = down; false when there is no keyboard.
    virtual bool keys(uint8_t down[kUsageCount]) = 0;
    // Running totals of the mouse motion and wheel (120 a notch) and the
    // buttons held (bit n = button n); false when there is no mouse.
    virtual bool mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) = 0;
    virtual int joystickCount() = 0;
    virtual bool joystickCaps(int index, JoystickCaps& caps) = 0;
    // False when the controller is gone.
    virtual bool joystick(int index, JoystickState& state) = 0;
    // Constant force at magnitude 0..10000 (0 stops); false without a motor.
    virtual bool rumble(int index, int32_t magnitude) = 0;
    // The answer of one acquire of a device of that kind (tests make it lose
    // and regain its input).
    virtual Result acquireResult(DeviceKind) { return Result::Ok; }
    // Whether devices of that kind lost their input since the last ask.
    virtual bool takeLost(DeviceKind) { return false; }
};

// Installs a back end (null: the system one). The caller keeps it alive.
void setBackend(Backend* backend);
Backend& backend();

class Device {
public:
    Device(DeviceKind kind, int index);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceKind kind() const { return kind_; }
    Result acquire();
    void unacquire();
    bool acquired() const { return acquired_; }
    Result poll();
    Result keyboardState(uint8_t out[kKeyStateSize]);
    Result mouseState(MouseState& out);
    Result joystickState(JoystickState& out);
    bool caps(JoystickCaps& out) const;
    // Constant-force effect; magnitude 0 stops it.
    Result setForce(int32_t magnitude);

private:
    Result ready();

    DeviceKind kind_;
    int index_;
    bool acquired_ = false;
    int64_t lastX_ = 0, lastY_ = 0, lastWheel_ = 0;
};

std::unique_ptr<Device> createKeyboard();
std::unique_ptr<Device> createMouse();
int joystickCount();
// Null when no controller has that index.
std::unique_ptr<Device> createJoystick(int index);

// The 256-byte key code of a HID usage (0 for none), and back (0 for none).
uint8_t keyCodeOfUsage(int usage);
int usageOfKeyCode(uint8_t code);

// A back end whose states a test sets by hand.
class ScriptedBackend : public Backend {
public:
    struct Pad {
        JoystickCaps caps;
        JoystickState state;
        bool attached = true;
        int32_t force = 0;
    };
    // One rumble call that reached a pad's motors.
    struct RumbleCall {
        int index;
        int32_t magnitude; // 0 stops
    };

    ScriptedBackend();

    void setKey(int usage, bool down);
    void releaseAllKeys();
    void moveMouse(int32_t dx, int32_t dy) { mouseX_ += dx, mouseY_ += dy; }
    void turnWheel(int32_t notches) { wheel_ += 120 * notches; }
    void setMouseButton(int button, bool down);
    // A pad with axes X, Y, Rx, Ry over 0..65535 centred, 16 buttons, one
    // hat and two force axes; returns its index.
    int addPad();
    Pad& pad(int index) { return pads_[index]; }
    // Every rumble call that reached a pad, oldest first.
    const std::vector<RumbleCall>& rumbleCalls() const { return rumbleCalls_; }
    void clearRumbleCalls() { rumbleCalls_.clear(); }
    // Devices of that kind lose their input; the next failures acquires
    // answer InputLost.
    void loseInput(DeviceKind kind, int failures);
    bool keyboardPresent = true;
    bool mousePresent = true;

    bool keys(uint8_t down[kUsageCount]) override;
    bool mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) override;
    int joystickCount() override { return padCount_; }
    bool joystickCaps(int index, JoystickCaps& caps) override;
    bool joystick(int index, JoystickState& state) override;
    bool rumble(int index, int32_t magnitude) override;
    Result acquireResult(DeviceKind kind) override;
    bool takeLost(DeviceKind kind) override;

private:
    static constexpr int kMaxPads = 8;
    uint8_t keys_[kUsageCount] = {};
    int64_t mouseX_ = 0, mouseY_ = 0, wheel_ = 0;
    uint32_t mouseButtons_ = 0;
    Pad pads_[kMaxPads];
    int padCount_ = 0;
    std::vector<RumbleCall> rumbleCalls_;
    bool lost_[3] = {};
    int failures_[3] = {};
};

// Installs a scripted back end for the life of a test.
class ScopedScriptedInput {
public:
    ScopedScriptedInput() { setBackend(&script); }
    ~ScopedScriptedInput() { setBackend(nullptr); }
    ScriptedBackend script;
};

} // namespace host::input
