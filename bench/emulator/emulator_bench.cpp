// Emulated speed: the processor alone (as a multiple of the console's real
// 3.58 MHz clock), the same instruction loop on the libz80ex library for
// comparison, and whole machine frames per second. Every rate is per wall
// second.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <z80ex/z80ex.h>

#include <chrono>
#include <cstdio>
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

constexpr uint16_t kStackTop = 0xDFF0;
constexpr int32_t kFrameCycles = kHxClock / 60;

std::vector<uint8_t> MakeRom() {
    std::vector<uint8_t> rom(0x4000, 0);
    std::copy(std::begin(kLoop), std::end(kLoop), rom.begin());
    std::copy(std::begin(kSub), std::end(kSub), rom.begin() + 0x20);
    return rom;
}

// Our processor on the console's own memory map.
struct OurProcessor {
    std::unique_ptr<HxMachine> machine = std::make_unique<HxMachine>();
    Z80State cpu{};
    int32_t carry = 0;

    OurProcessor() {
        machine->Init(0, nullptr, nullptr);
        auto rom = MakeRom();
        machine->LoadRom(rom.data(), static_cast<uint32_t>(rom.size()));
        Z80Init(machine.get(), &cpu);
        cpu.SP = kStackTop;
    }
    // Runs at least `cycles` cycles; returns how many ran.
    int64_t Run(int32_t cycles) {
        Z80SetCurrent(&cpu);
        int32_t budget = cycles + carry;
        carry = Z80Execute(cycles, carry, 0);
        return budget - carry;
    }
};

// libz80ex, loaded at run time so that the benchmark builds and runs where the
// library is missing (it then reports that and skips the comparison). Its
// memory is a flat 64 KB array: the cheapest bus it can have.
struct Libz80ex {
    decltype(&z80ex_create) create = nullptr;
    decltype(&z80ex_destroy) destroy = nullptr;
    decltype(&z80ex_step) step = nullptr;
    decltype(&z80ex_set_reg) setReg = nullptr;
    void* handle = nullptr;

    Libz80ex() {
        handle = dlopen("libz80ex.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        create = reinterpret_cast<decltype(create)>(dlsym(handle, "z80ex_create"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(handle, "z80ex_destroy"));
        step = reinterpret_cast<decltype(step)>(dlsym(handle, "z80ex_step"));
        setReg = reinterpret_cast<decltype(setReg)>(dlsym(handle, "z80ex_set_reg"));
    }
    ~Libz80ex() {
        if (handle) dlclose(handle);
    }
    bool Usable() const { return create && destroy && step && setReg; }
};

const Libz80ex& Library() {
    static const Libz80ex library;
    return library;
}

struct ReferenceProcessor {
    uint8_t memory[0x10000] = {};
    Z80EX_CONTEXT* cpu = nullptr;
    int64_t overshoot = 0;

    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* d) {
        return static_cast<ReferenceProcessor*>(d)->memory[a];
    }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* d) {
        static_cast<ReferenceProcessor*>(d)->memory[a] = v;
    }
    static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
    static void Out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE Int(Z80EX_CONTEXT*, void*) { return 0xFF; }

    ReferenceProcessor() {
        const Libz80ex& lib = Library();
        if (!lib.Usable()) return;
        auto rom = MakeRom();
        std::copy(rom.begin(), rom.end(), memory);
        cpu = lib.create(Read, this, Write, this, In, this, Out, this, Int, this);
        if (cpu) lib.setReg(cpu, regSP, kStackTop);
    }
    ~ReferenceProcessor() {
        if (cpu) Library().destroy(cpu);
    }
    ReferenceProcessor(const ReferenceProcessor&) = delete;
    ReferenceProcessor& operator=(const ReferenceProcessor&) = delete;

    // Runs at least `cycles` cycles (less the last run's overshoot), as our
    // processor does; returns how many ran.
    int64_t Run(int32_t cycles) {
        const auto step = Library().step;
        int64_t budget = cycles - overshoot;
        int64_t ran = 0;
        while (ran < budget) ran += step(cpu);
        overshoot = ran - budget;
        return ran;
    }
};

// The reference processor, or null after marking the benchmark skipped.
std::unique_ptr<ReferenceProcessor> MakeReference(benchmark::State& state) {
    auto reference = std::make_unique<ReferenceProcessor>();
    if (reference->cpu) return reference;
    state.SkipWithError("libz80ex.so.1 is not installed");
    return nullptr;
}

double Multiple(int64_t cycles, double seconds) { return seconds > 0 ? cycles / seconds / kHxClock : 0; }

// Runs frames' worth of cycles and reports them as a multiple of real time.
template <class Processor>
void MeasureSpeed(benchmark::State& state, Processor& processor) {
    int64_t cycles = 0;
    for (auto _ : state) cycles += processor.Run(kFrameCycles);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(cycles) / kHxClock, benchmark::Counter::kIsRate);
}

void BM_ProcessorSpeed(benchmark::State& state) {
    OurProcessor ours;
    MeasureSpeed(state, ours);
}
BENCHMARK(BM_ProcessorSpeed)->UseRealTime();

void BM_Libz80exSpeed(benchmark::State& state) {
    auto reference = MakeReference(state);
    if (!reference) return;
    MeasureSpeed(state, *reference);
}
BENCHMARK(BM_Libz80exSpeed)->UseRealTime();

// Both processors take turns on the same loop, a frame's worth of cycles
// each, so that both see the same machine load; each side's wall time is
// measured on its own.
void BM_ProcessorVersusLibz80ex(benchmark::State& state) {
    auto reference = MakeReference(state);
    if (!reference) return;
    OurProcessor ours;
    using Clock = std::chrono::steady_clock;
    Clock::duration ourTime{};
    Clock::duration referenceTime{};
    int64_t ourCycles = 0;
    int64_t referenceCycles = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ourCycles += ours.Run(kFrameCycles);
        auto t1 = Clock::now();
        referenceCycles += reference->Run(kFrameCycles);
        auto t2 = Clock::now();
        ourTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    double ourSpeed = Multiple(ourCycles, std::chrono::duration<double>(ourTime).count());
    double referenceSpeed = Multiple(referenceCycles, std::chrono::duration<double>(referenceTime).count());
    state.counters["ours_x_real_time"] = ourSpeed;
    state.counters["libz80ex_x_real_time"] = referenceSpeed;
    state.counters["ratio"] = referenceSpeed > 0 ? ourSpeed / referenceSpeed : 0;
}
BENCHMARK(BM_ProcessorVersusLibz80ex)->UseRealTime();

void BM_MachineFrames(benchmark::State& state) {
    auto m = std::make_unique<HxMachine>();
    auto sound = std::make_unique<HxSoundChip>();
    HxRenderer16 renderer(1, 0);
    m->Init(0, sound.get(), nullptr);
    auto rom = MakeRom();
    m->LoadRom(rom.data(), static_cast<uint32_t>(rom.size()));
    Z80State cpu{};
    Z80Init(m.get(), &cpu);
    cpu.SP = kStackTop;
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
BENCHMARK(BM_MachineFrames)->UseRealTime();

}  // namespace
