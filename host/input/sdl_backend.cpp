// The system back end: SDL's keyboard and mouse state and its game
// controllers. The window layer drains SDL's event queue each frame; this
// file only reads states, plus an event watch that totals the mouse motion
// and wheel (SDL keeps no wheel state), so that two mouse devices can each
// see every movement.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "host/env.h"
#include "host/input/input.h"

namespace host::input {

namespace {

// Controller buttons as numbered for the game: the face buttons, the
// shoulders, the triggers pressed past half-way, then start and back.
constexpr int kTriggerButtonLeft = 6;
constexpr int kTriggerButtonRight = 7;
// The position in this table is the button number. The two INVALID entries hold places 6 and 7,
// which joystick() fills from the trigger axes.
constexpr SDL_GameControllerButton kButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

// A listed entry has exactly one handle set. Readers test pad first and otherwise use joystick
// without a null check.
struct Controller {
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joystick = nullptr; // when SDL has no controller mapping
};

// Reads SDL's current state on request; between calls it keeps only the mouse totals and the list
// of opened controllers.
class SdlBackend : public Backend {
public:
    bool keys(uint8_t down[kUsageCount]) override {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        std::memset(down, 0, kUsageCount);
        // With no state array the keyboard still counts as present, with every key up.
        if (state == nullptr) return true;
        const int n = count < kUsageCount ? count : kUsageCount;
        for (int i = 0; i < n; ++i) down[i] = state[i] ? 1 : 0;
        return true;
    }

    // The totals are never reset here, so each caller finds its motion by subtracting what it read
    // last. Movement counts only once the first call has installed the watch.
    bool mouse(int64_t& x, int64_t& y, int64_t& wheel, uint32_t& buttons) override {
        watchMouse();
        x = totalX_;
        y = totalY_;
        wheel = totalWheel_;
        // SDL numbers the buttons left, middle, right, while the result wants right before middle,
        // so the bits are moved one by one: SDL's button 3 (right) becomes bit 1.
        const Uint32 sdl = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseState(nullptr, nullptr) : 0;
        buttons = 0;
        if (sdl & SDL_BUTTON(SDL_BUTTON_LEFT)) buttons |= 1u;
        if (sdl & SDL_BUTTON(SDL_BUTTON_RIGHT)) buttons |= 2u;
        if (sdl & SDL_BUTTON(SDL_BUTTON_MIDDLE)) buttons |= 4u;
        if (sdl & SDL_BUTTON(SDL_BUTTON_X1)) buttons |= 8u;
        if (sdl & SDL_BUTTON(SDL_BUTTON_X2)) buttons |= 16u;
        return true;
    }

    // The list is filled once and never shrinks, so a controller that is unplugged keeps its index
    // and joystick() answers false for it.
    int joystickCount() override {
        openControllers();
        return static_cast<int>(controllers_.size());
    }

    bool joystickCaps(int index, JoystickCaps& caps) override {
        const Controller* c = controller(index);
        if (c == nullptr) return false;
        caps = JoystickCaps {};
        // SDL's signed 16-bit axis range, given for all eight entries whether the axis is present
        // or not.
        for (AxisRange& r : caps.range) r = {-32768, 32767};
        if (c->pad != nullptr) {
            caps.axisPresent = 0x1F; // X, Y, Z (the triggers), Rx, Ry
            // The length of kButtonOrder; the two must change together.
            caps.buttonCount = 13;
            caps.povCount = 1;
            caps.forceFeedbackAxes = SDL_GameControllerHasRumble(c->pad) ? 2 : 0;
        } else {
            const int axes = SDL_JoystickNumAxes(c->joystick);
            // Axes are taken in SDL's order as X, Y, Z and so on, matching the pointer table in
            // joystick().
            for (int a = 0; a < axes && a < kAxisCount; ++a) caps.axisPresent |= 1u << a;
            caps.buttonCount = static_cast<uint32_t>(SDL_JoystickNumButtons(c->joystick));
            caps.povCount = static_cast<uint32_t>(SDL_JoystickNumHats(c->joystick));
            caps.forceFeedbackAxes = SDL_JoystickHasRumble(c->joystick) ? 2 : 0;
        }
        return true;
    }

    // On false for a detached controller, s has already been cleared and holds no reading.
    bool joystick(int index, JoystickState& s) override {
        const Controller* c = controller(index);
        if (c == nullptr) return false;
        // Refreshes SDL's joystick state now, so the reading does not depend on when events were
        // last pumped.
        SDL_JoystickUpdate();
        std::memset(&s, 0, sizeof s);
        // Zero would mean pushed up, so after the clear each hat has to be centred explicitly.
        for (uint32_t& pov : s.pov) pov = kPovCentred;
        if (c->pad != nullptr) {
            if (!SDL_GameControllerGetAttached(c->pad)) return false;
            auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c->pad, a); };
            s.x = axis(SDL_CONTROLLER_AXIS_LEFTX);
            s.y = axis(SDL_CONTROLLER_AXIS_LEFTY);
            s.rx = axis(SDL_CONTROLLER_AXIS_RIGHTX);
            s.ry = axis(SDL_CONTROLLER_AXIS_RIGHTY);
            const int left = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
            const int right = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
            // Both triggers share one axis: left alone gives 32767 / 2 = 16383, right alone
            // -16383, and both fully pressed cancel to 0. The trigger buttons below use the
            // separate values, so they still show both.
            s.z = (left - right) / 2;
            int n = 0;
            for (SDL_GameControllerButton b : kButtonOrder) {
                if (b != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(c->pad, b)) s.buttons[n] = 0x80;
                // Counts the placeholders too, which keeps start at 8 and back at 9.
                ++n;
            }
            // Triggers run from 0 to 32767, so this is just past the middle.
            if (left > 16384) s.buttons[kTriggerButtonLeft] = 0x80;
            if (right > 16384) s.buttons[kTriggerButtonRight] = 0x80;
            const bool up = SDL_GameControllerGetButton(c->pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
            const bool down = SDL_GameControllerGetButton(c->pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            const bool leftPad = SDL_GameControllerGetButton(c->pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            const bool rightPad = SDL_GameControllerGetButton(c->pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            s.pov[0] = hatAngle((up ? SDL_HAT_UP : 0) | (down ? SDL_HAT_DOWN : 0) | (leftPad ? SDL_HAT_LEFT : 0) |
                                (rightPad ? SDL_HAT_RIGHT : 0));
        } else {
            if (!SDL_JoystickGetAttached(c->joystick)) return false;
            // Same order as the Axis enum, so axis n here is the one bit n of axisPresent
            // describes.
            int32_t* axes[kAxisCount] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.slider[0], &s.slider[1]};
            const int count = SDL_JoystickNumAxes(c->joystick);
            for (int a = 0; a < count && a < kAxisCount; ++a) *axes[a] = SDL_JoystickGetAxis(c->joystick, a);
            const int buttons = SDL_JoystickNumButtons(c->joystick);
            // The limit keeps writes inside the 128 button bytes; further buttons are dropped.
            for (int b = 0; b < buttons && b < 128; ++b) {
                if (SDL_JoystickGetButton(c->joystick, b)) s.buttons[b] = 0x80;
            }
            const int hats = SDL_JoystickNumHats(c->joystick);
            for (int h = 0; h < hats && h < 4; ++h) s.pov[h] = hatAngle(SDL_JoystickGetHat(c->joystick, h));
        }
        return true;
    }

    bool rumble(int index, int32_t magnitude) override {
        const Controller* c = controller(index);
        if (c == nullptr) return false;
        // Clamping also keeps the product below in 32 bits: 10000 * 65535 is 655350000.
        const int32_t m = magnitude < 0 ? 0 : (magnitude > 10000 ? 10000 : magnitude);
        // Scales 0..10000 to SDL's 0..65535: 5000 gives 32767 after truncation.
        const Uint16 strength = static_cast<Uint16>(m * 65535 / 10000);
        // A long duration: the effect runs until it is stopped.
        const Uint32 ms = strength == 0 ? 0 : 60000;
        // Both motors get the same strength, as the force has a single magnitude; zero strength
        // stops them.
        const int r = c->pad != nullptr ? SDL_GameControllerRumble(c->pad, strength, strength, ms)
                                        : SDL_JoystickRumble(c->joystick, strength, strength, ms);
        return r == 0;
    }

private:
    // SDL's diagonal values are the OR of two directions, so the d-pad bits combined in joystick()
    // match these cases: up with right gives 4500. Opposite directions held together match none
    // and read as centred.
    static uint32_t hatAngle(int hat) {
        switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kPovCentred;
        }
    }

    // SDL calls this as events are added to its queue, so the totals do not depend on who drains
    // the queue. data is the back end passed to SDL_AddEventWatch.
    static int eventWatch(void* data, SDL_Event* e) {
        auto* self = static_cast<SdlBackend*>(data);
        if (e->type == SDL_MOUSEMOTION) {
            self->totalX_ += e->motion.xrel;
            self->totalY_ += e->motion.yrel;
        } else if (e->type == SDL_MOUSEWHEEL) {
            // A flipped wheel reports the opposite sign, so it is negated: -1 flipped counts as
            // one notch up, or +120.
            const int notches = e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
            self->totalWheel_ += 120 * notches;
        }
        // SDL ignores the result of an event watch, so nothing is filtered out here.
        return 1;
    }

    // Shutting SDL's events down drops its watches, so the watch is put
    // back on every read (adding it again after deleting it keeps one).
    void watchMouse() {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        // SDL removes a watch only when both the function and the data pointer match the ones it
        // was added with.
        SDL_DelEventWatch(eventWatch, this);
        SDL_AddEventWatch(eventWatch, this);
    }

    // Controllers are opened once, on the first enumeration; headless runs
    // have none.
    void openControllers() {
        if (opened_) return;
        // Set before the early returns, so a headless run or a failed SDL start leaves the list
        // empty for good instead of trying again on each call.
        opened_ = true;
        if (host::env::headless()) return;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return;
        const int n = SDL_NumJoysticks();
        for (int i = 0; i < n; ++i) {
            Controller c;
            if (SDL_IsGameController(i)) {
                c.pad = SDL_GameControllerOpen(i);
            } else {
                c.joystick = SDL_JoystickOpen(i);
            }
            // Devices that fail to open are left out, so an index here may differ from SDL's: if
            // device 0 fails, device 1 becomes index 0.
            if (c.pad != nullptr || c.joystick != nullptr) controllers_.push_back(c);
        }
    }

    // Opens the controllers on first use and returns null for an index out of range. The pointer
    // stays valid because the list does not change after that first opening.
    const Controller* controller(int index) {
        openControllers();
        if (index < 0 || index >= static_cast<int>(controllers_.size())) return nullptr;
        return &controllers_[static_cast<size_t>(index)];
    }

    bool opened_ = false;
    // Written by eventWatch and read by mouse(); the wheel total is in units of 120 a notch.
    int64_t totalX_ = 0, totalY_ = 0, totalWheel_ = 0;
    std::vector<Controller> controllers_;
};

} // namespace

// Built on the first call; every caller shares the same mouse totals and controller list.
Backend& systemBackend() {
    static SdlBackend backend;
    return backend;
}

} // namespace host::input
