#pragma once
// Graxol catches Gub and his frog on the sixth fight's platform: the frog
// gives up the yellow gem, which flies with Graxol's sky-blue one into the
// water creature's fourth form; the creature changes into the form Gub
// fights next and carries the frog up to it; Graxol flees, Zibex runs up
// and promises Gub to win his frog back.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

// Where Gub stands through the scene, and where the fight goes on from.
constexpr float kEv00DEGubX = 62.5f, kEv00DEGubY = 747.5f, kEv00DEGubZ = -456.6f;
constexpr int32_t kEv00DEGubTilt = 0x0900, kEv00DEGubHeading = 0xA000;
// Zibex's mouth for line 13, by the voices playing (Japanese, English).
constexpr const char* kEv00DEZibexAsksJapanese = "CDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr const char* kEv00DEZibexAsksEnglish = "D";
// Zibex's player slot.
constexpr uint8_t kEv00DEZibexSlot = 5;
// The two gems' ways into the creature: 8 and 13 points.
constexpr int32_t kEv00DEYellowGemPoints = 8, kEv00DESkyGemPoints = 13;
extern const ActorPath Ev00DEYellowGemPath;
extern const ActorPath Ev00DESkyGemPath;

struct Ev00DEWork {
    EventTaskRef frog;      // the tailed frog
    EventTaskRef yellowGem; // Gub's lucky charm
    EventTaskRef skyGem;    // Graxol's gem
    EventTaskRef fade;      // the coloured screen held over the change
};
extern Ev00DEWork Ev00DE;

extern const EventMessageTable<16> Ev00DELines;
extern const EventHeader Ev00DEHeader;
void Ev00DEMain(int32_t mode);
// Binds the scene's packs and its frog and gem records; after the libraries.
void BindEv00DE();
