// The instruction handlers and the seven dispatch tables. Every handler is an
// instantiation for one opcode, so operand decoding happens at compile time.
#include <array>
#include <cstddef>
#include <utility>

#include "emulator/core/z80.h"

namespace {

using S = Z80State;

// Cycles charged by entries that do nothing: an ED opcode without a meaning
// and an index prefix in front of an instruction that does not use it. A zero
// charge would let a run of them spin forever.
constexpr uint32_t kEmptyEdCycles = 8;
constexpr uint32_t kDroppedPrefixCycles = 4;

// Memory and ports through the run's own state: every handler is handed the
// state it works on, so that none reloads the current-processor pointer.
inline uint8_t Read8(S& s, uint32_t address) {
    address &= 0xFFFF;
    return s.machine->readPage[address >> 13][address & 0x1FFF];
}

inline uint16_t Read16(S& s, uint32_t address) {
    return static_cast<uint16_t>(Read8(s, address) | (Read8(s, address + 1) << 8));
}

inline void Write8(S& s, uint32_t address, uint8_t value) {
    address &= 0xFFFF;
    Z80Bus* bus = s.machine;
    if (uint8_t* page = bus->writePage[address >> 13]) {
        page[address & 0x1FFF] = value;
    } else {
        bus->write8(bus, static_cast<uint16_t>(address), value);
    }
}

inline void Write16(S& s, uint32_t address, uint16_t value) {
    Write8(s, address, static_cast<uint8_t>(value));
    Write8(s, address + 1, static_cast<uint8_t>(value >> 8));
}

inline void Push(S& s, uint32_t value) {
    s.SP = (s.SP - 2) & 0xFFFF;
    Write16(s, s.SP, static_cast<uint16_t>(value));
}

inline uint8_t PortIn(S& s, uint8_t port) {
    Z80Bus* bus = s.machine;
    return bus->portIn ? bus->portIn(bus, port, s.executed) : 0xFF;
}

inline void PortOut(S& s, uint8_t port, uint8_t value) {
    Z80Bus* bus = s.machine;
    if (bus->portOut) bus->portOut(bus, port, value, s.totalCycles, s.executed);
}

inline uint8_t A(S& s) { return static_cast<uint8_t>(s.AF >> 8); }
inline uint8_t F(S& s) { return static_cast<uint8_t>(s.AF); }
inline void SetA(S& s, uint8_t v) { s.AF = (s.AF & 0x00FF) | (v << 8); }
inline void SetF(S& s, uint8_t v) { s.AF = (s.AF & 0xFF00) | v; }
inline void SetHi(uint32_t& r, uint8_t v) { r = (r & 0x00FF) | (v << 8); }
inline void SetLo(uint32_t& r, uint8_t v) { r = (r & 0xFF00) | v; }

inline uint8_t Fetch8(S& s) {
    uint8_t v = Read8(s, s.PC);
    s.PC = (s.PC + 1) & 0xFFFF;
    return v;
}

inline uint16_t Fetch16(S& s) {
    uint16_t v = Read16(s, s.PC);
    s.PC = (s.PC + 2) & 0xFFFF;
    return v;
}

inline uint16_t Pop(S& s) {
    uint16_t v = Read16(s, s.SP);
    s.SP = (s.SP + 2) & 0xFFFF;
    return v;
}

// X selects what H and L mean: 0 HL, 1 IX, 2 IY.
template <int X>
inline uint32_t& Idx(S& s) {
    if constexpr (X == 0) return s.HL;
    else if constexpr (X == 1) return s.IX;
    else return s.IY;
}

template <int R, int X>
inline uint8_t Get8(S& s) {
    if constexpr (R == 0) return static_cast<uint8_t>(s.BC >> 8);
    else if constexpr (R == 1) return static_cast<uint8_t>(s.BC);
    else if constexpr (R == 2) return static_cast<uint8_t>(s.DE >> 8);
    else if constexpr (R == 3) return static_cast<uint8_t>(s.DE);
    else if constexpr (R == 4) return static_cast<uint8_t>(Idx<X>(s) >> 8);
    else if constexpr (R == 5) return static_cast<uint8_t>(Idx<X>(s));
    else return A(s);
}

template <int R, int X>
inline void Set8(S& s, uint8_t v) {
    if constexpr (R == 0) SetHi(s.BC, v);
    else if constexpr (R == 1) SetLo(s.BC, v);
    else if constexpr (R == 2) SetHi(s.DE, v);
    else if constexpr (R == 3) SetLo(s.DE, v);
    else if constexpr (R == 4) SetHi(Idx<X>(s), v);
    else if constexpr (R == 5) SetLo(Idx<X>(s), v);
    else SetA(s, v);
}

// Register pairs by the two-bit field: BC, DE, HL (or index), SP.
template <int P, int X>
inline uint32_t& Pair(S& s) {
    if constexpr (P == 0) return s.BC;
    else if constexpr (P == 1) return s.DE;
    else if constexpr (P == 2) return Idx<X>(s);
    else return s.SP;
}

// PUSH/POP use AF in place of SP.
template <int P, int X>
inline uint32_t& StackPair(S& s) {
    if constexpr (P == 3) return s.AF;
    else return Pair<P, X>(s);
}

// Condition codes by the three-bit field: NZ, Z, NC, C, PO, PE, P, M.
template <int CC>
inline bool Cond(S& s) {
    uint8_t f = F(s);
    if constexpr (CC == 0) return !(f & kFlagZ);        // NZ
    else if constexpr (CC == 1) return f & kFlagZ;      // Z
    else if constexpr (CC == 2) return !(f & kFlagC);   // NC
    else if constexpr (CC == 3) return f & kFlagC;      // C
    else if constexpr (CC == 4) return !(f & kFlagPV);  // PO
    else if constexpr (CC == 5) return f & kFlagPV;     // PE
    else if constexpr (CC == 6) return !(f & kFlagS);   // P
    else return f & kFlagS;                              // M
}

template <int X>
inline uint16_t IndexAddress(S& s) {
    int8_t d = static_cast<int8_t>(Fetch8(s));
    return static_cast<uint16_t>(Idx<X>(s) + d);
}

// ---- 8-bit arithmetic and logic ---------------------------------------------

// The signed overflow of an 8-bit result sits in bit 7 of its operand test;
// shifted down by this much it lands on P/V.
constexpr int kOverflowToPV = 5;
static_assert((0x80 >> kOverflowToPV) == kFlagPV);

// The accumulator group by the three-bit field: 0 ADD, 1 ADC, 2 SUB, 3 SBC,
// 4 AND, 5 XOR, 6 OR, 7 CP.
template <int OP>
inline void Alu(S& s, uint8_t v) {
    uint8_t a = A(s);
    uint8_t f = F(s);
    if constexpr (OP == 0 || OP == 1) {
        // ADD A,x / ADC A,x
        unsigned c = OP == 1 ? (f & kFlagC) : 0u;
        unsigned r = a + v + c;
        uint8_t r8 = static_cast<uint8_t>(r);
        SetA(s, r8);
        SetF(s, Z80FlagsSZ[r8] | ((a ^ v ^ r) & kFlagH) | (((a ^ r) & (v ^ r) & 0x80) >> kOverflowToPV) |
                    ((r >> 8) & kFlagC));
    } else if constexpr (OP == 2 || OP == 3 || OP == 7) {
        // SUB x / SBC A,x / CP x (CP keeps A)
        unsigned c = OP == 3 ? (f & kFlagC) : 0u;
        unsigned r = static_cast<unsigned>(a) - v - c;
        uint8_t r8 = static_cast<uint8_t>(r);
        if constexpr (OP != 7) SetA(s, r8);
        SetF(s, Z80FlagsSZ[r8] | ((a ^ v ^ r) & kFlagH) | (((a ^ v) & (a ^ r) & 0x80) >> kOverflowToPV) | kFlagN |
                    ((r >> 8) & kFlagC));
    } else if constexpr (OP == 4) {
        // AND x
        uint8_t r = a & v;
        SetA(s, r);
        SetF(s, Z80FlagsSZP[r] | kFlagH);
    } else if constexpr (OP == 5) {
        // XOR x
        uint8_t r = a ^ v;
        SetA(s, r);
        SetF(s, Z80FlagsSZP[r]);
    } else {
        // OR x
        uint8_t r = a | v;
        SetA(s, r);
        SetF(s, Z80FlagsSZP[r]);
    }
}

// INC r / INC (HL) / INC (IX+d)
inline uint8_t Inc8(S& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    SetF(s, (F(s) & kFlagC) | Z80FlagsSZ[r] | ((r & 0x0F) == 0 ? kFlagH : 0) | (r == 0x80 ? kFlagPV : 0));
    return r;
}

// DEC r / DEC (HL) / DEC (IX+d)
inline uint8_t Dec8(S& s, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    SetF(s, (F(s) & kFlagC) | Z80FlagsSZ[r] | ((v & 0x0F) == 0 ? kFlagH : 0) | (v == 0x80 ? kFlagPV : 0) | kFlagN);
    return r;
}

// ADD HL,rr / ADD IX,rr / ADD IY,rr
inline void Add16(S& s, uint32_t& dst, uint32_t v) {
    uint32_t r = dst + v;
    SetF(s, (F(s) & (kFlagS | kFlagZ | kFlagPV)) | (((dst ^ v ^ r) >> 8) & kFlagH) | ((r >> 16) & kFlagC));
    dst = r & 0xFFFF;
}

// The 16-bit forms find the sign overflow in bit 15.
constexpr int kOverflow16ToPV = 13;
static_assert((0x8000 >> kOverflow16ToPV) == kFlagPV);

// ADC HL,rr
inline void Adc16(S& s, uint32_t v) {
    uint32_t hl = s.HL;
    uint32_t r = hl + v + (F(s) & kFlagC);
    SetF(s, ((r >> 8) & kFlagS) | ((r & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ r) >> 8) & kFlagH) |
                (((hl ^ r) & (v ^ r) & 0x8000) >> kOverflow16ToPV) | ((r >> 16) & kFlagC));
    s.HL = r & 0xFFFF;
}

// SBC HL,rr
inline void Sbc16(S& s, uint32_t v) {
    uint32_t hl = s.HL;
    uint32_t r = hl - v - (F(s) & kFlagC);
    SetF(s, ((r >> 8) & kFlagS) | ((r & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ r) >> 8) & kFlagH) |
                (((hl ^ v) & (hl ^ r) & 0x8000) >> kOverflow16ToPV) | kFlagN | ((r >> 16) & kFlagC));
    s.HL = r & 0xFFFF;
}

// CB-page rotates and shifts: 0 RLC, 1 RRC, 2 RL, 3 RR, 4 SLA, 5 SRA, 6 SLL, 7 SRL.
template <int OP>
inline uint8_t Shift(S& s, uint8_t x) {
    uint8_t r;
    uint8_t c;  // the bit shifted out, already in the carry's place
    if constexpr (OP == 0) { c = x >> 7; r = static_cast<uint8_t>((x << 1) | c); }                      // RLC
    else if constexpr (OP == 1) { c = x & 1; r = static_cast<uint8_t>((x >> 1) | (c << 7)); }          // RRC
    else if constexpr (OP == 2) { c = x >> 7; r = static_cast<uint8_t>((x << 1) | (F(s) & kFlagC)); }  // RL
    else if constexpr (OP == 3) { c = x & 1; r = static_cast<uint8_t>((x >> 1) | ((F(s) & kFlagC) << 7)); }  // RR
    else if constexpr (OP == 4) { c = x >> 7; r = static_cast<uint8_t>(x << 1); }                      // SLA
    else if constexpr (OP == 5) { c = x & 1; r = static_cast<uint8_t>((x & 0x80) | (x >> 1)); }        // SRA
    else if constexpr (OP == 6) { c = x >> 7; r = static_cast<uint8_t>((x << 1) | 1); }                // SLL
    else { c = x & 1; r = static_cast<uint8_t>(x >> 1); }                                               // SRL
    SetF(s, Z80FlagsSZP[r] | c);
    return r;
}

// BIT b,x
template <int B>
inline void Bit(S& s, uint8_t x) {
    bool set = (x >> B) & 1;
    SetF(s, (F(s) & kFlagC) | kFlagH | (set ? 0 : kFlagZ | kFlagPV) | (B == 7 && set ? kFlagS : 0));
}

// Applies CB operation OP (the opcode's upper five bits) to x; for BIT the
// value is returned unchanged.
template <unsigned OP>
inline uint8_t CbOp(S& s, uint8_t x) {
    constexpr int group = OP >> 6;
    constexpr int y = (OP >> 3) & 7;
    if constexpr (group == 0) return Shift<y>(s, x);                              // rotates and shifts
    else if constexpr (group == 1) { Bit<y>(s, x); return x; }                    // BIT
    else if constexpr (group == 2) return static_cast<uint8_t>(x & ~(1u << y));   // RES
    else return static_cast<uint8_t>(x | (1u << y));                              // SET
}

// DAA. The high digit is tested on A after the low-digit correction and its
// 8-bit wrap; H is set exactly when the low-digit correction was applied.
void Daa(S& s) {
    uint8_t a = A(s);
    uint8_t f = F(s);
    uint8_t n = f & kFlagN;
    uint8_t h = 0;
    if ((a & 0x0F) >= 10 || (f & kFlagH)) {
        a = static_cast<uint8_t>(a + (n ? 0xFA : 0x06));
        h = kFlagH;
    }
    if (a < 0xA0 && !(f & kFlagC)) {
        SetA(s, a);
        SetF(s, Z80FlagsSZP[a] | n | h);
        return;
    }
    a = static_cast<uint8_t>(a + (n ? 0xA0 : 0x60));
    SetA(s, a);
    SetF(s, Z80FlagsSZP[a] | n | h | kFlagC);
}

// ---- Handlers ----------------------------------------------------------------

// Every opcode of a page in turn, for switches and label tables.
#define ZX_Z80_ROW(X, h) \
    X(0x##h##0) X(0x##h##1) X(0x##h##2) X(0x##h##3) X(0x##h##4) X(0x##h##5) X(0x##h##6) X(0x##h##7) \
    X(0x##h##8) X(0x##h##9) X(0x##h##A) X(0x##h##B) X(0x##h##C) X(0x##h##D) X(0x##h##E) X(0x##h##F)
#define ZX_Z80_ALL(X) \
    ZX_Z80_ROW(X, 0) ZX_Z80_ROW(X, 1) ZX_Z80_ROW(X, 2) ZX_Z80_ROW(X, 3) ZX_Z80_ROW(X, 4) ZX_Z80_ROW(X, 5) \
    ZX_Z80_ROW(X, 6) ZX_Z80_ROW(X, 7) ZX_Z80_ROW(X, 8) ZX_Z80_ROW(X, 9) ZX_Z80_ROW(X, A) ZX_Z80_ROW(X, B) \
    ZX_Z80_ROW(X, C) ZX_Z80_ROW(X, D) ZX_Z80_ROW(X, E) ZX_Z80_ROW(X, F)

// Runs opcode op of page T. A switch of direct calls, which the compiler
// inlines, in place of a call through the page's table.
template <int T>
void RunPage(S& s, uint8_t op);

// DD or FD in front of an instruction that has no index form.
void DroppedPrefix(S& s) {
    // The byte after the prefix runs on its own as an unprefixed instruction.
    s.PC = (s.PC - 1) & 0xFFFF;
    s.lastCycles = kDroppedPrefixCycles;
}

// ED opcodes without a meaning: a two-byte NOP.
void EmptyEd(S& s) { s.lastCycles = kEmptyEdCycles; }

// CB prefix
void PrefixCB(S& s) {
    uint8_t op = Fetch8(s);
    s.R += 1;
    RunPage<kZ80CB>(s, op);
}

// ED prefix
void PrefixED(S& s) {
    uint8_t op = Fetch8(s);
    s.R += 1;
    RunPage<kZ80ED>(s, op);
}

// DD (IX) and FD (IY) prefixes
template <int X>
void PrefixIndex(S& s) {
    uint8_t op = Fetch8(s);
    s.R += 1;
    RunPage<X == 1 ? kZ80DD : kZ80FD>(s, op);
}

// DD CB and FD CB
template <int X>
void PrefixIndexCB(S& s) {
    // The displacement comes first; the handler reads it at PC itself.
    uint8_t op = Read8(s, s.PC + 1);
    RunPage<X == 1 ? kZ80DDCB : kZ80FDCB>(s, op);
    s.PC = (s.PC + 2) & 0xFFFF;
}

// HALT
void OpHalt(S& s) {
    s.halted = 1;
    s.PC = (s.PC - 1) & 0xFFFF;
    s.lastCycles = 4;
}

// EI
void OpEi(S& s) {
    if (!s.iff1) {
        s.iff1 = s.iff2 = 1;
        // No interrupt is taken between EI and the instruction after it.
        Z80StepOne();
        if (s.machine->irqLine) Z80Interrupt(0xFF);
    } else {
        s.iff2 = 1;
    }
    s.lastCycles = 4;
}

// Main page ------------------------------------------------------------------

template <unsigned OP>
void OpMain(S& s) {
    constexpr int x = OP >> 6;
    constexpr int y = (OP >> 3) & 7;
    constexpr int z = OP & 7;
    constexpr int p = y >> 1;
    constexpr bool q = y & 1;
    if constexpr (x == 1) {
        // LD r,r' (0x76 is HALT and is dispatched on its own).
        if constexpr (z == 6) {
            Set8<y, 0>(s, Read8(s, s.HL));  // LD r,(HL)
            s.lastCycles = 7;
        } else if constexpr (y == 6) {
            Write8(s, s.HL, Get8<z, 0>(s));  // LD (HL),r
            s.lastCycles = 7;
        } else {
            Set8<y, 0>(s, Get8<z, 0>(s));  // LD r,r'
            s.lastCycles = 4;
        }
    } else if constexpr (x == 2) {
        // ADD, ADC, SUB, SBC, AND, XOR, OR, CP on A
        if constexpr (z == 6) {
            Alu<y>(s, Read8(s, s.HL));  // op A,(HL)
            s.lastCycles = 7;
        } else {
            Alu<y>(s, Get8<z, 0>(s));  // op A,r
            s.lastCycles = 4;
        }
    } else if constexpr (x == 0) {
        if constexpr (z == 0) {
            if constexpr (y == 0) {
                // NOP
                s.lastCycles = 4;
            } else if constexpr (y == 1) {
                // EX AF,AF'
                uint32_t t = s.AF; s.AF = s.AF2; s.AF2 = t;
                s.lastCycles = 4;
            } else if constexpr (y == 2) {
                // DJNZ e
                int8_t d = static_cast<int8_t>(Fetch8(s));
                uint8_t b = static_cast<uint8_t>((s.BC >> 8) - 1);
                SetHi(s.BC, b);
                if (b) { s.PC = (s.PC + d) & 0xFFFF; s.lastCycles = 13; }
                else s.lastCycles = 8;
            } else if constexpr (y == 3) {
                // JR e
                int8_t d = static_cast<int8_t>(Fetch8(s));
                s.PC = (s.PC + d) & 0xFFFF;
                s.lastCycles = 12;
            } else {
                // JR NZ/Z/NC/C,e
                int8_t d = static_cast<int8_t>(Fetch8(s));
                if (Cond<y - 4>(s)) { s.PC = (s.PC + d) & 0xFFFF; s.lastCycles = 12; }
                else s.lastCycles = 7;
            }
        } else if constexpr (z == 1) {
            if constexpr (!q) { Pair<p, 0>(s) = Fetch16(s); s.lastCycles = 10; }  // LD rr,nn
            else { Add16(s, s.HL, Pair<p, 0>(s)); s.lastCycles = 11; }           // ADD HL,rr
        } else if constexpr (z == 2) {
            if constexpr (OP == 0x02) { Write8(s, s.BC, A(s)); s.lastCycles = 7; }  // LD (BC),A
            else if constexpr (OP == 0x12) { Write8(s, s.DE, A(s)); s.lastCycles = 7; }  // LD (DE),A
            else if constexpr (OP == 0x22) { Write16(s, Fetch16(s), static_cast<uint16_t>(s.HL)); s.lastCycles = 16; }  // LD (nn),HL
            else if constexpr (OP == 0x32) { Write8(s, Fetch16(s), A(s)); s.lastCycles = 13; }  // LD (nn),A
            else if constexpr (OP == 0x0A) { SetA(s, Read8(s, s.BC)); s.lastCycles = 7; }  // LD A,(BC)
            else if constexpr (OP == 0x1A) { SetA(s, Read8(s, s.DE)); s.lastCycles = 7; }  // LD A,(DE)
            else if constexpr (OP == 0x2A) { s.HL = Read16(s, Fetch16(s)); s.lastCycles = 16; }  // LD HL,(nn)
            else { SetA(s, Read8(s, Fetch16(s))); s.lastCycles = 13; }  // LD A,(nn)
        } else if constexpr (z == 3) {
            // INC rr / DEC rr
            uint32_t& r = Pair<p, 0>(s);
            r = (r + (q ? 0xFFFF : 1)) & 0xFFFF;
            s.lastCycles = 6;
        } else if constexpr (z == 4 || z == 5) {
            // INC r / DEC r
            if constexpr (y == 6) {
                uint8_t v = Read8(s, s.HL);  // INC (HL) / DEC (HL)
                Write8(s, s.HL, z == 4 ? Inc8(s, v) : Dec8(s, v));
                s.lastCycles = 11;
            } else {
                uint8_t v = Get8<y, 0>(s);
                Set8<y, 0>(s, z == 4 ? Inc8(s, v) : Dec8(s, v));
                s.lastCycles = 4;
            }
        } else if constexpr (z == 6) {
            if constexpr (y == 6) { uint8_t n = Fetch8(s); Write8(s, s.HL, n); s.lastCycles = 10; }  // LD (HL),n
            else { Set8<y, 0>(s, Fetch8(s)); s.lastCycles = 7; }  // LD r,n
        } else {
            uint8_t a = A(s);
            uint8_t f = F(s);
            if constexpr (y == 0) {
                // RLCA: S, Z, P/V and bits 5, 3 kept
                a = static_cast<uint8_t>((a << 1) | (a >> 7));
                SetA(s, a); SetF(s, (f & (kFlagS | kFlagZ | kFlagY | kFlagX | kFlagPV)) | (a & kFlagC));
            } else if constexpr (y == 1) {
                // RRCA
                uint8_t c = a & 1;
                a = static_cast<uint8_t>((a >> 1) | (c << 7));
                SetA(s, a); SetF(s, (f & (kFlagS | kFlagZ | kFlagY | kFlagX | kFlagPV)) | c);
            } else if constexpr (y == 2) {
                // RLA: bits 5, 3 cleared
                uint8_t c = a >> 7;
                a = static_cast<uint8_t>((a << 1) | (f & kFlagC));
                SetA(s, a); SetF(s, (f & (kFlagS | kFlagZ | kFlagPV)) | c);
            } else if constexpr (y == 3) {
                // RRA
                uint8_t c = a & 1;
                a = static_cast<uint8_t>((a >> 1) | ((f & kFlagC) << 7));
                SetA(s, a); SetF(s, (f & (kFlagS | kFlagZ | kFlagPV)) | c);
            } else if constexpr (y == 4) {
                Daa(s);  // DAA
            } else if constexpr (y == 5) {
                // CPL
                SetA(s, static_cast<uint8_t>(~a)); SetF(s, f | kFlagH | kFlagN);
            } else if constexpr (y == 6) {
                // SCF
                SetF(s, (f & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | kFlagC);
            } else {
                // CCF: H takes the old carry, the carry toggles
                constexpr int kCarryToH = 4;
                static_assert((kFlagC << kCarryToH) == kFlagH);
                SetF(s, static_cast<uint8_t>((((f & kFlagC) << kCarryToH) | (f & (kFlagS | kFlagZ | kFlagPV | kFlagC))) ^
                                             kFlagC));
            }
            s.lastCycles = 4;
        }
    } else {
        if constexpr (z == 0) {
            // RET cc
            if (Cond<y>(s)) { s.PC = Pop(s); s.lastCycles = 11; }
            else s.lastCycles = 5;
        } else if constexpr (z == 1) {
            if constexpr (!q) { StackPair<p, 0>(s) = Pop(s); s.lastCycles = 10; }  // POP rr
            else if constexpr (p == 0) { s.PC = Pop(s); s.lastCycles = 10; }  // RET
            else if constexpr (p == 1) {
                // EXX
                uint32_t t;
                t = s.BC; s.BC = s.BC2; s.BC2 = t;
                t = s.DE; s.DE = s.DE2; s.DE2 = t;
                t = s.HL; s.HL = s.HL2; s.HL2 = t;
                s.lastCycles = 4;
            } else if constexpr (p == 2) { s.PC = s.HL; s.lastCycles = 4; }  // JP (HL)
            else { s.SP = s.HL; s.lastCycles = 6; }  // LD SP,HL
        } else if constexpr (z == 2) {
            // JP cc,nn
            uint16_t nn = Fetch16(s);
            if (Cond<y>(s)) s.PC = nn;
            s.lastCycles = 10;
        } else if constexpr (z == 3) {
            if constexpr (y == 0) { s.PC = Fetch16(s); s.lastCycles = 10; }  // JP nn
            else if constexpr (y == 2) { PortOut(s, Fetch8(s), A(s)); s.lastCycles = 11; }  // OUT (n),A
            else if constexpr (y == 3) { SetA(s, PortIn(s, Fetch8(s))); s.lastCycles = 11; }  // IN A,(n)
            else if constexpr (y == 4) {
                // EX (SP),HL
                uint16_t v = Read16(s, s.SP);
                Write16(s, s.SP, static_cast<uint16_t>(s.HL));
                s.HL = v;
                s.lastCycles = 19;
            } else if constexpr (y == 5) {
                // EX DE,HL
                uint32_t t = s.DE; s.DE = s.HL; s.HL = t;
                s.lastCycles = 4;
            } else if constexpr (y == 6) {
                // DI
                s.iff1 = s.iff2 = 0;
                s.lastCycles = 4;
            }
        } else if constexpr (z == 4) {
            // CALL cc,nn
            uint16_t nn = Fetch16(s);
            if (Cond<y>(s)) { Push(s, s.PC); s.PC = nn; s.lastCycles = 17; }
            else s.lastCycles = 10;
        } else if constexpr (z == 5) {
            if constexpr (!q) { Push(s, StackPair<p, 0>(s)); s.lastCycles = 11; }  // PUSH rr
            else { uint16_t nn = Fetch16(s); Push(s, s.PC); s.PC = nn; s.lastCycles = 17; }  // CALL nn
        } else if constexpr (z == 6) {
            // ADD, ADC, SUB, SBC, AND, XOR, OR, CP A,n
            Alu<y>(s, Fetch8(s));
            s.lastCycles = 7;
        } else {
            // RST p
            Push(s, s.PC);
            s.PC = y * 8;
            s.lastCycles = 11;
        }
    }
}

// CB page --------------------------------------------------------------------

// RLC, RRC, RL, RR, SLA, SRA, SLL, SRL, BIT, RES, SET on r or (HL)
template <unsigned OP>
void OpCB(S& s) {
    constexpr int z = OP & 7;
    if constexpr (z == 6) {
        // op (HL)
        uint8_t v = Read8(s, s.HL);
        uint8_t r = CbOp<OP>(s, v);
        if constexpr ((OP >> 6) == 1) {
            s.lastCycles = 12;
        } else {
            Write8(s, s.HL, r);
            s.lastCycles = 15;
        }
    } else {
        uint8_t r = CbOp<OP>(s, Get8<z, 0>(s));
        if constexpr ((OP >> 6) != 1) Set8<z, 0>(s, r);
        s.lastCycles = 8;
    }
}

// ED page --------------------------------------------------------------------

// LDI, LDD, LDIR, LDDR
template <int DIR, bool REPEAT>
void BlockLoad(S& s) {
    Write8(s, s.DE, Read8(s, s.HL));
    s.HL = (s.HL + DIR) & 0xFFFF;
    s.DE = (s.DE + DIR) & 0xFFFF;
    s.BC = (s.BC - 1) & 0xFFFF;
    SetF(s, (F(s) & (kFlagS | kFlagZ | kFlagC)) | (s.BC ? kFlagPV : 0));
    if (REPEAT && s.BC) { s.PC = (s.PC - 2) & 0xFFFF; s.lastCycles = 21; }
    else s.lastCycles = 16;
}

// CPI, CPD, CPIR, CPDR
template <int DIR, bool REPEAT>
void BlockCompare(S& s) {
    uint8_t a = A(s);
    uint8_t v = Read8(s, s.HL);
    uint8_t r = static_cast<uint8_t>(a - v);
    s.HL = (s.HL + DIR) & 0xFFFF;
    s.BC = (s.BC - 1) & 0xFFFF;
    SetF(s, (F(s) & kFlagC) | Z80FlagsSZ[r] | ((a ^ v ^ r) & kFlagH) | (s.BC ? kFlagPV : 0) | kFlagN);
    if (REPEAT && s.BC && r != 0) { s.PC = (s.PC - 2) & 0xFFFF; s.lastCycles = 21; }
    else s.lastCycles = 16;
}

// INI, IND, INIR, INDR, OUTI, OUTD, OTIR, OTDR
template <int DIR, bool REPEAT, bool IN>
void BlockIo(S& s) {
    uint8_t b;
    if constexpr (IN) {
        uint8_t v = PortIn(s, static_cast<uint8_t>(s.BC));
        Write8(s, s.HL, v);
        b = static_cast<uint8_t>((s.BC >> 8) - 1);
        SetHi(s.BC, b);
    } else {
        b = static_cast<uint8_t>((s.BC >> 8) - 1);
        SetHi(s.BC, b);
        PortOut(s, static_cast<uint8_t>(s.BC), Read8(s, s.HL));
    }
    s.HL = (s.HL + DIR) & 0xFFFF;
    SetF(s, (F(s) & (kFlagS | kFlagH | kFlagPV | kFlagC)) | (b == 0 ? kFlagZ : 0) | kFlagN);
    if (REPEAT && b) { s.PC = (s.PC - 2) & 0xFFFF; s.lastCycles = 21; }
    else s.lastCycles = 16;
}

// ED 40-7F: port I/O on C, 16-bit arithmetic and loads, NEG, RETN, RETI,
// IM, LD I/R, RRD, RLD
template <unsigned OP>
void OpED(S& s) {
    constexpr int y = (OP >> 3) & 7;
    constexpr int z = OP & 7;
    constexpr int p = y >> 1;
    constexpr bool q = y & 1;
    if constexpr (z == 0) {
        // IN r,(C)
        uint8_t v = PortIn(s, static_cast<uint8_t>(s.BC));
        Set8<y, 0>(s, v);
        SetF(s, Z80FlagsSZP[v] | (F(s) & kFlagC));
        s.lastCycles = 11;
    } else if constexpr (z == 1) {
        // OUT (C),r
        PortOut(s, static_cast<uint8_t>(s.BC), Get8<y, 0>(s));
        s.lastCycles = 12;
    } else if constexpr (z == 2) {
        if constexpr (q) Adc16(s, Pair<p, 0>(s));  // ADC HL,rr
        else Sbc16(s, Pair<p, 0>(s));              // SBC HL,rr
        s.lastCycles = 15;
    } else if constexpr (z == 3) {
        uint16_t nn = Fetch16(s);
        if constexpr (q) Pair<p, 0>(s) = Read16(s, nn);               // LD rr,(nn)
        else Write16(s, nn, static_cast<uint16_t>(Pair<p, 0>(s)));   // LD (nn),rr
        s.lastCycles = 20;
    } else if constexpr (z == 4) {
        // NEG
        uint8_t v = A(s);
        SetA(s, 0);
        Alu<2>(s, v);
        s.lastCycles = 8;
    } else if constexpr (z == 5) {
        // RETN / RETI
        if constexpr (!q) s.iff1 = s.iff2;
        s.PC = Pop(s);
        s.lastCycles = 14;
        if constexpr (!q) {
            if (s.machine->irqLine) Z80Interrupt(0xFF);
        }
    } else if constexpr (z == 6) {
        // IM 0 / IM 1 / IM 2
        s.interruptMode = (y & 3) == 2 ? 1 : (y & 3) == 3 ? 2 : 0;
        s.lastCycles = 8;
    } else {
        if constexpr (y == 0) { s.I = A(s); s.lastCycles = 9; }  // LD I,A
        else if constexpr (y == 1) { s.R = (s.R & 0xFFFF0000u) | A(s); s.lastCycles = 9; }  // LD R,A
        else if constexpr (y == 2 || y == 3) {
            // LD A,I / LD A,R
            uint8_t v = y == 2 ? static_cast<uint8_t>(s.I) : static_cast<uint8_t>(s.R);
            SetA(s, v);
            SetF(s, Z80FlagsSZ[v] | (s.iff2 ? kFlagPV : 0) | (F(s) & kFlagC));
            s.lastCycles = 9;
        } else {
            // RRD / RLD
            uint8_t a = A(s);
            uint8_t v = Read8(s, s.HL);
            if constexpr (y == 4) {
                Write8(s, s.HL, static_cast<uint8_t>((a << 4) | (v >> 4)));  // RRD
                a = (a & 0xF0) | (v & 0x0F);
            } else {
                Write8(s, s.HL, static_cast<uint8_t>((v << 4) | (a & 0x0F)));  // RLD
                a = (a & 0xF0) | (v >> 4);
            }
            SetA(s, a);
            SetF(s, Z80FlagsSZP[a] | (F(s) & kFlagC));
            s.lastCycles = 18;
        }
    }
}

// DD and FD pages --------------------------------------------------------------

// DD xx and FD xx: the index forms. Written for IX; X = 2 makes every one
// its IY twin.
template <int X, unsigned OP>
void OpIndex(S& s) {
    uint32_t& ix = Idx<X>(s);
    constexpr int y = (OP >> 3) & 7;
    constexpr int z = OP & 7;
    if constexpr ((OP & 0xCF) == 0x09) {
        // ADD IX,rr
        Add16(s, ix, Pair<(OP >> 4) & 3, X>(s));
        s.lastCycles = 15;
    } else if constexpr (OP == 0x21) { ix = Fetch16(s); s.lastCycles = 14; }  // LD IX,nn
    else if constexpr (OP == 0x22) { Write16(s, Fetch16(s), static_cast<uint16_t>(ix)); s.lastCycles = 20; }  // LD (nn),IX
    else if constexpr (OP == 0x23) { ix = (ix + 1) & 0xFFFF; s.lastCycles = 10; }  // INC IX
    else if constexpr (OP == 0x2A) { ix = Read16(s, Fetch16(s)); s.lastCycles = 20; }  // LD IX,(nn)
    else if constexpr (OP == 0x2B) { ix = (ix - 1) & 0xFFFF; s.lastCycles = 10; }  // DEC IX
    else if constexpr (OP == 0x24 || OP == 0x2C) { Set8<y, X>(s, Inc8(s, Get8<y, X>(s))); s.lastCycles = 9; }  // INC IXH/IXL
    else if constexpr (OP == 0x25 || OP == 0x2D) { Set8<y, X>(s, Dec8(s, Get8<y, X>(s))); s.lastCycles = 9; }  // DEC IXH/IXL
    else if constexpr (OP == 0x26 || OP == 0x2E) { Set8<y, X>(s, Fetch8(s)); s.lastCycles = 9; }  // LD IXH/IXL,n
    else if constexpr (OP == 0x34 || OP == 0x35) {
        // INC (IX+d) / DEC (IX+d)
        uint16_t a = IndexAddress<X>(s);
        uint8_t v = Read8(s, a);
        Write8(s, a, OP == 0x34 ? Inc8(s, v) : Dec8(s, v));
        s.lastCycles = 23;
    } else if constexpr (OP == 0x36) {
        // LD (IX+d),n
        uint16_t a = IndexAddress<X>(s);
        Write8(s, a, Fetch8(s));
        s.lastCycles = 19;
    } else if constexpr (OP >= 0x40 && OP < 0x80 && OP != 0x76 && z == 6) {
        // LD r,(IX+d)
        Set8<y, 0>(s, Read8(s, IndexAddress<X>(s)));
        s.lastCycles = 19;
    } else if constexpr (OP >= 0x40 && OP < 0x80 && OP != 0x76 && y == 6) {
        // LD (IX+d),r
        Write8(s, IndexAddress<X>(s), Get8<z, 0>(s));
        s.lastCycles = 19;
    } else if constexpr (OP >= 0x40 && OP < 0x80 && (y == 4 || y == 5 || z == 4 || z == 5)) {
        // LD r,IXH / LD IXL,r and the other index-half loads
        Set8<y, X>(s, Get8<z, X>(s));
        s.lastCycles = 9;
    } else if constexpr (OP >= 0x80 && OP < 0xC0 && z == 6) {
        // ADD, ADC, SUB, SBC, AND, XOR, OR, CP A,(IX+d)
        Alu<y>(s, Read8(s, IndexAddress<X>(s)));
        s.lastCycles = 19;
    } else if constexpr (OP >= 0x80 && OP < 0xC0 && (z == 4 || z == 5)) {
        // ADD, ADC, SUB, SBC, AND, XOR, OR, CP A,IXH/IXL
        Alu<y>(s, Get8<z, X>(s));
        s.lastCycles = 9;
    } else if constexpr (OP == 0xE1) { ix = Pop(s); s.lastCycles = 14; }  // POP IX
    else if constexpr (OP == 0xE3) {
        // EX (SP),IX
        uint16_t v = Read16(s, s.SP);
        Write16(s, s.SP, static_cast<uint16_t>(ix));
        ix = v;
        s.lastCycles = 23;
    } else if constexpr (OP == 0xE5) { Push(s, ix); s.lastCycles = 15; }  // PUSH IX
    else if constexpr (OP == 0xE9) { s.PC = ix; s.lastCycles = 8; }  // JP (IX)
    else if constexpr (OP == 0xF9) { s.SP = ix; s.lastCycles = 10; }  // LD SP,IX
    else {
        DroppedPrefix(s);
    }
}

// DD CB d op and FD CB d op: RLC ... SRL, BIT, RES, SET on (IX+d) or on an
// index half. PC rests on the displacement; the prefix handler
// steps past it and the opcode afterwards.
template <int X, unsigned OP>
void OpIndexCB(S& s) {
    constexpr int z = OP & 7;
    constexpr bool isBit = (OP >> 6) == 1;
    if constexpr (z == 4 || z == 5) {
        // Operates on the index register's halves; the displacement is unused.
        uint8_t r = CbOp<OP>(s, Get8<z, X>(s));
        if constexpr (!isBit) Set8<z, X>(s, r);
        s.lastCycles = (OP >> 6) == 0 ? 9 : 13;
    } else {
        int8_t d = static_cast<int8_t>(Read8(s, s.PC));
        uint16_t a = static_cast<uint16_t>(Idx<X>(s) + d);
        uint8_t r = CbOp<OP>(s, Read8(s, a));
        if constexpr (isBit) {
            s.lastCycles = 20;
        } else {
            Write8(s, a, r);
            // The other register forms also leave the result in that register.
            if constexpr (z != 6) Set8<z, 0>(s, r);
            s.lastCycles = 23;
        }
    }
}

// ---- Tables ------------------------------------------------------------------

template <unsigned OP>
constexpr Z80Handler MainEntry() {
    if constexpr (OP == 0x76) return &OpHalt;  // HALT
    else if constexpr (OP == 0xCB) return &PrefixCB;  // CB prefix
    else if constexpr (OP == 0xED) return &PrefixED;  // ED prefix
    else if constexpr (OP == 0xDD) return &PrefixIndex<1>;  // DD prefix (IX)
    else if constexpr (OP == 0xFD) return &PrefixIndex<2>;  // FD prefix (IY)
    else if constexpr (OP == 0xFB) return &OpEi;  // EI
    // The same-register loads share the no-op.
    else if constexpr (OP == 0x40 || OP == 0x49 || OP == 0x52 || OP == 0x5B || OP == 0x64 || OP == 0x6D ||
                       OP == 0x7F)
        return &OpMain<0x00>;
    else return &OpMain<OP>;
}

template <unsigned OP>
constexpr Z80Handler EdEntry() {
    if constexpr (OP == 0x63) return &OpMain<0x22>;  // LD (nn),HL
    else if constexpr (OP == 0x6B) return &OpMain<0x2A>;  // LD HL,(nn)
    else if constexpr (OP == 0x70 || OP == 0x71 || OP == 0x77 || OP == 0x7F) return &EmptyEd;  // no meaning: two-byte NOP
    else if constexpr (OP >= 0x40 && OP < 0x80) return &OpED<OP>;
    else if constexpr (OP == 0xA0) return &BlockLoad<1, false>;  // LDI
    else if constexpr (OP == 0xA8) return &BlockLoad<-1, false>;  // LDD
    else if constexpr (OP == 0xB0) return &BlockLoad<1, true>;  // LDIR
    else if constexpr (OP == 0xB8) return &BlockLoad<-1, true>;  // LDDR
    else if constexpr (OP == 0xA1) return &BlockCompare<1, false>;  // CPI
    else if constexpr (OP == 0xA9) return &BlockCompare<-1, false>;  // CPD
    else if constexpr (OP == 0xB1) return &BlockCompare<1, true>;  // CPIR
    else if constexpr (OP == 0xB9) return &BlockCompare<-1, true>;  // CPDR
    else if constexpr (OP == 0xA2) return &BlockIo<1, false, true>;  // INI
    else if constexpr (OP == 0xAA) return &BlockIo<-1, false, true>;  // IND
    else if constexpr (OP == 0xB2) return &BlockIo<1, true, true>;  // INIR
    else if constexpr (OP == 0xBA) return &BlockIo<-1, true, true>;  // INDR
    else if constexpr (OP == 0xA3) return &BlockIo<1, false, false>;  // OUTI
    else if constexpr (OP == 0xAB) return &BlockIo<-1, false, false>;  // OUTD
    else if constexpr (OP == 0xB3) return &BlockIo<1, true, false>;  // OTIR
    else if constexpr (OP == 0xBB) return &BlockIo<-1, true, false>;  // OTDR
    else return &EmptyEd;
}

template <int X, unsigned OP>
constexpr Z80Handler IndexEntry() {
    if constexpr (OP == 0xCB) return &PrefixIndexCB<X>;
    else return &OpIndex<X, OP>;
}

template <int T, unsigned OP>
constexpr Z80Handler Entry() {
    if constexpr (T == kZ80DDCB) return &OpIndexCB<1, OP>;
    else if constexpr (T == kZ80DD) return IndexEntry<1, OP>();
    else if constexpr (T == kZ80FDCB) return &OpIndexCB<2, OP>;
    else if constexpr (T == kZ80FD) return IndexEntry<2, OP>();
    else if constexpr (T == kZ80ED) return EdEntry<OP>();
    else if constexpr (T == kZ80CB) return &OpCB<OP>;
    else return MainEntry<OP>();
}

template <int T>
void RunPage(S& s, uint8_t op) {
#define ZX_Z80_PAGE_CASE(n)                           \
    case n: {                                         \
        constexpr Z80Handler handler = Entry<T, n>(); \
        handler(s);                                   \
        break;                                        \
    }
    switch (op) { ZX_Z80_ALL(ZX_Z80_PAGE_CASE) }
#undef ZX_Z80_PAGE_CASE
}

template <int T, std::size_t... I>
constexpr std::array<Z80Handler, 256> MakeTable(std::index_sequence<I...>) {
    return {Entry<T, static_cast<unsigned>(I)>()...};
}

template <int T>
constexpr std::array<Z80Handler, 256> kTable = MakeTable<T>(std::make_index_sequence<256>{});

template <int T>
constexpr void CopyTable(Z80Handler (&dst)[256]) {
    for (std::size_t i = 0; i < 256; ++i) dst[i] = kTable<T>[i];
}

struct Tables {
    Z80Handler t[7][256];
    constexpr Tables() : t{} {
        CopyTable<kZ80DDCB>(t[kZ80DDCB]);
        CopyTable<kZ80DD>(t[kZ80DD]);
        CopyTable<kZ80FDCB>(t[kZ80FDCB]);
        CopyTable<kZ80FD>(t[kZ80FD]);
        CopyTable<kZ80ED>(t[kZ80ED]);
        CopyTable<kZ80CB>(t[kZ80CB]);
        CopyTable<kZ80Main>(t[kZ80Main]);
    }
};

constexpr Tables kTables;

}  // namespace

// Laid out in the order DDCB, DD, FDCB, FD, ED, CB, main.
const Z80Handler (&Z80OpcodeTables)[7][256] = kTables.t;

namespace {

// The main page's entry for OP, called directly so that it is inlined.
template <unsigned OP>
inline void RunMain(S& s) {
    constexpr Z80Handler handler = MainEntry<OP>();
    handler(s);
}

} // namespace

// The main page is dispatched by a jump at the end of every instruction's
// own code, each handler inlined: one shared jump through a table of
// handlers costs a call and a return per instruction, and its target is
// guessed wrong far more often than one jump per opcode.
#define ZX_Z80_LABEL(n) &&op_##n,
// Charges the instruction just run, then starts the next one. Only HALT
// itself and EI (whose delayed instruction may be a HALT) can leave the
// processor halted, so only they look.
#define ZX_Z80_NEXT(mayHalt)                          \
    s.remaining -= static_cast<int32_t>(s.lastCycles); \
    s.executed += static_cast<int32_t>(s.lastCycles);  \
    if (s.remaining <= 0) return;                     \
    if ((mayHalt) && s.halted) goto halted;           \
    s.R += 1;                                         \
    op = bus->readPage[(s.PC >> 13) & 7][s.PC & 0x1FFF]; \
    s.PC = (s.PC + 1) & 0xFFFF;                       \
    goto* kCases[op];
#define ZX_Z80_CASE(n) \
    op_##n : RunMain<n>(s); \
    ZX_Z80_NEXT(n == 0x76 || n == 0xFB)

[[gnu::flatten]] void Z80RunInstructions(Z80State& s) {
    static const void* const kCases[256] = {ZX_Z80_ALL(ZX_Z80_LABEL)};
    // The opcode fetch reads the bus straight from the run's own state.
    const Z80Bus* const bus = s.machine;
    uint8_t op;
    if (s.remaining <= 0) return;
    if (s.halted) goto halted;
    s.R += 1;
    op = Read8(s, s.PC);
    s.PC = (s.PC + 1) & 0xFFFF;
    goto* kCases[op];
halted:
    // A halted processor spends the rest of the budget at once.
    s.lastCycles = static_cast<uint32_t>(s.remaining);
    ZX_Z80_NEXT(true)
    ZX_Z80_ALL(ZX_Z80_CASE)
}

#undef ZX_Z80_CASE
#undef ZX_Z80_NEXT
#undef ZX_Z80_LABEL
#undef ZX_Z80_ALL
#undef ZX_Z80_ROW
