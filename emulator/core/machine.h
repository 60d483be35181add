#pragma once
// The handheld console around its processor: memory block, 16 KB-slot bank
// mapper, I/O ports, the video chip's port state and the line timing of a frame.
// machine.cpp implements HxMachine but the video chip's ports, which
// video_chip.cpp implements.

#include <array>
#include <cstdint>

#include "emulator/core/z80.h"

class HxSoundChip;
class HxRenderer;
struct HxLink;

constexpr uint32_t kHxBlockSize = 0x10E000;
constexpr uint32_t kHxRomArea = 0x100000;
constexpr uint32_t kHxCartRamOffset = 0x100000;
constexpr uint32_t kHxWorkRamOffset = 0x108000;
constexpr uint32_t kHxVramOffset = 0x10A000;
constexpr uint32_t kHxVramSize = 0x4000;

constexpr int32_t kHxClock = 3579545;
constexpr int32_t kHxFramesPerSecond = 60;
constexpr int32_t kHxLinesPerFrame = 262;
constexpr int32_t kHxCyclesPerLine = ((kHxClock * 100LL / kHxFramesPerSecond) / kHxLinesPerFrame) / 100;
static_assert(kHxCyclesPerLine == 227);
constexpr int32_t kHxVisibleLines = 144;
constexpr int32_t kHxVisibleTop = 24;

// The byte the console's bus shows during an interrupt acknowledge: its data
// lines float high, which reads as the restart to 0x0038.
constexpr uint8_t kHxInterruptBusByte = 0xFF;

// The link port's NMI control byte after reset: every parallel pin reads back.
constexpr uint8_t kHxLinkNmiControlReset = 0x7F;

// Exported for tests.
extern const std::array<uint8_t, 171> HxHCounterTable;
extern const std::array<uint8_t, kHxLinesPerFrame> HxVCounterTable;

struct HxVideoRegs {
    uint8_t regs[16];
};

struct HxMachine : HxVideoRegs, Z80Bus {
    uint32_t linkSide = 0;
    uint32_t ownsBlock = 0;
    uint32_t romSize = 0;
    uint16_t bankMask = 0;
    uint8_t* block = nullptr;
    uint8_t* rom = nullptr;
    uint8_t* ram = nullptr;
    uint8_t* cartRam = nullptr;
    uint8_t* vram = nullptr;
    uint8_t cram[64] = {};
    uint8_t controlFirst = 0;
    uint8_t readBuffer = 0;
    uint32_t controlLatch = 0;
    uint32_t accessCode = 0;
    uint16_t vramAddress = 0;
    uint8_t mapperRegs[4] = {};
    HxSoundChip* soundChip = nullptr;
    HxLink* link = nullptr;
    uint8_t ports[256] = {};
    uint32_t slotBase[3] = {};
    uint32_t slot2Rom = 0;

    HxMachine();
    ~HxMachine();
    HxMachine(const HxMachine&) = delete;
    HxMachine& operator=(const HxMachine&) = delete;

    void Reset();
    int Init(uint32_t side, HxSoundChip* chip, HxLink* cable);
    // Refuses (returns 0) an image of size 0 or larger than the 1 MB ROM area.
    int LoadRom(const uint8_t* image, uint32_t size);
    uint8_t* GetMemory(int kind);
    uint8_t* GetRegs() { return regs; }
    uint8_t GetReg(int n) const { return regs[n & 15]; }
    void SetVCounter(uint8_t v) { ports[0x7E] = v; }
    void SetFrameFlag(int on);
    void MergeRenderFlags(uint32_t flags);

    uint8_t PortIn(uint8_t port, int32_t executed);
    void PortOut(uint8_t port, uint8_t value, uint32_t totalCycles, int32_t executed);

    // Communication port, ports 1-5.
    uint8_t LinkPortIn(uint8_t port) const;
    void LinkPortOut(uint8_t port, uint8_t value);

    // Video chip ports (video_chip.cpp).
    void VideoControlWrite(uint8_t b);
    void VideoDataWrite(uint8_t b);
    uint8_t VideoDataRead();
    uint8_t VideoStatusRead();

    // Recomputes the page pointers the processor reads through.
    void UpdatePages();
    void MapperWrite(uint16_t address, uint8_t value);
};

uint8_t HxBusRead8(HxMachine& m, uint16_t address);
uint16_t HxBusRead16(HxMachine& m, uint16_t address);
void HxBusWrite8(HxMachine& m, uint16_t address, uint8_t value);
void HxBusWrite16(HxMachine& m, uint16_t address, uint16_t value);

// Sets the pad byte (bits: 0 up, 1 down, 2 left, 3 right, 4 button 1,
// 5 button 2; set = pressed) and START.
void HxSetPads(HxMachine& m, uint8_t pressed, bool start);

// Where a console is within its frame.
struct HxLineState {
    int32_t line = 0;         // next line to run, 0..261
    int32_t carry = 0;        // cycle overshoot carried between runs
    uint32_t lineCounter = 0; // reloaded from R10
    uint32_t frameCount = 0;
};

// Runs one line of the frame with the machine's processor made current.
// Renders visible lines when draw is set. Returns true after the frame's last
// line.
bool HxRunLine(HxMachine& m, Z80State& cpu, HxSoundChip* sound, HxRenderer* renderer, HxLineState& st, bool draw);

// Runs a whole frame from its first line.
void HxRunFrame(HxMachine& m, Z80State& cpu, HxSoundChip* sound, HxRenderer* renderer, HxLineState& st, bool draw);
