#pragma once
// On a Vellgrove street Brakklod comes upon Graxol holding something that
// glows: he knows him, wonders what he carries, decides it must be a piece
// of the great gem and shouts after him as Graxol hurries off; Brakklod runs
// after him.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv00A0GraxolSlot = 2;
// The end of his run after Graxol, where he is left played or skipped.
constexpr Vec3 kEv00A0RunEnd = {-364.10f, 0.0f, 1658.30f};
constexpr int32_t kEv00A0RunEndHeading = 0xC44E;
// The projection of the first shot and of the shots after it.
constexpr int32_t kEv00A0FirstLens = 0x4E39, kEv00A0Lens = 0x3111;

struct Ev00A0Work {}; // no task lives from the scene to its clean-up but Graxol's slot
extern Ev00A0Work Ev00A0;

extern const EventMessageTable<4> Ev00A0Lines;
extern const EventHeader Ev00A0Header;
void Ev00A0Main(int32_t mode);
// Binds the scene's packs and Graxol's motion; after the libraries.
void BindEv00A0();
