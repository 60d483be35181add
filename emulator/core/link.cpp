/*
 * Carries pin changes and serial bytes between two console sides, each call naming its own side by
 * the low bit of s. Parallel writes land at once in the other side's input, while serial bytes
 * wait in the sender's queue until Step moves them to the sender's own deliver buffer, where the
 * other side's ReadSerial picks them up. Both paths can raise a one-shot NMI on the receiver.
 */
#include "emulator/core/link.h"

#include <algorithm>
#include <cstring>

namespace {

// Another side's NMI request; one-shot until that side re-arms it.
void RequestNmi(HxLinkSide& p) {
    if (p.nmiArmed) p.nmiPending = 1;
    p.nmiArmed = 0;
}

} // namespace

void HxLink::Connect(uint32_t s) {
    side[s & 1].connected = 1;
    if (side[(s & 1) ^ 1].connected) linked = 1;
}

void HxLink::WriteParallel(uint32_t s, uint8_t v) {
    HxLinkSide& p = side[(s & 1) ^ 1];
    // The cable crosses pins 0/2, 1/3 and 4/5.
    const uint8_t crossed = static_cast<uint8_t>(((v >> 2) & 0x01) | ((v >> 2) & 0x02) | ((v << 2) & 0x04) |
                                                 ((v << 2) & 0x08) | ((v >> 1) & 0x10) | ((v << 1) & 0x20) |
                                                 (v & 0x40));
    // A falling edge on pin 6.
    if ((p.nmiControl & 0x40) && (p.parallelIn & 0x40) && !(crossed & 0x40)) RequestNmi(p);
    // Stored after the edge test, which needs the previous pin state. Bit 6 passes straight
    // through; a write of 0x11 arrives as 0x24.
    p.parallelIn = crossed;
}

void HxLink::WriteNmiControl(uint32_t s, uint8_t v) {
    HxLinkSide& me = side[s & 1];
    // Bit 7 going from 1 to 0 re-arms the NMI; writing 0 again does not.
    if (!(v & 0x80) && (me.nmiControl & 0x80)) me.nmiArmed = 1;
    me.nmiControl = v;
}

int HxLink::QueueSerial(uint32_t s, uint8_t v) {
    HxLinkSide& me = side[s & 1];
    if (me.txCount >= sizeof me.txQueue) return 0;
    me.txQueue[me.txCount++] = v;
    // Step counts this down once per call, so the sender reports busy until the third Step after
    // its latest byte.
    me.txBusy = 3;
    return 1;
}

void HxLink::WriteSerialControl(uint32_t s, uint8_t v) {
    HxLinkSide& me = side[s & 1];
    me.serialControl = v;
    if (v & 0x10) me.nmiControl &= static_cast<uint8_t>(~0x10);
    if (v & 0x20) me.nmiControl |= 0x20;
}

uint8_t HxLink::ReadParallel(uint32_t s) const {
    const HxLinkSide& me = side[s & 1];
    return me.nmiControl & me.parallelIn;
}

uint8_t HxLink::ReadNmiControl(uint32_t s) const { return side[s & 1].nmiControl; }

uint8_t HxLink::ReadSerial(uint32_t s) {
    HxLinkSide& me = side[s & 1];
    HxLinkSide& d = side[(s & 1) ^ 1];
    // Reading re-arms this side's NMI even when no byte was waiting.
    me.nmiArmed = 1;
    const uint8_t b = d.deliverBuffer[0];
    if (d.deliverCount != 0) {
        d.deliverCount -= 1;
        // Only bytes still waiting move down: the last one read stays in
        // slot 0, so reading again gives the previous byte.
        if (d.deliverCount != 0)
            std::memmove(d.deliverBuffer, d.deliverBuffer + 1,
                         std::min<size_t>(d.deliverCount, sizeof d.deliverBuffer - 1));
    }
    return b;
}

uint8_t HxLink::ReadSerialStatus(uint32_t s) const {
    if (!linked) return 0;
    const HxLinkSide& me = side[s & 1];
    const HxLinkSide& p = side[(s & 1) ^ 1];
    uint8_t v = me.serialControl & 0xF8;
    // Bit 0 covers bytes this side sent that are still queued or unread by the other; bit 1 is a
    // byte waiting for this side.
    if (me.txBusy != 0 || me.txCount + me.deliverCount >= 1) v |= 0x01;
    if (p.deliverCount != 0) v |= 0x02;
    return v;
}

void HxLink::Step(uint32_t s) {
    HxLinkSide& me = side[s & 1];
    for (uint32_t i = 0; i < me.txCount; ++i) Deliver(s, me.txQueue[i]);
    me.txCount = 0;
    if (me.txBusy != 0) --me.txBusy;
}

void HxLink::Deliver(uint32_t s, uint8_t b) {
    HxLinkSide& me = side[s & 1];
    HxLinkSide& p = side[(s & 1) ^ 1];
    // A byte arriving while one is unread replaces the second slot only.
    me.deliverBuffer[me.deliverCount] = b;
    me.deliverCount = 1;
    if ((p.serialControl & 0x08) && p.nmiArmed) RequestNmi(p);
}
