#pragma once
// A look over Vellgrove's square: the player is put by the fountain and the
// camera shows the place from across it, then hands back where it stands.
// Two story steps show it, each under its own number.
#include <cstdint>

struct EventHeader;

extern const EventHeader Ev0176Header;
extern const EventHeader Ev0177Header;
void Ev0176Main(int32_t mode);
