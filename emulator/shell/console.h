#pragma once
// One emulated console: machine, processor, line renderer, sound chip and its
// end of the link cable, driven frame by frame.
#include <cstdint>

#include "emulator/core/machine.h"

class HxRenderer16;
class HxSoundChip;
struct HxLink;

constexpr uint32_t kHxTargetPitch = 512; // bytes per row of a 256-pixel target

struct HxConsole {
    HxRenderer16* renderer = nullptr;
    uint16_t* target = nullptr;
    uint32_t frameCounter = 0;
    uint32_t initialised = 0;
    uint32_t linkSide = 0;
    HxMachine* machine = nullptr;
    HxSoundChip* sound = nullptr;
    HxLink* link = nullptr;
    uint32_t ownsLink = 0;
    Z80State* cpu = nullptr;
    int32_t linesPerFrame = kHxLinesPerFrame;
    int32_t cyclesPerLine = kHxCyclesPerLine;
    HxLineState lines;

    HxConsole() = default;
    ~HxConsole();
    HxConsole(const HxConsole&) = delete;
    HxConsole& operator=(const HxConsole&) = delete;

    // Builds the console around a cartridge image; with a link given the
    // console joins it as side 1, otherwise it makes its own as side 0.
    int Assemble(HxLink* cable, const uint8_t* image, uint32_t size);
    void SetTarget(uint16_t* pixels);
    // Runs n frames, drawing only the last.
    void RunFrames(uint16_t* pixels, uint32_t n);
};

// Returns the console, or null when it cannot be built. Region 1 sets the
// export bit of port 0.
HxConsole* HxCreateConsole(HxLink* cable, const uint8_t* image, uint32_t size, int32_t region,
                           uint32_t persistence);

// Two consoles on one cable, stepped a line each in turn, n frames.
void HxRunLinkedFrames(HxConsole* a, HxConsole* b, uint16_t* targetA, uint16_t* targetB, uint32_t n);
