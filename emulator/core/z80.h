#pragma once
// The handheld console's processor: a Z80 interpreter driven in cycle budgets.
// Handlers are handed the state they work on; the entry points run the one
// current state (Z80Current).

#include <cstdint>

// What the processor sees of the machine that owns it. Reads go through 8 KB
// page pointers; a null write page sends the write to write8 (ROM, mirrors,
// mapper registers).
struct Z80Bus {
    uint8_t* readPage[8] = {};
    uint8_t* writePage[8] = {};
    void (*write8)(Z80Bus* bus, uint16_t address, uint8_t value) = nullptr;
    uint8_t (*portIn)(Z80Bus* bus, uint8_t port, int32_t executed) = nullptr;
    void (*portOut)(Z80Bus* bus, uint8_t port, uint8_t value, uint32_t totalCycles, int32_t executed) = nullptr;
    // 1 while a device asserts the maskable interrupt.
    uint32_t irqLine = 0;
};

struct Z80State {
    uint32_t AF, BC, DE, HL;
    uint32_t AF2, BC2, DE2, HL2;
    uint32_t PC, SP, IX, IY;
    uint32_t I;
    uint32_t R;
    uint32_t halted;
    uint32_t iff1, iff2;
    uint32_t interruptMode;
    int32_t remaining;
    uint32_t lastCycles;
    uint32_t pendingCycles;
    int32_t executed;
    uint32_t totalCycles;
    Z80Bus* machine;
};

// Flag bits of F. Bits 5 and 3 are the undocumented copies of result bits
// that the chip itself leaves behind; this processor never produces them: an
// instruction either clears them or keeps what F held before.
constexpr uint8_t kFlagS = 0x80;   // sign
constexpr uint8_t kFlagZ = 0x40;   // zero
constexpr uint8_t kFlagY = 0x20;   // undocumented, bit 5
constexpr uint8_t kFlagH = 0x10;   // half carry
constexpr uint8_t kFlagX = 0x08;   // undocumented, bit 3
constexpr uint8_t kFlagPV = 0x04;  // parity / overflow
constexpr uint8_t kFlagN = 0x02;   // subtract
constexpr uint8_t kFlagC = 0x01;   // carry

using Z80Handler = void (*)(Z80State& s);

enum Z80Table : int { kZ80DDCB = 0, kZ80DD, kZ80FDCB, kZ80FD, kZ80ED, kZ80CB, kZ80Main };

extern Z80State* Z80Current;
extern uint8_t Z80FlagsSZ[256];
extern uint8_t Z80FlagsSZP[256];
extern const Z80Handler (&Z80OpcodeTables)[7][256];

// Runs instructions until the state's remaining budget is spent; the main
// page is dispatched inside the loop, each instruction's handler inlined.
void Z80RunInstructions(Z80State& s);

void Z80Init(Z80Bus* machine, Z80State* state);
void Z80Reset(Z80State* state);
void Z80SetCurrent(Z80State* state);
int32_t Z80Execute(int32_t cycles, int32_t carry, int32_t mode);
// Runs like Z80Execute but neither restarts nor closes the executed count, so a
// line split into several runs keeps one time base from its start.
int32_t Z80ExecuteContinue(int32_t cycles, int32_t carry);
void Z80Interrupt(uint8_t data);
void Z80Nmi();
uint32_t Z80TotalCycles();
// Executes the instruction at PC at once (EI's delayed instruction).
void Z80StepOne();
// Seeds the generator that gives R its start value at reset.
void Z80SeedRefresh(uint32_t seed);

inline uint8_t Z80Read8(uint32_t address) {
    address &= 0xFFFF;
    return Z80Current->machine->readPage[address >> 13][address & 0x1FFF];
}

inline uint16_t Z80Read16(uint32_t address) {
    return static_cast<uint16_t>(Z80Read8(address) | (Z80Read8(address + 1) << 8));
}

inline void Z80Write8(uint32_t address, uint8_t value) {
    address &= 0xFFFF;
    Z80Bus* bus = Z80Current->machine;
    if (uint8_t* page = bus->writePage[address >> 13]) {
        page[address & 0x1FFF] = value;
    } else {
        bus->write8(bus, static_cast<uint16_t>(address), value);
    }
}

inline void Z80Write16(uint32_t address, uint16_t value) {
    Z80Write8(address, static_cast<uint8_t>(value));
    Z80Write8(address + 1, static_cast<uint8_t>(value >> 8));
}

inline void Z80Push(Z80State& s, uint32_t value) {
    s.SP = (s.SP - 2) & 0xFFFF;
    Z80Write16(s.SP, static_cast<uint16_t>(value));
}

inline uint8_t Z80PortIn(uint8_t port) {
    Z80Bus* bus = Z80Current->machine;
    return bus->portIn ? bus->portIn(bus, port, Z80Current->executed) : 0xFF;
}

inline void Z80PortOut(uint8_t port, uint8_t value) {
    Z80Bus* bus = Z80Current->machine;
    if (bus->portOut) bus->portOut(bus, port, value, Z80Current->totalCycles, Z80Current->executed);
}
