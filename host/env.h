#pragma once
// Host environment variables (the game itself reads none):
//   ZX_HEADLESS=1  no display: SDL's "offscreen" video driver, message boxes
//                  go to standard error.
//   ZX_FRAMES=N    after N frame waits the main window is closed as if by
//                  the user, so the program shuts down normally and exits.
//   ZX_GFX=recording  the library draws into the recording device (nothing
//                  on screen) instead of the OpenGL device.
// They are read once; tests may override them.
#include <cstdint>

namespace host::env {

bool headless();
// 0 when there is no frame limit.
uint64_t frameLimit();

// True when ZX_GFX=recording.
bool recordingGraphics();

void setHeadlessForTest(bool on);
void setRecordingGraphicsForTest(bool on);
void setFrameLimitForTest(uint64_t frames);

} // namespace host::env
