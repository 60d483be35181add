#pragma once
// The ways into the villain's base: its great entrance ("O FORGEMAW") and
// the walkway up to it ("O FORGEWAY"), both there once the character's base
// flag is set, and the gate with six lamps ("O HIDDEN GATE"): touching a lamp
// toggles it and its neighbours, and all six lit open the gate.
#include <cstdint>

struct Task;
struct TaskWork;

constexpr int kLampCount = 6;
// Lit (1) or unlit (0); shared by every lamp gate of the visit.
extern uint8_t OrlumbraLamps[kLampCount];
// The lamps every gate starts from unless the story has opened it.
constexpr uint8_t kLampStartPattern[kLampCount] = {0, 1, 0, 0, 1, 0};
// The gate body's collision entry; entries 0-5 are the lamps.
constexpr int kGateBodyEntry = 6;

// A touch on a gate's entry: a lamp toggles itself and its neighbours, the
// body nothing.
void TouchLamp(int entry);
bool AllLampsLit();

enum GateState : uint8_t { kGateOpening = 0, kGateOpen = 1, kGateClosing = 2, kGateClosed = 3 };
uint8_t& GateStateOf(TaskWork* tw);
float& GateFrame(TaskWork* tw);

void ForgemawEntranceMain(Task* task);
void ForgeWayMain(Task* task);
void HiddenGateMain(Task* task);
