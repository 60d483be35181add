#pragma once
// Torvy and Brakklod charge at each other in Orlumbra and collide; their
// blue and green gems fly out, Graxol rises in his hover pod, lifts both
// in his beam, mocks Brakklod for being tricked, calls the water creature
// in its second form and throws the four gems into it, and it takes its
// fourth form as the heroes resolve to stop it. Torvy is left where he
// stands: the fight with the fourth form follows.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/torvy_scene_kit.h"

struct EventHeader;

constexpr int32_t kEv0039BrakklodSlot = 2, kEv0039ZibexSlot = 3;

struct Ev0039Work {
    EventTaskRef blueGem, greenGem;
    EventTaskRef sparkles1, sparkles2;
    EventTaskRef beam;
    EventTaskRef glow;
    EventTaskRef endFade;
    // Torvy's collision entries as the scene found them (see 0x038's).
    SavedCollisionBytes torvyCollision;
};
extern Ev0039Work Ev0039;

// Zibex's mouth for his two jibes at Brakklod (lines 9 and 11), by the
// voices playing.
inline constexpr const char* kEv0039TrickedFaceJapanese = "FCE";
inline constexpr const char* kEv0039JibeFaceJapanese = "CECE";
inline constexpr const char* kEv0039JibeFaceEnglish = "CE";

// 17 lines; slot 0 has none for line 1.
extern const EventMessageTable<17> Ev0039Lines;
extern const EventHeader Ev0039Header;
void Ev0039Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0039();
