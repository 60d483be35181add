/*
 * Checks the keyboard, mouse and joystick objects against a scripted back end whose keys, movement
 * and pads the tests set by hand. A device must be acquired before it can be read, and again after
 * input is lost. Reads translate the back end's values into the device's own form, such as HID
 * usages into key codes and wheel steps into units of 120. The last test replaces the script with
 * the headless system.
 */
#include <gtest/gtest.h>

#include "host/env.h"
#include "host/input/input.h"

using namespace host::input;

TEST(InputKeyCodes, UsagesAndKeyCodesMapBothWays) {
    // Keys that share a base code differ in the top bit: Enter is 0x1C and keypad Enter 0x9C, left
    // Alt 0x38 and right Alt 0xB8.
    struct Case {
        int usage;
        uint8_t code;
    };
    // Escape, A, F4, Enter, keypad Enter, left Alt, right Alt, Up, keypad 7.
    const Case cases[] = {{0x29, 0x01}, {0x04, 0x1E}, {0x3D, 0x3E}, {0x28, 0x1C}, {0x58, 0x9C},
                          {0xE2, 0x38}, {0xE6, 0xB8}, {0x52, 0xC8}, {0x5F, 0x47}};
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeOfUsage(c.usage), c.code) << c.usage;
        EXPECT_EQ(usageOfKeyCode(c.code), c.usage) << c.usage;
    }
    EXPECT_EQ(keyCodeOfUsage(-1), 0);
    // kUsageCount is one past the last usage; both ends of the range give 0, the same answer as
    // for no key.
    EXPECT_EQ(keyCodeOfUsage(kUsageCount), 0);
    EXPECT_EQ(keyCodeOfUsage(0x00), 0); // no key
}

TEST(InputDevices, KeyboardReportsKeyCodesOnceAcquired) {
    ScopedScriptedInput input;
    auto keyboard = createKeyboard();
    ASSERT_NE(keyboard, nullptr);
    uint8_t state[kKeyStateSize];
    EXPECT_EQ(keyboard->keyboardState(state), Result::NotAcquired);
    ASSERT_EQ(keyboard->acquire(), Result::Ok);

    input.script.setKey(0x2C, true); // space
    input.script.setKey(0xE0, true); // left Ctrl
    ASSERT_EQ(keyboard->keyboardState(state), Result::Ok);
    int down = 0;
    // Counting the whole array shows that the two keys set nothing besides their own entries.
    for (uint8_t b : state) down += b != 0;
    EXPECT_EQ(down, 2);
    EXPECT_EQ(state[0x39], 0x80);
    EXPECT_EQ(state[0x1D], 0x80);

    input.script.releaseAllKeys();
    ASSERT_EQ(keyboard->keyboardState(state), Result::Ok);
    EXPECT_EQ(state[0x39], 0);
}

TEST(InputDevices, LostInputNeedsAcquireAgain) {
    ScopedScriptedInput input;
    auto keyboard = createKeyboard();
    ASSERT_EQ(keyboard->acquire(), Result::Ok);
    // The 2 is the number of acquires that will fail. The first read reports the loss and leaves
    // the device unacquired, so the next read says NotAcquired; two acquires then fail and the
    // third succeeds.
    input.script.loseInput(DeviceKind::Keyboard, 2);
    uint8_t state[kKeyStateSize];
    EXPECT_EQ(keyboard->keyboardState(state), Result::InputLost);
    EXPECT_EQ(keyboard->keyboardState(state), Result::NotAcquired);
    EXPECT_EQ(keyboard->acquire(), Result::InputLost);
    EXPECT_EQ(keyboard->acquire(), Result::InputLost);
    EXPECT_EQ(keyboard->acquire(), Result::Ok);
    EXPECT_EQ(keyboard->keyboardState(state), Result::Ok);
}

TEST(InputDevices, EachMouseSeesEveryMovementOnce) {
    ScopedScriptedInput input;
    input.script.moveMouse(500, 500); // before the devices exist: not counted
    auto first = createMouse();
    auto second = createMouse();
    ASSERT_EQ(first->acquire(), Result::Ok);
    ASSERT_EQ(second->acquire(), Result::Ok);

    input.script.moveMouse(10, -4);
    input.script.turnWheel(-1);
    input.script.setMouseButton(1, true);
    MouseState a {}, b {};
    ASSERT_EQ(first->mouseState(a), Result::Ok);
    ASSERT_EQ(second->mouseState(b), Result::Ok);
    for (const MouseState* m : {&a, &b}) {
        EXPECT_EQ(m->x, 10);
        EXPECT_EQ(m->y, -4);
        // One wheel step counts 120, so -1 arrives as -120.
        EXPECT_EQ(m->z, -120);
        EXPECT_EQ(m->buttons[0], 0);
        EXPECT_EQ(m->buttons[1], 0x80);
    }
    // Reading uses up the movement, so a second read gives 0. The use is per mouse: the first
    // one's read above left the second its full 10 and -4.
    ASSERT_EQ(first->mouseState(a), Result::Ok);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.buttons[1], 0x80); // buttons are states, not events
}

TEST(InputDevices, JoysticksComeAndGo) {
    ScopedScriptedInput input;
    EXPECT_EQ(joystickCount(), 0);
    EXPECT_EQ(createJoystick(0), nullptr);
    const int index = input.script.addPad();
    ASSERT_EQ(index, 0);
    auto pad = createJoystick(0);
    ASSERT_NE(pad, nullptr);
    JoystickCaps caps;
    ASSERT_TRUE(pad->caps(caps));
    EXPECT_EQ(caps.forceFeedbackAxes, 2);
    JoystickState state {};
    EXPECT_EQ(pad->poll(), Result::NotAcquired);
    ASSERT_EQ(pad->acquire(), Result::Ok);
    EXPECT_EQ(pad->poll(), Result::Ok);
    // Written straight into the scripted pad, so the next joystickState must fetch the present
    // state.
    input.script.pad(0).state.buttons[3] = 0x80;
    ASSERT_EQ(pad->joystickState(state), Result::Ok);
    EXPECT_EQ(state.buttons[3], 0x80);
    EXPECT_EQ(state.pov[0], kPovCentred);

    EXPECT_EQ(pad->setForce(5000), Result::Ok);
    EXPECT_EQ(input.script.pad(0).force, 5000);

    input.script.pad(0).attached = false;
    // An unplugged pad gives Failed, not InputLost, so a caller can tell it from a device that
    // only needs acquiring again.
    EXPECT_EQ(pad->joystickState(state), Result::Failed);
}

TEST(InputDevices, HeadlessSystemHasKeyboardAndMouseButNoControllers) {
    const bool wasHeadless = host::env::headless();
    host::env::setHeadlessForTest(true);
    // With no scripted back end set, the devices come from the system's own choice, which the
    // headless flag above steers.
    setBackend(nullptr);
    auto keyboard = createKeyboard();
    auto mouse = createMouse();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    ASSERT_EQ(keyboard->acquire(), Result::Ok);
    ASSERT_EQ(mouse->acquire(), Result::Ok);
    uint8_t state[kKeyStateSize];
    EXPECT_EQ(keyboard->keyboardState(state), Result::Ok);
    MouseState m {};
    EXPECT_EQ(mouse->mouseState(m), Result::Ok);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(joystickCount(), 0);
    EXPECT_EQ(createJoystick(0), nullptr);
    // The flag is shared by the whole process, so later tests need its former value back.
    host::env::setHeadlessForTest(wasHeadless);
}
