#pragma once
// The host's trace: a plain text file of events, one line each, starting
// with the frame number ("120 gfx draws=2000 gl_calls=2650"). It is written
// only when ZX_TRACE names a file (the file is started afresh at the first
// line); scripted runs compare it from run to run.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::trace {

bool enabled();
// Appends "<frame> <topic> <text>" and flushes it, so a crash keeps it.
void write(uint64_t frame, std::string_view topic, std::string_view text);
// The frame that events belong to: the number of frames completed so far,
// moved on by the frame wait.
void setFrame(uint64_t frame);
uint64_t frame();
// write() at the current frame.
void event(std::string_view topic, std::string_view text);
// Stops tracing in this process without flushing or closing the file: for
// a forked copy of the process, whose events belong to no frame of the run.
void detach();
// Tests: trace into this file instead of ZX_TRACE's ("" turns it off).
void setFileForTest(const std::string& path);

} // namespace host::trace
