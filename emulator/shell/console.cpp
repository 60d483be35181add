/*
 * Builds an emulated console and runs it by whole frames, alone or line by line with a second one.
 * HxCreateConsole makes the renderer and has Assemble create and connect the rest; on failure it
 * returns null after the destructor has freed what was made. A run first sets the pixel target and
 * the sound filter, then steps the machine and draws just the last frame.
 */
#include "emulator/shell/console.h"

#include <new>

#include "emulator/core/link.h"
#include "emulator/core/renderer.h"
#include "emulator/sound/sound_chip.h"

HxConsole::~HxConsole() {
    delete machine;
    delete sound;
    // A console that joined another's cable must leave it alone; the console on side 0 deletes it.
    if (ownsLink) delete link;
    delete cpu;
    delete renderer;
}

int HxConsole::Assemble(HxLink* cable, const uint8_t* image, uint32_t size) {
    machine = new (std::nothrow) HxMachine();
    sound = new (std::nothrow) HxSoundChip();
    if (!machine || !sound) return 0;
    if (cable) {
        linkSide = 1;
        link = cable;
    } else {
        linkSide = 0;
        link = new (std::nothrow) HxLink();
        if (!link) return 0;
        ownsLink = 1;
    }
    link->Connect(linkSide);
    if (!machine->Init(linkSide, sound, link)) return 0;
    cpu = new (std::nothrow) Z80State{};
    if (!cpu) return 0;
    if (!machine->LoadRom(image, size)) return 0;
    Z80Init(machine, cpu);
    if (renderer->SetPaletteBuffer(nullptr, nullptr) != 1) return 0;
    renderer->SetSources(machine->GetMemory(3), machine->GetMemory(4), machine->GetRegs());
    Z80Reset(cpu);
    cyclesPerLine = kHxCyclesPerLine;
    linesPerFrame = kHxLinesPerFrame;
    if (!sound->Init(nullptr, nullptr, 60, 2, 44100, 16)) return 0;
    initialised = 1;
    return 1;
}

void HxConsole::SetTarget(uint16_t* pixels) {
    target = pixels;
    // A null target leaves the renderer on its old surface. RunFrames then passes no renderer, so
    // nothing is drawn there.
    if (renderer && pixels) renderer->SetSurface(pixels, kHxTargetPitch);
}

void HxConsole::RunFrames(uint16_t* pixels, uint32_t n) {
    SetTarget(pixels);
    sound->SetFilter(1);
    Z80SetCurrent(cpu);
    for (uint32_t f = 0; f < n; ++f) {
        HxRunFrame(*machine, *cpu, sound, target ? renderer : nullptr, lines, f + 1 == n);
        ++frameCounter;
    }
}

HxConsole* HxCreateConsole(HxLink* cable, const uint8_t* image, uint32_t size, int32_t region,
                           uint32_t persistence) {
    auto* console = new (std::nothrow) HxConsole();
    if (!console) return nullptr;
    // The renderer comes first because Assemble uses it to set the palette buffer and the memory
    // sources.
    console->renderer = new (std::nothrow) HxRenderer16(1, persistence == 1 ? 1 : 0);
    if (!console->renderer || !console->Assemble(cable, image, size)) {
        delete console;
        return nullptr;
    }
    if (region == 1) {
        console->machine->ports[0] |= 0x40;
    } else {
        console->machine->ports[0] &= static_cast<uint8_t>(~0x40);
    }
    return console;
}

void HxRunLinkedFrames(HxConsole* a, HxConsole* b, uint16_t* targetA, uint16_t* targetB, uint32_t n) {
    a->SetTarget(targetA);
    b->SetTarget(targetB);
    // Consoles in lock step give their sound unfiltered.
    a->sound->SetFilter(0);
    b->sound->SetFilter(0);
    for (uint32_t f = 0; f < n; ++f) {
        const bool draw = f + 1 == n;
        bool aDone = false;
        bool bDone = false;
        // Unfinished consoles advance one line each in turn, which keeps the two ends of the cable
        // close in time. The one that finishes its frame first waits, so both enter the next frame
        // together.
        while (!aDone || !bDone) {
            if (!aDone) aDone = HxRunLine(*a->machine, *a->cpu, a->sound, a->renderer, a->lines, draw);
            if (!bDone) bDone = HxRunLine(*b->machine, *b->cpu, b->sound, b->renderer, b->lines, draw);
        }
        ++a->frameCounter;
        ++b->frameCounter;
    }
}
