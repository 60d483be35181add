#pragma once
// Brakklod blocks the way in Orlumbra: Zibex and Torvy walk up to him,
// Zibex greets him, Brakklod throws him back with a blow, says he has no
// time for games and demands the gems, and Zibex dares him to take them.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// Where the clean-up leaves Zibex, played or skipped: the rotation y the
// angle call takes, -39936 (0x6400).
constexpr float kEv0028EndX = 28.0f, kEv0028EndY = 80.0f, kEv0028EndZ = 220.0f;
constexpr int32_t kEv0028EndRotationY = -39936;
constexpr int32_t kEv0028BrakklodSlot = 2, kEv0028TorvySlot = 3;
// Torvy starts this far along z from Zibex, facing as he does.
constexpr float kEv0028TorvyBehindZ = 30.0f;

// Brakklod's three blows: the attack button held in steps 1-7, 16-22 and
// 34-49 of 49.
extern const PadInputList Ev0028BrakklodBlows;

extern const EventMessageTable<5> Ev0028Lines;
extern const EventHeader Ev0028Header;
void Ev0028Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0028();
