#pragma once
// Zibex and Torvy on the beach after Tidemarl: Torvy walks up with him,
// they talk the gem over (Torvy shows the purple one), Torvy walks off and
// Zibex turns to watch him go while the screen fades to black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped: his facing 0x9800, so
// his rotation y 0xA800.
constexpr float kEv0006EndX = -450.67f, kEv0006EndY = 0.01f, kEv0006EndZ = 1901.05f;
constexpr int32_t kEv0006EndFacing = 0x9800;
constexpr int32_t kEv0006TorvySlot = 3;
// Where he faces as the scene starts, Torvy made beside him facing so too.
constexpr int32_t kEv0006StartFacing = 0x640B;

// Beat 23's turn: a facing a frame, 0x200 a step but one of 0x400.
constexpr int32_t kEv0006Turn[] = {0xCA00, 0xC800, 0xC600, 0xC400, 0xC200, 0xC000, 0xBE00, 0xBC00, 0xBA00,
                                   0xB800, 0xB400, 0xB200, 0xB000, 0xAE00, 0xAC00, 0xAA00, 0xA800, 0xA600,
                                   0xA400, 0xA200, 0xA000, 0x9E00, 0x9C00, 0x9A00, 0x9800};

struct Ev0006Work {
    EventTaskRef gem;
    EventTaskRef fade;
};

extern Ev0006Work Ev0006;
extern const EventMessageTable<18> Ev0006Lines;
extern const EventHeader Ev0006Header;
void Ev0006Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0006();
