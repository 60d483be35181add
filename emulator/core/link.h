#pragma once
// The cable between the communication ports of two consoles: a crossed 7-bit
// parallel port with an NMI pin and a serial port that sends whole bytes.
#include <cstdint>

struct HxLinkSide {
    uint8_t deliverBuffer[32] = {};
    uint8_t parallelIn = 0x00;
    uint8_t nmiControl = 0x7F;
    uint8_t serialControl = 0x00;
    uint32_t deliverCount = 0;
    uint32_t nmiPending = 0;
    uint32_t nmiArmed = 1;
    uint32_t connected = 0;
    uint32_t txCount = 0;
    uint8_t txQueue[16] = {};
    uint32_t txBusy = 0;
};

struct HxLink {
    uint32_t linked = 0;
    HxLinkSide side[2];

    void Connect(uint32_t s);
    void WriteParallel(uint32_t s, uint8_t v);
    void WriteNmiControl(uint32_t s, uint8_t v);
    int QueueSerial(uint32_t s, uint8_t v);
    void WriteSerialControl(uint32_t s, uint8_t v);
    uint8_t ReadParallel(uint32_t s) const;
    uint8_t ReadNmiControl(uint32_t s) const;
    uint8_t ReadSerial(uint32_t s);
    uint8_t ReadSerialStatus(uint32_t s) const;
    uint32_t NmiPending(uint32_t s) const { return side[s & 1].nmiPending; }
    void ClearNmi(uint32_t s) { side[s & 1].nmiPending = 0; }
    // Delivers the bytes this side queued during the line.
    void Step(uint32_t s);
    void Deliver(uint32_t s, uint8_t b);
};
