#include "platform/kv/controller_ports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/input/input.h"
#include "host/os/profile.h"
#include "support/test_temp_folder.h"
#include "platform/kv/callbacks.h"

using host::input::ScopedScriptedInput;

namespace {

struct PortsTest : ::testing::Test {
    ScopedScriptedInput input;
    void SetUp() override { std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable); }
    void TearDown() override {
        kvReleaseMouse();
        kvReleaseKeyboard();
        kvReleaseJoysticks();
        std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
    }
    std::vector<int16_t> map() const { return {ButtonRemapTable, ButtonRemapTable + kButtonSlotCount}; }
};

} // namespace

TEST_F(PortsTest, ButtonMapFromTheSettingsFile) {
    TempFolder folder;
    const std::string ini = (folder.path() / "zibexDX.ini").string();
    const std::vector<int16_t> builtIn(DefaultButtonRemapTable, DefaultButtonRemapTable + kButtonSlotCount);
    struct Case {
        const char* section;
        std::vector<int16_t> expected;
    };
    folder.write("zibexDX.ini",
                 "[none]\r\n"
                 "[zero]\r\nbuttons=0\r\npad0=3\r\n"
                 "[two]\r\nbuttons=2\r\n"
                 "[unmapped]\r\nbuttons=4\r\npad0=2\r\npad1=-1\r\npad2=-1\r\npad3=11\r\n"
                 "[outside]\r\nbuttons=4\r\npad0=0\r\npad1=18\r\npad2=-1\r\npad3=3\r\n"
                 "[later]\r\nbuttons=3\r\npad0=3\r\npad1=13\r\npad2=3\r\n"
                 "[many]\r\nbuttons=40\r\npad12=7\r\npad13=4\r\n");
    const Case cases[] = {
        {"none", builtIn},
        {"zero", builtIn},
        // Missing keys take the default functions: jump, then slot 1.
        {"two", {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Function 11 has no slot; nothing but the jump button is left.
        {"unmapped", {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"outside", {-1, -1, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1}},
        // The later button with the same function wins; 13 has no slot.
        {"later", {-1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1, -1, -1}},
        // 13 buttons at most: pad12 counts, pad13 does not; 0..8 default.
        {"many", {0, 1, -1, 3, 4, -1, 6, 7, 8, -1, -1, -1, 12}},
    };
    for (const Case& c : cases) {
        std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
        kvReadButtonMap(ini.c_str(), c.section);
        EXPECT_EQ(map(), c.expected) << c.section;
    }
    std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
    kvReadButtonMap((folder.path() / "missing.ini").string().c_str(), "pad_default");
    EXPECT_EQ(map(), builtIn);
}

TEST_F(PortsTest, SavedButtonMapReadsBackTheSame) {
    TempFolder folder;
    const std::string ini = (folder.path() / "zibexDX.ini").string();
    folder.write("zibexDX.ini", "[zibexDX]\r\nframerate=1\r\npadconfig=pad_default\r\n");
    // Start on button 9, jump on 0, the rest as built in; slot 2 has no
    // function and cannot be saved.
    ButtonRemapTable[8] = 9;
    ButtonRemapTable[2] = 4;
    ASSERT_TRUE(kvWriteButtonMap(ini.c_str(), "zibexDX"));
    EXPECT_EQ(host::os::profileReadString(ini, "zibexDX", "padconfig", ""), "pad_user");
    EXPECT_EQ(host::os::profileReadInt(ini, "zibexDX", "framerate", 0), 1);
    EXPECT_EQ(host::os::profileReadInt(ini, "pad_user", "buttons", 0), 10);
    EXPECT_EQ(host::os::profileReadInt(ini, "pad_user", "pad9", 0), 3);
    EXPECT_EQ(host::os::profileReadInt(ini, "pad_user", "pad8", 0), -1);
    EXPECT_EQ(host::os::profileReadInt(ini, "pad_user", "pad5", 0), 4); // direction up

    std::vector<int16_t> saved = map();
    saved[2] = -1;
    std::memcpy(ButtonRemapTable, DefaultButtonRemapTable, sizeof ButtonRemapTable);
    kvReadButtonMap(ini.c_str(), "pad_user");
    EXPECT_EQ(map(), saved);
}

TEST_F(PortsTest, PortIdsAreSixApart) {
    for (int n = 0; n < kPortCount; ++n) {
        EXPECT_EQ(kvGetPadState(6 * n), &PadPorts[n]);
        EXPECT_EQ(kvGetKeyboardState(6 * n), &KeyboardPorts[n]);
    }
    for (int id : {-6, 1, 5, 24}) {
        EXPECT_EQ(kvGetPadState(id), nullptr) << id;
        EXPECT_EQ(kvGetKeyboardState(id), nullptr) << id;
    }
}

TEST_F(PortsTest, KeyboardKeepsHeldKeysInTheirSlots) {
    kvInitKeyboardPorts();
    EXPECT_EQ(KeyboardPorts[0].info[0], 1);
    EXPECT_EQ(KeyboardPorts[0].info[1], 2);
    auto usages = [] { return std::vector<uint8_t>(KeyboardPorts[2].usages, KeyboardPorts[2].usages + 6); };

    input.script.setKey(0x1A, true); // W
    kvReadKeyboard();
    input.script.setKey(0x14, true); // Q, earlier in the key-code walk than W
    input.script.setKey(0xE2, true); // left Alt
    input.script.setKey(0xE6, true); // right Alt
    kvReadKeyboard();
    EXPECT_EQ(usages(), (std::vector<uint8_t> {0x1A, 0x14, 0, 0, 0, 0}));
    EXPECT_EQ(KeyboardPorts[2].modifiers, 0x44);

    // Caps Lock and the bracket keys are ignored; keypad Enter reports Enter.
    input.script.setKey(0x39, true);
    input.script.setKey(0x2F, true);
    input.script.setKey(0x58, true);
    kvReadKeyboard();
    EXPECT_EQ(usages(), (std::vector<uint8_t> {0x1A, 0x14, 0x28, 0, 0, 0}));

    // Seven keys: six are reported, the first found in the walk, those
    // held before in their old order.
    input.script.releaseAllKeys();
    for (int u : {0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18}) input.script.setKey(u, true); // Q W E R T Y U
    kvReadKeyboard();
    EXPECT_EQ(usages(), (std::vector<uint8_t> {0x1A, 0x14, 0x08, 0x15, 0x17, 0x1C}));
    EXPECT_EQ(KeyboardPorts[2].modifiers, 0);

    // A lost keyboard reads as nothing for that frame and is acquired again.
    input.script.loseInput(host::input::DeviceKind::Keyboard, 3);
    kvReadKeyboard();
    EXPECT_EQ(usages(), (std::vector<uint8_t>(6, 0)));
    kvKeyboardFrameCallback();
    EXPECT_EQ(usages()[0], 0x14);
}

TEST_F(PortsTest, MouseMotionButtonsAndWheel) {
    kvInitMousePorts();
    input.script.moveMouse(12, -700);
    input.script.setMouseButton(0, true);
    input.script.turnWheel(1);
    kvReadMouse();
    const MouseMoveState& move = *kvGetMouseMoveState(0);
    const MouseButtonState& b = *kvGetMouseButtonState(0);
    EXPECT_EQ(move.dx, 12);
    EXPECT_EQ(move.dy, -700);
    EXPECT_EQ(move.dz, 120);
    EXPECT_EQ(move.overflow, 0x2);
    EXPECT_EQ(b.held, kMouseLeft | kMouseWheelForward);
    EXPECT_EQ(b.pressed, kMouseLeft | kMouseWheelForward);
    EXPECT_EQ(b.connected, 1);

    input.script.setMouseButton(0, false);
    input.script.setMouseButton(2, true);
    input.script.turnWheel(-2);
    kvMouseFrameCallback();
    EXPECT_EQ(move.dx, 0);
    EXPECT_EQ(move.overflow, 0x2); // never cleared by reads
    EXPECT_EQ(b.held, kMouseMiddle | kMouseWheelBackward);
    EXPECT_EQ(b.released, kMouseLeft | kMouseWheelForward);
    EXPECT_EQ(b.heldNot, ~(kMouseMiddle | kMouseWheelBackward));

    // A lost mouse reads as still for that frame, not as a repeat of its
    // last movement and wheel turn; its buttons keep their state, so one
    // held throughout is not pressed again when the mouse comes back.
    input.script.moveMouse(30, 0);
    input.script.turnWheel(1);
    kvReadMouse();
    ASSERT_EQ(move.dx, 30);
    ASSERT_EQ(b.held, kMouseMiddle | kMouseWheelForward);
    input.script.loseInput(host::input::DeviceKind::Mouse, 1);
    kvReadMouse();
    EXPECT_EQ(move.dx, 0);
    EXPECT_EQ(move.dz, 0);
    EXPECT_EQ(b.held, kMouseMiddle);
    EXPECT_EQ(b.heldNot, ~kMouseMiddle);
    EXPECT_EQ(b.pressed, 0u);
    EXPECT_EQ(b.released, kMouseWheelForward);
    input.script.moveMouse(5, 0);
    kvReadMouse();
    EXPECT_EQ(move.dx, 5);
    EXPECT_EQ(b.held, kMouseMiddle);
    EXPECT_EQ(b.pressed, 0u);
    EXPECT_EQ(b.released, 0u);
    // Let go while the mouse was lost: released when it comes back.
    input.script.loseInput(host::input::DeviceKind::Mouse, 1);
    kvReadMouse();
    input.script.setMouseButton(2, false);
    kvReadMouse();
    EXPECT_EQ(b.held, 0u);
    EXPECT_EQ(b.released, kMouseMiddle);
}

TEST(ControllerPortMath, AxisScaling) {
    struct Case {
        int32_t raw, min, max;
        int16_t expected;
    };
    const Case cases[] = {
        {32767, 0, 65535, 0},   {0, 0, 65535, -111},  {65535, 0, 65535, 112}, {-128, -128, 127, -111},
        {127, -128, 127, 112},  {0, -128, 127, 0},    {15, -128, 127, 0},     {16, -128, 127, 1},
        {-17, -128, 127, 0},    {-18, -128, 127, -1},  {20, -128, 127, 5},
        {5, 10, 10, 0}, // a range the device got wrong
    };
    for (const Case& c : cases) EXPECT_EQ(kvScaleAxis(c.raw, c.min, c.max), c.expected) << c.raw << " " << c.max;
}

TEST(ControllerPortMath, HatDirections) {
    struct Case {
        uint32_t pov;
        uint32_t bits;
    };
    const Case cases[] = {
        {0, 0x10},      {4400, 0x10},   {4500, 0x90},  {4600, 0x80},  {13500, 0xA0}, {18000, 0x20},
        {22500, 0x60},  {27000, 0x40},  {31500, 0x50}, {35999, 0x10}, {0xFFFFFFFF, 0}, {0x0000FFFF, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kvHatDirections(c.pov), c.bits) << c.pov;
}

TEST(ControllerPortMath, SecondStickTakesTheFreeAxes) {
    using host::input::Axis;
    auto enumerate = [](std::initializer_list<Axis> axes) {
        JoystickDevice dev;
        for (auto& r : dev.range) r[0] = -128, r[1] = 127;
        dev.stick2xSource = dev.stick2ySource = kAxisSourceNone;
        host::input::JoystickCaps caps;
        int32_t n = 0;
        for (Axis a : axes) {
            caps.axisPresent |= 1u << static_cast<int>(a);
            caps.range[static_cast<int>(a)] = {-n, 1000 + n};
            ++n;
        }
        kvEnumJoystickAxis(&dev, caps);
        kvOrderSecondStickAxes(&dev);
        return dev;
    };
    JoystickDevice twin = enumerate({Axis::X, Axis::Y, Axis::Rx, Axis::Ry});
    EXPECT_EQ(twin.stick2xSource, kAxisSourceRx);
    EXPECT_EQ(twin.stick2ySource, kAxisSourceRy);
    EXPECT_EQ(twin.range[1][1], 1001);
    // Rz takes the y side first, the slider the x side; then the lower source goes to x.
    JoystickDevice rz = enumerate({Axis::X, Axis::Y, Axis::Rz, Axis::Slider0});
    EXPECT_EQ(rz.stick2xSource, kAxisSourceRz);
    EXPECT_EQ(rz.stick2ySource, kAxisSourceSlider0);
    EXPECT_EQ(rz.range[2][1], 1002);
    EXPECT_EQ(rz.range[3][1], 1003);
    JoystickDevice none = enumerate({Axis::X, Axis::Y, Axis::Z});
    EXPECT_EQ(none.stick2xSource, kAxisSourceNone);
    EXPECT_EQ(none.stick2ySource, kAxisSourceNone);
}

TEST_F(PortsTest, JoystickButtonsGoThroughTheButtonMap) {
    const int pad = input.script.addPad();
    kvInitJoystickPorts();
    EXPECT_EQ(JoystickDeviceCount, 1);
    for (int i = 0; i < kPortCount; ++i) EXPECT_EQ(PadPorts[i].extension->flags & 1, 1u) << i;
    auto& state = input.script.pad(pad).state;
    state.buttons[0] = 0x80; // jump
    state.buttons[5] = 0x80; // up through the built-in map
    state.buttons[7] = 0x80; // right trigger
    state.pov[0] = 9000;     // right
    state.x = 65535;
    state.ry = 0;
    kvReadJoysticks();
    const PadState& p = *kvGetPadState(0);
    EXPECT_EQ(p.held, 0x4u | 0x10 | 0x80 | 0x10000);
    EXPECT_EQ(p.pressed, p.held);
    EXPECT_EQ(p.rightTrigger, 255);
    EXPECT_EQ(p.leftTrigger, 0);
    EXPECT_EQ(p.x1, 112);
    EXPECT_EQ(p.y1, 0);
    EXPECT_EQ(p.y2, -111);

    state.buttons[0] = 0;
    ButtonRemapTable[9] = -1; // button 5 no longer drives up
    kvJoystickFrameCallback();
    EXPECT_EQ(p.held, 0x80u | 0x10000);
    EXPECT_EQ(p.released, 0x4u | 0x10);
    EXPECT_EQ(p.previous, 0x80u | 0x10000);

    // A lost pad reads as nothing that frame; a second port has no pad.
    input.script.loseInput(host::input::DeviceKind::Joystick, 1);
    kvReadJoysticks();
    EXPECT_EQ(p.held, 0u);
    EXPECT_EQ(p.x1, 0);
    kvReadJoysticks();
    EXPECT_EQ(p.held, 0x80u | 0x10000);
    EXPECT_EQ(kvGetPadState(6)->held, 0u);

    kvDevStartVibration(0, 7000);
    EXPECT_EQ(input.script.pad(pad).force, 7000);
    kvReleaseJoysticks();
    EXPECT_EQ(input.script.pad(pad).force, 0);
    EXPECT_EQ(JoystickDeviceCount, 0);
    kvDevStartVibration(0, 7000); // no device: nothing
    EXPECT_EQ(input.script.pad(pad).force, 0);
}

TEST_F(PortsTest, FrameCallbacksAreRegisteredAndRemoved) {
    const int32_t before = kvFrameCallbackCount();
    kvInitKeyboardPorts();
    kvInitMousePorts();
    kvInitJoystickPorts();
    EXPECT_EQ(kvFrameCallbackCount(), before + 4); // the joystick ports bring the vibration update
    kvReleaseMouse();
    kvReleaseKeyboard();
    kvReleaseJoysticks();
    EXPECT_EQ(kvFrameCallbackCount(), before);
}
