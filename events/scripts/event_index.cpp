// The scenes' rows: what starts each, where it plays, the sound it uses
// and what its clean-up leaves. Rows are in event order within each story.
#include "events/scripts/event_index.h"

#include <algorithm>

#include "core/ids.h"

namespace {

// What a row may add: the attract demo plays the scene too; its clean-up
// leaves the controls off; the game does not reach its starter yet.
enum RowExtra : uint8_t { kPlain = 0, kDemo = 1, kControlOff = 2, kStarterUnbuilt = 4 };

// Turns a row's short list of voice runs into the fixed-size array a row stores, so a scene with
// one run and a scene with three share one type. Each inner pair is the two ends of a run, and a
// run of one voice repeats its number, as {870, 870} in Zibex's row 0x013. The result is copied
// out of the list, because the list's own storage ends with the expression that built the row. The
// function has to stay constexpr: kRows is a constant and calls it, through Row, once for each
// row.
constexpr std::array<EventVoiceRun, kVoiceRuns> Voices(std::initializer_list<std::array<int16_t, 2>> runs) {
    // Starts every run at its default state. The loop below then replaces that state, so nothing
    // here should be read as the mark of an empty run.
    std::array<EventVoiceRun, kVoiceRuns> out{};
    // Marks every place as unused before any is filled. Without this step the places past the last
    // given run would keep their default contents and could not be told apart by comparing with
    // kNone. A row that passes {} has no runs to copy, so all its places stay at {kNone, kNone}.
    for (EventVoiceRun& run : out) run = {kNone, kNone};
    // Counts the places filled so far. It is kept apart from the loop below because that loop
    // walks the list by element and gives no index.
    std::size_t i = 0;
    // Copies the runs to the front of the array in the order written, without sorting or merging.
    // For {{402, 402}, {414, 416}} the first pass fills place 0 with 402 to 402, the second fills
    // place 1 with 414 to 416, and later places keep kNone. The list may hold at most kVoiceRuns
    // runs. One more would index past the array, which is not allowed in a constant expression, so
    // a row of kRows with too many runs fails to compile. Raise kVoiceRuns before adding such a
    // row.
    for (const auto& run : runs) out[i++] = {run[0], run[1]};
    // Used places come first and unused ones follow without gaps, as long as no run in a list is
    // itself written as kNone. The order is that of the row, not of the numbers: 0x167 gives 1718
    // and then 1623.
    return out;
}

// A row of a story.
constexpr EventIndexRow Row(EventStory story, int16_t event, EventStart start, int level, int act, int work,
                            std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                            std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                            EventPlacing placing, RowExtra extra = kPlain) {
    // The values are matched to EventIndexRow by position, so this list must change together with
    // that type's fields. Level, act, work and slots arrive as plain ints and are cast to int8_t,
    // which means a value above 127 would be wrapped silently: 128 would be stored as -128. Flags,
    // banks, music and voices are int16_t in braces, where the compiler refuses a constant that
    // does not fit. The first two tests are true when their bit is set, but the last is true when
    // kStarterUnbuilt is clear. So kPlain gives false, false, true, and kControlOff gives false,
    // true, true.
    return {static_cast<EventId>(event), story, start, static_cast<int8_t>(level), static_cast<int8_t>(act),
            static_cast<int8_t>(work), flags, banks, static_cast<int8_t>(slots), music, Voices(voices), placing,
            (extra & kDemo) != 0, (extra & kControlOff) != 0, (extra & kStarterUnbuilt) == 0};
}

// A row of Zibex's story.
constexpr EventIndexRow Zibex(int16_t event, EventStart start, int level, int act, int work,
                              std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                              std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                              EventPlacing placing, RowExtra extra = kPlain) {
    // Fixes the story and passes the rest through unchanged, so the arguments here must stay in
    // the same order as Row's. Several neighbours have the same type: level, act, work are ints,
    // and flags and banks are both three int16_t. Swapping two of them in this call still compiles
    // and puts the values in the wrong fields of every Zibex row. The extra is handed on
    // explicitly, since leaving it out would make Row fall back to kPlain and drop kDemo and
    // kControlOff.
    return Row(EventStory::Zibex, event, start, level, act, work, flags, banks, slots, music, voices, placing, extra);
}

// These short names stand for the story argument in the table, where rows are written Row(Ryn,
// ...) and so on. Zibex and Torvy have no such constant because those names already belong to the
// row functions in this namespace, and a variable may not share a name with a function in the same
// scope. A new story needs either a constant here or a function like Zibex, not both under one
// name.
constexpr auto Ryn = EventStory::Ryn;
// Brakklod's rows show that voice numbers are not owned by one row. His 0x08B uses 462 and 464 on
// their own before 1072 to 1087, and both of those lie inside the run 460 to 466 of Zibex's 0x009.
// A voice number therefore cannot be used to find its scene.
constexpr auto Brakklod = EventStory::Brakklod;
// Among Q702's rows, 0x0B3 has EventStart::None and still names a level, an act, music and the
// voices 1183 to 1185. The other rows with no start, 0x053, 0x06B, 0x09C and 0x0E1, are blank with
// kNoLevel. Code that wants to know whether a row has content must look at its fields, not at its
// start alone.
constexpr auto Q702 = EventStory::Q702;
// Gub's row 0x0D9 pairs a named level with kAnyAct, so a row can leave the act open while the
// level is fixed. Test the two fields separately: kNoLevel comes with kAnyAct in this table, but
// kAnyAct does not imply kNoLevel.
constexpr auto Gub = EventStory::Gub;
// Final's rows stand in two places: 0x0F0 to 0x0FF in one block, and 0x160 by itself at the end of
// the table, after the rows of Short. Code that gathers a story's scenes has to go through the
// whole table and compare the story, and must not stop at the first row of another one.
constexpr auto Final = EventStory::Final;
// Short holds the rows that an item starts, 0x165 to 0x171. Each of them has voice 1718 as its
// first run and a run of its own as the second, has one slot, and names no music. A new row of
// this kind goes between them by its number.
constexpr auto Short = EventStory::Short;

// A row of Torvy's story.
constexpr EventIndexRow Torvy(int16_t event, EventStart start, int level, int act, int work,
                              std::array<int16_t, 3> flags, std::array<int16_t, 3> banks, int slots,
                              std::array<int16_t, 2> music, std::initializer_list<std::array<int16_t, 2>> voices,
                              EventPlacing placing, RowExtra extra = kPlain) {
    // Works as Zibex does for the other story with its own row function. If a parameter is added
    // to Row, it has to be added here and there too, and both calls changed, or the rows of these
    // two stories cannot set it. A parameter with a default in Row would compile without that
    // change and leave these rows at the default.
    return Row(EventStory::Torvy, event, start, level, act, work, flags, banks, slots, music, voices, placing, extra);
}

// Reading the first row: event 0x001 starts from a story step in VellgroveFirst, act 3, work 19,
// with flag 1, bank 73, 6 slots, music 76 and 94, voices 400 to 403 and no placing. In flags,
// banks and music, -1 fills the places not used, and the used ones come first. Slots do not follow
// from banks: 0x00B has a bank and 0 slots, while 0x021 has 1 slot and no bank. Flags need not
// rise, as {207, 44, 43} shows. The array's size follows from the rows, so adding one needs no
// count changed.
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
    Zibex(0x012, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {79, -1, -1}, 0, {6, -1}, {{497, 503}}, EventPlacing::PositionAndFacing, kDemo),
    Zibex(0x013, EventStart::StoryStep, Level::VellgroveFirst, 3, 2, {2, -1, -1}, {78, -1, -1}, 5, {35, 89}, {{505, 512}, {870, 870}}, EventPlacing::None),
    Zibex(0x014, EventStart::StoryStep, Level::VellgroveFirst, -1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{513, 515}}, EventPlacing::PositionAndFacing),
    Zibex(0x015, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {35, -1}, {{516, 518}}, EventPlacing::PositionAndFacing),
    Zibex(0x016, EventStart::StoryStep, Level::Orlumbra, -1, 3, {-1, -1, -1}, {77, -1, -1}, 0, {35, 31}, {{519, 524}}, EventPlacing::PositionAndFacing),
    Zibex(0x017, EventStart::LevelExit, Level::Cindrel, 1, 2, {-1, -1, -1}, {78, -1, -1}, 4, {93, -1}, {{525, 528}}, EventPlacing::Position),
    Zibex(0x01A, EventStart::StoryStep, Level::SkarnholdOut, 2, 6, {43, 44, 144}, {80, -1, -1}, 5, {31, -1}, {{536, 547}}, EventPlacing::PositionAndFacing),
    Zibex(0x01B, EventStart::StoryStep, Level::SkarnholdOut, -1, 0, {-1, -1, -1}, {81, -1, -1}, 0, {94, -1}, {{548, 558}}, EventPlacing::PositionAndFacing, kDemo),
    Zibex(0x01C, EventStart::StageStart, Level::Murko6, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {37, -1}, {{561, 576}}, EventPlacing::PositionAndFacing, kControlOff),
    Zibex(0x01D, EventStart::StoryStep, Level::SkarnholdOut, -1, 2, {-1, -1, -1}, {77, -1, -1}, 0, {31, -1}, {{577, 581}}, EventPlacing::PositionAndFacing),
    Zibex(0x01E, EventStart::StoryStep, Level::Orlumbra, 2, 1, {156, -1, -1}, {82, -1, -1}, 5, {95, -1}, {{582, 586}}, EventPlacing::PositionAndFacing),
    Zibex(0x020, EventStart::LevelExit, Level::Vinecrypt, 2, 1, {-1, -1, -1}, {97, -1, -1}, 2, {40, -1}, {{587, 588}}, EventPlacing::None),
    Zibex(0x021, EventStart::StoryStep, Level::Past, 2, 0, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{593, 594}}, EventPlacing::PositionAndFacing),
    Zibex(0x022, EventStart::StoryStep, Level::Past, 2, 11, {-1, -1, -1}, {83, -1, -1}, 5, {40, -1}, {{589, 592}}, EventPlacing::None),
    Zibex(0x023, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {75, -1, -1}, 3, {37, -1}, {{595, 600}}, EventPlacing::PositionAndFacing),
    Zibex(0x024, EventStart::LevelTask, Level::Coilrax, -1, 4, {-1, -1, -1}, {84, -1, -1}, 5, {43, -1}, {{601, 603}}, EventPlacing::Position),
    Zibex(0x026, EventStart::StoryStep, Level::Orlumbra, 0, 3, {-1, -1, -1}, {-1, -1, -1}, 0, {83, -1}, {}, EventPlacing::Position, kControlOff),
    Zibex(0x028, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {49, 69, 70}, 0, {92, -1}, {{604, 608}}, EventPlacing::PositionAndFacing, kDemo),
    Zibex(0x029, EventStart::StoryStep, Level::SkarnholdOut, 0, 1, {-1, -1, -1}, {85, -1, -1}, 2, {78, -1}, {{609, 615}}, EventPlacing::PositionAndFacing),
    Zibex(0x02A, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{467, 471}}, EventPlacing::PositionAndFacing),
    Zibex(0x02B, EventStart::StageStart, Level::Murko0, 0, 27, {-1, -1, -1}, {73, -1, -1}, 0, {37, -1}, {{404, 410}}, EventPlacing::PositionAndFacing, kControlOff),
    Zibex(0x180, EventStart::StageStart, Level::Cindrel, 0, 0, {-1, -1, -1}, {78, -1, -1}, 4, {-1, -1}, {}, EventPlacing::PositionAndFacing),
    Torvy(0x030, EventStart::StoryStep, Level::VellgroveFirst, 3, 4, {-1, -1, -1}, {74, -1, -1}, 5, {25, -1}, {{616, 624}}, EventPlacing::None),
    Torvy(0x031, EventStart::LevelExit, Level::Tidemarl, 1, 3, {-1, -1, -1}, {-1, -1, -1}, 0, {29, 94}, {}, EventPlacing::None),
    Torvy(0x032, EventStart::StoryStep, Level::VellgroveFirst, 4, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {94, -1}, {{625, 637}}, EventPlacing::PositionAndFacing),
    Torvy(0x033, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {75, -1, -1}, 4, {33, -1}, {{638, 648}}, EventPlacing::None),
    Torvy(0x034, EventStart::StoryStep, Level::Orlumbra, 0, 9, {-1, -1, -1}, {76, -1, -1}, 4, {33, -1}, {{649, 667}}, EventPlacing::PositionAndFacing),
    Torvy(0x035, EventStart::StoryStep, Level::VellgroveFirst, 1, 3, {-1, -1, -1}, {77, -1, -1}, 5, {33, -1}, {{668, 673}}, EventPlacing::None),
    Torvy(0x038, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {92, -1}, {{679, 683}}, EventPlacing::PositionAndFacing),
    Torvy(0x039, EventStart::StoryStep, Level::Orlumbra, 0, 7, {-1, -1, -1}, {77, -1, -1}, 0, {33, 37}, {{684, 701}}, EventPlacing::None),
    Torvy(0x03A, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {77, -1, -1}, 0, {31, -1}, {{702, 712}}, EventPlacing::PositionAndFacing),
    Torvy(0x03B, EventStart::StoryStep, Level::Orlumbra, 0, 3, {33, 34, -1}, {78, -1, -1}, 5, {93, -1}, {{713, 715}}, EventPlacing::None),
    Torvy(0x03E, EventStart::StoryStep, Level::Orlumbra, 2, 4, {-1, -1, -1}, {-1, -1, -1}, 0, {36, -1}, {}, EventPlacing::None),
    Torvy(0x040, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{718, 725}}, EventPlacing::PositionAndFacing),
    Torvy(0x042, EventStart::StoryStep, Level::Orlumbra, 2, 2, {-1, -1, -1}, {87, -1, -1}, 1, {67, -1}, {{726, 728}}, EventPlacing::PositionAndFacing),
    Torvy(0x044, EventStart::StoryStep, Level::Past, 0, 0, {-1, -1, -1}, {78, -1, -1}, 1, {95, -1}, {{729, 730}}, EventPlacing::None),
    Torvy(0x045, EventStart::StoryStep, Level::Past, 0, 0, {-1, -1, -1}, {78, -1, -1}, 1, {95, -1}, {{732, 746}}, EventPlacing::None),
    Torvy(0x046, EventStart::StoryStep, Level::Orlumbra, 0, 3, {-1, -1, -1}, {88, -1, -1}, 8, {90, -1}, {{747, 752}}, EventPlacing::PositionAndFacing),
    Torvy(0x047, EventStart::StoryStep, Level::Orlumbra, 0, 4, {35, -1, -1}, {89, -1, -1}, 5, {93, -1}, {{753, 758}}, EventPlacing::None),
    Torvy(0x048, EventStart::LevelExit, Level::Cindrel, 1, 2, {-1, -1, -1}, {78, -1, -1}, 4, {93, -1}, {{759, 764}}, EventPlacing::Position),
    Torvy(0x04B, EventStart::StoryStep, Level::SkarnholdOut, 2, 4, {207, 44, 43}, {90, -1, -1}, 5, {31, -1}, {{768, 779}}, EventPlacing::PositionAndFacing),
    Torvy(0x04C, EventStart::StoryStep, Level::SkarnholdOut, 2, 2, {-1, -1, -1}, {81, -1, -1}, 5, {31, 37}, {{780, 791}}, EventPlacing::PositionAndFacing),
    Torvy(0x04D, EventStart::StoryStep, Level::VellgroveFirst, 3, 3, {1, -1, -1}, {91, -1, -1}, 4, {76, 37}, {{792, 794}, {797, 803}}, EventPlacing::None),
    Torvy(0x04E, EventStart::StoryStep, Level::VellgroveFirst, 3, 3, {198, -1, -1}, {92, -1, -1}, 5, {37, -1}, {{804, 810}}, EventPlacing::None),
    Torvy(0x050, EventStart::StoryStep, Level::VellgroveFirst, 1, 13, {-1, -1, -1}, {92, -1, -1}, 2, {-1, -1}, {{795, 795}, {811, 816}, {818, 818}}, EventPlacing::None),
    Torvy(0x051, EventStart::StoryStep, Level::VellgroveFirst, 1, 11, {-1, -1, -1}, {92, -1, -1}, 1, {93, -1}, {{819, 822}, {824, 825}}, EventPlacing::None),
    Torvy(0x052, EventStart::StoryStep, Level::Orlumbra, 0, 3, {-1, -1, -1}, {-1, -1, -1}, 0, {88, -1}, {}, EventPlacing::Position, kControlOff),
    Torvy(0x053, EventStart::None, kNoLevel, kAnyAct, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {}, EventPlacing::None),
    // Nothing else in the game starts the landing: his Skarnhold scene's
    // first step does, as he comes to the fortress's deck.
    Torvy(0x054, EventStart::StoryStep, Level::SkarnholdOut, 0, 1, {-1, -1, -1}, {85, -1, -1}, 2, {78, -1}, {{826, 832}}, EventPlacing::PositionAndFacing),
    Torvy(0x055, EventStart::LevelExit, Level::Dunmarro, 0, 2, {-1, -1, -1}, {87, -1, -1}, 1, {95, -1}, {{731, 731}}, EventPlacing::None),
    Torvy(0x056, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{674, 678}}, EventPlacing::PositionAndFacing),
    Torvy(0x058, EventStart::StageStart, Level::Jackorra, 1, 1, {-1, -1, -1}, {84, -1, -1}, 5, {-1, -1}, {}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x060, EventStart::StoryStep, Level::VellgroveFirst, 0, 17, {-1, -1, -1}, {93, -1, -1}, 5, {89, -1}, {{833, 843}}, EventPlacing::None),
    Row(Ryn, 0x061, EventStart::StoryStep, Level::VellgroveFirst, 0, 1, {1, -1, -1}, {94, -1, -1}, 5, {37, 35}, {{845, 856}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x062, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {79, -1, -1}, 5, {94, -1}, {{857, 867}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x063, EventStart::StoryStep, Level::VellgroveFirst, 3, 2, {483, 2, -1}, {95, -1, -1}, 2, {35, 89}, {{868, 878}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x064, EventStart::StoryStep, Level::VellgroveFirst, 3, 4, {2, -1, -1}, {95, -1, -1}, 0, {76, 35}, {{879, 883}}, EventPlacing::None),
    Row(Ryn, 0x065, EventStart::StoryStep, Level::SkarnholdIn, 3, 1, {35, -1, -1}, {96, -1, -1}, 0, {27, -1}, {{885, 913}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x066, EventStart::LevelExit, Level::Steamvault, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {{916, 916}}, EventPlacing::None),
    Row(Ryn, 0x067, EventStart::StoryStep, Level::Past, 0, 2, {-1, -1, -1}, {97, -1, -1}, 3, {-1, -1}, {{917, 918}}, EventPlacing::PositionAndFacing),
    Row(Ryn, 0x068, EventStart::StoryStep, Level::Past, 1, 5, {-1, -1, -1}, {97, -1, -1}, 5, {95, -1}, {{919, 921}}, EventPlacing::None),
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
    Row(Brakklod, 0x080, EventStart::StoryStep, Level::Orlumbra, 1, 3, {37, -1, -1}, {99, -1, -1}, 5, {37, -1}, {{1000, 1016}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x082, EventStart::StoryStep, Level::VellgroveFirst, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {76, -1}, {{1017, 1019}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x083, EventStart::LevelExit, Level::Jackorra, 0, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {}, EventPlacing::None),
    Row(Brakklod, 0x084, EventStart::StoryStep, Level::Past, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1020, 1023}}, EventPlacing::None),
    Row(Brakklod, 0x085, EventStart::StoryStep, Level::Past, 0, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {{1024, 1031}}, EventPlacing::None),
    Row(Brakklod, 0x086, EventStart::StoryStep, Level::VellgroveFirst, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1032, 1034}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x087, EventStart::StageStart, Level::Murko2, 0, 2, {-1, -1, -1}, {100, -1, -1}, 0, {40, 37}, {{1035, 1048}}, EventPlacing::None, kControlOff),
    Row(Brakklod, 0x088, EventStart::LevelExit, Level::Murko2, 0, 2, {-1, -1, -1}, {100, -1, -1}, 5, {33, -1}, {{1049, 1060}}, EventPlacing::None),
    Row(Brakklod, 0x089, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {67, -1}, {{1061, 1062}}, EventPlacing::Position),
    Row(Brakklod, 0x08A, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {92, -1}, {{1063, 1070}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x08B, EventStart::StoryStep, Level::Orlumbra, 0, 7, {-1, -1, -1}, {77, -1, -1}, 0, {33, 37}, {{462, 462}, {464, 464}, {1072, 1087}}, EventPlacing::None),
    Row(Brakklod, 0x08C, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {77, -1, -1}, 0, {31, -1}, {{1088, 1098}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x08D, EventStart::LevelExit, Level::Vinecrypt, 1, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {}, EventPlacing::None),
    Row(Brakklod, 0x08E, EventStart::StoryStep, Level::Past, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1109, 1110}}, EventPlacing::None),
    Row(Brakklod, 0x08F, EventStart::StoryStep, Level::Past, 1, 5, {-1, -1, -1}, {97, -1, -1}, 1, {95, -1}, {{1099, 1108}}, EventPlacing::None),
    Row(Brakklod, 0x091, EventStart::StoryStep, Level::Orlumbra, 1, 2, {37, -1, -1}, {101, -1, -1}, 4, {67, 91}, {{1111, 1123}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x092, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {91, -1}, {{1124, 1125}}, EventPlacing::None),
    Row(Brakklod, 0x094, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1126, 1127}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x095, EventStart::LevelExit, Level::Aerolune, 2, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {{1132, 1134}}, EventPlacing::None),
    Row(Brakklod, 0x096, EventStart::StoryStep, Level::Past, 2, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1135, 1136}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x097, EventStart::StoryStep, Level::Past, 2, 1, {-1, -1, -1}, {117, -1, -1}, 2, {-1, -1}, {{1137, 1143}}, EventPlacing::None),
    Row(Brakklod, 0x098, EventStart::StoryStep, Level::SkarnholdOut, 5, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1144, 1145}}, EventPlacing::None),
    Row(Brakklod, 0x099, EventStart::StageStart, Level::Murko6, 1, 0, {-1, -1, -1}, {77, -1, -1}, 0, {31, 37}, {{1146, 1155}}, EventPlacing::PositionAndFacing, kControlOff),
    Row(Brakklod, 0x09A, EventStart::StoryStep, Level::SkarnholdOut, 0, 2, {-1, -1, -1}, {76, -1, -1}, 5, {31, -1}, {{1156, 1158}, {1797, 1797}}, EventPlacing::PositionAndFacing),
    Row(Brakklod, 0x09B, EventStart::StoryStep, Level::Murko6, kAnyAct, 7, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1159, 1160}}, EventPlacing::None),
    Row(Brakklod, 0x09C, EventStart::None, kNoLevel, kAnyAct, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {}, EventPlacing::None),
    Row(Brakklod, 0x09D, EventStart::StoryStep, Level::Orlumbra, 1, 1, {37, -1, -1}, {103, -1, -1}, 3, {67, -1}, {{1161, 1162}}, EventPlacing::None),
    Row(Brakklod, 0x09F, EventStart::StoryStep, Level::Orlumbra, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1163, 1166}}, EventPlacing::None, kControlOff),
    Row(Brakklod, 0x0A0, EventStart::StoryStep, Level::VellgroveFirst, 4, 0, {-1, -1, -1}, {101, -1, -1}, 1, {33, -1}, {{1167, 1170}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0B0, EventStart::StoryStep, Level::Orlumbra, 3, 0, {-1, -1, -1}, {104, -1, -1}, 1, {91, -1}, {{1171, 1176}}, EventPlacing::None),
    Row(Q702, 0x0B1, EventStart::StoryStep, Level::Orlumbra, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {91, -1}, {{1177, 1180}}, EventPlacing::None),
    Row(Q702, 0x0B2, EventStart::StoryStep, Level::Orlumbra, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {91, -1}, {{1181, 1182}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0B3, EventStart::None, Level::Orlumbra, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {91, -1}, {{1183, 1185}}, EventPlacing::None),
    Row(Q702, 0x0B4, EventStart::StoryStep, Level::Orlumbra, 3, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {91, -1}, {{1186, 1192}}, EventPlacing::None),
    Row(Q702, 0x0B5, EventStart::StoryStep, Level::Orlumbra, 3, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {91, -1}, {{1193, 1199}}, EventPlacing::None),
    Row(Q702, 0x0B7, EventStart::StoryStep, Level::SkarnholdIn, 1, 8, {391, 44, -1}, {104, -1, -1}, 3, {41, 91}, {{1200, 1208}}, EventPlacing::None, kDemo),
    Row(Q702, 0x0B8, EventStart::LevelExit, Level::Tidemarl, 0, 3, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {}, EventPlacing::None),
    Row(Q702, 0x0B9, EventStart::StoryStep, Level::Past, 1, 1, {-1, -1, -1}, {106, -1, -1}, 3, {-1, -1}, {{1209, 1212}}, EventPlacing::None),
    Row(Q702, 0x0BA, EventStart::StoryStep, Level::Past, 1, 17, {-1, -1, -1}, {106, -1, -1}, 9, {95, -1}, {{1213, 1222}}, EventPlacing::None),
    Row(Q702, 0x0BB, EventStart::StoryStep, Level::SkarnholdIn, 1, 17, {-1, -1, -1}, {107, -1, -1}, 2, {91, -1}, {{1223, 1238}}, EventPlacing::None),
    Row(Q702, 0x0BC, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {37, -1, -1}, {107, -1, -1}, 2, {91, -1}, {{1239, 1239}}, EventPlacing::None),
    Row(Q702, 0x0BD, EventStart::StoryStep, Level::SkarnholdIn, 1, 2, {-1, -1, -1}, {107, -1, -1}, 2, {40, -1}, {{1240, 1240}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0BE, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {91, -1}, {{1241, 1241}}, EventPlacing::None),
    Row(Q702, 0x0BF, EventStart::StoryStep, Level::SkarnholdIn, 3, 1, {35, -1, -1}, {96, -1, -1}, 0, {27, -1}, {{1242, 1269}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0C0, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1273, 1275}}, EventPlacing::None),
    Row(Q702, 0x0C1, EventStart::StoryStep, Level::SkarnholdOut, 2, 1, {391, 44, 43}, {-1, -1, -1}, 0, {31, -1}, {{1276, 1280}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0C2, EventStart::StoryStep, Level::SkarnholdOut, 2, 4, {44, -1, -1}, {81, -1, -1}, 5, {91, 36}, {{1281, 1300}}, EventPlacing::None),
    Row(Q702, 0x0C3, EventStart::StoryStep, Level::Orlumbra, 0, 7, {-1, -1, -1}, {104, -1, -1}, 5, {91, -1}, {{1301, 1303}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0C5, EventStart::StoryStep, Level::Orlumbra, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {91, -1}, {{1304, 1306}}, EventPlacing::PositionAndFacing),
    Row(Q702, 0x0C7, EventStart::StoryStep, Level::SkarnholdOut, 0, 14, {-1, -1, -1}, {109, -1, -1}, 5, {27, 38}, {}, EventPlacing::None, kControlOff),
    Row(Gub, 0x0D0, EventStart::StoryStep, Level::Orlumbra, 2, 3, {-1, -1, -1}, {110, -1, -1}, 5, {40, 90}, {{1315, 1322}}, EventPlacing::None),
    Row(Gub, 0x0D1, EventStart::StoryStep, Level::VellgroveFirst, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {76, -1}, {{1323, 1325}}, EventPlacing::PositionAndFacing),
    Row(Gub, 0x0D2, EventStart::StoryStep, Level::VellgroveFirst, 0, 1, {-1, -1, -1}, {87, -1, -1}, 1, {76, -1}, {{1326, 1328}}, EventPlacing::PositionAndFacing),
    Row(Gub, 0x0D3, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {88, -1, -1}, 5, {90, -1}, {{1329, 1334}}, EventPlacing::PositionAndFacing),
    Row(Gub, 0x0D4, EventStart::LevelExit, Level::Tidemarl, 2, 1, {-1, -1, -1}, {101, -1, -1}, 0, {-1, -1}, {{1335, 1338}}, EventPlacing::None, kDemo),
    Row(Gub, 0x0D8, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1339, 1343}}, EventPlacing::None),
    Row(Gub, 0x0D9, EventStart::LevelTask, Level::Steamvault, kAnyAct, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {79, -1}, {{1344, 1345}}, EventPlacing::PositionAndFacing),
    Row(Gub, 0x0DA, EventStart::LevelExit, Level::Steamvault, 0, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {95, -1}, {{1346, 1349}}, EventPlacing::None),
    Row(Gub, 0x0DB, EventStart::StoryStep, Level::Past, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1350, 1351}}, EventPlacing::None),
    Row(Gub, 0x0DC, EventStart::StoryStep, Level::Past, 1, 0, {-1, -1, -1}, {97, -1, -1}, 1, {95, -1}, {{1352, 1362}}, EventPlacing::None),
    Row(Gub, 0x0DD, EventStart::StoryStep, Level::SkarnholdIn, 1, 2, {-1, -1, -1}, {81, -1, -1}, 1, {-1, -1}, {{1363, 1366}}, EventPlacing::None),
    Row(Gub, 0x0DE, EventStart::StageStart, Level::Murko6, 0, 4, {-1, -1, -1}, {112, -1, -1}, 4, {40, 37}, {{1367, 1382}}, EventPlacing::None, kControlOff),
    Row(Gub, 0x0DF, EventStart::LevelExit, Level::Murko6, 0, 2, {-1, -1, -1}, {-1, -1, -1}, 0, {90, -1}, {{1383, 1387}}, EventPlacing::None),
    Row(Gub, 0x0E0, EventStart::StoryStep, Level::SkarnholdOut, 0, 2, {-1, -1, -1}, {-1, -1, -1}, 0, {90, -1}, {{1388, 1391}}, EventPlacing::None),
    Row(Gub, 0x0E1, EventStart::None, kNoLevel, kAnyAct, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {}, EventPlacing::None),
    Row(Gub, 0x0E2, EventStart::StoryStep, Level::Orlumbra, 2, 4, {-1, -1, -1}, {-1, -1, -1}, 0, {7, -1}, {}, EventPlacing::None, kControlOff),
    Row(Gub, 0x0E3, EventStart::StoryStep, Level::VellgroveFirst, 3, 2, {1, -1, -1}, {-1, -1, -1}, 0, {76, -1}, {}, EventPlacing::None),
    Row(Final, 0x0F0, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {113, -1, -1}, 2, {40, -1}, {}, EventPlacing::None),
    Row(Final, 0x0F2, EventStart::StoryStep, Level::Orlumbra, 2, 2, {-1, -1, -1}, {113, -1, -1}, 3, {33, -1}, {{1392, 1395}}, EventPlacing::None),
    Row(Final, 0x0F3, EventStart::StoryStep, Level::Orlumbra, 1, 2, {37, -1, -1}, {113, -1, -1}, 5, {92, -1}, {{1396, 1405}}, EventPlacing::None),
    Row(Final, 0x0F4, EventStart::StoryStep, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {67, -1}, {{1406, 1414}}, EventPlacing::None),
    Row(Final, 0x0F5, EventStart::StoryStep, Level::Orlumbra, 1, 3, {-1, -1, -1}, {77, -1, -1}, 2, {40, -1}, {{464, 464}, {1415, 1427}}, EventPlacing::None),
    Row(Final, 0x0F6, EventStart::StoryStep, Level::Past, 2, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1428, 1429}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0F7, EventStart::StoryStep, Level::Past, 2, 18, {-1, -1, -1}, {116, -1, -1}, 5, {95, 40}, {{1430, 1437}, {1440, 1444}}, EventPlacing::None),
    Row(Final, 0x0F8, EventStart::StoryStep, Level::Past, 2, 1, {-1, -1, -1}, {117, -1, -1}, 3, {95, -1}, {{1445, 1450}}, EventPlacing::None),
    Row(Final, 0x0F9, EventStart::StoryStep, Level::Orlumbra, 1, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1451, 1458}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0FA, EventStart::StoryStep, Level::Orlumbra, 2, 1, {-1, -1, -1}, {118, -1, -1}, 3, {-1, -1}, {{1459, 1463}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0FB, EventStart::StoryStep, Level::Past, 2, 0, {-1, -1, -1}, {117, -1, -1}, 5, {95, -1}, {{1464, 1469}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0FD, EventStart::StageStart, Level::PerfectMurko, 0, 12, {-1, -1, -1}, {119, -1, -1}, 5, {95, 31}, {{1470, 1490}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0FE, EventStart::LevelExit, Level::PerfectMurko, 0, 22, {-1, -1, -1}, {120, -1, -1}, 1, {36, 39}, {{1505, 1512}}, EventPlacing::PositionAndFacing),
    Row(Final, 0x0FF, EventStart::StageStart, Level::PerfectMurko, 0, 15, {-1, -1, -1}, {121, -1, -1}, 4, {86, -1}, {{1491, 1504}}, EventPlacing::None),
    Row(Short, 0x100, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1513, 1515}}, EventPlacing::None),
    Row(Short, 0x101, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {34, -1}, {{1516, 1518}}, EventPlacing::None),
    Row(Short, 0x102, EventStart::StoryStep, Level::SkarnholdOut, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1519, 1526}}, EventPlacing::None),
    Row(Short, 0x103, EventStart::StoryStep, Level::SkarnholdOut, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1527, 1527}}, EventPlacing::None),
    Row(Short, 0x104, EventStart::StoryStep, Level::SkarnholdIn, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1528, 1529}}, EventPlacing::None),
    Row(Short, 0x106, EventStart::StoryStep, Level::SkarnholdOut, 2, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1531, 1532}}, EventPlacing::None),
    Row(Short, 0x107, EventStart::StoryStep, Level::SkarnholdOut, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1703, 1703}}, EventPlacing::None),
    Row(Short, 0x110, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1533, 1535}}, EventPlacing::None),
    Row(Short, 0x111, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {34, -1}, {{1536, 1538}}, EventPlacing::None),
    Row(Short, 0x112, EventStart::StoryStep, Level::SkarnholdOut, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1539, 1546}}, EventPlacing::None),
    Row(Short, 0x113, EventStart::StoryStep, Level::SkarnholdOut, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1547, 1547}}, EventPlacing::None),
    Row(Short, 0x114, EventStart::StoryStep, Level::SkarnholdIn, 1, 1, {-1, -1, -1}, {-1, -1, -1}, 0, {-1, -1}, {{1548, 1549}}, EventPlacing::Position),
    Row(Short, 0x120, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1128, 1128}}, EventPlacing::None),
    Row(Short, 0x121, EventStart::StoryStep, Level::SkarnholdOut, 2, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1129, 1129}}, EventPlacing::None),
    Row(Short, 0x122, EventStart::StoryStep, Level::SkarnholdOut, 5, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1130, 1131}}, EventPlacing::None),
    Row(Short, 0x130, EventStart::StoryStep, Level::SkarnholdIn, 2, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1708, 1709}}, EventPlacing::None),
    Row(Short, 0x131, EventStart::StoryStep, Level::SkarnholdIn, kAnyAct, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1710, 1710}}, EventPlacing::None),
    Row(Short, 0x140, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1270, 1272}}, EventPlacing::None),
    Row(Short, 0x141, EventStart::StoryStep, Level::SkarnholdOut, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {32, -1}, {{1307, 1310}}, EventPlacing::None),
    Row(Short, 0x142, EventStart::StoryStep, Level::SkarnholdOut, 0, 2, {-1, -1, -1}, {109, -1, -1}, 5, {9, -1}, {{1311, 1314}}, EventPlacing::PositionAndFacing),
    Row(Short, 0x150, EventStart::StoryStep, Level::SkarnholdIn, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {31, -1}, {{1703, 1703}}, EventPlacing::None),
    Row(Short, 0x165, EventStart::Item, Level::VellgroveFirst, 5, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1867, 1867}}, EventPlacing::None),
    Row(Short, 0x166, EventStart::Item, Level::VellgroveFirst, 5, 2, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1865, 1865}}, EventPlacing::None),
    Row(Short, 0x167, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1623, 1623}}, EventPlacing::None),
    Row(Short, 0x168, EventStart::Item, Level::VellgroveFirst, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1866, 1866}}, EventPlacing::None),
    Row(Short, 0x169, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1624, 1624}}, EventPlacing::None),
    Row(Short, 0x16A, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1929, 1932}}, EventPlacing::None),
    Row(Short, 0x16B, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {78, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1625, 1625}}, EventPlacing::None),
    Row(Short, 0x16C, EventStart::Item, Level::SkarnholdIn, 4, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1556, 1556}}, EventPlacing::None),
    Row(Short, 0x16D, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1627, 1627}}, EventPlacing::None),
    Row(Short, 0x16E, EventStart::Item, Level::SkarnholdIn, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1555, 1555}}, EventPlacing::None),
    Row(Short, 0x16F, EventStart::Item, Level::SkarnholdIn, 3, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1554, 1554}}, EventPlacing::None),
    Row(Short, 0x170, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1629, 1629}}, EventPlacing::None),
    Row(Short, 0x171, EventStart::Item, Level::Orlumbra, 0, 1, {-1, -1, -1}, {-1, -1, -1}, 1, {-1, -1}, {{1718, 1718}, {1628, 1628}}, EventPlacing::None),
    Row(Short, 0x176, EventStart::StoryStep, Level::VellgroveFirst, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::None),
    Row(Short, 0x177, EventStart::StoryStep, Level::VellgroveFirst, 1, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::None),
    Row(Short, 0x178, EventStart::StoryStep, Level::VellgroveFirst, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::PositionAndFacing),
    Row(Short, 0x179, EventStart::StoryStep, Level::VellgroveFirst, 3, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::PositionAndFacing),
    Row(Short, 0x17A, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::None),
    Row(Short, 0x17B, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::None),
    Row(Short, 0x17C, EventStart::StoryStep, Level::Orlumbra, 0, 0, {-1, -1, -1}, {-1, -1, -1}, 0, {56, -1}, {}, EventPlacing::None),
    Row(Final, 0x160, EventStart::StoryStep, Level::Past, 2, 16, {-1, -1, -1}, {116, -1, -1}, 5, {40, -1}, {{1438, 1439}}, EventPlacing::None),
};

// Compares each row with the one before it and fails when two neighbours of the same story do not
// rise in number. Rising strictly from row to row means no number can come twice within an
// unbroken block of one story. Where the story changes, nothing is compared, so each block may
// start at any number: Torvy's 0x030 may follow Zibex's 0x180, and Final's 0x160 may follow
// Short's 0x17C. Rows in separate blocks are not compared with one another.
constexpr bool InEventOrderOnce(std::span<const EventIndexRow> rows) {
    // Starts at 1 because each pass looks back at row i - 1; from 0 that unsigned index would wrap
    // round to a huge value. With no rows or one row the loop does not run and the table counts as
    // ordered.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The test is <= and not <, so that a repeated number fails as well as a falling one. For
        // 0x003 followed by 0x006 in one story, 6 <= 3 is false and the loop goes on; a second
        // 0x003 would give 3 <= 3 and end it. The story is compared first, which keeps the numbers
        // of two different stories from being measured against each other. Gaps are allowed, since
        // only the direction matters.
        if (rows[i].story == rows[i - 1].story && EventNumber(rows[i].event) <= EventNumber(rows[i - 1].event))
            return false;
    }
    // Reached when no pair of neighbours broke the order, which includes the case where there was
    // no pair to compare.
    return true;
}
// Runs the check while compiling, so a row put in the wrong place stops the build and costs
// nothing when the game runs. This is also why InEventOrderOnce, and EventNumber which it calls,
// must be usable in constant expressions. The check gives only true or false, so the message names
// both causes and not the row. To find it, look for the row whose number is not above that of the
// row before it in its story's block.
static_assert(InEventOrderOnce(kRows), "an event has two rows, or a story's rows are out of order");

} // namespace

// Other files see the rows through this view, since kRows itself is private to this one. The span
// owns nothing; it holds a pointer and a length, and stays valid because kRows lasts as long as
// the program. Its elements are const, so the table cannot be changed through it. With constinit
// the view is set before any code runs, so start-up code in other files may read it whatever order
// they are initialised in. A const at namespace scope is local to its file unless declared extern
// beforehand, so that declaration must stay visible here.
constinit const std::span<const EventIndexRow> EventIndex = kRows;

// Looks an event up by going through the table from the start, and gives back a copy of its row,
// or an empty optional when no row has that event. The numbers have gaps, for example 0x004 and
// 0x005, so callers must be ready for the empty result even for a number that lies between two
// known ones. The work grows with the size of the table, so a caller that needs a row again and
// again does better to keep the copy.
std::optional<EventIndexRow> FindEventRow(EventId event) {
    // Every row has to be open to the search because the table as a whole is not sorted by number:
    // 0x180 comes before 0x030, and 0x160 is last. A binary search would miss rows unless the
    // table were first put in one order across all stories and the check above changed to match.
    // The story plays no part in the comparison, so an event number should belong to one row in
    // the whole table; if two rows had it, the earlier one would be returned.
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [event](const EventIndexRow& r) { return r.event == event; });
    // When nothing matches, find_if returns the position just past the last row. It points at no
    // row, so this test has to come before the pointer is read below.
    if (row == std::end(kRows)) return std::nullopt;
    // Copies the row into the optional. The caller may change or keep its copy without touching
    // the table, and does not hold a pointer into it.
    return *row;
}

// Lets callers that have a plain number use the same search. The cast gives an argument of type
// EventId, so the call picks the overload above and does not come back to this one. The number is
// not checked before the cast; whether it names an event is decided by the search alone. So 0x054
// gives Torvy's row with voices 826 to 832, and 0x004 gives an empty optional.
std::optional<EventIndexRow> FindEventRow(int32_t number) { return FindEventRow(static_cast<EventId>(number)); }
