// Processor state, run loop, interrupts and reset.
#include "emulator/core/z80.h"

Z80State* Z80Current = nullptr;
uint8_t Z80FlagsSZ[256];
uint8_t Z80FlagsSZP[256];

namespace {

// The C library's classic generator, kept here so a test can fix the seed and
// runs stay reproducible.
uint32_t gRefreshSeed = 1;

// The multiplication wraps at 32 bits and bits 16 to 30 are returned, so the value lies in
// 0..32767. Seed 1 gives 16838 first.
uint32_t NextRefreshValue() {
    gRefreshSeed = gRefreshSeed * 1103515245u + 12345u;
    return (gRefreshSeed >> 16) & 0x7FFF;
}

void BuildFlagTables() {
    for (int v = 0; v < 256; ++v) {
        uint8_t sz = (v == 0 ? kFlagZ : 0) | (v & kFlagS);
        int bits = 0;
        for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
        Z80FlagsSZ[v] = sz;
        // P/V marks an even number of set bits: 0x03 gets it, 0x01 does not.
        Z80FlagsSZP[v] = sz | ((bits & 1) ? 0 : kFlagPV);
    }
}

void ChargeInterrupt(Z80State& s, uint32_t cost) {
    s.remaining -= static_cast<int32_t>(cost);
    s.executed += static_cast<int32_t>(cost);
    s.pendingCycles += cost;
}

int32_t RunLoop(Z80State& s) {
    Z80RunInstructions(s);
    // Interrupts taken inside the loop have already been charged to remaining, so the next run
    // must not subtract them again.
    s.pendingCycles = 0;
    return s.remaining;
}

}  // namespace

void Z80SeedRefresh(uint32_t seed) { gRefreshSeed = seed; }

void Z80Init(Z80Bus* machine, Z80State* state) {
    state->machine = machine;
    Z80Current = state;
    BuildFlagTables();
    Z80Reset(state);
    state->totalCycles = 0;
}

void Z80Reset(Z80State* state) {
    // Kept aside because clearing the state would lose the bus pointer.
    Z80Bus* machine = state->machine;
    *state = Z80State{};
    state->machine = machine;
    Z80Current = state;
    state->PC = 0;
    state->SP = 0;
    state->IX = 0xFFFF;
    state->IY = 0xFFFF;
    state->AF = kFlagZ;  // A = 0
    state->R = NextRefreshValue();
    if (machine) machine->irqLine = 0;
}

void Z80SetCurrent(Z80State* state) { Z80Current = state; }

int32_t Z80ExecuteContinue(int32_t cycles, int32_t carry) {
    Z80State& s = *Z80Current;
    // Interrupts raised between runs are paid for from this budget. With 228 cycles and a carry of
    // -3, 225 are left to run. The value returned is zero or negative, the overshoot of the last
    // instruction.
    s.remaining = cycles + carry - static_cast<int32_t>(s.pendingCycles);
    s.executed += static_cast<int32_t>(s.pendingCycles);
    s.pendingCycles = 0;
    return RunLoop(s);
}

int32_t Z80Execute(int32_t cycles, int32_t carry, int32_t mode) {
    Z80State& s = *Z80Current;
    // Mode 0 both restarts the executed count and closes it into totalCycles; a positive mode just
    // restarts it, a negative one just closes it. A carry of -3 starts the count at 3.
    if (mode >= 0) s.executed = carry <= 0 ? -carry : 0;
    int32_t left = Z80ExecuteContinue(cycles, carry);
    if (mode <= 0) {
        s.totalCycles += static_cast<uint32_t>(s.executed);
        s.executed = 0;
    }
    return left;
}

void Z80StepOne() {
    Z80State& s = *Z80Current;
    uint8_t op = Z80Read8(s.PC);
    s.PC = (s.PC + 1) & 0xFFFF;
    Z80OpcodeTables[kZ80Main][op](s);
    s.remaining -= static_cast<int32_t>(s.lastCycles);
    s.executed += static_cast<int32_t>(s.lastCycles);
}

void Z80Interrupt(uint8_t data) {
    Z80State& s = *Z80Current;
    if (!s.iff1) return;
    if (s.halted) {
        // OpHalt leaves PC on the HALT itself, so step past it or the interrupt routine would
        // return into it.
        s.PC = (s.PC + 1) & 0xFFFF;
        s.halted = 0;
    }
    s.iff1 = s.iff2 = 0;
    switch (s.interruptMode) {
    case 1:
        Z80Push(s, s.PC);
        s.PC = 0x0038;
        ChargeInterrupt(s, 13);
        break;
    case 2:
        // The vector comes from the table at I * 256 + the byte on the bus.
        Z80Push(s, s.PC);
        s.PC = Z80Read16((s.I << 8) | data);
        ChargeInterrupt(s, 19);
        break;
    default:
        // Mode 0 executes the byte on the bus; in practice a restart.
        if ((data & 0xC7) == 0xC7) {
            Z80Push(s, s.PC);
            s.PC = data & 0x38;
            ChargeInterrupt(s, 13);
        } else {
            // The handler overwrites lastCycles, so the old value is put back and the cost, plus
            // 2, goes through ChargeInterrupt instead.
            uint32_t saved = s.lastCycles;
            Z80OpcodeTables[kZ80Main][data](s);
            uint32_t cost = s.lastCycles + 2;
            s.lastCycles = saved;
            ChargeInterrupt(s, cost);
        }
        break;
    }
}

void Z80Nmi() {
    Z80State& s = *Z80Current;
    if (s.halted) {
        s.PC = (s.PC + 1) & 0xFFFF;
        s.halted = 0;
    }
    // iff2 is left alone, since RETN restores iff1 from it.
    s.iff1 = 0;
    Z80Push(s, s.PC);
    s.PC = 0x0066;
    ChargeInterrupt(s, 11);
}

uint32_t Z80TotalCycles() {
    // Inside a handler this excludes the current instruction, which is charged after the handler
    // returns.
    return Z80Current->totalCycles + static_cast<uint32_t>(Z80Current->executed);
}
