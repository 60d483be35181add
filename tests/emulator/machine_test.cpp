#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "emulator/core/machine.h"

namespace {

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m = std::make_unique<HxMachine>();
        ASSERT_EQ(m->Init(0, nullptr, nullptr), 1);
        Z80SeedRefresh(1);
        Z80Init(m.get(), &cpu);
    }

    // An image whose every 16 KB bank starts with its bank number.
    void LoadBanks(uint32_t size) {
        image.assign(size, 0);
        for (uint32_t b = 0; b * 0x4000 < size; ++b) {
            image[b * 0x4000] = static_cast<uint8_t>(b);
            image[b * 0x4000 + 0x3FF] = static_cast<uint8_t>(0x80 | b);
        }
        ASSERT_EQ(m->LoadRom(image.data(), size), 1);
    }

    uint8_t Read(uint16_t a) { return HxBusRead8(*m, a); }
    void Write(uint16_t a, uint8_t v) { HxBusWrite8(*m, a, v); }

    std::unique_ptr<HxMachine> m;
    Z80State cpu{};
    std::vector<uint8_t> image;
};

TEST_F(MachineTest, RefusesEmptyAndOversizedImages) {
    std::vector<uint8_t> big(0x100001, 1);
    EXPECT_EQ(m->LoadRom(big.data(), 0), 0);
    EXPECT_EQ(m->LoadRom(big.data(), 0x100001), 0);
    EXPECT_EQ(m->LoadRom(big.data(), 0x100000), 1);
    EXPECT_EQ(m->bankMask, 0x3F);
}

TEST_F(MachineTest, MapperBanks) {
    LoadBanks(128 * 1024);
    EXPECT_EQ(Read(0x0000), 0);
    EXPECT_EQ(Read(0x4000), 1);
    EXPECT_EQ(Read(0x8000), 0);
    Write(0xFFFD, 5);
    EXPECT_EQ(Read(0x0000), 5);
    EXPECT_EQ(Read(0x03FF), 0x85);  // the first kilobyte follows too
    Write(0xFFFE, 2);
    EXPECT_EQ(Read(0x4000), 2);
    Write(0xFFFF, 3);
    EXPECT_EQ(Read(0x8000), 3);
    // Cartridge RAM banks 0 and 1 at 0x8000, writable.
    Write(0xFFFC, 0x08);
    Write(0x8000, 0xA0);
    EXPECT_EQ(Read(0x8000), 0xA0);
    Write(0xFFFF, 6);  // chosen while the RAM is mapped
    Write(0xFFFC, 0x0C);
    EXPECT_EQ(Read(0x8000), 0x00);
    Write(0x8000, 0xA1);
    Write(0xFFFC, 0x08);
    EXPECT_EQ(Read(0x8000), 0xA0);
    Write(0xFFFC, 0x00);
    EXPECT_EQ(Read(0x8000), 6);
    // ROM is not writable.
    Write(0x8000, 0x55);
    EXPECT_EQ(Read(0x8000), 6);
    Write(0x0001, 0x55);
    EXPECT_EQ(Read(0x0001), 0);
}

TEST_F(MachineTest, BankNumbersAreMasked) {
    struct Case {
        uint32_t size;
        uint8_t bank;
        uint8_t shows;
    };
    const Case cases[] = {{48 * 1024, 1, 0}, {48 * 1024, 3, 2}, {384 * 1024, 9, 1}, {384 * 1024, 16, 16},
                          {128 * 1024, 0xFF, 7}};
    for (const auto& c : cases) {
        LoadBanks(c.size);
        Write(0xFFFE, c.bank);
        EXPECT_EQ(Read(0x4000), c.shows) << c.size << " bank " << int(c.bank);
    }
}

TEST_F(MachineTest, WorkRamMirrorAndMapperBytes) {
    LoadBanks(64 * 1024);
    Write(0xC123, 0x42);
    EXPECT_EQ(Read(0xE123), 0x42);
    Write(0xFFFE, 2);
    EXPECT_EQ(m->ram[0x1FFE], 2);
    EXPECT_EQ(Read(0xFFFE), 2);
    EXPECT_EQ(Read(0xDFFE), 2);
    // A word at 0xFFFF sends its high byte to 0x0000, where it is dropped.
    HxBusWrite16(*m, 0xFFFF, 0x1203);
    EXPECT_EQ(Read(0x0000), 0);
    EXPECT_EQ(m->mapperRegs[3], 3);
}

TEST_F(MachineTest, Ports) {
    EXPECT_EQ(m->PortIn(0x7F, 0), 0xF4);
    EXPECT_EQ(m->PortIn(0x7F, 213), 0x93);
    EXPECT_EQ(m->PortIn(0x7F, 214), 0xE9);
    EXPECT_EQ(m->PortIn(0x7F, 227), 0xF3);
    EXPECT_EQ(m->PortIn(0x7F, 5000), 0xF3);
    EXPECT_EQ(m->PortIn(0x7F, -20), 0xF4);
    EXPECT_EQ(m->PortIn(0x3E, 0), 0xFF);
    EXPECT_EQ(m->PortIn(0xF0, 0), 0xFF);
    uint8_t before[256];
    std::copy(m->ports, m->ports + 256, before);
    m->PortOut(0x3E, 0x12, 0, 0);
    EXPECT_TRUE(std::equal(before, before + 256, m->ports));
    m->PortOut(0x06, 0x0F, 0, 0);
    EXPECT_EQ(m->ports[6], 0x0F);
    HxSetPads(*m, 0x11, true);
    EXPECT_EQ(m->PortIn(0xDC, 0), 0xEE);
    EXPECT_EQ(m->PortIn(0xC0, 0), 0xEE);
    EXPECT_EQ(m->PortIn(0xDD, 0), 0xFF);
    EXPECT_EQ(m->PortIn(0x00, 0) & 0x80, 0);
}

// A console without a partner: its cable's other end is never connected.
TEST_F(MachineTest, LoneConsoleLinkPorts) {
    struct Step {
        const char* what;
        int writePort;  // -1: read only
        uint8_t value;
        uint8_t expected[5];  // ports 1-5 afterwards
    };
    const Step steps[] = {
        {"after reset", -1, 0, {0x00, 0x7F, 0x00, 0x00, 0x00}},
        {"port 3 keeps the last byte", 3, 0x41, {0x00, 0x7F, 0x41, 0x00, 0x00}},
        {"port 3 again", 3, 0x9C, {0x00, 0x7F, 0x9C, 0x00, 0x00}},
        {"nobody drives the parallel input", 1, 0xFF, {0x00, 0x7F, 0x9C, 0x00, 0x00}},
        {"port 2 reads back", 2, 0x40, {0x00, 0x40, 0x9C, 0x00, 0x00}},
        {"serial status stays 0, bit 5 sets pin 5", 5, 0xF8, {0x00, 0x60, 0x9C, 0x00, 0x00}},
        {"port 2 written again", 2, 0x7F, {0x00, 0x7F, 0x9C, 0x00, 0x00}},
        {"port 5 bit 4 clears pin 4", 5, 0x10, {0x00, 0x6F, 0x9C, 0x00, 0x00}},
        {"port 4 writes are ignored", 4, 0x55, {0x00, 0x6F, 0x9C, 0x00, 0x00}},
    };
    for (const auto& step : steps) {
        if (step.writePort >= 0) m->PortOut(static_cast<uint8_t>(step.writePort), step.value, 0, 0);
        for (int port = 1; port <= 5; ++port)
            EXPECT_EQ(m->PortIn(static_cast<uint8_t>(port), 0), step.expected[port - 1])
                << step.what << ": port " << port;
    }
    // The processor sees the same through IN.
    const uint8_t program[] = {0xDB, 0x02, 0x47, 0xDB, 0x05, 0x4F, 0x76};  // IN A,(2); LD B,A; IN A,(5); LD C,A; HALT
    image.assign(0x4000, 0);
    std::copy(std::begin(program), std::end(program), image.begin());
    ASSERT_EQ(m->LoadRom(image.data(), 0x4000), 1);
    Z80Execute(100, 0, 0);
    EXPECT_EQ(cpu.BC, 0x6F00u);
}

TEST(MachineCounters, VerticalCounterSequence) {
    EXPECT_EQ(HxVCounterTable[0], 0xC0);
    EXPECT_EQ(HxVCounterTable[26], 0xDA);
    EXPECT_EQ(HxVCounterTable[27], 0xD5);
    EXPECT_EQ(HxVCounterTable[69], 0xFF);
    EXPECT_EQ(HxVCounterTable[70], 0x00);
    EXPECT_EQ(HxVCounterTable[261], 0xBF);
    EXPECT_EQ(HxHCounterTable[159], 0x93);
    EXPECT_EQ(HxHCounterTable[160], 0xE9);
}

TEST_F(MachineTest, VideoPorts) {
    // Write address 0, fill VRAM upward.
    m->PortOut(0xBF, 0x00, 0, 0);
    m->PortOut(0xBF, 0x40, 0, 0);
    m->PortOut(0xBE, 0x11, 0, 0);
    m->PortOut(0xBE, 0x22, 0, 0);
    EXPECT_EQ(m->vram[0], 0x11);
    EXPECT_EQ(m->vram[1], 0x22);
    // Register write resets the address and access code.
    m->PortOut(0xBF, 0x34, 0, 0);
    m->PortOut(0xBF, 0x80, 0, 0);
    EXPECT_EQ(m->regs[0], 0x34);
    EXPECT_EQ(m->vramAddress, 0);
    m->PortOut(0xBE, 0x33, 0, 0);
    EXPECT_EQ(m->vram[0], 0x33);
    // CRAM byte 5: colour 2's blue; byte 4 untouched.
    m->cram[4] = 0x5A;
    m->PortOut(0xBF, 0x05, 0, 0);
    m->PortOut(0xBF, 0xC0, 0, 0);
    m->PortOut(0xBE, 0x0F, 0, 0);
    EXPECT_EQ(m->cram[5], 0x0F);
    EXPECT_EQ(m->cram[4], 0x5A);
    // CRAM reads give 0xFF but still advance.
    uint16_t address = m->vramAddress;
    EXPECT_EQ(m->PortIn(0xBE, 0), 0xFF);
    EXPECT_EQ(m->vramAddress, address + 1);
    // Read set-up: read-ahead buffer.
    m->PortOut(0xBF, 0x00, 0, 0);
    m->PortOut(0xBF, 0x00, 0, 0);
    EXPECT_EQ(m->PortIn(0xBE, 0), 0x33);
    EXPECT_EQ(m->PortIn(0xBE, 0), 0x22);
    // Address 0x3FFF + 1 wraps onto VRAM 0.
    m->PortOut(0xBF, 0xFF, 0, 0);
    m->PortOut(0xBF, 0x7F, 0, 0);
    m->PortOut(0xBE, 0x44, 0, 0);
    m->PortOut(0xBE, 0x55, 0, 0);
    EXPECT_EQ(m->vram[0x3FFF], 0x44);
    EXPECT_EQ(m->vram[0], 0x55);
    // A status read between two control bytes resets the latch.
    m->PortOut(0xBF, 0x12, 0, 0);
    m->PortIn(0xBF, 0);
    m->PortOut(0xBF, 0x07, 0, 0);
    m->PortOut(0xBF, 0x81, 0, 0);
    EXPECT_EQ(m->regs[1], 0x07);
    // Status read returns and clears the flags and lowers the line.
    m->ports[0xBF] = 0xA0;
    m->irqLine = 1;
    EXPECT_EQ(m->PortIn(0xBD, 0), 0xA0);
    EXPECT_EQ(m->ports[0xBF], 0x00);
    EXPECT_EQ(m->irqLine, 0u);
    // Render flags: collision sets bit 5, overflow bit 6 only while bit 7 is clear.
    m->MergeRenderFlags(3);
    EXPECT_EQ(m->ports[0xBF], 0x60);
    m->ports[0xBF] = 0x80;
    m->MergeRenderFlags(2);
    EXPECT_EQ(m->ports[0xBF], 0x80);
}

// Interrupt handler at 0x38: counts in 0xC000, reads the status port.
void LoadCountingProgram(std::vector<uint8_t>& rom) {
    rom.assign(0x4000, 0);
    const uint8_t start[] = {0xF3, 0xED, 0x56, 0x31, 0xF0, 0xDF, 0xFB, 0x76, 0x18, 0xFD};  // DI; IM 1; LD SP; EI; HALT; JR
    std::copy(std::begin(start), std::end(start), rom.begin());
    const uint8_t handler[] = {0xF5, 0xDB, 0xBF, 0x3A, 0x00, 0xC0, 0x3C, 0x32, 0x00, 0xC0, 0xF1, 0xFB, 0xC9};
    std::copy(std::begin(handler), std::end(handler), rom.begin() + 0x38);
}

TEST_F(MachineTest, FrameInterruptOncePerFrameWhenAcknowledged) {
    LoadCountingProgram(image);
    ASSERT_EQ(m->LoadRom(image.data(), static_cast<uint32_t>(image.size())), 1);
    Z80Reset(&cpu);
    m->regs[1] = 0x20;
    HxLineState st;
    for (int f = 0; f < 5; ++f) HxRunFrame(*m, cpu, nullptr, nullptr, st, false);
    EXPECT_EQ(m->ram[0], 5);
    EXPECT_EQ(st.frameCount, 5u);
}

TEST_F(MachineTest, LineInterruptEveryLineWithReloadZero) {
    LoadCountingProgram(image);
    ASSERT_EQ(m->LoadRom(image.data(), static_cast<uint32_t>(image.size())), 1);
    Z80Reset(&cpu);
    m->regs[0] = 0x10;
    m->regs[10] = 0;
    HxLineState st;
    HxRunFrame(*m, cpu, nullptr, nullptr, st, false);
    // V = 0xFF and the 192 display lines; the last one is served in the
    // first line of the next frame.
    HxRunLine(*m, cpu, nullptr, nullptr, st, false);
    EXPECT_EQ(m->ram[0], 193);
    m->regs[10] = 9;
    while (!HxRunLine(*m, cpu, nullptr, nullptr, st, false)) {
    }
    m->ram[0] = 0;
    HxRunFrame(*m, cpu, nullptr, nullptr, st, false);
    EXPECT_EQ(m->ram[0], 193 / 10);
}

TEST_F(MachineTest, FrameAdvancesTheClockByAFrameOfCycles) {
    std::vector<uint8_t> rom(0x4000, 0);  // NOPs
    ASSERT_EQ(m->LoadRom(rom.data(), 0x4000), 1);
    HxLineState st;
    HxRunFrame(*m, cpu, nullptr, nullptr, st, false);
    uint32_t before = Z80TotalCycles();
    HxRunFrame(*m, cpu, nullptr, nullptr, st, false);
    uint32_t cycles = Z80TotalCycles() - before;
    EXPECT_GE(cycles, 262u * 227);
    EXPECT_LE(cycles, 262u * 227 + 262u * 4);
}

}  // namespace
