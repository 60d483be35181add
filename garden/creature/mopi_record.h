#pragma once
// A creature's whole lasting state: its record, the first 1312 bytes of its
// slot in the garden file (a creature placed in a garden works on its slot
// in the save image; one made for another scene on a copy). The offsets are
// the file's; the bytes between named fields are kept as they stand. The
// appearance bytes that travel in the compact record are the ball kind
// (211), the head costume (213), the body costume (214) and the medal (215).
#include <cstddef>
#include <cstdint>
#include <string>

// The creature's gene: for each inheritable quality a pair of alleles, one
// from each parent (allele 0, then allele 1).
constexpr int kGeneStats = 8, kGeneBodyValues = 3, kGeneTraits = 13, kGenePreferences = 3;
struct MopiGene {
    uint8_t expressed;      // 1 once expressed into its record
    uint8_t creationCode;   // 0 none, 1-68: sets the appearance items when expressed
    uint8_t reserved[90];
    uint8_t stats[kGeneStats][2];       // grades 0-5 (E..S), in stat order
    uint8_t life[2];                    // 0-9: the larger sets the life maximum
    int8_t body[kGeneBodyValues][2];    // body values 1-3
    int8_t traits[kGeneTraits][2];      // 0-4: trait value (allele - 2) x 40
    uint8_t preferences[kGenePreferences][2];  // 0-5
    uint8_t colour[2];   // 0 none, 1-13
    uint8_t shine[2];    // 0 or 1
    uint8_t texture[2];  // 0 none, 1-15
    uint8_t tone[2];     // 0 or 1
    uint8_t reserved2[8];
};
static_assert(sizeof(MopiGene) == 164);
static_assert(offsetof(MopiGene, stats) == 92 && offsetof(MopiGene, life) == 108 && offsetof(MopiGene, body) == 110 &&
              offsetof(MopiGene, traits) == 116 && offsetof(MopiGene, preferences) == 142 &&
              offsetof(MopiGene, colour) == 148 && offsetof(MopiGene, shine) == 150 &&
              offsetof(MopiGene, texture) == 152 && offsetof(MopiGene, tone) == 154 &&
              offsetof(MopiGene, reserved2) == 156);

// Emotion indexes: 0-7 emotions (u8 0-200), 8-18 needs (u16 0-10000), 19-31
// personality traits (i8 -100..100).
enum MopiEmotion : int32_t {
    kEmotionPleasure = 0, kEmotionAnger, kEmotionSorrow, kEmotionFear, kEmotionSurprise, kEmotionPain,
    kEmotionRelax, kEmotionTotal,
    kNeedSleepy = 8, kNeedSleepDepth, kNeedHunger, kNeedBreed, kNeedTedious, kNeedLonely, kNeedTire, kNeedStress,
    kNeedNourish, kNeedCondition, kNeedThirsty,
    kTraitCuriosity = 19, kTraitKindness, kTraitAggressive, kTraitSleepyHead, kTraitSolitude, kTraitVitality,
    kTraitGlutton, kTraitRegain, kTraitSkillful, kTraitCharm, kTraitChatty, kTraitCalm, kTraitFickle,
};
constexpr int kMopiEmotions = 8, kMopiNeeds = 11, kMopiTraits = 13;

struct MopiEmotionBlock {
    uint16_t unused;
    uint16_t emotionFadeTimer;
    uint16_t conditionFadeTimer;
    uint16_t needUpdateTimer;
    uint8_t emotions[kMopiEmotions];
    uint16_t needs[kMopiNeeds];   // index - kNeedSleepy
    int8_t traits[kMopiTraits];   // index - kTraitCuriosity
    uint8_t preferences[3];
    int8_t conditions[6];
};
static_assert(sizeof(MopiEmotionBlock) == 60);
static_assert(offsetof(MopiEmotionBlock, needs) == 16 && offsetof(MopiEmotionBlock, traits) == 38 &&
              offsetof(MopiEmotionBlock, preferences) == 51 && offsetof(MopiEmotionBlock, conditions) == 54);

// The knowledge block's copy of one character record's affection pair,
// which the creature takes back into the record when it is made.
struct MopiAffectionMirror {
    int8_t affection;     // -100..100
    uint8_t relation;     // 0-200
    uint8_t unnamed2[10];
};
static_assert(sizeof(MopiAffectionMirror) == 12);
constexpr int kMopiMirroredCharacters = 3;

// Skills and memories.
struct MopiKnowledge {
    uint8_t art;          // bits ART 1..5
    uint8_t dances;
    uint8_t songs;
    uint8_t instruments;
    uint16_t toys;        // bits 0-11
    uint8_t unnamed6[6];
    MopiAffectionMirror mirrors[kMopiMirroredCharacters];  // character records 0-2, record bytes 364, 376, 388
    uint8_t rest[680];
};
static_assert(sizeof(MopiKnowledge) == 728);
static_assert(offsetof(MopiKnowledge, mirrors) == 364 - 352 && offsetof(MopiKnowledge, rest) == 400 - 352);

// One per garden character index (Torvy 1, Brakklod 2, Ryn 3, Q-702 4, Gub 5, others 0).
struct MopiCharacterRecord {
    int8_t affection;     // -100..100
    uint8_t relation;     // 0-200
    uint16_t relationWords[2];
};
static_assert(sizeof(MopiCharacterRecord) == 6);

constexpr int kMopiStats = 8, kMopiBodyValues = 7, kMopiBodyParts = 8, kMopiCharacters = 6;
constexpr uint8_t kNoPart = 255;

// A race time as the record keeps it.
struct MopiRaceTime {
    uint8_t minutes;
    uint8_t seconds;
    uint8_t frames;
};
static_assert(sizeof(MopiRaceTime) == 3);
constexpr int kRaceCourseCount = 5;

struct MopiRecord {
    uint8_t validity;          // 255: never becomes a creature
    uint8_t head[17];
    uint8_t name[8];           // seven name-font codes (95 blank) and a byte that travels with them
    uint8_t linkTexture;       // 1-11: a received creature's texture kind
    uint8_t unnamed27[5];
    uint8_t statProgress[kMopiStats];  // 0-99
    uint8_t statGrade[kMopiStats];     // 0-5
    uint8_t statLevel[kMopiStats];     // at most 99
    uint16_t statPoints[kMopiStats];
    uint8_t unnamed72[56];
    uint8_t type;              // 0 free, 1 egg, 2 child, 5-22 adults
    uint8_t garden;            // home garden stage 4-6
    int16_t affection;         // -100..100
    int8_t away;               // -1 while the creature lives in its garden
    uint8_t unnamed133;
    uint16_t age;
    uint16_t adultAge;
    uint16_t life;
    uint16_t lifeMax;
    uint16_t succeed;
    uint8_t gardenIdentity[8];  // the save image's first 8 bytes at creation
    uint32_t creationClock;
    uint32_t zero156;
    uint32_t serial;
    uint32_t ageFrames;
    float bodyValues[kMopiBodyValues];  // 1 run-power, 2 swim-fly, 3 alignment, 4, 5, 6, 7 growth
    uint8_t unnamed196[13];
    uint8_t defaultEye;
    uint8_t defaultMouth;
    uint8_t ballKind;          // 0 the type's ball, 1 the glowing one, 2 and up none
    uint8_t unnamed212;
    uint8_t wornHat;           // the head costume: 1-15 hats, 16-84 egg shells
    uint8_t bodyCostume;       // nonzero: the type's costume over the body
    uint8_t medal;             // won in the race: drawn on the chest
    uint8_t colour;
    uint8_t shine;
    uint8_t textureKind;
    uint8_t tone;
    uint8_t creationCode;
    uint8_t displayMode;       // 0 and 4 the body, 1 and 2 a fixed shape, 3 the transformation only
    uint8_t unnamed222[58];
    uint32_t oldAnimalFlags;
    uint8_t oldParts[kMopiBodyParts];  // 255 none
    MopiEmotionBlock emotion;
    MopiKnowledge knowledge;
    MopiGene gene;
    uint32_t partMarker;       // 255 once the animal-part bytes are set up
    uint32_t animalFlags;
    uint8_t animalParts[kMopiBodyParts];  // animal kind 0-14 per body part, 255 none
    MopiRaceTime raceTimes[kRaceCourseCount];  // best time per race course, all zero: none
    uint8_t unnamed1275;
    MopiCharacterRecord characters[kMopiCharacters];
};
static_assert(sizeof(MopiRecord) == 1312);
static_assert(offsetof(MopiRecord, raceTimes) == 1260);
static_assert(offsetof(MopiRecord, name) == 18 && offsetof(MopiRecord, statProgress) == 32 &&
              offsetof(MopiRecord, statPoints) == 56 && offsetof(MopiRecord, type) == 128 &&
              offsetof(MopiRecord, away) == 132 && offsetof(MopiRecord, age) == 134 &&
              offsetof(MopiRecord, gardenIdentity) == 144 && offsetof(MopiRecord, serial) == 160 &&
              offsetof(MopiRecord, bodyValues) == 168 && offsetof(MopiRecord, defaultEye) == 209 &&
              offsetof(MopiRecord, wornHat) == 213 && offsetof(MopiRecord, medal) == 215 && offsetof(MopiRecord, colour) == 216 &&
              offsetof(MopiRecord, displayMode) == 221 && offsetof(MopiRecord, oldAnimalFlags) == 280 &&
              offsetof(MopiRecord, emotion) == 292 && offsetof(MopiRecord, knowledge) == 352 &&
              offsetof(MopiRecord, gene) == 1080 && offsetof(MopiRecord, partMarker) == 1244 &&
              offsetof(MopiRecord, animalParts) == 1252 && offsetof(MopiRecord, characters) == 1276);

// What a creature needs to be drawn and named elsewhere: the compact record
// a creature can be made from (its layout is the link's).
struct MopiCompactRecord {
    uint8_t type;
    uint8_t defaultEye, defaultMouth, ballKind;             // record bytes 209-211
    uint8_t wornHat, bodyCostume, medal, colour, shine, textureKind, tone;  // record bytes 213-219
    uint8_t oldParts[kMopiBodyParts];
    uint8_t reserved19;
    int16_t bodyValues[4];   // body values 1, 2, 3 and 7, x 0.0001
    uint8_t name[8];         // record bytes 18-25
    uint16_t statPoints[7];  // stats 0-6
};
static_assert(sizeof(MopiCompactRecord) == 50);
static_assert(offsetof(MopiCompactRecord, bodyValues) == 20 && offsetof(MopiCompactRecord, name) == 28 &&
              offsetof(MopiCompactRecord, statPoints) == 36);

// Zeroes the record; returns 0.
int32_t AL_ClearMopiRecord(MopiRecord* record);
// A creature received over the link: its home is the garden the player came
// from; the gene is expressed and no parts are worn.
void AL_InitReceivedMopiRecord(MopiGene* gene, MopiRecord* record);
void AL_MopiRecordFromSave(MopiRecord* record, const MopiCompactRecord& compact);
// 1 for the hero types (6, 9, ..., 21 and on in threes), resp. the dark
// types (7, 10, ...).
int32_t AL_TypeIsGroup0(int32_t type);
int32_t AL_TypeIsGroup1(int32_t type);
// The record's name as its name-font codes, space-separated, up to the
// first 0: how the garden's trace shows a name.
std::string AL_NameCodes(const MopiRecord& record);
