/*
 * Merges keyboard, pads and mouse into one record per port, then hands the ports to the players.
 * UpdateInput comes first in a pass: it copies the mouse state, updates the key table and builds
 * each port's sticks, buttons and edges. UpdatePlayerInput then copies the ports to PlayerPads, or
 * clears a record whose player is cut off, and derives stick angles and direction bits from the
 * same ports. Edges and repeats compare with the previous pass, so the order and number of calls
 * matter.
 */
#include "core/input/game_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/action_requests.h"
#include "core/draw/drawing.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "host/input/input.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/vector.h"
#include "core/draw/scene_state.h"

KeyStates KeyStateTable;
MouseCommand MouseCommandTable[kMouseCommandMax];
int32_t MouseCommandCount = 0;
// The buttons bound to commands cmd0..cmd4.
static const uint16_t MouseCommandButtons[5] = {0x0008, 0x0002, 0x0004, 0x0400, 0x0200};
MouseCommandRing MouseCommandState;
MouseSteering MouseSteer;
static int32_t MouseMode = 0; // 0 steering ends with the button, 1 it stays
WheelHold MouseWheelHold;
KeyboardStickSmoothing KeyboardSmoothing;

PadState GamePorts[kGamePortCount];
PadState* GamePortPointers[kGamePortCount] = {&GamePorts[0], &GamePorts[1], &GamePorts[2], &GamePorts[3]};
uint32_t PortRepeatPressed[kGamePortCount];
int32_t PortRepeatCounter[kGamePortCount];

uint32_t DirectionHeld[kGamePortCount];
uint32_t DirectionPressed[kGamePortCount];
uint32_t StickDirectionBits[kGamePortCount];
int32_t DirectionRepeatCounter[kGamePortCount];
uint32_t GatedDirectionHeld[kGamePortCount];
uint32_t GatedDirectionPressed[kGamePortCount];

AnalogEntry AnalogTable[8];
AnalogEntry GatedAnalogTable[8];
PadState PlayerPads[8];

int32_t ControlEnabled = 1;
int32_t PlayerInputFlags[2] = {1, 1};
uint32_t ButtonRoleMasks[8] = {0, 0x402, 0x4, 0xC, 0x2, 0x402, 0x200, 0x2};
uint8_t ResetRequest = 0;
int32_t ResetBlockWord = 0;
static uint8_t SavedKeyPresses[256];
static uint8_t SavedModifierPress;

static InputGameLink GameLink;

void SetInputGameLink(const InputGameLink& link) { GameLink = link; }

namespace {

// HID usages the game reads.
namespace usage {
constexpr uint8_t A = 0x04, C = 0x06, D = 0x07, F = 0x09, I = 0x0C, J = 0x0D, K = 0x0E, M = 0x10;
constexpr uint8_t Q = 0x14, R = 0x15, S = 0x16, V = 0x19, W = 0x1A, X = 0x1B, Z = 0x1D;
constexpr uint8_t Enter = 0x28, Escape = 0x29, Space = 0x2C, F2 = 0x3B, Home = 0x4A;
constexpr uint8_t Right = 0x4F, Left = 0x50, Down = 0x51, Up = 0x52;
constexpr uint8_t Keypad1 = 0x59, Keypad9 = 0x61;
} // namespace usage

constexpr uint32_t kGamePortSupport = 0x3F07FE;
// A full turn is 65536 units, so a quarter turn is 0x4000 and differences wrap in 16 bits.
constexpr double kAngleUnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

// Null before InitMouse, after ReleaseMouse or when no device could be made; ReadMouse then
// reports no buttons.
std::unique_ptr<host::input::Device> gameMouse;

// A 16-bit angle from atan2, truncated as the game stores it.
int32_t angleOf(double y, double x) { return static_cast<int32_t>(std::atan2(y, x) * kAngleUnitsPerRadian); }


bool keyDown(uint8_t u) { return KeyStateTable.keys[u].down != 0; }

void clearSteering() { MouseSteer = MouseSteering {}; }

// Player p receives the ports' input this pass.
bool playerFed(int p) { return ControlEnabled != 0 && p < 2 && PlayerInputFlags[p] == 1; }

// Player 0 or 1 alone; any other number means both.
void setPlayerInputFlags(int32_t p, int32_t value) {
    if (p == 0 || p == 1) {
        PlayerInputFlags[p] = value;
    } else {
        PlayerInputFlags[0] = PlayerInputFlags[1] = value;
    }
}

// A player record that receives nothing this pass.
void clearPlayerPad(PadState& p) {
    // Only previous keeps the old buttons. released stays 0, so cutting a player off does not look
    // like letting go of them.
    p.previous = p.held;
    p.held = 0;
    p.heldNot = 0xFFFFFFFFu;
    p.pressed = p.released = 0;
    p.rightTrigger = p.leftTrigger = 0;
    p.x1 = p.y1 = p.x2 = p.y2 = 0;
}

// Port 0's keyboard stick from the six held usages and the letter keys.
void keyboardStick(const KeyboardState* kb, int32_t& x, int32_t& y, int32_t& x2, int32_t& y2) {
    x = y = 0;
    if (kb != nullptr) {
        for (uint8_t u : kb->usages) {
            if (u >= usage::Keypad1 && u <= usage::Keypad9) {
                // Columns give x and rows give y, with down positive: keypad 9 is n = 8, so x
                // gains 127 and y loses 127, while keypad 5 adds nothing.
                const int n = u - usage::Keypad1; // 0 = keypad 1
                x += (n % 3 - 1) * 127;
                y += n < 3 ? 127 : (n >= 6 ? -127 : 0);
            } else if (u == usage::Right) {
                x += 127;
            } else if (u == usage::Left) {
                x -= 127;
            } else if (u == usage::Down) {
                y += 127;
            } else if (u == usage::Up) {
                y -= 127;
            }
        }
    }
    // The sums are left unclamped, so opposite keys cancel, and UpdateInput limits the total to
    // 127.
    if (keyDown(usage::F)) x += 127;
    if (keyDown(usage::D)) x -= 127;
    if (keyDown(usage::C)) y += 127;
    if (keyDown(usage::R)) y -= 127;
    x2 = 127 * keyDown(usage::K) - 127 * keyDown(usage::J);
    y2 = 127 * keyDown(usage::I) - 127 * keyDown(usage::M);
}

uint32_t keyboardButtons() {
    uint32_t b = 0;
    if (keyDown(usage::Space) || keyDown(usage::X)) b |= 0x4;
    if (keyDown(usage::Z) || keyDown(usage::V) || keyDown(usage::Escape)) b |= 0x2;
    if (keyDown(usage::Enter) || keyDown(usage::Home)) b |= 0x8;
    if (keyDown(usage::A)) b |= 0x400;
    if (keyDown(usage::S)) b |= 0x200;
    // These two bits also set the left and right trigger values in UpdateInput.
    if (keyDown(usage::Q)) b |= 0x20000;
    if (keyDown(usage::W)) b |= 0x10000;
    return b;
}

// While player 0 moves fast, a sudden change of the keyboard stick is
// taken in two steps so the run does not snap round.
void smoothKeyboardStick(int32_t& x, int32_t& y) {
    KeyboardStickSmoothing& s = KeyboardSmoothing;
    int32_t angle = angleOf(y, x);
    // Leaving the centre or returning to it takes effect at once and ends a running hold.
    if ((x == 0 && y == 0) || (s.x == 0 && s.y == 0)) {
        s.countdown = 0;
    } else if (s.countdown > 0) {
        // During the countdown the last output is repeated whatever the keys say, unless the stick
        // is centred.
        --s.countdown;
        x = s.x;
        y = s.y;
        angle = s.angle;
    } else {
        // The 16-bit cast takes the short way round: from 0x7000 to -0x7000 is a turn of 0x2000,
        // not -0xE000.
        const int16_t turn = static_cast<int16_t>(angle - s.angle);
        if (turn >= -0x4000 && turn <= 0x4000 && GameLink.playerMovesFast && GameLink.playerMovesFast()) {
            // Going from (127, 0) to (127, 127) first gives (127, 63). A turn beyond a quarter
            // circle passes unchanged.
            x = (x + s.x) / 2;
            y = (y + s.y) / 2;
            s.countdown = 6;
        }
    }
    s.x = x;
    s.y = y;
    s.angle = angle;
}

// A pad stick counts as full from 60 on, and 59 gives 125. UpdateInput later limits the -128 to
// -127.
int32_t rescalePadStick(int16_t v) {
    if (v <= -60) return -128;
    if (v >= 60) return 127;
    return static_cast<int32_t>(v * 2.1333333f);
}

// Player 0 in the first-person look of a character uses fixed commands.
bool firstPersonCommands() {
    static constexpr int8_t kLookModes[8] = {45, -1, 43, 52, -1, 48, 53, 55};
    const TaskWork* tw = GameLink.playerTaskWork ? GameLink.playerTaskWork() : nullptr;
    if (tw == nullptr) return false;
    // The character number is the second-lowest byte of objectWord, and it is checked before it
    // indexes the table of eight.
    const uint32_t character = (tw->objectWord >> 8) & 0xFF;
    if (character > Character::Gub) return false;
    return tw->mode == kLookModes[character] && tw->subMode == kRequestSeated;
}

// Each pass appends to a ring of four codes, where index is the next slot to write. A code has the
// latest button number, 1 to 8, in its low byte and the earlier code above it. Button 1 alone
// gives 0x0001, and pressing button 2 while it is held gives 0x0102. The newest code is then
// looked up in the command table.
uint32_t mouseCommandButtons() {
    MouseCommandRing& r = MouseCommandState;
    const uint8_t b = ReadMouse();
    const uint8_t prev = r.previous;
    auto advance = [&] { r.index = (r.index + 1) & 3; };
    auto previousSlot = [&] { return r.codes[(r.index + 3) & 3]; };
    if (b == 0) {
        r.codes[r.index] = 0;
        advance();
    } else if (b == prev) {
        // Repeating the code keeps the command's buttons held for as long as the mouse buttons do
        // not change.
        r.codes[r.index] = previousSlot();
        advance();
    } else {
        const uint8_t fresh = static_cast<uint8_t>((prev ^ b) & b);
        // A release without a new press starts afresh: letting go of button 1 after 0x0102 leaves
        // 0x0002.
        if (fresh == 0) {
            for (int i = 0; i < 8; ++i) {
                if (b & (1u << i)) {
                    r.codes[r.index] = static_cast<uint32_t>(i + 1);
                    advance();
                }
            }
        } else {
            // Shifting keeps the order of the presses. A third one gives 0x010203, which matches
            // no 16-bit table code.
            r.codes[r.index] = previousSlot() << 8;
            for (int i = 0; i < 8; ++i) {
                if (fresh & (1u << i)) {
                    r.codes[r.index] |= static_cast<uint32_t>(i + 1);
                    advance();
                }
            }
        }
    }
    r.previous = b;

    static constexpr MouseCommand kLookCommands[4] = {{0x0102, 0x4}, {0x0201, 0x4}, {0x0002, 0x2}, {0x0003, 0x8}};
    const MouseCommand* table = MouseCommandTable;
    int32_t count = MouseCommandCount;
    if (firstPersonCommands()) {
        table = kLookCommands;
        count = 4;
    }
    const uint32_t code = previousSlot();
    // The first match wins, so an earlier binding hides a later one with the same code.
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].buttons;
    }
    return 0;
}

// A wheel notch is stretched to 20 passes, the current one included. A new notch restarts the
// count, and backward replaces forward when both arrive together.
uint32_t wheelHoldButtons(uint32_t mouseHeld) {
    WheelHold& w = MouseWheelHold;
    uint32_t b = 0;
    if (mouseHeld & kMouseWheelForward) w = {1, 20};
    if (mouseHeld & kMouseWheelBackward) {
        w = {2, 20};
        b |= 0x10000;
    }
    if (w.frames > 0) {
        b |= w.state == 1 ? 0x20000u : 0x10000u;
        if (--w.frames == 0) w.state = 0;
    }
    return b;
}

} // namespace

// ---- the game's mouse ----

void InitMouse(HINSTANCE, HWND) {
    gameMouse = host::input::createMouse();
    if (gameMouse) gameMouse->acquire();
}

uint8_t ReadMouse() {
    if (!gameMouse) return 0;
    host::input::MouseState state {};
    if (gameMouse->mouseState(state) != host::input::Result::Ok) {
        // A failed read is retried once after acquiring the device again; if that fails too, the
        // pass counts as no buttons down.
        if (gameMouse->acquire() != host::input::Result::Ok) return 0;
        if (gameMouse->mouseState(state) != host::input::Result::Ok) return 0;
    }
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i) {
        if (state.buttons[i] & 0x80) b |= static_cast<uint8_t>(1u << i);
    }
    return b;
}

void ReleaseMouse() {
    if (gameMouse) gameMouse->unacquire();
    gameMouse.reset();
}

void SetMouseMode(int32_t mode) { MouseMode = mode; }

// Codes have the form that mouseCommandButtons builds. Unknown commands and a full table are
// ignored. Code 3, for example, is stored as 3 and as 0x103, which is button 3 pressed while
// button 1 is held.
void AddKeyCommandBinding(int32_t command, int32_t code) {
    if (command < 0 || command > 4 || MouseCommandCount >= kMouseCommandMax) return;
    const uint16_t buttons = MouseCommandButtons[command];
    MouseCommandTable[MouseCommandCount++] = {static_cast<uint16_t>(code), buttons};
    // A button also counts when pressed while the left one is held.
    if (code >= 3 && code <= 255 && MouseCommandCount < kMouseCommandMax) {
        MouseCommandTable[MouseCommandCount++] = {static_cast<uint16_t>(code | 0x100), buttons};
    }
}

// ---- state resets ----

void ClearKeyStates() {
    // The last states go too, so a key still held counts as newly pressed at the next update.
    std::memset(&KeyStateTable, 0, sizeof KeyStateTable);
    clearSteering();
}

void InitInputState() {
    for (int p = 0; p < kGamePortCount; ++p) {
        GamePorts[p] = PadState {};
        GamePortPointers[p] = &GamePorts[p];
        PortRepeatPressed[p] = 0;
        PortRepeatCounter[p] = 0;
    }
    clearSteering();
}

// ---- the per-frame merge ----

void UpdateKeyStates() {
    // This must run once per pass: a second call would move down into last and wipe the presses.
    const KeyboardState* kb = kvGetKeyboardState(0);
    for (KeyStateEntry& k : KeyStateTable.keys) {
        k.last = k.down;
        k.down = 0;
    }
    if (kb != nullptr) {
        for (uint8_t u : kb->usages) KeyStateTable.keys[u].down = 1;
    }
    for (KeyStateEntry& k : KeyStateTable.keys) k.pressed = static_cast<uint8_t>((k.last ^ k.down) & k.down);
    const uint8_t old = KeyStateTable.modifiers;
    const uint8_t now = kb != nullptr ? kb->modifiers : 0;
    KeyStateTable.lastModifiers = old;
    KeyStateTable.modifiers = now;
    KeyStateTable.pressedModifiers = static_cast<uint8_t>((old ^ now) & now);
}

namespace {
// Copies for one pass, zeroed while the window is inactive, so steering and wheel work on the same
// reading.
MouseButtonState activeMouseButtons;
MouseMoveState activeMouseMove;
} // namespace

void MouseToStick() {
    MouseSteering& m = MouseSteer;
    if (activeMouseButtons.held & kMouseLeft) {
        m.ax = std::clamp<int32_t>(m.ax + activeMouseMove.dx, -200, 200);
        m.ay = std::clamp<int32_t>(m.ay + activeMouseMove.dy, -200, 200);
        const int32_t d = m.ax * m.ax + m.ay * m.ay;
        // Offsets up to 25 units from the centre are a dead zone, as 25 * 25 = 625. Magnitude 0
        // makes UpdateInput ignore x and y, so those may keep old values.
        if (d < 626) {
            m.magnitude = 0;
            return;
        }
        // An offset of (100, 0) gives 10000 / 361 = 27, and the largest, (200, 200), gives 221,
        // which becomes 127.
        int32_t magnitude = d / 361;
        if (magnitude < 1) magnitude = 1;
        if (magnitude > 120) magnitude = 127;
        m.magnitude = magnitude;
        // The arguments are swapped to measure from the y axis, along which the vector below
        // points before it is turned.
        const Angle angle = angleOf(m.ax, m.ay);
        Matrix rotation;
        kvLoadIdentity(&rotation);
        if (angle != 0) kvRotateZ(&rotation, angle);
        const Vec3 v {0.0f, 1.2f * static_cast<float>(magnitude), 0.0f};
        Vec3 out {};
        kvTransformVector(&rotation, &v, &out);
        m.x = static_cast<int32_t>(out.x);
        m.y = static_cast<int32_t>(out.y);
    } else if (MouseMode == 0) {
        clearSteering();
    }
}

void UpdateInput() {
    KeyboardState* kb = kvGetKeyboardState(0);
    if (GameLink.windowActive == nullptr || GameLink.windowActive()) {
        activeMouseMove = *kvGetMouseMoveState(0);
        activeMouseButtons = *kvGetMouseButtonState(0);
    } else {
        activeMouseMove = MouseMoveState {};
        activeMouseButtons = MouseButtonState {};
        if (kb != nullptr) {
            kb->modifiers = 0;
            std::memset(kb->usages, 0, sizeof kb->usages);
        }
    }
    MouseToStick();
    // keyboardButtons and the stick's letter keys read the table filled here, so this comes before
    // the port loop.
    UpdateKeyStates();

    for (int p = 0; p < kGamePortCount; ++p) {
        uint32_t b = 0;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (p == 0) {
            b = keyboardButtons();
            keyboardStick(kb, x1, y1, x2, y2);
            smoothKeyboardStick(x1, y1);
        }
        if (const PadState* pad = kvGetPadState(6 * p)) {
            b |= pad->held;
            x1 += rescalePadStick(pad->x1);
            y1 += rescalePadStick(pad->y1);
            x2 += rescalePadStick(pad->x2);
            y2 += rescalePadStick(pad->y2);
        }
        PadState& port = *GamePortPointers[p];
        port.support = kGamePortSupport;
        if (p == 0) {
            // Mouse steering fills in only for a centred stick; any key or pad deflection drops
            // the offset built up so far.
            if (x1 == 0 && y1 == 0) {
                if (MouseSteer.magnitude > 0) {
                    x1 = -MouseSteer.x;
                    y1 = MouseSteer.y;
                }
            } else {
                clearSteering();
            }
            // Both calls step their own state, the code ring and the wheel countdown, so they run
            // once per pass and for port 0 only.
            b |= mouseCommandButtons();
            b |= wheelHoldButtons(activeMouseButtons.held);
        }
        port.x1 = static_cast<int16_t>(std::clamp<int32_t>(x1, -127, 127));
        port.y1 = static_cast<int16_t>(std::clamp<int32_t>(y1, -127, 127));
        port.x2 = static_cast<int16_t>(std::clamp<int32_t>(x2, -127, 127));
        port.y2 = static_cast<int16_t>(std::clamp<int32_t>(y2, -127, 127));
        port.rightTrigger = (b & 0x10000) ? 255 : 0;
        port.leftTrigger = (b & 0x20000) ? 255 : 0;
        // The edges need the old mask, so held is written last. Going from 0x6 to 0xC, released is
        // 0x2 and pressed is 0x8.
        const uint32_t old = port.held;
        port.heldNot = ~b;
        port.previous = old;
        port.released = (old ^ b) & old;
        port.pressed = (old ^ b) & b;
        port.held = b;

        // Held buttons repeat after 15 frames, then every 4.
        PortRepeatPressed[p] = port.pressed;
        // Any change of the mask restarts the count for all of the port's buttons. After 15 the
        // count runs on to 19 and is set back to 15.
        if (b == old) {
            const int32_t n = ++PortRepeatCounter[p];
            if (n == 15) {
                PortRepeatPressed[p] = b;
            } else if (n == 19) {
                PortRepeatPressed[p] = b;
                PortRepeatCounter[p] = 15;
            }
        } else {
            PortRepeatCounter[p] = 0;
        }
    }

    if (GameLink.portsRead) GameLink.portsRead();
}

// ---- the hand-over to the players ----

void StickToAngleAndMagnitude() {
    // Eight entries are filled, but only the first two have a port behind them; the others are 0.
    for (int p = 0; p < 8; ++p) {
        AnalogEntry raw {0, 0.0f};
        if (p < 2) {
            const PadState& port = *GamePortPointers[p];
            const float x = static_cast<float>(port.x1) * 256.0f;
            const float y = static_cast<float>(port.y1) * 256.0f;
            // The dead zone is 12 stick steps, 12 * 256 = 3072. It is also subtracted, so the
            // output grows from 0 at its edge.
            if (std::fabs(x) > 3072.0f || std::fabs(y) > 3072.0f) {
                const float dx = x > 3072.0f ? x - 3072.0f : (x < -3072.0f ? x + 3072.0f : 0.0f);
                const float dy = y > 3072.0f ? y - 3072.0f : (y < -3072.0f ? y + 3072.0f : 0.0f);
                int32_t angle = angleOf(dy, dx);
                if (CameraView != nullptr) angle -= CameraView->rotation.y;
                raw.angle = static_cast<uint32_t>(angle) & 0xFFFF;
                // A stick of 127 gives r = 127 * 256 - 3072 = 29440, just under full, while 70
                // gives 14848 and only about 0.13. Diagonals can exceed 1 and are cut.
                const float r = kvSqrt(dx * dx + dy * dy);
                // A cubic response: full at r = 29441.
                const float magnitude = r * r * r * 3.9187027e-14f;
                raw.magnitude = magnitude > 1.0f ? 1.0f : magnitude;
            }
        }
        AnalogTable[p] = raw;
        GatedAnalogTable[p] = playerFed(p) ? raw : AnalogEntry {0, 0.0f};
    }
}

void StickToDirectionBits(int32_t p) {
    if (p < 0 || p >= kGamePortCount || GamePortPointers[p] == nullptr) return;
    const PadState& port = *GamePortPointers[p];
    // Positive y is down. The stick counts as a direction beyond 78 of 127, and a diagonal sets
    // two bits.
    uint32_t stick = 0;
    if (port.y1 > 78) stick |= 0x20;
    if (port.y1 < -78) stick |= 0x10;
    if (port.x1 > 78) stick |= 0x80;
    if (port.x1 < -78) stick |= 0x40;
    uint32_t pressed = (~StickDirectionBits[p] & stick) | port.pressed;
    const uint32_t held = port.held | stick;
    StickDirectionBits[p] = stick;
    // A held direction repeats after 31 frames, then every 6.
    if ((pressed & 0xF0) == 0 && (held & 0xF0) != 0) {
        // The first repeat comes at count 31, which falls back to 25, so six more passes lead to
        // the next. Buttons outside the 0xF0 bits do not repeat here.
        if (++DirectionRepeatCounter[p] > 30) {
            DirectionRepeatCounter[p] = 25;
            pressed |= held & 0xF0;
        }
    } else {
        DirectionRepeatCounter[p] = 0;
    }
    DirectionHeld[p] = held;
    DirectionPressed[p] = pressed;
    GatedDirectionHeld[p] = ControlEnabled ? held : 0;
    GatedDirectionPressed[p] = ControlEnabled ? pressed : 0;
}

void UpdatePlayerInput() {
    ButtonRoleMasks[ButtonRole::Attack] = IsGardenLevel() > 0 ? 0x2 : 0x402;
    ButtonRoleMasks[ButtonRole::Grab] = 0x402;
    for (int p = 0; p < 8; ++p) {
        if (playerFed(p)) {
            PlayerPads[p] = *GamePortPointers[p];
        } else {
            clearPlayerPad(PlayerPads[p]);
        }
    }
    StickToAngleAndMagnitude();
    for (int p = 0; p < 4; ++p) StickToDirectionBits(p);
}

// Adds port presses to the records already handed out and leaves held and sticks alone, so a press
// from a further UpdateInput is kept until the next UpdatePlayerInput.
void KeepFramePressesForPlayers() {
    for (int p = 0; p < 8; ++p) {
        if (playerFed(p)) PlayerPads[p].pressed |= GamePortPointers[p]->pressed;
    }
}

// ---- queries and flags ----

uint8_t IsKeyPressed(uint8_t u) { return KeyStateTable.keys[u].pressed; }
uint8_t IsKeyDown(uint8_t u) { return KeyStateTable.keys[u].down; }
uint8_t GetKeyModifiers() { return KeyStateTable.modifiers; }

void EnableControl() { ControlEnabled = 1; }
void DisableControl() { ControlEnabled = 0; }
int32_t IsControlEnabled() { return ControlEnabled; }

void SetPlayerInputFlag(int32_t p) { setPlayerInputFlags(p, 1); }
void ClearPlayerInputFlag(int32_t p) { setPlayerInputFlags(p, 0); }

int32_t GetPlayerInputFlag(int32_t p) { return p == 0 || p == 1 ? PlayerInputFlags[p] : 0; }

// Gathers presses over several passes: 0 starts the saved set, 1 adds to it and 2 merges it into
// the current table. Merged presses last until UpdateKeyStates recomputes them.
void AccumulateKeyPresses(int32_t mode) {
    KeyStateEntry* keys = KeyStateTable.keys;
    switch (mode) {
    case 0:
        for (int i = 0; i < 256; ++i) SavedKeyPresses[i] = keys[i].pressed;
        SavedModifierPress = KeyStateTable.pressedModifiers;
        break;
    case 1:
        for (int i = 0; i < 256; ++i) SavedKeyPresses[i] |= keys[i].pressed;
        SavedModifierPress |= KeyStateTable.pressedModifiers;
        break;
    case 2:
        for (int i = 0; i < 256; ++i) keys[i].pressed |= SavedKeyPresses[i];
        KeyStateTable.pressedModifiers |= SavedModifierPress;
        break;
    default:
        break;
    }
}

// A reset takes two calls: the key press sets the value 4, and a later call adds 1 once
// ResetBlockWord is 0. ConsumeResetRequest reacts to the 1 alone.
void UpdateResetRequest() {
    if (ResetRequest != 0) {
        if (ResetBlockWord == 0) ResetRequest |= 1;
        return;
    }
    if (IsKeyPressed(usage::F2) && (GetKeyModifiers() & 0x44)) {
        ResetRequest |= 4;
    } else {
        ResetRequest &= static_cast<uint8_t>(~4u);
    }
}

int32_t ConsumeResetRequest() {
    if ((ResetRequest & 1) == 0) return 0;
    // The request is cleared before the hook runs, so it is taken only once.
    ResetRequest = 0;
    if (GameLink.resetTaken) GameLink.resetTaken();
    return 1;
}

// ---- the steering arrow ----

void DrawMouseArrow() {
    if (MouseSteer.magnitude <= 0) return;
    static constexpr float kArrow[3][2] = {{-5.0f, -5.0f}, {0.0f, 10.0f}, {5.0f, -5.0f}};
    static constexpr uint32_t kColors[3] = {0xF00000F0, 0x8000FF00, 0xF00000F0};
    // Magnitude 27 is below 32 and draws at scale 1, 64 draws at 2, and anything from 96 up at 3.
    float scale = static_cast<float>(MouseSteer.magnitude) / 32.0f;
    scale = scale < 1.0f ? 1.0f : (scale > 3.0f ? 3.0f : scale);
    Matrix rotation;
    kvLoadIdentity(&rotation);
    // The angle is measured from the y axis, along which the tip of the unturned arrow lies.
    kvRotateZ(&rotation, angleOf(MouseSteer.x, MouseSteer.y));
    float points[6];
    for (int i = 0; i < 3; ++i) {
        const Vec3 v {kArrow[i][0] * scale, kArrow[i][1] * scale, 0.0f};
        Vec3 out {};
        kvTransformVector(&rotation, &v, &out);
        points[2 * i] = out.x + kvProjection.centreX;
        points[2 * i + 1] = out.y + kvProjection.centreY;
    }
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    const PolygonRecord record {points, kColors, nullptr, 3};
    kvDrawPolygon2D(&record, 1, -1.0f, 0x60);
}
