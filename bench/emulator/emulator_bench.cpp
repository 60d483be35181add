// Emulated speed: the processor alone (as a multiple of the console's real
// 3.58 MHz clock) and whole machine frames per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "emulator/core/machine.h"
#include "emulator/core/renderer.h"
#include "emulator/sound/sound_chip.h"

namespace {

// A busy loop of ordinary work: arithmetic, memory, a call, a block copy.
const uint8_t kLoop[] = {
    0x21, 0x00, 0xC0,        // LD HL,C000h
    0x11, 0x00, 0xC1,        // LD DE,C100h
    0x06, 0x20,              // LD B,32
    0x7E,                    // loop: LD A,(HL)
    0x80,                    // ADD A,B
    0x77,                    // LD (HL),A
    0x23,                    // INC HL
    0xCD, 0x20, 0x00,        // CALL 0020h
    0x10, 0xF7,              // DJNZ loop
    0x01, 0x10, 0x00,        // LD BC,16
    0xED, 0xB0,              // LDIR
    0xC3, 0x00, 0x00,        // JP 0
};
const uint8_t kSub[] = {0xDD, 0x21, 0x00, 0xC0, 0xDD, 0x7E, 0x01, 0xCB, 0x27, 0xC9};  // LD IX; LD A,(IX+1); SLA A; RET

std::vector<uint8_t> MakeRom() {
    std::vector<uint8_t> rom(0x4000, 0);
    std::copy(std::begin(kLoop), std::end(kLoop), rom.begin());
    std::copy(std::begin(kSub), std::end(kSub), rom.begin() + 0x20);
    return rom;
}

void BM_ProcessorSpeed(benchmark::State& state) {
    auto m = std::make_unique<HxMachine>();
    m->Init(0, nullptr, nullptr);
    auto rom = MakeRom();
    m->LoadRom(rom.data(), static_cast<uint32_t>(rom.size()));
    Z80State cpu{};
    Z80Init(m.get(), &cpu);
    cpu.SP = 0xDFF0;
    constexpr int32_t kBudget = kHxClock / 60;
    int32_t carry = 0;
    int64_t cycles = 0;
    for (auto _ : state) {
        carry = Z80Execute(kBudget, carry, 0);
        cycles += kBudget;
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(cycles) / kHxClock, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessorSpeed);

void BM_MachineFrames(benchmark::State& state) {
    auto m = std::make_unique<HxMachine>();
    auto sound = std::make_unique<HxSoundChip>();
    HxRenderer16 renderer(1, 0);
    m->Init(0, sound.get(), nullptr);
    auto rom = MakeRom();
    m->LoadRom(rom.data(), static_cast<uint32_t>(rom.size()));
    Z80State cpu{};
    Z80Init(m.get(), &cpu);
    cpu.SP = 0xDFF0;
    sound->Init(nullptr, nullptr, 60, 2, 44100, 16);
    renderer.SetPaletteBuffer(nullptr, nullptr);
    renderer.SetSources(m->GetMemory(3), m->GetMemory(4), m->GetRegs());
    std::vector<uint16_t> surface(256 * 256);
    renderer.SetSurface(surface.data(), 512);
    m->regs[1] = 0x40;
    HxLineState st;
    for (auto _ : state) {
        HxRunFrame(*m, cpu, sound.get(), &renderer, st, true);
        sound->Consume(sound->BytesAvailable());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MachineFrames);

}  // namespace
