// The event table's rows: each number named once, and every row put at its
// number when the table is filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "events/event_runtime.h"
#include "events/scripts/event_table.h"

namespace {

const EventHeader kHeaderA {};
const EventHeader kHeaderB {};

TEST(EventTableTest, TheStoriesTablesNameEachEventOnce) {
    EXPECT_EQ(FirstRepeatedEvent(StoryEventTables), std::nullopt);
    size_t rows = 0;
    for (std::span<const EventTableRow> table : StoryEventTables) rows += table.size();
    EXPECT_GT(rows, 0u);
}

TEST(EventTableTest, ARepeatedOrOutOfRangeNumberIsFound) {
    using enum EventId;
    const EventTableRow once[] = {{ZibexOpening, &kHeaderA}, {CoilraxRises, &kHeaderB}};
    const EventTableRow twiceInOne[] = {{ZibexOpening, &kHeaderA}, {CoilraxRises, &kHeaderA}, {ZibexOpening, &kHeaderB}};
    const EventTableRow other[] = {{FinalEnding, &kHeaderA}, {CoilraxRises, &kHeaderB}};
    const EventTableRow outside[] = {{static_cast<EventId>(kEventCount), &kHeaderA}};
    const EventTableRow negative[] = {{static_cast<EventId>(-1), &kHeaderA}};
    const struct {
        const char* name;
        std::vector<std::span<const EventTableRow>> tables;
        std::optional<EventId> repeated;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"each once", {once}, std::nullopt},
        {"twice in one table", {twiceInOne}, ZibexOpening},
        {"once in each of two tables", {once, other}, CoilraxRises},
        {"past the table's end", {once, outside}, static_cast<EventId>(kEventCount)},
        {"below its start", {negative}, static_cast<EventId>(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstRepeatedEvent(c.tables), c.repeated);
    }
}

TEST(EventTableTest, FillingPutsEveryRowAtItsNumberAndLeavesTheOthers) {
    std::vector<const EventHeader*> saved(std::begin(EventTable), std::end(EventTable));
    std::fill(std::begin(EventTable), std::end(EventTable), nullptr);
    // A scene that no story row holds, put in by a fight or a test by
    // itself, keeps its place.
    const auto inARow = [](int32_t number) {
        for (std::span<const EventTableRow> table : StoryEventTables) {
            for (const EventTableRow& row : table) {
                if (EventNumber(row.event) == number) return true;
            }
        }
        return false;
    };
    int32_t own = 0;
    while (own < kEventCount && inARow(own)) ++own;
    ASSERT_LT(own, kEventCount);
    EventTable[own] = &kHeaderA;
    FillEventTable();
    size_t filled = 0;
    for (std::span<const EventTableRow> table : StoryEventTables) {
        for (const EventTableRow& row : table) {
            EXPECT_EQ(EventTable[EventNumber(row.event)], row.header) << EventNumber(row.event);
            ++filled;
        }
    }
    EXPECT_EQ(EventTable[own], &kHeaderA);
    const auto set = std::count_if(std::begin(EventTable), std::end(EventTable), [](auto* h) { return h != nullptr; });
    EXPECT_EQ(static_cast<size_t>(set), filled + 1);
    std::copy(saved.begin(), saved.end(), std::begin(EventTable));
}

} // namespace
