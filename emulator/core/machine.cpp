/*
 * Emulates a console's memory bus, ports and frame timing around a Z80 core. Reads go through
 * readPage, while the constructor installs the functions for writes and ports; a mapper write
 * changes slotBase, and UpdatePages must follow to rebuild the page pointers from it. Init has to
 * succeed before LoadRom, which copies into the block Init allocates. HxRunLine then drives
 * processor, renderer, sound and cable one line at a time, sharing status and counter bytes
 * through ports.
 */
#include "emulator/core/machine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "emulator/core/link.h"
#include "emulator/core/renderer.h"
#include "emulator/sound/sound_chip.h"

namespace {

// Bit 1 marks the ports whose last written byte is kept in ports[].
constexpr std::array<uint8_t, 256> MakePortWritable() {
    std::array<uint8_t, 256> t{};
    for (int p : {1, 2, 3, 5, 6, 0xBE, 0xBF}) t[p] = 2;
    return t;
}

// Yields 0xF4..0xFF, 0x00..0x93, then jumps to 0xE9..0xF3, so the last entry leads back into the
// first.
constexpr std::array<uint8_t, 171> MakeHCounter() {
    std::array<uint8_t, 171> t{};
    for (int i = 0; i < 160; ++i) t[i] = static_cast<uint8_t>((i + 0xF4) & 0xFF);
    for (int i = 160; i < 171; ++i) t[i] = static_cast<uint8_t>(0xE9 + (i - 160));
    return t;
}

constexpr std::array<uint8_t, kHxLinesPerFrame> MakeVCounter() {
    std::array<uint8_t, kHxLinesPerFrame> t{};
    for (int l = 0; l < kHxLinesPerFrame; ++l) {
        if (l <= 26) t[l] = static_cast<uint8_t>(0xC0 + l);
        else if (l <= 69) t[l] = static_cast<uint8_t>(0xD5 + (l - 27));
        else t[l] = static_cast<uint8_t>(l - 70);
    }
    return t;
}

uint8_t BusPortIn(Z80Bus* bus, uint8_t port, int32_t executed) {
    return static_cast<HxMachine*>(bus)->PortIn(port, executed);
}

void BusPortOut(Z80Bus* bus, uint8_t port, uint8_t value, uint32_t totalCycles, int32_t executed) {
    static_cast<HxMachine*>(bus)->PortOut(port, value, totalCycles, executed);
}

void BusWrite8(Z80Bus* bus, uint16_t address, uint8_t value) {
    HxBusWrite8(*static_cast<HxMachine*>(bus), address, value);
}

// Until Init gives the machine its memory, reads see an empty page.
const uint8_t kNoMemory[0x2000] = {};

}  // namespace

static const std::array<uint8_t, 16> HxVideoInitRegs = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0};
static const std::array<uint8_t, 256> HxPortWritable = MakePortWritable();
const std::array<uint8_t, 171> HxHCounterTable = MakeHCounter();
const std::array<uint8_t, kHxLinesPerFrame> HxVCounterTable = MakeVCounter();

// The video registers are set here and not in Reset, so a later Reset keeps what the program wrote
// to them.
HxMachine::HxMachine() {
    std::memcpy(regs, HxVideoInitRegs.data(), 11);
    std::memset(regs + 11, 0, 5);
    write8 = BusWrite8;
    portIn = BusPortIn;
    portOut = BusPortOut;
    Reset();
}

HxMachine::~HxMachine() {
    if (ownsBlock) delete[] block;
}

// Leaves RAM, VRAM, cram and the video registers alone. slotBase and mapperRegs must agree: slots
// 0, 1 and 2 show banks 0, 1 and 0.
void HxMachine::Reset() {
    slotBase[0] = 0;
    slotBase[1] = 0x4000;
    slotBase[2] = 0;
    slot2Rom = 0;
    mapperRegs[0] = 0;
    mapperRegs[1] = 0;
    mapperRegs[2] = 1;
    mapperRegs[3] = 0;
    controlFirst = 0;
    controlLatch = 0;
    accessCode = 0;
    vramAddress = 0;
    irqLine = 0;
    std::memset(ports, 0, 255);
    ports[0x02] = kHxLinkNmiControlReset;
    ports[0x06] = 0xFF;
    ports[0xDC] = 0xFF;
    ports[0xDD] = 0xFF;
    ports[0xBF] = 0;
    ports[0x7E] = 0;
    UpdatePages();
}

int HxMachine::Init(uint32_t side, HxSoundChip* chip, HxLink* cable) {
    linkSide = side;
    soundChip = chip;
    link = cable;
    // Allocated before the old block is released, so a failure leaves the earlier memory in use;
    // side, chip and cable are already replaced by then.
    uint8_t* b = new (std::nothrow) uint8_t[kHxBlockSize];
    if (!b) return 0;
    if (ownsBlock) delete[] block;
    block = b;
    std::memset(block, 0, kHxBlockSize);
    rom = block;
    cartRam = block + kHxCartRamOffset;
    ram = block + kHxWorkRamOffset;
    vram = block + kHxVramOffset;
    std::memset(cram, 0, sizeof cram);
    ownsBlock = 1;
    UpdatePages();
    return 1;
}

int HxMachine::LoadRom(const uint8_t* image, uint32_t size) {
    // The ROM area holds 1 MB; an empty or larger image is no cartridge.
    if (!block || !image || size == 0 || size > kHxRomArea) return 0;
    std::memcpy(rom, image, size);
    romSize = size;
    // The highest 16 KB bank number serves as a mask: 256 KB gives 0x3FFFF >> 14 = 0x0F, so a
    // request for bank 0x12 selects bank 2.
    bankMask = static_cast<uint16_t>((size - 1) >> 14);
    UpdatePages();
    return 1;
}

// Before Init each kind but 4 gives null, as only cram lives in the object itself.
uint8_t* HxMachine::GetMemory(int kind) {
    switch (kind) {
    case 1: return ram;
    case 2: return cartRam;
    case 3: return vram;
    case 4: return cram;
    default: return rom;
    }
}

void HxMachine::SetFrameFlag(int on) {
    if (on) ports[0xBF] |= 0x80;
    else ports[0xBF] &= 0x7F;
}

void HxMachine::MergeRenderFlags(uint32_t flags) {
    if ((flags & 2) && !(ports[0xBF] & 0x80)) ports[0xBF] |= 0x40;
    if (flags & 1) ports[0xBF] |= 0x20;
}

void HxMachine::UpdatePages() {
    for (int slot = 0; slot < 3; ++slot) {
        const uint8_t* base = block ? block + slotBase[slot] : kNoMemory;
        readPage[slot * 2] = const_cast<uint8_t*>(base);
        readPage[slot * 2 + 1] = const_cast<uint8_t*>(block ? base + 0x2000 : kNoMemory);
    }
    // The 8 KB of work RAM shows twice, at 0xC000 and at 0xE000.
    readPage[6] = readPage[7] = block ? ram : const_cast<uint8_t*>(kNoMemory);
    for (auto& p : writePage) p = nullptr;
    if (block) {
        // Only the lower copy gets a direct write pointer: writes to the upper one may hit the
        // mapper registers from 0xFFFC on, which HxBusWrite8 passes to MapperWrite.
        writePage[6] = ram;
        if (slotBase[2] >= kHxCartRamOffset) {
            writePage[4] = block + slotBase[2];
            writePage[5] = block + slotBase[2] + 0x2000;
        }
    }
}

void HxMachine::MapperWrite(uint16_t address, uint8_t value) {
    mapperRegs[address - 0xFFFC] = value;
    uint32_t page = static_cast<uint32_t>(value & bankMask) * 0x4000;
    switch (address) {
    case 0xFFFC:
        // Bit 3 puts cartridge RAM in slot 2 and bit 2 picks its second 16 KB; clearing bit 3
        // brings back the ROM bank remembered in slot2Rom.
        slotBase[2] = (value & 0x08) ? kHxCartRamOffset + ((value & 0x04) ? 0x4000 : 0) : slot2Rom;
        break;
    case 0xFFFD:
        slotBase[0] = page;
        break;
    case 0xFFFE:
        slotBase[1] = page;
        break;
    default:
        slot2Rom = page;
        if (!(mapperRegs[0] & 0x08)) slotBase[2] = slot2Rom;
        break;
    }
    UpdatePages();
}

uint8_t HxBusRead8(HxMachine& m, uint16_t address) { return m.readPage[address >> 13][address & 0x1FFF]; }

// Low byte first; the second address wraps from 0xFFFF to 0x0000.
uint16_t HxBusRead16(HxMachine& m, uint16_t address) {
    return static_cast<uint16_t>(HxBusRead8(m, address) | (HxBusRead8(m, static_cast<uint16_t>(address + 1)) << 8));
}

// Writes below 0x8000, and to slot 2 while it shows ROM, are dropped. A mapper write also lands in
// work RAM, so reading 0xFFFC..0xFFFF gives back the value.
void HxBusWrite8(HxMachine& m, uint16_t address, uint8_t value) {
    if (!m.block) return;
    if (address >= 0xE000) {
        m.ram[address - 0xE000] = value;
        if (address >= 0xFFFC) m.MapperWrite(address, value);
    } else if (address >= 0xC000) {
        m.ram[address - 0xC000] = value;
    } else if (address >= 0x8000) {
        uint32_t offset = m.slotBase[2] + (address & 0x3FFF);
        if (offset >= kHxCartRamOffset) m.block[offset] = value;
    }
}

void HxBusWrite16(HxMachine& m, uint16_t address, uint16_t value) {
    HxBusWrite8(m, address, static_cast<uint8_t>(value));
    HxBusWrite8(m, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t HxMachine::PortIn(uint8_t port, int32_t executed) {
    switch (port) {
    case 0xBE:
        return VideoDataRead();
    case 0xBD:
    case 0xBF:
        return VideoStatusRead();
    case 0x7F:
        // Three counter steps per four cycles: 100 cycles give index 75 and the value 0x3F. The
        // clamp keeps a run past the line's end within the 171 entries.
        return HxHCounterTable[std::min((std::max(executed, 0) * 3) >> 2, 170)];
    case 0x7E:
    case 0x00:
    case 0xC0:
    case 0xDC:
    case 0xC1:
    case 0xDD:
        return ports[port];
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
        return LinkPortIn(port);
    default:
        return 0xFF;
    }
}

// The communication port goes through the cable. A machine built without one
// reads as an unconnected cable: nothing ever drives the parallel input or
// delivers a serial byte, and the serial status stays 0 because the cable is
// never linked. The NMI control byte then lives in ports[2].
uint8_t HxMachine::LinkPortIn(uint8_t port) const {
    if (port == 0x03) return ports[3];  // the last byte written
    if (link) {
        switch (port) {
        case 0x01:
            return link->ReadParallel(linkSide);
        case 0x02:
            return link->ReadNmiControl(linkSide);
        case 0x04:
            return link->ReadSerial(linkSide);
        default:
            return link->ReadSerialStatus(linkSide);
        }
    }
    switch (port) {
    case 0x01:
        return 0x00;  // the control byte's pin mask AND an input nobody drives
    case 0x02:
        return ports[2];
    default:
        return 0x00;  // 4: no byte ever arrived; 5: not linked
    }
}

void HxMachine::LinkPortOut(uint8_t port, uint8_t value) {
    if (port == 0x04) return;  // read-only
    if (HxPortWritable[port] & 2) ports[port] = value;
    if (link) {
        switch (port) {
        case 0x01:
            link->WriteParallel(linkSide, value);
            break;
        case 0x02:
            link->WriteNmiControl(linkSide, value);
            break;
        case 0x03:
            link->QueueSerial(linkSide, value);
            break;
        default:
            link->WriteSerialControl(linkSide, value);
            break;
        }
        return;
    }
    // Serial control also drives two of the parallel pins.
    if (port == 0x05) {
        // Mirrors HxLink::WriteSerialControl on ports[2]; writing 0 later undoes neither change.
        if (value & 0x10) ports[2] &= static_cast<uint8_t>(~0x10);
        if (value & 0x20) ports[2] |= 0x20;
    }
}

void HxMachine::PortOut(uint8_t port, uint8_t value, uint32_t totalCycles, int32_t executed) {
    switch (port) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
        LinkPortOut(port, value);
        break;
    case 0xBE:
        VideoDataWrite(value);
        break;
    case 0xBD:
    case 0xBF:
        VideoControlWrite(value);
        break;
    case 0x7F:
        if (soundChip) {
            // Sound up to this moment must be produced with the old register contents before the
            // new value goes in.
            soundChip->CatchUp(totalCycles + static_cast<uint32_t>(executed), ports[6]);
            soundChip->WriteRegister(value);
        }
        break;
    default:
        if (HxPortWritable[port] & 2) ports[port] = value;
        break;
    }
}

void HxSetPads(HxMachine& m, uint8_t pressed, bool start) {
    // Pressed keys read as 0: up with button 1 (0x11) gives 0xEE.
    uint8_t pad = static_cast<uint8_t>(0xFF & ~(pressed & 0x3F));
    m.ports[0xDC] = m.ports[0xC0] = pad;
    m.ports[0xDD] = m.ports[0xC1] = 0xFF;
    m.ports[0x00] = static_cast<uint8_t>((m.ports[0x00] & 0x40) | (start ? 0 : 0x80));
}

// Makes cpu current on each call, so two machines can be run alternately, line by line.
bool HxRunLine(HxMachine& m, Z80State& cpu, HxSoundChip* sound, HxRenderer* renderer, HxLineState& st, bool draw) {
    Z80SetCurrent(&cpu);
    int32_t line = st.line;
    uint8_t v = HxVCounterTable[line];
    if (line == 0) {
        if (sound) sound->FrameStart(Z80TotalCycles());
        st.carry = 0;
        m.SetFrameFlag(1);
    }
    m.SetVCounter(v);
    // Repeated each blanking line until the handler reads the status.
    if (line < 24 && (m.regs[1] & 0x20) && (m.ports[0xBF] & 0x80)) {
        m.irqLine = 1;
        Z80Interrupt(kHxInterruptBusByte);
    }
    if (v == 0 && renderer) renderer->RenderEvent(0x1000);
    if (m.link && m.link->NmiPending(m.linkSide)) {
        Z80Nmi();
        // Cleared once taken, so one request gives one NMI.
        m.link->ClearNmi(m.linkSide);
    }
    if (v >= 0xC0) {
        st.carry = Z80Execute(kHxCyclesPerLine, st.carry, 0);
    } else {
        // The renderer sees the registers as they are 8 cycles into the line;
        // the line's time base runs from its start through all three runs.
        st.carry += Z80Execute(8, 0, 1);
        if (draw && renderer && v >= kHxVisibleTop && v < kHxVisibleTop + kHxVisibleLines) {
            int n = v - kHxVisibleTop;
            renderer->UpdatePalette(n);
            m.MergeRenderFlags(renderer->RenderEvent(n));
        }
        st.carry = Z80ExecuteContinue(200, st.carry);
        if (renderer) renderer->RenderEvent(0x500);
        // The runs of 8, 200 and 19 cycles add up to the 227 of a whole line.
        st.carry = Z80Execute(kHxCyclesPerLine - 208, st.carry, -1);
    }
    if (line < 69) {
        st.lineCounter = m.regs[10];
    } else if (st.lineCounter != 0) {
        --st.lineCounter;
    } else {
        if (m.regs[0] & 0x10) {
            m.irqLine = 1;
            Z80Interrupt(kHxInterruptBusByte);
        }
        st.lineCounter = m.regs[10];
    }
    // Two consoles on one cable exchange their serial bytes after each line
    // of the second.
    if (m.link && m.linkSide == 1 && m.link->linked) {
        // Only side 1 steps the cable, so each pair of lines counts txBusy down once; side 0 must
        // have run its line first.
        m.link->Step(0);
        m.link->Step(1);
    }
    if (v == 0xBF) {
        if (sound) {
            sound->CatchUp(Z80TotalCycles(), m.ports[6]);
            sound->FrameEnd();
        }
        ++st.frameCount;
        st.line = 0;
        return true;
    }
    ++st.line;
    return false;
}

void HxRunFrame(HxMachine& m, Z80State& cpu, HxSoundChip* sound, HxRenderer* renderer, HxLineState& st, bool draw) {
    st.line = 0;
    while (!HxRunLine(m, cpu, sound, renderer, st, draw)) {
    }
}
