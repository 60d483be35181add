#pragma once
// Host environment variables (the game itself reads none):
//   ZX_HEADLESS=1  no display: SDL's "offscreen" video driver, message boxes
//                  go to standard error.
//   ZX_FRAMES=N    after N frame waits the main window is closed as if by
//                  the user, so the program shuts down normally and exits.
//   ZX_GFX=recording  the library draws into the recording device (nothing
//                  on screen) instead of the OpenGL device.
//   ZX_CLOCK=fixed a virtual clock: every frame lasts exactly its nominal
//                  time and nothing sleeps, so scripted runs replay alike.
//   ZX_SHOT=N,M,.. save the image of presented frames N, M, ... (counted
//                  from 1) as PNG files in ZX_SHOT_DIR (default ".").
//   ZX_SHOT_LEAD=K with ZX_SHOT, headless: only the K frames before each
//                  saved frame (and the saved frame) are drawn; the draws of
//                  every other frame are counted and dropped unsent, since
//                  nobody sees them. Unset: every frame is drawn.
//   ZX_INPUT=FILE  keys, pad buttons, sticks and the mouse from a script
//                  (host/input/input_script.h) instead of the devices.
//   ZX_TIMING=1    with ZX_TRACE: one "cpu" line per frame, the frame's
//                  time in the game and in the drawing device.
// They are read once; tests may override them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::env {

bool headless();
// 0 when there is no frame limit.
uint64_t frameLimit();

// True when ZX_GFX=recording.
bool recordingGraphics();

bool fixedClock();
// True when ZX_TIMING is set and not "0".
bool frameTiming();
// Sorted frame numbers of ZX_SHOT; empty when unset.
const std::vector<uint64_t>& shotFrames();
std::string shotFolder();
// ZX_SHOT_LEAD's K; -1 when unset (every frame is drawn).
int64_t shotLead();
// ZX_INPUT's file; empty when unset.
std::string inputScript();

// Parses "N,M,..." into sorted frame numbers; anything else is skipped.
std::vector<uint64_t> parseFrameList(const char* text);

void setHeadlessForTest(bool on);
void setRecordingGraphicsForTest(bool on);
void setFrameLimitForTest(uint64_t frames);
// nullopt goes back to the environment's value.
void setShotFramesForTest(std::optional<std::vector<uint64_t>> frames);
void setShotLeadForTest(std::optional<int64_t> lead);

} // namespace host::env
