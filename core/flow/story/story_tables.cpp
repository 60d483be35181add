// The story tables: the scenes of each playable character's story and of the
// final story, each with the field it takes place in and its step script.
#include <cstddef>

#include "core/ids.h"
#include "fields/orlumbra/story_scenes.h"
#include "fields/past/story_steps.h"
#include "fields/skarnhold/story_scenes.h"
#include "fields/vellgrove/story_scenes.h"

namespace {

using namespace Level;

// Builds one table row with the spare byte zero and the caption empty. Only the address of the
// step table is stored, so that table has to outlive the row.
constexpr SequenceRecord Scene(const StoryStepTable* steps, uint8_t level, uint8_t act, uint8_t entrance) {
    return SequenceRecord {steps, level, act, entrance, 0, {}};
}

// Row order carries meaning: the sceneIndex kept in a save counts finished scenes, so inserting or
// moving a row shifts what an existing index stands for.
constexpr SequenceRecord kZibexStory[] = {
    Scene(&Zibex0Steps, VellgroveFirst, 3, 0), Scene(&Zibex1Steps, VellgroveFirst, 4, 1), Scene(&Zibex2Steps, Orlumbra, 0, 0),
    Scene(&Zibex3Steps, VellgroveFirst, 3, 0), Scene(&Zibex4Steps, VellgroveFirst, 1, 0), Scene(&Zibex5Steps, Orlumbra, 0, 0),
    Scene(&Zibex6Steps, VellgroveFirst, 4, 0), Scene(&Zibex7Steps, VellgroveFirst, 5, 0), Scene(&Zibex8Steps, VellgroveFirst, 3, 0),
    Scene(&Zibex9Steps, Orlumbra, 0, 0), Scene(&Zibex10Steps, SkarnholdOut, 0, 0), Scene(&Zibex11Steps, SkarnholdIn, 1, 0),
    Scene(&Zibex12Steps, Orlumbra, 2, 0), Scene(&Zibex13Steps, Past, 2, 1), Scene(&Zibex14Steps, Orlumbra, 2, 0),
    Scene(&Zibex15Steps, Orlumbra, 0, 0),
};
constexpr SequenceRecord kTorvyStory[] = {
    Scene(&Torvy0Steps, VellgroveFirst, 3, 0), Scene(&Torvy1Steps, Orlumbra, 0, 0), Scene(&Torvy2Steps, VellgroveFirst, 1, 0),
    Scene(&Torvy3Steps, VellgroveFirst, 1, 0), Scene(&Torvy4Steps, Orlumbra, 0, 0), Scene(&Torvy5Steps, Orlumbra, 2, 0),
    Scene(&Torvy6Steps, Past, 0, 0), Scene(&Torvy7Steps, Orlumbra, 0, 0), Scene(&Torvy8Steps, SkarnholdOut, 0, 0),
    Scene(&Torvy9Steps, SkarnholdIn, 1, 0), Scene(&Torvy10Steps, VellgroveFirst, 3, 0), Scene(&Torvy11Steps, Orlumbra, 0, 0),
};
constexpr SequenceRecord kBrakklodStory[] = {
    Scene(&Brakklod0Steps, Orlumbra, 1, 0), Scene(&Brakklod1Steps, VellgroveFirst, 3, 0), Scene(&Brakklod2Steps, Past, 0, 1),
    Scene(&Brakklod3Steps, VellgroveFirst, 1, 0), Scene(&Brakklod4Steps, Orlumbra, 0, 0), Scene(&Brakklod5Steps, Past, 1, 0),
    Scene(&Brakklod6Steps, Orlumbra, 1, 0), Scene(&Brakklod7Steps, SkarnholdOut, 0, 5), Scene(&Brakklod8Steps, Past, 2, 0),
    Scene(&Brakklod9Steps, SkarnholdOut, 5, 1), Scene(&Brakklod10Steps, Orlumbra, 1, 0), Scene(&Brakklod11Steps, Orlumbra, 1, 0),
};
constexpr SequenceRecord kRynStory[] = {
    Scene(&Ryn0Steps, VellgroveFirst, 0, 0), Scene(&Ryn1Steps, VellgroveFirst, 0, 0), Scene(&Ryn2Steps, SkarnholdIn, 3, 0),
    Scene(&Ryn3Steps, Past, 0, 0), Scene(&Ryn4Steps, SkarnholdOut, 5, 0), Scene(&Ryn5Steps, VellgroveFirst, 3, 0),
    Scene(&Ryn6Steps, Orlumbra, 0, 0), Scene(&Ryn7Steps, Orlumbra, 3, 0), Scene(&Ryn8Steps, SkarnholdOut, 0, 0),
};
constexpr SequenceRecord kQ702Story[] = {
    Scene(&Q702Scene0Steps, Orlumbra, 3, 0), Scene(&Q702Scene1Steps, SkarnholdIn, 1, 0), Scene(&Q702Scene2Steps, VellgroveFirst, 3, 0),
    Scene(&Q702Scene3Steps, Past, 1, 0), Scene(&Q702Scene4Steps, SkarnholdIn, 1, 0), Scene(&Q702Scene5Steps, Orlumbra, 0, 0),
    Scene(&Q702Scene6Steps, Orlumbra, 0, 0), Scene(&Q702Scene7Steps, Orlumbra, 1, 0), Scene(&Q702Scene8Steps, SkarnholdOut, 0, 0),
};
constexpr SequenceRecord kGubStory[] = {
    Scene(&Gub0Steps, Orlumbra, 2, 0), Scene(&Gub1Steps, VellgroveFirst, 3, 0), Scene(&Gub2Steps, Orlumbra, 0, 0),
    Scene(&Gub3Steps, VellgroveFirst, 1, 0), Scene(&Gub4Steps, SkarnholdIn, 1, 0), Scene(&Gub5Steps, Past, 1, 0),
    Scene(&Gub6Steps, SkarnholdIn, 1, 0), Scene(&Gub7Steps, Orlumbra, 2, 0),
};
// This table is not part of kStories; StoryOf hands it out only while the final-story switch is
// set.
constexpr SequenceRecord kFinalStory[] = {
    Scene(&Final0Steps, Orlumbra, 2, 0), Scene(&Final1Steps, Orlumbra, 2, 0), Scene(&Final2Steps, Past, 2, 0),
    Scene(&Final3Steps, Orlumbra, 1, 0),
};

// An entry left as {} holds a null scene pointer and length 0, and the getters pass both on
// unchanged.
struct StoryTableEntry {
    const SequenceRecord* scenes;
    int32_t length;
};

// Takes the array by reference so that N is deduced from it and the length cannot drift from the
// rows. kZibexStory has 16 rows and gives length 16; kFinalStory gives 4.
template <std::size_t N>
constexpr StoryTableEntry Story(const SequenceRecord (&scenes)[N]) {
    return {scenes, static_cast<int32_t>(N)};
}

// By character number; 1 and 4 have no story of their own.
constexpr StoryTableEntry kStories[kStoryStateCount] = {
    Story(kZibexStory), {}, Story(kTorvyStory), Story(kBrakklodStory),
    {}, Story(kRynStory), Story(kQ702Story), Story(kGubStory),
};

// The switch is tested before the character number, so while it is set even an out-of-range number
// gets the final story. With it clear, 0 to 7 pick an entry and other numbers give null.
const StoryTableEntry* StoryOf(int32_t character) {
    if (FinalStorySwitch) {
        // Static storage keeps the entry alive after the return, since the caller receives its
        // address.
        static constexpr StoryTableEntry kFinal = Story(kFinalStory);
        return &kFinal;
    }
    // The range test comes first, so a negative number never reaches the array. Character 4 passes
    // it and yields an empty entry, not a null one.
    return character >= 0 && character < kStoryStateCount ? &kStories[character] : nullptr;
}

} // namespace

// Null has two sources, a number out of range and a character whose entry is empty, so callers
// must test the result before reading a scene.
const SequenceRecord* GetStoryTable(int32_t character) {
    const StoryTableEntry* e = StoryOf(character);
    return e ? e->scenes : nullptr;
}

// Gives 0 in the same cases where GetStoryTable gives null, so a loop bounded by this length does
// not touch the missing table.
int32_t GetStoryLength(int32_t character) {
    const StoryTableEntry* e = StoryOf(character);
    return e ? e->length : 0;
}
