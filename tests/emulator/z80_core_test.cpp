/*
 * Runs short machine-code programs on the Z80 core over a flat memory bus and checks registers,
 * flags, cycle counts, interrupts and port output. The fixture binds one bus and one register
 * state to the core through Z80Init; the execute, interrupt and NMI calls take no state argument
 * and act on that pair. A typical test sets registers, loads bytes, runs one instruction or a
 * fixed cycle budget, then inspects the state. Within a test, registers and memory carry over from
 * one step to the next, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "emulator/core/z80.h"
#include "tests/emulator/emulator_test_support.h"

namespace {

class Z80Test : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<FlatBus>();
        // The seed comes before Z80Init because initialising also resets the processor, which
        // takes its starting R from the seed.
        Z80SeedRefresh(1);
        Z80Init(bus.get(), &cpu);
    }

    // Runs the instruction at PC alone and returns its cycle count.
    int Step() { return 1 - Z80Execute(1, 0, 0); }

    // Sets only the code bytes and PC; other registers, flags and memory keep what earlier steps
    // left. Step gives a budget of 1, which one instruction uses up, so an 8-cycle instruction
    // returns -7 and is reported as 1 - (-7) = 8.
    int RunAt(uint16_t at, std::initializer_list<uint8_t> bytes) {
        bus->Load(at, bytes);
        cpu.PC = at;
        return Step();
    }

    // AF is wider than 16 bits, with A in bits 8 to 15 and F in bits 0 to 7; the casts drop the
    // rest.
    uint8_t A() const { return static_cast<uint8_t>(cpu.AF >> 8); }
    uint8_t F() const { return static_cast<uint8_t>(cpu.AF); }

    std::unique_ptr<FlatBus> bus;
    Z80State cpu{};
};

TEST_F(Z80Test, ResetState) {
    EXPECT_EQ(cpu.PC, 0u);
    EXPECT_EQ(cpu.SP, 0u);
    EXPECT_EQ(cpu.IX, 0xFFFFu);
    EXPECT_EQ(cpu.IY, 0xFFFFu);
    EXPECT_EQ(cpu.AF, 0x0040u);
    // ORing the fields lets one check prove that all four are zero.
    EXPECT_EQ(cpu.iff1 | cpu.iff2 | cpu.interruptMode | cpu.halted, 0u);
    // The refresh start value is reproducible from its seed.
    uint32_t r = cpu.R;
    // Repeats the seed used in SetUp, so this reset must give the same R as the first one did.
    Z80SeedRefresh(1);
    Z80Reset(&cpu);
    EXPECT_EQ(cpu.R, r);
    Z80SeedRefresh(99);
    Z80Reset(&cpu);
    EXPECT_NE(cpu.R, r);
}

TEST_F(Z80Test, BudgetCarryAndTotals) {
    // Memory is all NOPs.
    EXPECT_EQ(Z80Execute(227, 0, 0), -1);
    // Instructions are not split: 56 NOPs make 224 cycles, short of 227, so a 57th runs and the
    // overshoot of 1 comes back as -1.
    EXPECT_EQ(cpu.PC, 57u);
    EXPECT_EQ(cpu.totalCycles, 228u);
    // The second argument is the carry from the run before and is added to the budget.
    EXPECT_EQ(Z80Execute(227, -1, 0), -2);  // budget 226: 57 NOPs again
    EXPECT_EQ(cpu.PC, 114u);
    // Nothing left to run: nothing executes.
    EXPECT_EQ(Z80Execute(3, -5, 0), -2);
    EXPECT_EQ(cpu.PC, 114u);
    // Mode 1 keeps the count open; mode -1 closes it.
    uint32_t total = cpu.totalCycles;
    // With the count open, the 8 cycles stay in executed and only Z80TotalCycles includes them;
    // the closing run then moves both runs, 16 cycles, into totalCycles.
    Z80Execute(8, 0, 1);
    EXPECT_EQ(cpu.totalCycles, total);
    EXPECT_EQ(cpu.executed, 8);
    EXPECT_EQ(Z80TotalCycles(), total + 8);
    Z80Execute(8, 0, -1);
    EXPECT_EQ(cpu.totalCycles, total + 16);
    EXPECT_EQ(cpu.executed, 0);
}

TEST_F(Z80Test, HaltBurnsTheBudget) {
    bus->Load(0, {0xF3, 0x76});  // DI; HALT
    // DI takes 4 cycles and HALT absorbs the rest exactly, so there is no overshoot even though
    // 227 is not a multiple of 4. PC stays on the HALT at 1, not after it.
    EXPECT_EQ(Z80Execute(227, 0, 0), 0);
    EXPECT_EQ(cpu.PC, 1u);
    EXPECT_EQ(cpu.halted, 1u);
    EXPECT_EQ(Z80Execute(227, 0, 0), 0);
    EXPECT_EQ(cpu.PC, 1u);
    // A maskable interrupt with interrupts disabled changes nothing.
    Z80Interrupt(0xFF);
    EXPECT_EQ(cpu.halted, 1u);
    EXPECT_EQ(cpu.PC, 1u);
}

TEST_F(Z80Test, EiThenHaltTakesThePendingInterrupt) {
    bus->Load(0, {0xED, 0x56, 0xFB, 0x76});  // IM 1; EI; HALT
    cpu.SP = 0x8000;
    // The line is already raised while IM 1 runs, but interrupts are still off after reset, so
    // nothing is taken until EI.
    bus->irqLine = 1;
    // IM 1 costs 8 and EI 4, which fills the budget; the HALT runs inside EI's own step, and the
    // interrupt is accepted after it.
    Z80Execute(12, 0, 0);
    EXPECT_EQ(cpu.PC, 0x0038u);
    EXPECT_EQ(cpu.halted, 0u);
    EXPECT_EQ(bus->memory[0x7FFE] | (bus->memory[0x7FFF] << 8), 4);  // after the HALT
    EXPECT_EQ(cpu.iff1, 0u);
}

TEST_F(Z80Test, InterruptWhileHaltedResumesAfterHalt) {
    bus->Load(0x100, {0x76});
    cpu.PC = 0x100;
    cpu.SP = 0x8000;
    cpu.iff1 = cpu.iff2 = 1;
    cpu.interruptMode = 1;
    Z80Execute(100, 0, 0);
    ASSERT_EQ(cpu.halted, 1u);
    Z80Interrupt(0xFF);
    EXPECT_EQ(cpu.PC, 0x38u);
    // PC was parked on the HALT at 0x100, so the pushed return address must be one further or the
    // program would halt again on return.
    EXPECT_EQ(Z80Read16(cpu.SP), 0x101);
    EXPECT_EQ(cpu.pendingCycles, 13u);
    // Charged at the start of the next run.
    EXPECT_EQ(Z80Execute(13, 0, 0), 0);
    // The 13 pending cycles use up the whole budget, so no instruction at 0x38 runs.
    EXPECT_EQ(cpu.PC, 0x38u);
}

TEST_F(Z80Test, InterruptModesTwoAndZero) {
    cpu.SP = 0x8000;
    cpu.PC = 0x1234;
    cpu.iff1 = 1;
    cpu.interruptMode = 2;
    cpu.I = 0x40;
    bus->Load(0x40FF, {0x78, 0x56});
    Z80Interrupt(0xFF);
    EXPECT_EQ(cpu.PC, 0x5678u);
    EXPECT_EQ(cpu.pendingCycles, 19u);
    // Accepting an interrupt clears iff1, so it is set again for the second request.
    cpu.iff1 = 1;
    cpu.interruptMode = 0;
    Z80Interrupt(0xFF);  // RST 38h on the bus
    EXPECT_EQ(cpu.PC, 0x38u);
    EXPECT_EQ(Z80Read16(cpu.SP), 0x5678);
}

TEST_F(Z80Test, NmiKeepsIff2AndRetnRestores) {
    cpu.SP = 0x8000;
    cpu.PC = 0x200;
    cpu.iff1 = cpu.iff2 = 1;
    Z80Nmi();
    EXPECT_EQ(cpu.PC, 0x66u);
    EXPECT_EQ(cpu.iff1, 0u);
    EXPECT_EQ(cpu.iff2, 1u);
    // Draining the 11 pending cycles here keeps them out of the next measurement, which must show
    // RETN's 14 alone.
    EXPECT_EQ(Z80Execute(11, 0, 0), 0);  // the NMI's own cost
    EXPECT_EQ(RunAt(0x66, {0xED, 0x45}), 14);
    EXPECT_EQ(cpu.PC, 0x200u);
    EXPECT_EQ(cpu.iff1, 1u);
}

TEST_F(Z80Test, RefreshRegister) {
    // LD A,7Fh; LD R,A; NOP; NOP; LD A,R
    bus->Load(0x100, {0x3E, 0x7F, 0xED, 0x4F, 0x00, 0x00, 0xED, 0x5F});
    cpu.PC = 0x100;
    Z80Execute(7 + 9 + 4 + 4 + 9, 0, 0);
    // R is 0x7F after LD R,A; two NOPs add 2 and the two opcode bytes of LD A,R add 2 more, giving
    // 0x83. The carry passes into bit 7.
    EXPECT_EQ(A(), 0x83);
    // DD CB d op steps R by 2 and PC by 4.
    cpu.R = 0;
    EXPECT_EQ(RunAt(0x300, {0xDD, 0xCB, 0x05, 0x06}), 23);
    EXPECT_EQ(cpu.PC, 0x304u);
    EXPECT_EQ(cpu.R, 2u);
}

// af holds A in the high byte and F in the low byte before the instruction; a and f are the values
// expected after it. The code list only refers to its bytes, which live as long as the array the
// cases are written in, so a copied case must not outlive that array.
struct FlagCase {
    const char* name;
    uint16_t af;
    std::initializer_list<uint8_t> code;
    uint8_t a;
    uint8_t f;
};

TEST_F(Z80Test, FlagResults) {
    // Expected flags are sums of S 80h, Z 40h, H 10h, P/V 04h, N 02h and C 01h. SBC A,A with carry
    // gives 22h - 22h - 1 = FFh with S, H, N and C, so 93h. In the DAA wrap case FAh + 6 wraps to
    // 00h before the high digit is tested, so no 60h is added and carry stays clear.
    const FlagCase cases[] = {
        {"ADD A,80h to 80h", 0x8000, {0xC6, 0x80}, 0x00, 0x45},
        {"SUB A", 0x3700, {0x97}, 0x00, 0x42},
        {"XOR A", 0x37FF, {0xAF}, 0x00, 0x44},
        {"OR A on 0", 0x00FF, {0xB7}, 0x00, 0x44},
        {"SBC A,A carry set", 0x2201, {0x9F}, 0xFF, 0x93},
        {"SBC A,A carry clear", 0x2200, {0x9F}, 0x00, 0x42},
        {"DAA after 09h+09h", 0x1210, {0x27}, 0x18, 0x14},
        {"DAA high digit after wrap", 0xFA00, {0x27}, 0x00, 0x54},
        {"DAA after 15h-06h (0Fh, N H)", 0x0F12, {0x27}, 0x09, 0x16},
        {"DAA after 10h-20h (F0h, S N C)", 0xF083, {0x27}, 0x90, 0x87},
        {"CPL keeps bits 5 and 3", 0x0028, {0x2F}, 0xFF, 0x3A},
        {"SCF clears bits 5 and 3", 0x0028, {0x37}, 0x00, 0x01},
        {"CCF moves carry to H", 0x0001, {0x3F}, 0x00, 0x10},
        {"BIT 7,A set", 0x8001, {0xCB, 0x7F}, 0x80, 0x91},
        {"BIT 7,A clear", 0x0000, {0xCB, 0x7F}, 0x00, 0x54},
        {"NEG 80h", 0x8000, {0xED, 0x44}, 0x80, 0x87},
        {"NEG 0", 0x0000, {0xED, 0x44}, 0x00, 0x42},
        {"INC A to 80h", 0x7F01, {0x3C}, 0x80, 0x95},
        {"DEC A from 80h", 0x8000, {0x3D}, 0x7F, 0x16},
        {"RLCA keeps S Z P and 5 3", 0x81EC, {0x07}, 0x03, 0xED},
        {"RLA clears 5 3", 0x80EC, {0x17}, 0x00, 0xC5},
        {"CP keeps A", 0x1000, {0xFE, 0x20}, 0x10, 0x83},
    };
    for (const auto& c : cases) {
        cpu.AF = c.af;
        bus->Load(0x400, c.code);
        cpu.PC = 0x400;
        Step();
        EXPECT_EQ(A(), c.a) << c.name;
        EXPECT_EQ(F(), c.f) << c.name;
    }
}

TEST_F(Z80Test, DaaAfterSubtractionGivesTheDecimalDifference) {
    struct Case {
        uint8_t a, n;
        uint8_t difference;
        bool borrow;
    };
    // Operands are packed decimal and a borrow wraps modulo 100: 10h - 20h leaves F0h with carry,
    // and DAA takes off 60h to give 90h.
    const Case cases[] = {{0x15, 0x06, 0x09, false}, {0x42, 0x13, 0x29, false}, {0x10, 0x20, 0x90, true},
                          {0x00, 0x01, 0x99, true}, {0x50, 0x50, 0x00, false}};
    for (const auto& c : cases) {
        cpu.AF = static_cast<uint32_t>(c.a) << 8;
        bus->Load(0x500, {0xD6, c.n, 0x27});  // SUB n; DAA
        cpu.PC = 0x500;
        Z80Execute(7 + 4, 0, 0);
        // Confirms that the 11 cycles covered both instructions and no more, so the checks below
        // see DAA's result.
        ASSERT_EQ(cpu.PC, 0x503u);
        EXPECT_EQ(A(), c.difference) << std::hex << int(c.a) << " - " << int(c.n);
        EXPECT_EQ((F() & kFlagC) != 0, c.borrow) << std::hex << int(c.a) << " - " << int(c.n);
        EXPECT_NE(F() & kFlagN, 0) << std::hex << int(c.a) << " - " << int(c.n);
    }
}

TEST_F(Z80Test, ShiftsAndRotatesOnMemory) {
    cpu.HL = 0x5000;
    bus->memory[0x5000] = 0x81;
    EXPECT_EQ(RunAt(0x100, {0xCB, 0x2E}), 15);  // SRA (HL)
    // SRA keeps the sign bit: 81h becomes C0h, and the old bit 0 goes to carry.
    EXPECT_EQ(bus->memory[0x5000], 0xC0);
    EXPECT_EQ(F() & 1, 1);
    cpu.IX = 0x6000;
    bus->memory[0x6000 - 128] = 0x81;
    // The displacement byte is signed, so 80h reaches 128 bytes below IX.
    RunAt(0x100, {0xDD, 0xCB, 0x80, 0x2E});  // SRA (IX-128)
    EXPECT_EQ(bus->memory[0x6000 - 128], 0xC0);
    cpu.IY = 0xFFFF;
    bus->memory[0x0001] = 0x55;
    RunAt(0x100, {0xFD, 0x7E, 0x02});  // LD A,(IY+2) wraps to 0001h
    EXPECT_EQ(A(), 0x55);
}

TEST_F(Z80Test, BlockInstructions) {
    cpu.HL = 0x5000;
    cpu.DE = 0x6000;
    cpu.BC = 1;
    bus->memory[0x5000] = 0xAB;
    // All flags start set, so the later check shows that LDIR itself cleared P/V when BC reached
    // 0.
    cpu.AF = 0x00FF;
    EXPECT_EQ(RunAt(0x100, {0xED, 0xB0}), 16);  // LDIR, BC = 1
    EXPECT_EQ(bus->memory[0x6000], 0xAB);
    EXPECT_EQ(F() & 0x04, 0);
    EXPECT_EQ(cpu.PC, 0x102u);

    // BC = 0 wraps first: 65536 copies, one run-loop step each.
    cpu.HL = cpu.DE = 0x4000;
    cpu.BC = 0;
    cpu.PC = 0x100;
    bus->Load(0x100, {0xED, 0xB0});
    int steps = 0;
    // LDIR leaves PC on itself while it repeats, so PC moving on marks the end; the 70000 limit
    // stops a loop that never finishes.
    while (cpu.PC == 0x100 && steps < 70000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 65536);
    EXPECT_EQ(cpu.BC, 0u);

    // OTIR with B = 1 sends one byte, costs 16 and sets Z.
    cpu.BC = 0x0177;
    cpu.HL = 0x5000;
    bus->outs.clear();
    EXPECT_EQ(RunAt(0x100, {0xED, 0xB3}), 16);
    ASSERT_EQ(bus->outs.size(), 1u);
    EXPECT_EQ(bus->outs[0], std::make_pair(uint8_t{0x77}, uint8_t{0xAB}));
    EXPECT_EQ(F() & 0x40, 0x40);
}

// f is loaded into the flags first to choose a branch: 0x40 sets Z, so the NZ condition fails.
struct TimingCase {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t f;
    int cycles;
};

TEST_F(Z80Test, InstructionTimings) {
    const TimingCase cases[] = {
        {"IN B,(C)", {0xED, 0x40}, 0, 11},
        {"OUT (C),A", {0xED, 0x79}, 0, 12},
        {"ED 63", {0xED, 0x63, 0x00, 0x50}, 0, 16},
        {"ED 6B", {0xED, 0x6B, 0x00, 0x50}, 0, 16},
        {"LD (nn),BC", {0xED, 0x43, 0x00, 0x50}, 0, 20},
        {"INC IXH", {0xDD, 0x24}, 0, 9},
        {"LD IXL,n", {0xDD, 0x2E, 0x12}, 0, 9},
        {"ADC A,IXL", {0xDD, 0x8D}, 0, 9},
        {"ADC A,IYL", {0xFD, 0x8D}, 0, 9},
        {"RLC IXH (DDCB 04)", {0xDD, 0xCB, 0x00, 0x04}, 0, 9},
        {"BIT 0,IXL (DDCB 45)", {0xDD, 0xCB, 0x00, 0x45}, 0, 13},
        {"SET 0,IYH (FDCB C4)", {0xFD, 0xCB, 0x00, 0xC4}, 0, 13},
        {"BIT 0,(IX+d)", {0xDD, 0xCB, 0x00, 0x46}, 0, 20},
        {"JP NZ taken", {0xC2, 0x00, 0x10}, 0x00, 10},
        {"JP NZ not taken", {0xC2, 0x00, 0x10}, 0x40, 10},
        {"JR NZ taken", {0x20, 0x00}, 0x00, 12},
        {"JR NZ not taken", {0x20, 0x00}, 0x40, 7},
        {"CALL NZ taken", {0xC4, 0x00, 0x10}, 0x00, 17},
        {"CALL NZ not taken", {0xC4, 0x00, 0x10}, 0x40, 10},
        {"RET NZ taken", {0xC0}, 0x00, 11},
        {"RET NZ not taken", {0xC0}, 0x40, 5},
        {"RST 08h", {0xCF}, 0, 11},
        {"EX (SP),IX", {0xDD, 0xE3}, 0, 23},
        {"JP (IX)", {0xDD, 0xE9}, 0, 8},
        {"LD SP,IX", {0xDD, 0xF9}, 0, 10},
        {"PUSH IX", {0xDD, 0xE5}, 0, 15},
        {"POP IX", {0xDD, 0xE1}, 0, 14},
        {"IND", {0xED, 0xAA}, 0, 16},
        {"OUTD", {0xED, 0xAB}, 0, 16},
        {"empty ED 77", {0xED, 0x77}, 0, 8},
        {"empty ED 00", {0xED, 0x00}, 0, 8},
        {"dropped DD before NOP", {0xDD, 0x00}, 0, 4},
        {"IM 2", {0xED, 0x5E}, 0, 8},
        {"RETI", {0xED, 0x4D}, 0, 14},
    };
    for (const auto& c : cases) {
        // Reloaded for each case because earlier ones change them, such as LD SP,IX before PUSH IX
        // or IN B,(C). B = 1 gives the block I/O cases a fixed count.
        cpu.SP = 0x8000;
        cpu.BC = 0x0100;
        cpu.AF = c.f;
        EXPECT_EQ(RunAt(0x100, c.code), c.cycles) << c.name;
    }
}

TEST_F(Z80Test, DjnzTimings) {
    cpu.BC = 0x0200;
    // The offset FEh is -2, a jump to itself. B goes from 2 to 1 and the jump is taken for 13
    // cycles; the second run takes B to 0 and falls through for 8.
    EXPECT_EQ(RunAt(0x100, {0x10, 0xFE}), 13);
    EXPECT_EQ(RunAt(0x100, {0x10, 0xFE}), 8);
}

TEST_F(Z80Test, IndexHalfOperationsLeaveMemoryAlone) {
    cpu.IX = 0x1234;
    bus->memory[0x1234 + 5] = 0x99;
    RunAt(0x100, {0xDD, 0xCB, 0x05, 0xC4});  // SET 0,IXH
    // Low opcode bits of 4 select IXH, so 12h becomes 13h; the displacement byte is still
    // consumed, hence PC moves by 4.
    EXPECT_EQ(cpu.IX, 0x1334u);
    EXPECT_EQ(bus->memory[0x1234 + 5], 0x99);
    EXPECT_EQ(cpu.PC, 0x104u);
    // The register-copy forms act on memory and leave the result in the register.
    cpu.IX = 0x2000;
    bus->memory[0x2003] = 0x01;
    RunAt(0x100, {0xDD, 0xCB, 0x03, 0x00});  // RLC (IX+3),B
    EXPECT_EQ(bus->memory[0x2003], 0x02);
    EXPECT_EQ(cpu.BC >> 8, 0x02u);
    EXPECT_EQ(cpu.PC, 0x104u);
}

TEST_F(Z80Test, RunsOfPrefixesAndEmptyOpcodesMakeProgress) {
    // From reset (last count 0), an empty ED entry and a run of prefixes must
    // still consume the budget.
    std::fill(bus->memory, bus->memory + 0x10000, 0xDD);
    EXPECT_LE(Z80Execute(1000, 0, 0), 0);
    // Each dropped prefix costs 4 cycles and moves on by one byte.
    EXPECT_EQ(cpu.PC, 250u);
    // Puts PC back to 0, so the second run can be checked against the same end address.
    Z80Reset(&cpu);
    for (int i = 0; i < 0x10000; i += 2) {
        bus->memory[i] = 0xED;
        bus->memory[i + 1] = 0x77;
    }
    EXPECT_LE(Z80Execute(1000, 0, 0), 0);
    // Each empty ED pair costs 8 cycles for 2 bytes: 125 pairs use the 1000 cycles and end at 250.
    EXPECT_EQ(cpu.PC, 250u);
}

}  // namespace
