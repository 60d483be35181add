#pragma once
// The event table's rows: each story that has scenes compiled into the
// program keeps one constant table of {event, header} rows
// (events/scripts/event_table.cpp), and the start-up puts every row's header
// at its event's number once the scenes' packs are bound. No number may be
// named twice: the tables are checked when the program is built and again
// when they are put in.
#include <cstdint>
#include <optional>
#include <span>

#include "events/scripts/event_ids.h"

struct EventHeader;

struct EventTableRow {
    EventId event;
    const EventHeader* header;
};

// The stories' tables.
extern const std::span<const std::span<const EventTableRow>> StoryEventTables;

// Puts every row of the stories' tables into the event table; entries that
// no row names are left as they are.
void FillEventTable();

// The header of a scene module written for the event; null when none is.
const EventHeader* SceneModuleHeader(EventId event);

// Registers the scene modules' binders (their packs and actions) with the
// start-up binding.
void RegisterSceneModuleBinding();

// The first event that two rows of the tables name (within one table or
// across two), or that lies outside the event table; none when every
// number is named once.
constexpr std::optional<EventId> FirstRepeatedEvent(std::span<const std::span<const EventTableRow>> tables) {
    constexpr int32_t kNumbers = 512; // the event table's size
    bool used[kNumbers] = {};
    for (std::span<const EventTableRow> table : tables) {
        for (const EventTableRow& row : table) {
            const int32_t n = EventNumber(row.event);
            if (n < 0 || n >= kNumbers || used[n]) return row.event;
            used[n] = true;
        }
    }
    return std::nullopt;
}
