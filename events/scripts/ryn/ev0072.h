#pragma once
// After her fight with the robot, the end of Ryn's story: the blue bird
// lies stunned on the deck beside its family; she begs it to wake, it comes
// to and flies off, and the three birds climb away together, come back to
// circle her and leave. Elsewhere on the fortress she vows to make Zibex
// respect her, and the picture goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

struct Ev0072Work {
    EventTaskRef bird;   // the blue bird, its first model
    EventTaskRef second; // its second model, as it comes to and first flies
    EventTaskRef pink;   // its family
    EventTaskRef grey;
    EventTaskRef fade; // black and clear, then the closing fade
};
extern Ev0072Work Ev0072;

// The three birds' ways into the sky: the blue bird's, the pink and the grey.
extern const ActorPath Ev0072BirdPath, Ev0072PinkPath, Ev0072GreyPath;
// Their speeds along them, in points a frame, and the frames they go before
// the scene stops them where they are.
constexpr float kEv0072BirdPathSpeed = 0.075f, kEv0072FamilyPathSpeed = 0.09f;
constexpr int32_t kEv0072BirdPathFrames = 135, kEv0072FamilyPathFrames = 95;

extern const EventMessageTable<9> Ev0072Lines;
extern const EventHeader Ev0072Header;
void Ev0072Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0072();
