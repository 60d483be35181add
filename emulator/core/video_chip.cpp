// The video chip as the processor sees it: control and data ports, VRAM and
// CRAM access, status.
#include "emulator/core/machine.h"

// A command is two writes, paired by controlLatch: the low byte, then six address bits under a
// two-bit code. 0xFF followed by 0x82 stores 0xFF in regs[2].
void HxMachine::VideoControlWrite(uint8_t b) {
    if (controlLatch == 0) {
        controlFirst = b;
        controlLatch = 1;
        return;
    }
    uint16_t address = static_cast<uint16_t>(((b & 0x3F) << 8) | controlFirst);
    switch (b >> 6) {
    case 0:
        accessCode = 0;
        vramAddress = address;
        // Reads are served from readBuffer, so the first byte is fetched now and the address moves
        // past it.
        readBuffer = vram ? vram[vramAddress & 0x3FFF] : 0;
        vramAddress = static_cast<uint16_t>(vramAddress + 1);
        break;
    case 1:
        accessCode = 1;
        vramAddress = address;
        break;
    case 2:
        regs[b & 0x0F] = controlFirst;
        accessCode = 0;
        vramAddress = 0;
        break;
    default:
        accessCode = 3;
        vramAddress = address;
        break;
    }
    controlLatch = 0;
}

void HxMachine::VideoDataWrite(uint8_t b) {
    // A data access abandons a half-written command, as data and status reads also do.
    controlLatch = 0;
    if (accessCode == 3) cram[vramAddress & 0x3F] = b;
    else if (vram) vram[vramAddress & 0x3FFF] = b;
    vramAddress = static_cast<uint16_t>(vramAddress + 1);
}

uint8_t HxMachine::VideoDataRead() {
    uint8_t result = readBuffer;
    readBuffer = vram ? vram[vramAddress & 0x3FFF] : 0;
    vramAddress = static_cast<uint16_t>(vramAddress + 1);
    controlLatch = 0;
    return accessCode == 3 ? 0xFF : result;
}

uint8_t HxMachine::VideoStatusRead() {
    uint8_t result = ports[0xBF];
    controlLatch = 0;
    irqLine = 0;
    // Reading clears the flags in bits 5 to 7 and drops the interrupt line, so result is taken
    // first.
    ports[0xBF] = result & 0x1F;
    return result;
}
