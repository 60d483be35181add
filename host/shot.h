#pragma once
// Saved frames of scripted runs: ZX_SHOT=N,M,... names presented frames
// (counted from 1) whose image is written as PNG into ZX_SHOT_DIR.
#include <cstdint>
#include <string>

namespace host::shot {

bool wanted(uint64_t presentedFrame);
// True when a saved frame lies in [presentedFrame, presentedFrame + lead].
bool wantedWithin(uint64_t presentedFrame, uint64_t lead);
// <ZX_SHOT_DIR>/frame-000060.png for frame 60.
std::string pathFor(uint64_t presentedFrame);
// Writes w x h ARGB pixels, top row first, as an opaque RGB PNG.
bool writePng(const std::string& path, const uint32_t* argb, uint32_t w, uint32_t h);

} // namespace host::shot
