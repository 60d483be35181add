#pragma once
// Ryn heads for Lumifair: Zibex and Ryn walk toward the park when the
// villain's robot companion comes marching down the street; Zibex waves it
// off as scrap, Ryn reads the sign at the gate that lets couples in free
// and runs in, and Zibex, grumbling, runs in after her.
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0013RynSlot = 2, kEv0013RobotSlot = 7;
// The park gate's command word (event flag 2): 2 holds it open.
constexpr int32_t kEv0013DoorFlag = 2;
constexpr uint8_t kEv0013DoorHeldOpen = 2;

struct Ev0013Work {
    EventTaskRef bird;
    EventTaskRef fade; // the closing fade to black
};
extern Ev0013Work Ev0013;

// Zibex's run through the gate after her, played through his own controls.
extern const PadInputList Ev0013ZibexRunsIn;

extern const EventMessageTable<9> Ev0013Lines;
extern const EventHeader Ev0013Header;
void Ev0013Main(int32_t mode);
// Binds the scene's packs and the bird's and Ryn's actions.
void BindEv0013();
