// Random instruction streams run on this processor and on an independent Z80
// library from the same state must end in the same registers, memory and port
// traffic. The differences by which this console's processor is defined are
// masked or left out, each with its rule, below.
#include <gtest/gtest.h>

#ifdef ZX_HAVE_Z80EX

#include <z80ex/z80ex.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "emulator/core/z80.h"
#include "tests/emulator/emulator_test_support.h"

namespace {

// Masked or excluded, and why:
// - F bits 5 and 3: never produced; every instruction clears or keeps them.
// - R: a 32-bit counter here; LD A,R (ED 5F) is left out.
// - HALT (76): the processor parks on the HALT and spends the rest of the run.
// - EI (FB): runs the next instruction inside its own step.
// - DAA (27): the high digit is tested after the low correction and its 8-bit
//   wrap, and H is set exactly when the low correction was applied.
// - ED 70 and ED 71: empty entries here.
// - Block I/O (ED A2, A3, AA, AB, B2, B3, BA, BB): S, H, P/V and C are kept;
//   only Z is compared.
// - DD/FD CB d op with op's low bits 4 or 5: act on the index halves.
// - DD/FD before an instruction without an index form: not generated (one
//   step here runs the prefix alone).
// - Cycle counts that differ by definition: IN r,(C) 11; ED 63 and ED 6B 16;
//   the index-half byte forms 9.
uint8_t PortValue(uint16_t port) { return static_cast<uint8_t>((port & 0xFF) * 37 + 11); }

struct Reference {
    uint8_t memory[0x10000];
    std::vector<std::pair<uint8_t, uint8_t>> outs;
};

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* d) { return static_cast<Reference*>(d)->memory[a]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* d) { static_cast<Reference*>(d)->memory[a] = v; }
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD port, void*) { return PortValue(port); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* d) {
    static_cast<Reference*>(d)->outs.emplace_back(static_cast<uint8_t>(port), v);
}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

struct Rng {
    uint32_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Next() >> 8); }
};

bool IndexHalfForm(uint8_t op);

bool IndexForm(uint8_t op) {
    switch (op) {
    case 0x09: case 0x19: case 0x21: case 0x22: case 0x23: case 0x29: case 0x2A: case 0x2B: case 0x34:
    case 0x35: case 0x36: case 0x39: case 0xE1: case 0xE3: case 0xE5: case 0xE9: case 0xF9:
        return true;
    default:
        break;
    }
    if (IndexHalfForm(op)) return true;
    if (op >= 0x40 && op < 0xC0 && op != 0x76 && ((op & 7) == 6 || (op >= 0x70 && op < 0x78))) return true;
    return false;
}

struct Instruction {
    uint8_t bytes[4];
    bool compareCycles;
    uint8_t flagMask;
};

Instruction Generate(Rng& rng) {
    Instruction in{{rng.Byte(), rng.Byte(), rng.Byte(), rng.Byte()}, true, 0xD7};
    for (;;) {
        uint32_t kind = rng.Next() % 20;
        uint8_t op = rng.Byte();
        if (kind < 10) {
            if (op == 0x76 || op == 0xFB || op == 0x27 || op == 0xCB || op == 0xED || op == 0xDD || op == 0xFD)
                continue;
            in.bytes[0] = op;
            return in;
        }
        if (kind < 13) {
            in.bytes[0] = 0xCB;
            in.bytes[1] = op;
            return in;
        }
        if (kind < 16) {
            if (op == 0x5F || op == 0x70 || op == 0x71) continue;
            in.bytes[0] = 0xED;
            in.bytes[1] = op;
            if (op >= 0x40 && op < 0x80 && (op & 7) == 0) in.compareCycles = false;
            if (op == 0x63 || op == 0x6B) in.compareCycles = false;
            if ((op & 0xE4) == 0xA0 && (op & 3) >= 2) in.flagMask = 0x40;
            return in;
        }
        in.bytes[0] = (rng.Next() & 1) ? 0xDD : 0xFD;
        if (kind < 18) {
            if (!IndexForm(op)) continue;
            in.bytes[1] = op;
            if (IndexHalfForm(op)) in.compareCycles = false;
            return in;
        }
        if ((op & 7) == 4 || (op & 7) == 5) continue;
        in.bytes[1] = 0xCB;
        in.bytes[3] = op;
        return in;
    }
}

bool IndexHalfForm(uint8_t op) {
    if (op == 0x24 || op == 0x25 || op == 0x26 || op == 0x2C || op == 0x2D || op == 0x2E) return true;
    int y = (op >> 3) & 7;
    int z = op & 7;
    if (op >= 0x40 && op < 0x80 && y != 6 && z != 6 && (y == 4 || y == 5 || z == 4 || z == 5)) return true;
    if (op >= 0x80 && op < 0xC0 && (z == 4 || z == 5)) return true;
    return false;
}

std::string Hex(const Instruction& in) {
    std::ostringstream s;
    s << std::hex;
    for (uint8_t b : in.bytes) s << int(b) << ' ';
    return s.str();
}

TEST(Z80Differential, RandomStreamsMatchTheReferenceCore) {
    auto bus = std::make_unique<FlatBus>();
    auto ref = std::make_unique<Reference>();
    for (int i = 0; i < 256; ++i) bus->portValue[i] = PortValue(static_cast<uint16_t>(i));
    std::unique_ptr<Z80EX_CONTEXT, void (*)(Z80EX_CONTEXT*)> context(
        z80ex_create(RefRead, ref.get(), RefWrite, ref.get(), RefIn, ref.get(), RefOut, ref.get(), RefInt, nullptr),
        z80ex_destroy);
    Z80EX_CONTEXT* z = context.get();
    ASSERT_NE(z, nullptr);
    Z80State cpu{};
    Z80Init(bus.get(), &cpu);
    Rng rng{0x12345678};
    int compared = 0;
    for (int stream = 0; stream < 300; ++stream) {
        for (int i = 0; i < 0x10000; ++i) bus->memory[i] = rng.Byte();
        std::memcpy(ref->memory, bus->memory, sizeof ref->memory);
        bus->outs.clear();
        ref->outs.clear();
        Z80Reset(&cpu);
        uint32_t* regs[] = {&cpu.AF, &cpu.BC, &cpu.DE, &cpu.HL, &cpu.AF2, &cpu.BC2, &cpu.DE2, &cpu.HL2,
                            &cpu.IX, &cpu.IY, &cpu.PC, &cpu.SP};
        const Z80_REG_T refRegs[] = {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_,
                                     regIX, regIY, regPC, regSP};
        z80ex_reset(z);
        for (int r = 0; r < 12; ++r) {
            *regs[r] = rng.Next() & 0xFFFF;
            z80ex_set_reg(z, refRegs[r], static_cast<Z80EX_WORD>(*regs[r]));
        }
        cpu.I = rng.Byte();
        z80ex_set_reg(z, regI, static_cast<Z80EX_WORD>(cpu.I));
        cpu.iff1 = cpu.iff2 = 0;
        for (int step = 0; step < 200; ++step) {
            Instruction in = Generate(rng);
            for (int b = 0; b < 4; ++b) {
                uint16_t a = static_cast<uint16_t>(cpu.PC + b);
                bus->memory[a] = ref->memory[a] = in.bytes[b];
            }
            int ours = 1 - Z80Execute(1, 0, 0);
            int theirs = 0;
            do {
                theirs += z80ex_step(z);
            } while (z80ex_last_op_type(z) != 0);
            for (int r = 0; r < 12; ++r) {
                uint32_t mine = *regs[r];
                uint32_t other = z80ex_get_reg(z, refRegs[r]);
                if (r == 0) {
                    mine = (mine & 0xFF00) | (mine & in.flagMask);
                    other = (other & 0xFF00) | (other & in.flagMask);
                } else if (r == 4) {
                    mine &= 0xFFD7;
                    other &= 0xFFD7;
                }
                ASSERT_EQ(mine, other) << "register " << r << " after " << Hex(in) << " stream " << stream;
            }
            ASSERT_EQ(cpu.I, z80ex_get_reg(z, regI)) << Hex(in);
            ASSERT_EQ(cpu.interruptMode, z80ex_get_reg(z, regIM)) << Hex(in);
            if (in.compareCycles) {
                ASSERT_EQ(ours, theirs) << "cycles of " << Hex(in);
            }
            // Masked flag bits must not leak into later results (PUSH AF).
            z80ex_set_reg(z, regAF, static_cast<Z80EX_WORD>(cpu.AF));
            z80ex_set_reg(z, regAF_, static_cast<Z80EX_WORD>(cpu.AF2));
            ++compared;
        }
        ASSERT_EQ(0, std::memcmp(bus->memory, ref->memory, sizeof ref->memory)) << "stream " << stream;
        ASSERT_EQ(bus->outs, ref->outs) << "stream " << stream;
    }
    EXPECT_EQ(compared, 300 * 200);
}

}  // namespace

#endif
