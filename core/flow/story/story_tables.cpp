// The story tables: the scenes of each playable character's story and of the
// final story, each with the field it takes place in and its step script.
#include <cstddef>

#include "core/flow/story/field_scene_steps.h"
#include "fields/past/story_steps.h"
#include "fields/skarnhold/story_scenes.h"

namespace {

constexpr SequenceRecord Scene(const StoryStepTable* steps, uint8_t level, uint8_t act, uint8_t entrance) {
    return SequenceRecord {steps, level, act, entrance, 0, {}};
}

constexpr SequenceRecord kZibexStory[] = {
    Scene(&Zibex0Steps, 26, 3, 0), Scene(&Zibex1Steps, 26, 4, 1), Scene(&Zibex2Steps, 33, 0, 0),
    Scene(&Zibex3Steps, 26, 3, 0), Scene(&Zibex4Steps, 26, 1, 0), Scene(&Zibex5Steps, 33, 0, 0),
    Scene(&Zibex6Steps, 26, 4, 0), Scene(&Zibex7Steps, 26, 5, 0), Scene(&Zibex8Steps, 26, 3, 0),
    Scene(&Zibex9Steps, 33, 0, 0), Scene(&Zibex10Steps, 29, 0, 0), Scene(&Zibex11Steps, 32, 1, 0),
    Scene(&Zibex12Steps, 33, 2, 0), Scene(&Zibex13Steps, 34, 2, 1), Scene(&Zibex14Steps, 33, 2, 0),
    Scene(&Zibex15Steps, 33, 0, 0),
};
constexpr SequenceRecord kTorvyStory[] = {
    Scene(&Torvy0Steps, 26, 3, 0), Scene(&Torvy1Steps, 33, 0, 0), Scene(&Torvy2Steps, 26, 1, 0),
    Scene(&Torvy3Steps, 26, 1, 0), Scene(&Torvy4Steps, 33, 0, 0), Scene(&Torvy5Steps, 33, 2, 0),
    Scene(&Torvy6Steps, 34, 0, 0), Scene(&Torvy7Steps, 33, 0, 0), Scene(&Torvy8Steps, 29, 0, 0),
    Scene(&Torvy9Steps, 32, 1, 0), Scene(&Torvy10Steps, 26, 3, 0), Scene(&Torvy11Steps, 33, 0, 0),
};
constexpr SequenceRecord kBrakklodStory[] = {
    Scene(&Brakklod0Steps, 33, 1, 0), Scene(&Brakklod1Steps, 26, 3, 0), Scene(&Brakklod2Steps, 34, 0, 1),
    Scene(&Brakklod3Steps, 26, 1, 0), Scene(&Brakklod4Steps, 33, 0, 0), Scene(&Brakklod5Steps, 34, 1, 0),
    Scene(&Brakklod6Steps, 33, 1, 0), Scene(&Brakklod7Steps, 29, 0, 5), Scene(&Brakklod8Steps, 34, 2, 0),
    Scene(&Brakklod9Steps, 29, 5, 1), Scene(&Brakklod10Steps, 33, 1, 0), Scene(&Brakklod11Steps, 33, 1, 0),
};
constexpr SequenceRecord kRynStory[] = {
    Scene(&Ryn0Steps, 26, 0, 0), Scene(&Ryn1Steps, 26, 0, 0), Scene(&Ryn2Steps, 32, 3, 0),
    Scene(&Ryn3Steps, 34, 0, 0), Scene(&Ryn4Steps, 29, 5, 0), Scene(&Ryn5Steps, 26, 3, 0),
    Scene(&Ryn6Steps, 33, 0, 0), Scene(&Ryn7Steps, 33, 3, 0), Scene(&Ryn8Steps, 29, 0, 0),
};
constexpr SequenceRecord kQ702Story[] = {
    Scene(&Q702Scene0Steps, 33, 3, 0), Scene(&Q702Scene1Steps, 32, 1, 0), Scene(&Q702Scene2Steps, 26, 3, 0),
    Scene(&Q702Scene3Steps, 34, 1, 0), Scene(&Q702Scene4Steps, 32, 1, 0), Scene(&Q702Scene5Steps, 33, 0, 0),
    Scene(&Q702Scene6Steps, 33, 0, 0), Scene(&Q702Scene7Steps, 33, 1, 0), Scene(&Q702Scene8Steps, 29, 0, 0),
};
constexpr SequenceRecord kGubStory[] = {
    Scene(&Gub0Steps, 33, 2, 0), Scene(&Gub1Steps, 26, 3, 0), Scene(&Gub2Steps, 33, 0, 0),
    Scene(&Gub3Steps, 26, 1, 0), Scene(&Gub4Steps, 32, 1, 0), Scene(&Gub5Steps, 34, 1, 0),
    Scene(&Gub6Steps, 32, 1, 0), Scene(&Gub7Steps, 33, 2, 0),
};
constexpr SequenceRecord kFinalStory[] = {
    Scene(&Final0Steps, 33, 2, 0), Scene(&Final1Steps, 33, 2, 0), Scene(&Final2Steps, 34, 2, 0),
    Scene(&Final3Steps, 33, 1, 0),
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
