#pragma once
// Brakklod's demand in Orlumbra: Torvy and Zibex run up the slope to him,
// Torvy greets him, Brakklod knocks him back twice with his punches, warns
// them off and demands their gems, and Torvy refuses.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/torvy_scene_kit.h"

struct EventHeader;
struct PadInputList;

// Where the clean-up puts Torvy, played or skipped (the scripted fight
// that follows places the players itself).
constexpr float kEv0038EndX = 28.0f, kEv0038EndY = 80.0f, kEv0038EndZ = 220.0f;
constexpr int32_t kEv0038EndFacing = 0x6400;
constexpr int32_t kEv0038BrakklodSlot = 2, kEv0038ZibexSlot = 3;

struct Ev0038Work {
    // Torvy's collision entries as the scene found them: it gives them its
    // two bits and takes back only one, so the clean-up puts them back.
    SavedCollisionBytes torvyCollision;
};
extern Ev0038Work Ev0038;

// Torvy's mouth for his question (line 1), by the voices playing.
inline constexpr const char* kEv0038AskFaceJapanese = "FFF";
inline constexpr const char* kEv0038AskFaceEnglish = "DE";

// Brakklod's punches, played twice on his port: button 2 held 7 steps, 8
// with nothing, 7 held, 11 with nothing, 16 held.
extern const PadInputList Ev0038BrakklodPunches;

extern const EventMessageTable<5> Ev0038Lines;
extern const EventHeader Ev0038Header;
void Ev0038Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0038();
