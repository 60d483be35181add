// The scenes' rows: what starts each, where it plays, the sound it uses
// and what its clean-up leaves. Rows are in event order within each story.
#include "events/scripts/event_index.h"

#include <algorithm>

#include "core/ids.h"

namespace {

// What a row may add: the attract demo plays the scene too; its clean-up
// leaves the controls off.
enum RowExtra : uint8_t { kPlain = 0, kDemo = 1, kControlOff = 2 };

constexpr std::array<EventVoiceRun, 2> Voices(std::initializer_list<std::array<int16_t, 2>> runs) {
    std::array<EventVoiceRun, 2> out{{{kNone, kNone}, {kNone, kNone}}};
    std::size_t i = 0;
    for (const auto& run : runs) out[i++] = {run[0], run[1]};
    return out;
}

// A row of a story whose starter the game reaches.
constexpr EventIndexRow Row(EventStory story, int16_t event, EventStart start, int level, int act, int work,
                            std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                            std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                            EventPlacing placing, RowExtra extra = kPlain) {
    return {static_cast<EventId>(event), story, start, static_cast<int8_t>(level), static_cast<int8_t>(act),
            static_cast<int8_t>(work), flags, banks, static_cast<int8_t>(slots), music, Voices(voices), placing,
            (extra & kDemo) != 0, (extra & kControlOff) != 0, true};
}

// A row of Zibex's story.
constexpr EventIndexRow Zibex(int16_t event, EventStart start, int level, int act, int work,
                              std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                              std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                              EventPlacing placing, RowExtra extra = kPlain) {
    return Row(EventStory::Zibex, event, start, level, act, work, flags, banks, slots, music, voices, placing, extra);
}

constexpr auto Ryn = EventStory::Ryn;

// A row of Torvy's story.
constexpr EventIndexRow Torvy(int16_t event, EventStart start, int level, int act, int work,
                              std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                              std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                              EventPlacing placing, RowExtra extra = kPlain) {
    return Row(EventStory::Torvy, event, start, level, act, work, flags, banks, slots, music, voices, placing, extra);
}

constexpr EventIndexRow kRows[] = {
    Zibex(0x001, EventStart::StoryStep, Level::VellgroveFirst, 3, 19, {1, -1, -1}, {73, -1, -1}, 6, {76, 94}, {{400, 403}}, EventPlacing::None),
    Zibex(0x002, EventStart::LevelExit, Level::Murko0, 0, 3, {-1, -1, -1}, {73, -1, -1}, 5, {-1, -1}, {{411, 413}}, EventPlacing::None),
    Zibex(0x003, EventStart::StoryStep, Level::VellgroveFirst, 4, 1, {-1, -1, -1}, {74, -1, -1}, 3, {76, 25}, {{402, 402}, {414, 416}}, EventPlacing::PositionAndFacing),
    Zibex(0x006, EventStart::StoryStep, Level::VellgroveFirst, 4, 2, {-1, -1, -1}, {-1, -1, -1}, 0, {93, -1}, {{417, 430}}, EventPlacing::PositionAndFacing),
    Zibex(0x007, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {75, -1, -1}, 4, {33, -1}, {{431, 441}}, EventPlacing::PositionAndFacing),
    Zibex(0x008, EventStart::StoryStep, Level::Orlumbra, 0, 10, {-1, -1, -1}, {76, -1, -1}, 4, {33, -1}, {{442, 459}}, EventPlacing::PositionAndFacing),
    Zibex(0x009, EventStart::StoryStep, Level::VellgroveFirst, 1, 2, {-1, -1, -1}, {77, -1, -1}, 5, {76, 33}, {{460, 466}}, EventPlacing::None),
    Zibex(0x00B, EventStart::StoryStep, Level::Orlumbra, -1, 6, {-1, -1, -1}, {77, -1, -1}, 0, {33, 37}, {{472, 489}}, EventPlacing::None),
    Zibex(0x00C, EventStart::StoryStep, Level::Orlumbra, -1, 1, {-1, -1, -1}, {77, -1, -1}, 0, {31, -1}, {{702, 712}}, EventPlacing::PositionAndFacing),
    Zibex(0x00D, EventStart::StoryStep, Level::Orlumbra, 0, 0, {33, 34, -1}, {78, -1, -1}, 9, {93, -1}, {{713, 715}}, EventPlacing::None, kDemo),
    Zibex(0x011, EventStart::StoryStep, Level::VellgroveFirst, -1, 0, {-1, -1, -1}, {78, -1, -1}, 1, {-1, -1}, {{493, 496}}, EventPlacing::PositionAndFacing),
    Zibex(0x012, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {79, -1, -1}, 0, {6, -1}, {{497, 503}}, EventPlacing::None, kDemo),
    Zibex(0x013, EventStart::StoryStep, Level::VellgroveFirst, 3, 2, {2, -1, -1}, {78, -1, -1}, 5, {35, 89}, {{505, 512}, {870, 870}}, EventPlacing::None),
    Zibex(0x014, EventStart::StoryStep, Level::VellgroveFirst, -1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{513, 515}}, EventPlacing::PositionAndFacing),
    Zibex(0x015, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {35, -1}, {{516, 518}}, EventPlacing::Position),
    Zibex(0x016, EventStart::StoryStep, Level::Orlumbra, -1, 3, {-1, -1, -1}, {77, -1, -1}, 0, {35, 31}, {{519, 524}}, EventPlacing::PositionAndFacing),
    Zibex(0x017, EventStart::LevelExit, Level::Cindrel, 1, 2, {-1, -1, -1}, {78, -1, -1}, 4, {93, -1}, {{525, 528}}, EventPlacing::Position),
    Zibex(0x01A, EventStart::StoryStep, Level::SkarnholdOut, 2, 6, {43, 44, 144}, {80, -1, -1}, 5, {31, -1}, {{536, 547}}, EventPlacing::PositionAndFacing),
    Zibex(0x01B, EventStart::StoryStep, Level::SkarnholdOut, -1, 0, {-1, -1, -1}, {81, -1, -1}, 0, {94, -1}, {{548, 558}}, EventPlacing::PositionAndFacing, kDemo),
    Zibex(0x01C, EventStart::StageStart, Level::Murko6, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {37, -1}, {{561, 576}}, EventPlacing::None),
    Zibex(0x01D, EventStart::StoryStep, Level::SkarnholdOut, -1, 2, {-1, -1, -1}, {77, -1, -1}, 0, {31, -1}, {{577, 581}}, EventPlacing::PositionAndFacing),
    Zibex(0x01E, EventStart::StoryStep, Level::Orlumbra, 2, 1, {156, -1, -1}, {82, -1, -1}, 5, {95, -1}, {{582, 586}}, EventPlacing::PositionAndFacing),
    Zibex(0x020, EventStart::LevelExit, Level::Vinecrypt, 2, 1, {-1, -1, -1}, {97, -1, -1}, 2, {40, -1}, {{587, 588}}, EventPlacing::None),
    Zibex(0x021, EventStart::StoryStep, Level::Past, 2, 0, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{593, 594}}, EventPlacing::PositionAndFacing),
    Zibex(0x022, EventStart::StoryStep, Level::Past, -1, 11, {-1, -1, -1}, {83, -1, -1}, 5, {40, -1}, {{589, 592}}, EventPlacing::None),
    Zibex(0x023, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {75, -1, -1}, 3, {37, -1}, {{595, 600}}, EventPlacing::PositionAndFacing),
    Zibex(0x024, EventStart::LevelTask, Level::Coilrax, -1, 4, {-1, -1, -1}, {84, -1, -1}, 5, {43, -1}, {{601, 603}}, EventPlacing::Position),
    Zibex(0x026, EventStart::StoryStep, kNoLevel, -1, 3, {-1, -1, -1}, {-1, -1, -1}, 0, {83, -1}, {}, EventPlacing::Position, kControlOff),
    Zibex(0x028, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {49, 69, 70}, 0, {92, -1}, {{604, 608}}, EventPlacing::PositionAndFacing, kDemo),
    Zibex(0x029, EventStart::StoryStep, Level::SkarnholdOut, 0, 1, {-1, -1, -1}, {85, -1, -1}, 2, {78, -1}, {{609, 615}}, EventPlacing::PositionAndFacing),
    Zibex(0x02A, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{467, 471}}, EventPlacing::PositionAndFacing),
    Zibex(0x02B, EventStart::StageStart, Level::Murko0, 0, 27, {-1, -1, -1}, {73, -1, -1}, 0, {37, -1}, {{404, 410}}, EventPlacing::PositionAndFacing),
    Torvy(0x030, EventStart::StoryStep, Level::VellgroveFirst, 3, 4, {-1, -1, -1}, {74, -1, -1}, 5, {25, -1}, {{616, 624}}, EventPlacing::None),
    Torvy(0x031, EventStart::LevelExit, Level::Tidemarl, 1, 3, {-1, -1, -1}, {-1, -1, -1}, 0, {94, -1}, {}, EventPlacing::None),
    Torvy(0x032, EventStart::StoryStep, Level::VellgroveFirst, 4, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {94, -1}, {{625, 637}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x060, EventStart::StoryStep, Level::VellgroveFirst, 0, 17, {-1, -1, -1}, {93, -1, -1}, 5, {89, -1}, {{833, 843}}, EventPlacing::None),
    Row(Ryn, 0x061, EventStart::StoryStep, Level::VellgroveFirst, 0, 1, {1, -1, -1}, {94, -1, -1}, 5, {37, 35}, {{845, 856}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x062, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {79, -1, -1}, 5, {94, -1}, {{857, 867}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x063, EventStart::StoryStep, Level::VellgroveFirst, 3, 2, {483, 2, -1}, {95, -1, -1}, 2, {35, 89}, {{868, 878}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x064, EventStart::StoryStep, Level::VellgroveFirst, 3, 4, {2, -1, -1}, {95, -1, -1}, 0, {76, 35}, {{879, 882}}, EventPlacing::None),
    Row(Ryn, 0x065, EventStart::StoryStep, Level::SkarnholdIn, 3, 1, {35, -1, -1}, {96, -1, -1}, 0, {27, -1}, {{885, 913}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x066, EventStart::LevelExit, Level::Steamvault, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {{916, 916}}, EventPlacing::None),
    Row(Ryn, 0x067, EventStart::StoryStep, Level::Past, 0, 2, {-1, -1, -1}, {97, -1, -1}, 3, {-1, -1}, {{917, 918}}, EventPlacing::None),
    Row(Ryn, 0x068, EventStart::StoryStep, Level::Past, 1, 5, {-1, -1, -1}, {97, -1, -1}, 5, {95, -1}, {{919, 920}}, EventPlacing::None),
    Row(Ryn, 0x069, EventStart::StoryStep, Level::SkarnholdOut, 2, 4, {-1, -1, -1}, {80, -1, -1}, 5, {31, -1}, {{922, 937}}, EventPlacing::None),
    Row(Ryn, 0x06A, EventStart::StoryStep, Level::SkarnholdOut, 2, 3, {-1, -1, -1}, {81, -1, -1}, 5, {36, 31}, {{938, 960}}, EventPlacing::None),
    Row(Ryn, 0x06B, EventStart::None, kNoLevel, kAnyAct, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {}, EventPlacing::None),
    Row(Ryn, 0x06C, EventStart::StoryStep, Level::SkarnholdOut, 5, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{961, 963}}, EventPlacing::None),
    Row(Ryn, 0x06D, EventStart::StoryStep, Level::VellgroveFirst, 3, 4, {-1, -1, -1}, {95, -1, -1}, 5, {89, -1}, {{964, 976}}, EventPlacing::Position),
    Row(Ryn, 0x06E, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {89, -1}, {{977, 979}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x06F, EventStart::StageStart, Level::Forgemaw, 0, 1, {-1, -1, -1}, {78, -1, -1}, 1, {-1, -1}, {{980, 980}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x070, EventStart::StoryStep, Level::Orlumbra, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {89, -1}, {{981, 985}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x071, EventStart::StoryStep, Level::SkarnholdOut, 0, 4, {-1, -1, -1}, {98, -1, -1}, 3, {40, 89}, {{986, 990}}, EventPlacing::None),
    Row(Ryn, 0x072, EventStart::StoryStep, Level::SkarnholdOut, kAnyAct, 5, {-1, -1, -1}, {93, -1, -1}, 3, {36, 39}, {{991, 999}}, EventPlacing::None, kControlOff),
    Row(Ryn, 0x075, EventStart::StoryStep, Level::VellgroveFirst, 1, 2, {-1, -1, -1}, {-1, -1, -1}, 0, {35, -1}, {{884, 884}}, EventPlacing::None),
};

constexpr bool InEventOrderOnce(std::span<const EventIndexRow> rows) {
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].story == rows[i - 1].story && EventNumber(rows[i].event) <= EventNumber(rows[i - 1].event))
            return false;
    }
    return true;
}
static_assert(InEventOrderOnce(kRows), "an event has two rows, or a story's rows are out of order");

} // namespace

constinit const std::span<const EventIndexRow> EventIndex = kRows;

std::optional<EventIndexRow> FindEventRow(EventId event) {
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [event](const EventIndexRow& r) { return r.event == event; });
    if (row == std::end(kRows)) return std::nullopt;
    return *row;
}

std::optional<EventIndexRow> FindEventRow(int32_t number) { return FindEventRow(static_cast<EventId>(number)); }
