#pragma once
// Scripted input for unattended runs (ZX_INPUT=FILE): the devices are
// replaced by the scripted back end, and the script sets its state at given
// frames. One event a line; '#' starts a comment:
//
//   <frame> key <name or HID usage> down|up      e.g. "120 key Return down"
//   <frame> pad <n> button <b> down|up           buttons 0..15
//   <frame> pad <n> axis x|y|rx|ry <0..65535>    32767 is centred
//   <frame> pad <n> hat <hundredths of a degree>|centre
//   <frame> mouse move <dx> <dy>
//   <frame> mouse button <b> down|up
//   <frame> mouse wheel <notches>
//
// Frame 0 applies before the first frame; frame n at the end of the n-th
// frame, so the next frame reads it. Key names are SDL's scan-code names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::input {

class ScriptedBackend;

struct ScriptEvent {
    enum class Kind : uint8_t { Key, PadButton, PadAxis, PadHat, MouseMove, MouseButton, MouseWheel };
    uint64_t frame = 0;
    Kind kind = Kind::Key;
    int32_t device = 0; // pad index
    int32_t code = 0;   // key usage, button or axis index
    int32_t value = 0;  // 1 down / 0 up, axis value, hat, dx, notches
    int32_t value2 = 0; // dy
};

// The events in frame order; false with the line and reason in error.
bool parseInputScript(std::string_view text, std::vector<ScriptEvent>& out, std::string& error);
void applyScriptEvent(ScriptedBackend& backend, const ScriptEvent& event);

// ZX_INPUT's back end, made at the first call with the pads the script uses
// and the events of frame 0; null when ZX_INPUT is unset or unreadable.
ScriptedBackend* inputScriptBackend();
// Applies the script's events of frame n (called once a frame).
void advanceInputScript(uint64_t frame);

} // namespace host::input
