/*
 * Drives the input path from scripted devices to the tables the player code reads. A test changes
 * keys, mouse or pads in the script, frame() reads the library's ports and merges them into the
 * game ports, and UpdatePlayerInput then derives directions, analog values and player pads from
 * those. The order matters: a script change shows up after the next frame(), and the player tables
 * need UpdatePlayerInput after that. Repeat counters, steering, bindings and the reset request
 * live in globals, so the fixture clears them before each test.
 */
#include "core/ids.h"
#include "core/input/game_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/flow/main_loop.h"
#include "core/flow/startup.h"
#include "core/work.h"
#include "frontend/menus/menus.h"
#include "host/input/input.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

// HID usages.
constexpr int kSpace = 0x2C, kX = 0x1B, kZ = 0x1D, kEscape = 0x29, kEnter = 0x28, kA = 0x04, kS = 0x16;
constexpr int kQ = 0x14, kW = 0x1A, kF = 0x09, kD = 0x07, kC = 0x06, kR = 0x15, kK = 0x0E, kJ = 0x0D;
constexpr int kI = 0x0C, kM = 0x10, kLeft = 0x50, kRight = 0x4F, kUp = 0x52, kDown = 0x51;
constexpr int kKeypad1 = 0x59, kKeypad5 = 0x5D, kKeypad7 = 0x5F, kKeypad9 = 0x61;
constexpr int kF2 = 0x3B, kLeftAlt = 0xE2, kRightAlt = 0xE6, kLeftCtrl = 0xE0;

struct GameInputTest : ::testing::Test {
    host::input::ScopedScriptedInput input;
    // Refers into `input`, so it must stay declared after it: members are initialised in
    // declaration order.
    host::input::ScriptedBackend& script = input.script;

    void SetUp() override {
        kvInitKeyboardPorts();
        kvInitMousePorts();
        kvInitJoystickPorts();
        InitMouse(nullptr, nullptr);
        InitInputState();
        ClearKeyStates();
        // AddKeyCommandBinding appends to a global table, so bindings left from another test would
        // shift the indices checked here.
        MouseCommandCount = 0;
        MouseCommandState = MouseCommandRing {};
        MouseWheelHold = WheelHold {};
        KeyboardSmoothing = KeyboardStickSmoothing {};
        SetMouseMode(0);
        ControlEnabled = 1;
        PlayerInputFlags[0] = PlayerInputFlags[1] = 1;
        ResetRequest = 0;
        ResetBlockWord = 0;
        // With the window inactive the keyboard reads as nothing, and the key tests would see
        // empty ports.
        WindowActiveFlag = 1;
        GameState = PlayState::FadeInStart;
        for (int p = 0; p < kGamePortCount; ++p) DirectionRepeatCounter[p] = StickDirectionBits[p] = 0;
    }
    void TearDown() override {
        ReleaseMouse();
        kvReleaseMouse();
        kvReleaseKeyboard();
        kvReleaseJoysticks();
        // Tests put pointers to their own local player and camera into these globals; they must be
        // gone before another test reads them.
        ClearPlayerSlotTables();
        CameraView = nullptr;
    }

    // One frame of reading: the library's ports, then the merge.
    void frame() {
        kvReadKeyboard();
        kvReadMouse();
        kvReadJoysticks();
        UpdateInput();
    }
    // Touches just the keys listed. Others keep their state in the script from frame to frame
    // until released.
    void keys(std::initializer_list<int> usages, bool down = true) {
        for (int u : usages) script.setKey(u, down);
    }
    const PadState& port0() const { return *GamePortPointers[0]; }
};

} // namespace

TEST_F(GameInputTest, KeyboardButtonsOfPortZero) {
    struct Case {
        std::vector<int> held;
        uint32_t buttons;
    };
    // Bits of several keys are joined: Space 0x4, S 0x200 and W 0x10000 give 0x10204. Space and X
    // share one bit, so holding both still gives 0x4.
    const Case cases[] = {
        {{kSpace, kX}, 0x4},  {{kZ}, 0x2},       {{kEscape}, 0x2},     {{kEnter}, 0x8},
        {{kA}, 0x400},        {{kS}, 0x200},     {{kQ}, 0x20000},      {{kW}, 0x10000},
        {{kSpace, kS, kW}, 0x10204},
    };
    for (const Case& c : cases) {
        script.releaseAllKeys();
        for (int u : c.held) script.setKey(u, true);
        frame();
        EXPECT_EQ(port0().held, c.buttons) << c.held[0];
        EXPECT_EQ(port0().heldNot, ~c.buttons);
        EXPECT_EQ(port0().support, 0x3F07FEu);
        // W and Q also act as analog triggers, fully pressed at 255 or at rest at 0.
        EXPECT_EQ(port0().rightTrigger, c.buttons & 0x10000 ? 255 : 0);
        EXPECT_EQ(port0().leftTrigger, c.buttons & 0x20000 ? 255 : 0);
        EXPECT_EQ(GamePortPointers[1]->held, 0u) << "the keyboard is port 0's only";
    }
}

TEST_F(GameInputTest, KeyboardSticks) {
    struct Case {
        std::vector<int> held;
        int16_t x1, y1, x2, y2;
    };
    // x grows to the right and y grows downwards, so Up is -127. Opposite keys cancel, as Left and
    // Right do, and two keys for the same direction add up to 254 before the clamp to 127.
    const Case cases[] = {
        {{kKeypad7}, -127, -127, 0, 0}, {{kKeypad5}, 0, 0, 0, 0},     {{kKeypad9}, 127, -127, 0, 0},
        {{kKeypad1}, -127, 127, 0, 0},  {{kLeft, kRight}, 0, 0, 0, 0}, {{kUp}, 0, -127, 0, 0},
        {{kDown, kRight}, 127, 127, 0, 0}, {{kF}, 127, 0, 0, 0},     {{kD, kR}, -127, -127, 0, 0},
        {{kC}, 0, 127, 0, 0},           {{kK, kM}, 0, 0, 127, -127},  {{kJ, kI}, 0, 0, -127, 127},
        {{kRight, kF}, 127, 0, 0, 0}, // clamped
    };
    for (const Case& c : cases) {
        script.releaseAllKeys();
        frame(); // the smoothing forgets a released stick
        for (int u : c.held) script.setKey(u, true);
        frame();
        EXPECT_EQ(port0().x1, c.x1) << c.held[0];
        EXPECT_EQ(port0().y1, c.y1) << c.held[0];
        EXPECT_EQ(port0().x2, c.x2) << c.held[0];
        EXPECT_EQ(port0().y2, c.y2) << c.held[0];
    }
}

TEST_F(GameInputTest, KeyTableDownLastAndPressed) {
    keys({kA, kLeftCtrl});
    frame();
    EXPECT_EQ(IsKeyDown(kA), 1);
    EXPECT_EQ(IsKeyPressed(kA), 1);
    EXPECT_EQ(KeyStateTable.keys[kA].last, 0);
    // A modifier's bit is its usage minus 0xE0: left Ctrl is bit 0, giving 0x01, and left Alt is
    // bit 2, giving 0x04.
    EXPECT_EQ(GetKeyModifiers(), 0x01);
    EXPECT_EQ(KeyStateTable.pressedModifiers, 0x01);
    frame();
    EXPECT_EQ(IsKeyDown(kA), 1);
    // A press lasts one frame: `last` is now 1, so the key is merely down.
    EXPECT_EQ(IsKeyPressed(kA), 0);
    EXPECT_EQ(KeyStateTable.keys[kA].last, 1);
    EXPECT_EQ(KeyStateTable.pressedModifiers, 0);
    keys({kA, kLeftCtrl}, false);
    frame();
    EXPECT_EQ(IsKeyDown(kA), 0);
    // On the frame of the release `last` is still 1, which makes the release visible for that one
    // frame.
    EXPECT_EQ(KeyStateTable.keys[kA].last, 1);
    EXPECT_EQ(GetKeyModifiers(), 0);

    // While the window is inactive the keyboard counts as nothing.
    keys({kA});
    WindowActiveFlag = 0;
    frame();
    EXPECT_EQ(IsKeyDown(kA), 0);
    EXPECT_EQ(port0().held, 0u);
    WindowActiveFlag = 1;
    // The script has held A all along, so it counts again as soon as the window is active, with no
    // new key event.
    frame();
    EXPECT_EQ(port0().held, 0x400u);
}

TEST_F(GameInputTest, HeldButtonsRepeatAfterFifteenFramesThenEveryFour) {
    keys({kSpace});
    std::vector<int> repeats;
    for (int f = 0; f <= 27; ++f) {
        frame();
        if (PortRepeatPressed[0] & 0x4) repeats.push_back(f);
    }
    EXPECT_EQ(repeats, (std::vector<int> {0, 15, 19, 23, 27}));
    // Frame 27 is a repeat but not a new press, so the port's own `pressed` stays empty.
    EXPECT_EQ(port0().pressed, 0u);
    keys({kS});
    frame();
    EXPECT_EQ(PortRepeatCounter[0], 0); // any change starts over
    // Space is still held, but only the new button S is reported, not 0x204.
    EXPECT_EQ(PortRepeatPressed[0], 0x200u);
}

TEST_F(GameInputTest, HeldDirectionRepeatsAfterThirtyOneFramesThenEverySix) {
    const int pad = script.addPad();
    // SetUp opened the joystick ports before this pad existed, so they are opened again to pick it
    // up.
    kvInitJoystickPorts();
    script.pad(pad).state.x = 0; // full left on the pad stick
    std::vector<int> repeats;
    for (int f = 0; f <= 43; ++f) {
        frame();
        UpdatePlayerInput();
        if (DirectionPressed[0] & 0x40) repeats.push_back(f);
        EXPECT_EQ(DirectionHeld[0] & 0x40, 0x40u);
    }
    // The first repeat comes 31 frames after the press and the next ones six apart: 31, 37, 43.
    // The held bit stays set in between.
    EXPECT_EQ(repeats, (std::vector<int> {0, 31, 37, 43}));
    EXPECT_EQ(port0().x1, -127); // -111 rescaled to -128, then clamped

    // Gated copies read nothing while control is disabled.
    DisableControl();
    frame();
    UpdatePlayerInput();
    EXPECT_EQ(GatedDirectionHeld[0], 0u);
    EXPECT_EQ(DirectionHeld[0] & 0x40, 0x40u);
    EXPECT_EQ(PlayerPads[0].held, 0u);
    // As the complement of an empty `held` this is all ones, so code testing for released buttons
    // still works while control is off.
    EXPECT_EQ(PlayerPads[0].heldNot, 0xFFFFFFFFu);
    EXPECT_EQ(GatedAnalogTable[0].magnitude, 0.0f);
    EXPECT_GT(AnalogTable[0].magnitude, 0.0f);
}

TEST_F(GameInputTest, PadSticksAreRescaledAndAddedToTheKeyboard) {
    const int pad = script.addPad();
    kvInitJoystickPorts();
    struct Case {
        int32_t raw;
        int16_t expected;
    };
    // Library values 0, 20, 59, 60 and -60 give 0, 42, 125, 127 and -128 (then clamped).
    const Case cases[] = {{32767, 0}, {41892, 42}, {51914, 125}, {52171, 127}, {13107, -127}};
    for (const Case& c : cases) {
        script.pad(pad).state.y = c.raw;
        frame();
        EXPECT_EQ(port0().y1, c.expected) << c.raw;
    }
    // The keyboard's stick adds to the pad's.
    script.pad(pad).state.y = 41892;
    keys({kUp});
    frame();
    // The two sources are summed, not chosen between: the pad's 42 down and the keyboard's 127 up
    // leave -85.
    EXPECT_EQ(port0().y1, 42 - 127);
}

TEST_F(GameInputTest, MouseSteering) {
    struct Case {
        int32_t dx, dy;
        int32_t magnitude;
        int16_t x1, y1;
    };
    // The magnitude is the squared drag length divided by 361, at most 127; the stick gets 1.2
    // times that along the drag. For 40 up, 1600 / 361 gives 4, and 4.8 truncates to -4. For 900
    // the drag counts as 200: 40000 / 361 gives 110, and 132 is clamped to 127. The first row is
    // cut off by a separate threshold, as 625 / 361 alone would give 1.
    const Case cases[] = {
        {25, 0, 0, 0, 0},          // 625 is not enough
        {26, 0, 1, 1, 0},          // length 1.2 truncates to 1
        {0, -40, 4, 0, -4},
        {200, 200, 127, 107, 107}, // 80000 / 361 = 221 -> 127; 152.4 along the diagonal
        {900, 0, 110, 127, 0},     // the drag stops at 200
    };
    for (const Case& c : cases) {
        script.setMouseButton(0, false);
        // A frame with the button up ends the previous row's drag, so the next press starts
        // measuring afresh.
        frame();
        script.setMouseButton(0, true);
        script.moveMouse(c.dx, c.dy);
        frame();
        EXPECT_EQ(MouseSteer.magnitude, c.magnitude) << c.dx << "," << c.dy;
        EXPECT_EQ(port0().x1, c.x1) << c.dx << "," << c.dy;
        EXPECT_EQ(port0().y1, c.y1) << c.dx << "," << c.dy;
    }
}

TEST_F(GameInputTest, SteeringEndsWithTheButtonOnlyInModeZero) {
    for (int mode : {0, 1}) {
        SetMouseMode(mode);
        script.setMouseButton(0, true);
        script.moveMouse(0, 100);
        frame();
        ASSERT_EQ(port0().y1, 32) << mode; // 10000 / 361 = 27, times 1.2
        script.setMouseButton(0, false);
        frame();
        // In mode 1 the steering outlives the button and keeps its last value.
        EXPECT_EQ(port0().y1, mode == 0 ? 0 : 32) << mode;
        // Any stick input cancels it.
        keys({kLeft});
        frame();
        keys({kLeft}, false);
        frame();
        // With Left released again the stick reads 0, so the steering was cancelled and not just
        // hidden behind the key. The next mode also starts from rest.
        EXPECT_EQ(port0().y1, 0) << mode;
        EXPECT_EQ(MouseSteer.magnitude, 0) << mode;
    }
}

TEST_F(GameInputTest, MouseCommandBindings) {
    AddKeyCommandBinding(2, 3);    // middle, and left held then middle
    AddKeyCommandBinding(0, 258);  // left held, then right pressed
    // Two calls make three entries, because code 3 also adds 0x103. In a code the low byte is the
    // button pressed and the high byte the one already held: 1 left, 2 right, 3 middle. The script
    // numbers the same buttons from 0.
    ASSERT_EQ(MouseCommandCount, 3);
    EXPECT_EQ(MouseCommandTable[0].code, 3);
    EXPECT_EQ(MouseCommandTable[1].code, 0x103);
    EXPECT_EQ(MouseCommandTable[1].buttons, 0x4);
    EXPECT_EQ(MouseCommandTable[2].code, 0x102);
    EXPECT_EQ(MouseCommandTable[2].buttons, 0x8);

    script.setMouseButton(0, true);
    frame();
    EXPECT_EQ(port0().held, 0u); // left alone is not bound
    script.setMouseButton(1, true);
    frame();
    EXPECT_EQ(port0().held, 0x8u);
    frame();
    EXPECT_EQ(port0().held, 0x8u); // kept while both stay held
    script.setMouseButton(0, false);
    frame();
    EXPECT_EQ(port0().held, 0u);   // only right is left
    script.setMouseButton(2, true);
    frame();
    // With right held, middle no longer matches its plain binding 3 either; the combined code has
    // to be bound.
    EXPECT_EQ(port0().held, 0u);   // right held, then middle: 0x203
    script.setMouseButton(1, false);
    script.setMouseButton(2, false);
    frame();
    script.setMouseButton(2, true);
    frame();
    EXPECT_EQ(port0().held, 0x4u);
    script.setMouseButton(2, false);
    frame();
    script.setMouseButton(0, true);
    // Left needs a frame of its own here, so that it is already held when middle goes down and the
    // code becomes 0x103.
    frame();
    script.setMouseButton(2, true);
    frame();
    EXPECT_EQ(port0().held, 0x4u); // 0x103

    for (int i = 0; i < 40; ++i) AddKeyCommandBinding(1, 3);
    // Once the table is full further bindings are dropped, and the count stops at the limit.
    EXPECT_EQ(MouseCommandCount, kMouseCommandMax);
}

TEST_F(GameInputTest, WheelHoldsTheCameraButtonsForTwentyFrames) {
    script.turnWheel(1);
    int frames = 0;
    // Five frames more than the hold lasts, so the count also shows that it ends. The single wheel
    // step gives the same bit as the Q key.
    for (int f = 0; f < 25; ++f) {
        frame();
        if (port0().held & 0x20000) ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(MouseWheelHold.state, 0);
    script.turnWheel(-1);
    frame();
    // Turning the other way gives the bit of the W key, and the right trigger follows as it does
    // for that key.
    EXPECT_EQ(port0().held, 0x10000u);
    EXPECT_EQ(port0().rightTrigger, 255);
}

TEST_F(GameInputTest, StickAngleAndMagnitude) {
    const int pad = script.addPad();
    kvInitJoystickPorts();
    auto& s = script.pad(pad).state;
    s.x = 65535; // full right: port stick 127
    frame();
    UpdatePlayerInput();
    EXPECT_EQ(AnalogTable[0].angle, 0u);
    EXPECT_NEAR(AnalogTable[0].magnitude, 0.9999f, 0.0001f); // r = 29440
    EXPECT_EQ(AnalogTable[2].magnitude, 0.0f);
    s.x = 32767;
    s.y = 65535; // down
    TaskWork camera {};
    camera.rotation.y = 0x1000;
    CameraView = &camera;
    frame();
    UpdatePlayerInput();
    // Angles are relative to the camera: down is a quarter turn, 0x4000, less the camera's 0x1000.
    EXPECT_EQ(AnalogTable[0].angle, 0x3000u);
    s.y = 34000; // inside the dead zone
    frame();
    UpdatePlayerInput();
    EXPECT_EQ(AnalogTable[0].magnitude, 0.0f);
    // Inside the dead zone the angle drops to 0 as well; the last direction is not kept.
    EXPECT_EQ(AnalogTable[0].angle, 0u);
}

TEST_F(GameInputTest, KeyboardStickIsEasedWhilePlayerZeroRunsFast) {
    PlayerWork player {};
    // Above the threshold of 1.39 set below, which is what switches the easing on.
    player.localSpeed.x = 2.0f;
    player.physics[PhysParam::SpeedThreshold10] = 1.39f;
    PlayerWorks[0] = &player;
    keys({kUp});
    frame();
    EXPECT_EQ(port0().y1, -127);
    // Up is released and pressed again with no frame in between, so the ports see it held
    // throughout with Right added.
    keys({kUp}, false);
    keys({kUp, kRight});
    frame(); // a turn of 45 degrees: halfway first
    // Halfway from 0 to 127 is 63.5, truncated to 63; y is already at its target.
    EXPECT_EQ(port0().x1, 63);
    EXPECT_EQ(port0().y1, -127);
    // The eased value is not advanced each frame: it holds for six more before the next step.
    for (int f = 0; f < 6; ++f) {
        frame();
        EXPECT_EQ(port0().x1, 63) << f;
    }
    frame(); // and halfway again
    // Halfway from 63 to 127 is 95, so every step closes half of the remaining gap.
    EXPECT_EQ(port0().x1, 95);

    // Slow: the stick follows at once.
    player.localSpeed.x = 1.0f;
    keys({kUp, kRight}, false);
    // A frame with nothing held makes the easing forget the old direction, so the slow case starts
    // clean.
    frame();
    keys({kUp});
    frame();
    keys({kRight});
    frame();
    EXPECT_EQ(port0().x1, 127);
}

TEST_F(GameInputTest, HandOverFollowsThePlayerInputFlags) {
    keys({kSpace});
    frame();
    UpdatePlayerInput();
    EXPECT_EQ(PlayerPads[0].held, 0x4u);
    ClearPlayerInputFlag(0);
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
    EXPECT_EQ(GetPlayerInputFlag(1), 1);
    UpdatePlayerInput();
    EXPECT_EQ(PlayerPads[0].held, 0u);
    // No new frame was read, and the port still holds Space. The pad reads empty because the flag
    // is off, while `previous` keeps the last value handed over, so the change looks like a
    // release.
    EXPECT_EQ(PlayerPads[0].previous, 0x4u);
    // An index that is neither 0 nor 1 addresses both players: 7 switches player 0 back on, and -1
    // below switches both off.
    SetPlayerInputFlag(7);
    EXPECT_EQ(GetPlayerInputFlag(0), 1);
    EXPECT_EQ(GetPlayerInputFlag(1), 1);
    ClearPlayerInputFlag(-1);
    EXPECT_EQ(GetPlayerInputFlag(0) + GetPlayerInputFlag(1), 0);
    SetPlayerInputFlag(3);
    EXPECT_EQ(ButtonRoleMasks[1], 0x402u);
    EXPECT_EQ(ButtonRoleMasks[5], 0x402u);
}

TEST_F(GameInputTest, ResetRequestNeedsAltF2AndALaterFrame) {
    keys({kF2}); // F2 alone
    frame();
    UpdateResetRequest();
    EXPECT_EQ(ResetRequest, 0);
    keys({kF2}, false);
    // F2 goes up for a frame, so that the combination below starts with a fresh press.
    frame();
    keys({kRightAlt, kF2});
    frame();
    UpdateResetRequest();
    EXPECT_EQ(ResetRequest, 4);
    // At 4 the request is noted but not confirmed, so consuming it reports 0 and leaves it in
    // place.
    EXPECT_EQ(ConsumeResetRequest(), 0);
    EXPECT_EQ(ResetRequest, 4); // not confirmed yet: kept
    // A nonzero block word stops UpdateResetRequest from confirming, without losing the request.
    ResetBlockWord = 1;
    UpdateResetRequest();
    EXPECT_EQ(ResetRequest, 4);
    ResetBlockWord = 0;
    keys({kRightAlt, kF2}, false);
    frame();
    UpdateResetRequest();
    // With the block gone, an update after another frame moves 4 to 5, the value
    // ConsumeResetRequest accepts.
    EXPECT_EQ(ResetRequest, 5);
    // Set beforehand to show that consuming the request clears this flag too.
    ZibexSecondFormFlag = 1;
    EXPECT_EQ(ConsumeResetRequest(), 1);
    EXPECT_EQ(ResetRequest, 0);
    EXPECT_EQ(ZibexSecondFormFlag, 0);
}

TEST_F(GameInputTest, PressesOfEveryLogicPassAreKept) {
    // Three passes: the key goes down and up again within the first two.
    frame();
    AccumulateKeyPresses(0);
    keys({kLeftAlt, kA});
    frame();
    AccumulateKeyPresses(1);
    keys({kLeftAlt, kA}, false);
    frame();
    AccumulateKeyPresses(1);
    // The key table still describes the latest frame alone, in which A was already up.
    EXPECT_EQ(IsKeyPressed(kA), 0);
    // The final call with 2 writes the collected presses back into the table: 0 starts the
    // collection and 1 adds a pass. Otherwise a short tap between two logic passes would be lost.
    AccumulateKeyPresses(2);
    EXPECT_EQ(IsKeyPressed(kA), 1);
    EXPECT_EQ(KeyStateTable.pressedModifiers, 0x04);
    // Just the presses are collected; whether a key is down still follows the last frame.
    EXPECT_EQ(IsKeyDown(kA), 0);
}

TEST_F(GameInputTest, ClearedStatesForgetKeysAndSteering) {
    keys({kA});
    script.setMouseButton(0, true);
    script.moveMouse(100, 0);
    frame();
    // Makes sure there is steering to clear, as the check after ClearKeyStates would otherwise
    // pass for nothing.
    ASSERT_GT(MouseSteer.magnitude, 0);
    ClearKeyStates();
    // Checked without another frame(), because the script still holds A and would set it again.
    EXPECT_EQ(IsKeyDown(kA), 0);
    EXPECT_EQ(MouseSteer.magnitude, 0);
    // Empties the game ports and points the port pointers back at them, checked here on port 3.
    InitInputState();
    EXPECT_EQ(port0().held, 0u);
    EXPECT_EQ(GamePortPointers[3], &GamePorts[3]);
}
