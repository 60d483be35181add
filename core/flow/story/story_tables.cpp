// The story tables: the scenes of each playable character's story and of the
// final story, each with the field it takes place in.
#include <cstddef>

#include "fields/skarnhold/story_scenes.h"
#include "core/task.h"

const SequenceStepTable FieldSceneSteps = {NullFunction, nullptr};

namespace {

// The Vellgrove, Orlumbra and past fields' scenes have no scripts yet: their
// steps run the empty table.
constexpr const SequenceStepTable* F = &FieldSceneSteps;

constexpr SequenceRecord Scene(const SequenceStepTable* steps, uint8_t level, uint8_t act, uint8_t entrance) {
    return SequenceRecord {steps, level, act, entrance, 0, {}};
}

constexpr SequenceRecord kZibexStory[] = {
    Scene(F, 26, 3, 0), Scene(F, 26, 4, 1), Scene(F, 33, 0, 0), Scene(F, 26, 3, 0),
    Scene(F, 26, 1, 0), Scene(F, 33, 0, 0), Scene(F, 26, 4, 0), Scene(F, 26, 5, 0),
    Scene(F, 26, 3, 0), Scene(F, 33, 0, 0), Scene(&Zibex10Steps, 29, 0, 0), Scene(&Zibex11Steps, 32, 1, 0),
    Scene(F, 33, 2, 0), Scene(F, 34, 2, 1), Scene(F, 33, 2, 0), Scene(F, 33, 0, 0),
};
constexpr SequenceRecord kTorvyStory[] = {
    Scene(F, 26, 3, 0), Scene(F, 33, 0, 0), Scene(F, 26, 1, 0), Scene(F, 26, 1, 0),
    Scene(F, 33, 0, 0), Scene(F, 33, 2, 0), Scene(F, 34, 0, 0), Scene(F, 33, 0, 0),
    Scene(&Torvy8Steps, 29, 0, 0), Scene(&Torvy9Steps, 32, 1, 0), Scene(F, 26, 3, 0), Scene(F, 33, 0, 0),
};
constexpr SequenceRecord kBrakklodStory[] = {
    Scene(F, 33, 1, 0), Scene(F, 26, 3, 0), Scene(F, 34, 0, 1), Scene(F, 26, 1, 0),
    Scene(F, 33, 0, 0), Scene(F, 34, 1, 0), Scene(F, 33, 1, 0), Scene(&Brakklod7Steps, 29, 0, 5),
    Scene(F, 34, 2, 0), Scene(&Brakklod9Steps, 29, 5, 1), Scene(F, 33, 1, 0), Scene(F, 33, 1, 0),
};
constexpr SequenceRecord kRynStory[] = {
    Scene(F, 26, 0, 0), Scene(F, 26, 0, 0), Scene(&Ryn2Steps, 32, 3, 0),
    Scene(F, 34, 0, 0), Scene(&Ryn4Steps, 29, 5, 0), Scene(F, 26, 3, 0),
    Scene(F, 33, 0, 0), Scene(F, 33, 3, 0), Scene(&Ryn8Steps, 29, 0, 0),
};
constexpr SequenceRecord kQ702Story[] = {
    Scene(F, 33, 3, 0), Scene(&Q702Scene1Steps, 32, 1, 0), Scene(F, 26, 3, 0),
    Scene(F, 34, 1, 0), Scene(&Q702Scene4Steps, 32, 1, 0), Scene(F, 33, 0, 0),
    Scene(F, 33, 0, 0), Scene(F, 33, 1, 0), Scene(&Q702Scene8Steps, 29, 0, 0),
};
constexpr SequenceRecord kGubStory[] = {
    Scene(F, 33, 2, 0), Scene(F, 26, 3, 0), Scene(F, 33, 0, 0), Scene(F, 26, 1, 0),
    Scene(&Gub4Steps, 32, 1, 0), Scene(F, 34, 1, 0), Scene(&Gub6Steps, 32, 1, 0), Scene(F, 33, 2, 0),
};
constexpr SequenceRecord kFinalStory[] = {
    Scene(F, 33, 2, 0), Scene(F, 33, 2, 0), Scene(F, 34, 2, 0), Scene(F, 33, 1, 0),
};

struct StoryTableEntry {
    const SequenceRecord* scenes;
    int32_t length;
};

template <std::size_t N>
constexpr StoryTableEntry Story(const SequenceRecord (&scenes)[N]) {
    return {scenes, static_cast<int32_t>(N)};
}

// By character number; 1 and 4 have no story of their own.
constexpr StoryTableEntry kStories[kStoryStateCount] = {
    Story(kZibexStory), {}, Story(kTorvyStory), Story(kBrakklodStory),
    {}, Story(kRynStory), Story(kQ702Story), Story(kGubStory),
};

const StoryTableEntry* StoryOf(int32_t character) {
    if (FinalStorySwitch) {
        static constexpr StoryTableEntry kFinal = Story(kFinalStory);
        return &kFinal;
    }
    return character >= 0 && character < kStoryStateCount ? &kStories[character] : nullptr;
}

} // namespace

const SequenceRecord* GetStoryTable(int32_t character) {
    const StoryTableEntry* e = StoryOf(character);
    return e ? e->scenes : nullptr;
}

int32_t GetStoryLength(int32_t character) {
    const StoryTableEntry* e = StoryOf(character);
    return e ? e->length : 0;
}
