#pragma once
// The scenes by what they need and where they play: one typed row per
// scene, with what starts it (a story step, the stage-start or level-exit
// table, a level's own task, an item, the attract demo), where (level and
// act), how many holders its work keeps, the event flags it writes, the
// sound banks, event sound slots, music and voices it uses, and what its
// clean-up leaves: where the player stands and whether control comes back.
// A scene module and the harness that plays it read their row here.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "events/scripts/event_ids.h"

enum class EventStory : uint8_t { Zibex, Torvy, Ryn, Brakklod, Q702, Gub, Final, Short };

enum class EventStart : uint8_t {
    StoryStep,  // a field's story step (StartStoryEvent)
    StageStart, // the stage-start table, once the stage has faded in
    LevelExit,  // the level-exit table, on a level change of kind 1
    LevelTask,  // a level's own task (a fight's opening)
    Item,       // an item the player takes
    None,       // nothing starts it
};

// What the clean-up does to player 0.
enum class EventPlacing : uint8_t { None, Position, PositionAndFacing };

constexpr int8_t kAnyAct = -1;
constexpr int8_t kNoLevel = -1;
constexpr int16_t kNone = -1;

// A run of voice numbers, first to last; a row holds up to three.
constexpr std::size_t kVoiceRuns = 3;
struct EventVoiceRun {
    int16_t first;
    int16_t last;
};

struct EventIndexRow {
    EventId event;
    EventStory story;
    EventStart start;
    int8_t level;              // where it plays; kNoLevel: no one level
    int8_t act;                // kAnyAct: any act of the level
    int8_t work;               // holders its work keeps
    std::array<int16_t, 3> flags;  // event flags it writes; kNone: unused
    std::array<int16_t, 3> banks;  // sound banks it loads, in order
    int8_t slots;                  // event sound slots it reserves
    std::array<int16_t, 2> music;  // music tracks it starts, in order
    std::array<EventVoiceRun, kVoiceRuns> voices; // {kNone, kNone}: unused
    EventPlacing placing;
    bool demo;                 // the attract demo plays it as well
    bool controlOff;           // its clean-up leaves the controls off
    bool starterBuilt;         // the game reaches its starter

    // The voices it plays, counted.
    constexpr int32_t VoiceCount() const {
        int32_t n = 0;
        for (const EventVoiceRun& run : voices) {
            if (run.first != kNone) n += run.last - run.first + 1;
        }
        return n;
    }
    constexpr bool PlaysVoice(int32_t voice) const {
        for (const EventVoiceRun& run : voices) {
            if (run.first != kNone && voice >= run.first && voice <= run.last) return true;
        }
        return false;
    }
    constexpr bool StartsMusic(int32_t track) const {
        for (int16_t m : music) {
            if (m != kNone && m == track) return true;
        }
        return false;
    }
};

extern const std::span<const EventIndexRow> EventIndex;

// The row of an event; none for a number no scene has.
std::optional<EventIndexRow> FindEventRow(EventId event);
std::optional<EventIndexRow> FindEventRow(int32_t number);
