/*
 * Holds the garden's save data as two images in memory and converts them to and from the file's
 * fixed little-endian layout. AL_StoreGardenState gathers live objects, the shop and race progress
 * into the live image and closes it with a CRC spread over the check area. In the other direction,
 * the verify, read and clamp functions check the bytes, turn them into an image and bring bad
 * values into range, after which AL_CreateGardenItems rebuilds the objects. Live items keep a
 * pointer to their entry in the image, so the image must stay in place while they exist. Shop and
 * race progress are changed in working copies and reach the image only when the garden is stored.
 */
#include "garden/core/save_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/game_random.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/creature/genes.h"
#include "garden/items/animals.h"
#include "garden/items/fruit_hats.h"
#include "garden/items/fruit_trees.h"
#include "garden/core/world_registry.h"
#include "host/trace.h"
#include "objects/common/pickup_queue.h"
#include "platform/kv/random.h"
#include "platform/kv/timer.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

// The shop's working copy, filled by AL_LoadShopBlock and copied back by AL_StoreGardenState.
GardenShopState GardenShop;
// State of the visit under way. Only its race block is ever copied into the save image; the race
// mode, course and finisher count are not stored.
static GardenVisitBlock GardenVisit;

namespace {

// Slot 0 is the live image and slot 1 the spare.
MopiSaveFile Images[2];
int32_t SpareValid;

// What the player takes along between stages. The kind is the world kind, while the entry points
// into the live image's list and is not owned here.
struct CarriedItem {
    int32_t kind = -1;
    SavedItemEntry* entry = nullptr;
};
CarriedItem Carried;

// ---- file offsets ----

namespace Offset {
// The blocks follow each other without overlap, so a longer list would move everything behind it.
// Trees, for example, start at 28 and take 15 times 8 bytes up to the fruit at 148; records start
// at 2072 and 24 of 2048 bytes end at the check, 51224.
constexpr size_t CreationClock = 0, CreationRandom = 4, FlagBits = 8, CreatureSerial = 24, Trees = 28, Fruit = 148,
                 Hats = 948, Animals = 1428, Race = 1628, ShopRestock = 1984, ShopCount = 1988, ShopStock = 1996,
                 StoreCleared = 2060, Records = 2072, Check = 51224;
constexpr size_t RecordSize = 2048, ItemSize = 20, TreeSize = 8, CourseSize = 56;
} // namespace Offset

// Puts each value out byte by byte, low byte first, so the file does not depend on the machine's
// byte order or on struct padding. Offsets are not checked; the caller keeps them inside the
// image.
class Writer {
public:
    explicit Writer(std::span<uint8_t, kMopiSaveFileSize> out) : out_(out) {}
    void u8(size_t at, uint8_t v) { out_[at] = v; }
    void u16(size_t at, uint16_t v) {
        out_[at] = static_cast<uint8_t>(v);
        out_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void f32(size_t at, float v) { u32(at, std::bit_cast<uint32_t>(v)); }
    void bytes(size_t at, const void* p, size_t n) { std::memcpy(out_.data() + at, p, n); }
    // A field by its type, arrays element by element, little-endian.
    template <class T>
    void field(size_t at, const T& v) {
        // Arrays call back into this function per element, spaced by the element's size: three
        // 16-bit values at 10 land at 10, 12 and 14.
        if constexpr (std::is_array_v<T>) {
            using E = std::remove_extent_t<T>;
            for (size_t i = 0; i < std::extent_v<T>; ++i) field(at + i * sizeof(E), v[i]);
        } else if constexpr (std::is_same_v<T, float>) {
            f32(at, v);
        } else if constexpr (sizeof(T) == 1) {
            u8(at, static_cast<uint8_t>(v));
        } else if constexpr (sizeof(T) == 2) {
            u16(at, static_cast<uint16_t>(v));
        } else {
            // A struct or an 8-byte value passed by mistake stops the build here instead of being
            // cut short.
            static_assert(sizeof(T) == 4);
            u32(at, static_cast<uint32_t>(v));
        }
    }

private:
    std::span<uint8_t, kMopiSaveFileSize> out_;
};

// The mirror of Writer. Both offer the same field call, which lets one list of fields serve
// reading and writing.
class Reader {
public:
    explicit Reader(std::span<const uint8_t, kMopiSaveFileSize> in) : in_(in) {}
    uint8_t u8(size_t at) const { return in_[at]; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(in_[at] | in_[at + 1] << 8); }
    uint32_t u32(size_t at) const {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in_[at + i]) << (8 * i);
        return v;
    }
    float f32(size_t at) const { return std::bit_cast<float>(u32(at)); }
    void bytes(size_t at, void* p, size_t n) const { std::memcpy(p, in_.data() + at, n); }
    template <class T>
    void field(size_t at, T& v) const {
        if constexpr (std::is_array_v<T>) {
            using E = std::remove_extent_t<T>;
            for (size_t i = 0; i < std::extent_v<T>; ++i) field(at + i * sizeof(E), v[i]);
        } else if constexpr (std::is_same_v<T, float>) {
            v = f32(at);
        } else if constexpr (sizeof(T) == 1) {
            v = static_cast<T>(u8(at));
        } else if constexpr (sizeof(T) == 2) {
            // The cast back to the field's own type restores the sign: 0xFFFF in a signed 16-bit
            // field becomes -1.
            v = static_cast<T>(u16(at));
        } else {
            static_assert(sizeof(T) == 4);
            v = static_cast<T>(u32(at));
        }
    }

private:
    std::span<const uint8_t, kMopiSaveFileSize> in_;
};

// An entry takes 20 bytes: four 16-bit words and three floats. A free entry's kind of -1 is stored
// as 0xFFFF.
void WriteItem(Writer& w, size_t at, const SavedItemEntry& e) {
    w.u16(at, static_cast<uint16_t>(e.kind));
    w.u16(at + 2, static_cast<uint16_t>(e.garden));
    w.u16(at + 4, e.bites);
    w.u16(at + 6, e.age);
    w.f32(at + 8, e.x);
    w.f32(at + 12, e.y);
    w.f32(at + 16, e.z);
}

// The values are listed in the struct's member order, so reordering the members of SavedItemEntry
// would mix them up.
SavedItemEntry ReadItem(const Reader& r, size_t at) {
    return {static_cast<int16_t>(r.u16(at)), static_cast<int16_t>(r.u16(at + 2)), r.u16(at + 4), r.u16(at + 6),
            r.f32(at + 8), r.f32(at + 12), r.f32(at + 16)};
}

void WriteTree(Writer& w, size_t at, const GardenTreeRecord& t) {
    w.u8(at, t.kind);
    w.u8(at + 1, t.state);
    w.u8(at + 2, t.growth);
    w.u8(at + 3, t.water);
    // The sizes are signed, so -10 is stored as 246 and ReadTree casts it back.
    for (int i = 0; i < 3; ++i) w.u8(at + 4 + i, static_cast<uint8_t>(t.fruitSize[i]));
    w.u8(at + 7, t.yawNibble);
}

GardenTreeRecord ReadTree(const Reader& r, size_t at) {
    return {r.u8(at),
            r.u8(at + 1),
            r.u8(at + 2),
            r.u8(at + 3),
            {static_cast<int8_t>(r.u8(at + 4)), static_cast<int8_t>(r.u8(at + 5)), static_cast<int8_t>(r.u8(at + 6))},
            r.u8(at + 7)};
}

// Takes 14 bytes of head and five courses of 56, 294 in all, which ends exactly at the bytes
// written from 1922.
void WriteRace(Writer& w, size_t at, const RaceProgressBlock& b) {
    w.bytes(at, b.unlock, 3);
    for (int i = 0; i < 5; ++i) w.u8(at + 3 + i, static_cast<uint8_t>(b.courseMark[i]));
    for (int i = 0; i < 5; ++i) w.u8(at + 8 + i, static_cast<uint8_t>(b.courseLevel[i]));
    w.u8(at + 13, b.zero13);
    for (int i = 0; i < 5; ++i) {
        const RaceCourseRecord& c = b.course[i];
        // Course 2, for example, starts at 14 + 2 * 56 = 126 bytes into the block.
        const size_t o = at + 14 + i * Offset::CourseSize;
        w.u8(o, c.valid);
        w.u8(o + 1, c.minutes);
        w.u8(o + 2, c.seconds);
        w.u8(o + 3, c.frames);
        w.bytes(o + 4, c.more, sizeof c.more);
    }
}

RaceProgressBlock ReadRace(const Reader& r, size_t at) {
    RaceProgressBlock b{};
    r.bytes(at, b.unlock, 3);
    for (int i = 0; i < 5; ++i) b.courseMark[i] = static_cast<int8_t>(r.u8(at + 3 + i));
    for (int i = 0; i < 5; ++i) b.courseLevel[i] = static_cast<int8_t>(r.u8(at + 8 + i));
    b.zero13 = r.u8(at + 13);
    for (int i = 0; i < 5; ++i) {
        RaceCourseRecord& c = b.course[i];
        const size_t o = at + 14 + i * Offset::CourseSize;
        c.valid = r.u8(o);
        c.minutes = r.u8(o + 1);
        c.seconds = r.u8(o + 2);
        c.frames = r.u8(o + 3);
        r.bytes(o + 4, c.more, sizeof c.more);
    }
    return b;
}

// The gene, the emotion block and the record, field by field at the file's
// offsets: one list serves both directions (Writer or Reader).
template <class IO, class Gene>
void GeneFields(IO& io, size_t at, Gene& g) {
    // Offsets count from the start of the gene. When writing, a byte that no field covers keeps
    // the zero that AL_WriteImageBytes put there.
    io.field(at, g.expressed);
    io.field(at + 1, g.creationCode);
    io.field(at + 2, g.reserved);
    io.field(at + 92, g.stats);
    io.field(at + 108, g.life);
    io.field(at + 110, g.body);
    io.field(at + 116, g.traits);
    io.field(at + 142, g.preferences);
    io.field(at + 148, g.colour);
    io.field(at + 150, g.shine);
    io.field(at + 152, g.texture);
    io.field(at + 154, g.tone);
    io.field(at + 156, g.reserved2);
}

// The record gives this block the 60 bytes from 292 up to the knowledge fields at 352, so it
// cannot grow beyond that.
template <class IO, class Block>
void EmotionFields(IO& io, size_t at, Block& e) {
    io.field(at, e.unused);
    io.field(at + 2, e.emotionFadeTimer);
    io.field(at + 4, e.conditionFadeTimer);
    io.field(at + 6, e.needUpdateTimer);
    io.field(at + 8, e.emotions);
    io.field(at + 16, e.needs);
    io.field(at + 38, e.traits);
    io.field(at + 51, e.preferences);
    io.field(at + 54, e.conditions);
}

// A change here alters reading and writing together, and with them the meaning of existing files.
// The emotion block and the gene are nested at 292 and 1080 through their own lists.
template <class IO, class Record>
void RecordFields(IO& io, size_t at, Record& m) {
    io.field(at, m.validity);
    io.field(at + 1, m.head);
    io.field(at + 18, m.name);
    io.field(at + 26, m.linkTexture);
    io.field(at + 27, m.unnamed27);
    io.field(at + 32, m.statProgress);
    io.field(at + 40, m.statGrade);
    io.field(at + 48, m.statLevel);
    io.field(at + 56, m.statPoints);
    io.field(at + 72, m.unnamed72);
    io.field(at + 128, m.type);
    io.field(at + 129, m.garden);
    io.field(at + 130, m.affection);
    io.field(at + 132, m.away);
    io.field(at + 133, m.unnamed133);
    io.field(at + 134, m.age);
    io.field(at + 136, m.adultAge);
    io.field(at + 138, m.life);
    io.field(at + 140, m.lifeMax);
    io.field(at + 142, m.succeed);
    io.field(at + 144, m.gardenIdentity);
    io.field(at + 152, m.creationClock);
    io.field(at + 156, m.zero156);
    io.field(at + 160, m.serial);
    io.field(at + 164, m.ageFrames);
    io.field(at + 168, m.bodyValues);
    io.field(at + 196, m.unnamed196);
    io.field(at + 209, m.defaultEye);
    io.field(at + 210, m.defaultMouth);
    io.field(at + 211, m.ballKind);
    io.field(at + 212, m.unnamed212);
    io.field(at + 213, m.wornHat);
    io.field(at + 214, m.bodyCostume);
    io.field(at + 215, m.medal);
    io.field(at + 216, m.colour);
    io.field(at + 217, m.shine);
    io.field(at + 218, m.textureKind);
    io.field(at + 219, m.tone);
    io.field(at + 220, m.creationCode);
    io.field(at + 221, m.displayMode);
    io.field(at + 222, m.unnamed222);
    io.field(at + 280, m.oldAnimalFlags);
    io.field(at + 284, m.oldParts);
    EmotionFields(io, at + 292, m.emotion);
    io.field(at + 352, m.knowledge.art);
    io.field(at + 353, m.knowledge.dances);
    io.field(at + 354, m.knowledge.songs);
    io.field(at + 355, m.knowledge.instruments);
    io.field(at + 356, m.knowledge.toys);
    io.field(at + 358, m.knowledge.unnamed6);
    for (int i = 0; i < kMopiMirroredCharacters; ++i) {
        // Each entry takes 12 bytes, so there is room for three before the next field at 400.
        const size_t c = at + 364 + 12 * static_cast<size_t>(i);
        io.field(c, m.knowledge.mirrors[i].affection);
        io.field(c + 1, m.knowledge.mirrors[i].relation);
        io.field(c + 2, m.knowledge.mirrors[i].unnamed2);
    }
    io.field(at + 400, m.knowledge.rest);
    GeneFields(io, at + 1080, m.gene);
    io.field(at + 1244, m.partMarker);
    io.field(at + 1248, m.animalFlags);
    io.field(at + 1252, m.animalParts);
    for (size_t c = 0; c < kRaceCourseCount; ++c) {
        // Three bytes per course: five courses fill 1260 to 1274, right up to the field at 1275.
        io.field(at + 1260 + c * 3, m.raceTimes[c].minutes);
        io.field(at + 1261 + c * 3, m.raceTimes[c].seconds);
        io.field(at + 1262 + c * 3, m.raceTimes[c].frames);
    }
    io.field(at + 1275, m.unnamed1275);
    for (int i = 0; i < kMopiCharacters; ++i) {
        // Six bytes per character, which leaves room for six before the unused tail at 1312.
        const size_t c = at + 1276 + 6 * static_cast<size_t>(i);
        io.field(c, m.characters[i].affection);
        io.field(c + 1, m.characters[i].relation);
        io.field(c + 2, m.characters[i].relationWords);
    }
    io.field(at + 1312, m.unused);
}

void WriteRecord(Writer& w, size_t at, const MopiSaveRecord& m) { RecordFields(w, at, m); }
void ReadRecord(const Reader& r, size_t at, MopiSaveRecord& m) { RecordFields(r, at, m); }

// Built once, on first use. It holds the table of the common CRC-32 in its bit-reversed form,
// where each entry is a byte value taken through eight shift steps.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// The factor keeps the result within 0 to 255: a random value of 0.5 gives 127.
uint8_t FillerByte() { return static_cast<uint8_t>(Random01() * 255.9999f); }

// The check over the file's bytes: the value gathered from the check area,
// then recomputed with its bytes and the late filler zero. Works on a copy.
bool CheckBytesHold(std::span<const uint8_t, kMopiSaveFileSize> bytes) {
    // Static because an image is over 51,000 bytes, a lot for the stack. The function must
    // therefore not run twice at the same time.
    static std::array<uint8_t, kMopiSaveFileSize> copy;
    std::memcpy(copy.data(), bytes.data(), kMopiSaveFileSize);
    uint8_t* area = copy.data() + Offset::Check;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        // Collects the stored value from its scattered places, low byte first, and zeroes each
        // one, because they were zero when the value was worked out.
        stored |= static_cast<uint32_t>(area[kCheckValueBytes[i]]) << (8 * i);
        area[kCheckValueBytes[i]] = 0;
    }
    // This filler is drawn after the CRC is taken, so it has to be zeroed too. The early fillers
    // stay, since the CRC covers them.
    area[kCheckLateFiller] = 0;
    return AL_CalcCrc(copy.data(), copy.size(), kGardenCrcInitial, kGardenCrcFinal) == stored;
}

// A kind without a list gives null and a count of 0, so a caller's loop over it does nothing.
SavedItemEntry* ListOf(MopiSaveFile& f, int32_t kind, int32_t* count) {
    switch (kind) {
    case kWorldAnimal:
        *count = kAnimalListSize;
        return f.animals;
    case kWorldFruit:
        *count = kFruitListSize;
        return f.fruit;
    case kWorldHat:
        *count = kHatListSize;
        return f.hats;
    default:
        *count = 0;
        return nullptr;
    }
}

// Every kind other than animal and fruit gets the hat count, so call it only for the three listed
// kinds.
int32_t KindCountOf(int32_t kind) {
    return kind == kWorldAnimal ? kAnimalKindCount : kind == kWorldFruit ? kFruitKindCount : kHatKindCount;
}

// The garden must be 4 to 6, as it indexes the table. The index drawn runs from 0 to 14.
const Vec3& RandomStartPoint(int32_t garden) {
    return GardenMopiStartPoints[garden - kStageGarden1][static_cast<int32_t>(Random01() * 14.9999f)];
}

void PutAt(SavedItemEntry& e, const Vec3& p) {
    e.x = p.x;
    e.y = p.y;
    e.z = p.z;
}

// Updates the image entries in place through the pointers the live items keep. Entries without a
// live object, such as those lying in other gardens, are not touched.
void StoreItemList(int32_t kind, int32_t garden) {
    for (int32_t slot = WorldKindLimit[kind] - 1; slot >= 0; --slot) {
        Task* task = AL_GetWorldEntryByIndex(kind, slot);
        // An object with no saved entry has no place in the file and is skipped.
        if (task == nullptr || task->worldEntry == nullptr || task->worldEntry->saved == nullptr) continue;
        auto* e = static_cast<SavedItemEntry*>(task->worldEntry->saved);
        const TaskWork* w = task->work;
        // A count below zero would turn into a large number in the unsigned field, so it is held
        // at 0.
        if (kind == kWorldFruit) e->bites = static_cast<uint16_t>(std::max(0, AL_GetItemWork(task)->bites));
        if (w != nullptr && (w->flags & 0x1000)) {
            PutAt(*e, RandomStartPoint(garden));
        } else {
            // Each store from a garden ages the fruit by one unless the flag above is set. A fruit
            // at 15 reaches 16 here and its entry is freed, so the garden number below must not be
            // written to it.
            if (kind == kWorldFruit && ++e->age >= 16) {
                AL_InitHeldItemRecord(e);
                continue;
            }
            // An object without work data gets a height of -1000, which fails the test below and
            // so leads to a random start point.
            const Vec3 at = w != nullptr ? w->position : Vec3{0, -1000.0f, 0};
            const int32_t attr = AL_GetGroundCellAttr(&at);
            // The position is kept only over ground with attribute 1 or 9 and no lower than -100;
            // otherwise the item would come back somewhere it cannot be reached or picked out.
            PutAt(*e, (attr == 1 || attr == 9) && at.y >= -100.0f ? at : RandomStartPoint(garden));
        }
        e->garden = static_cast<int16_t>(garden);
    }
}

void NewTree(GardenTreeRecord& t) {
    t.kind = 8;
    t.state = 3;
    t.growth = 60;
    t.water = 112;
    // The first two fruit sizes are random, 0 to 79 and 0 to 99; AL_CountSavedItems counts a fruit
    // once its size is above 40.
    t.fruitSize[0] = static_cast<int8_t>(static_cast<int32_t>(Random01() * 79.9999f));
    t.fruitSize[1] = static_cast<int8_t>(static_cast<int32_t>(Random01() * 99.9999f));
    t.fruitSize[2] = static_cast<int8_t>(-10); // 246
    t.yawNibble = 0;
}

} // namespace

// ---- bytes ----

void AL_WriteImageBytes(const MopiSaveFile& f, std::span<uint8_t, kMopiSaveFileSize> out) {
    // Clearing first gives bytes outside the fields a fixed value. The CRC covers the whole image,
    // so leftovers there would make it differ from one write to the next.
    std::memset(out.data(), 0, out.size());
    Writer w(out);
    w.u32(Offset::CreationClock, f.creationClock);
    w.u32(Offset::CreationRandom, f.creationRandom);
    w.u32(Offset::FlagBits, f.flagBits);
    w.bytes(12, f.zero12, sizeof f.zero12);
    w.u32(Offset::CreatureSerial, f.creatureSerial);
    for (int i = 0; i < kGardenTreeCount; ++i) WriteTree(w, Offset::Trees + i * Offset::TreeSize, f.trees[i]);
    for (int i = 0; i < kFruitListSize; ++i) WriteItem(w, Offset::Fruit + i * Offset::ItemSize, f.fruit[i]);
    for (int i = 0; i < kHatListSize; ++i) WriteItem(w, Offset::Hats + i * Offset::ItemSize, f.hats[i]);
    for (int i = 0; i < kAnimalListSize; ++i) WriteItem(w, Offset::Animals + i * Offset::ItemSize, f.animals[i]);
    WriteRace(w, Offset::Race, f.race);
    w.bytes(1922, f.zero1922, sizeof f.zero1922);
    w.u32(Offset::ShopRestock, f.shopRestockTime);
    w.u32(Offset::ShopCount, static_cast<uint32_t>(f.shopStockCount));
    w.bytes(1992, f.zero1992, sizeof f.zero1992);
    for (int i = 0; i < kShopStockSize; ++i) {
        // Two bytes per stock entry, category then index: entry 3 lies at 1996 + 6 = 2002.
        w.u8(Offset::ShopStock + 2 * i, static_cast<uint8_t>(f.shopStock[i].category));
        w.u8(Offset::ShopStock + 2 * i + 1, static_cast<uint8_t>(f.shopStock[i].index));
    }
    w.bytes(Offset::StoreCleared, f.storeCleared, sizeof f.storeCleared);
    w.bytes(2070, f.zero2070, sizeof f.zero2070);
    for (int i = 0; i < kMopiRecordCount; ++i) WriteRecord(w, Offset::Records + i * Offset::RecordSize, f.records[i]);
    // The check area goes out as it stands, so AL_StoreSaveCheck has to zero its value bytes
    // before calling this.
    w.bytes(Offset::Check, f.check, sizeof f.check);
}

// Must follow the same layout as AL_WriteImageBytes. Values are taken as they are; bringing them
// into range is left to AL_ClampLoadedImage.
void AL_ReadImageBytes(std::span<const uint8_t, kMopiSaveFileSize> in, MopiSaveFile& f) {
    Reader r(in);
    f.creationClock = r.u32(Offset::CreationClock);
    f.creationRandom = r.u32(Offset::CreationRandom);
    f.flagBits = r.u32(Offset::FlagBits);
    r.bytes(12, f.zero12, sizeof f.zero12);
    f.creatureSerial = r.u32(Offset::CreatureSerial);
    for (int i = 0; i < kGardenTreeCount; ++i) f.trees[i] = ReadTree(r, Offset::Trees + i * Offset::TreeSize);
    for (int i = 0; i < kFruitListSize; ++i) f.fruit[i] = ReadItem(r, Offset::Fruit + i * Offset::ItemSize);
    for (int i = 0; i < kHatListSize; ++i) f.hats[i] = ReadItem(r, Offset::Hats + i * Offset::ItemSize);
    for (int i = 0; i < kAnimalListSize; ++i) f.animals[i] = ReadItem(r, Offset::Animals + i * Offset::ItemSize);
    f.race = ReadRace(r, Offset::Race);
    r.bytes(1922, f.zero1922, sizeof f.zero1922);
    f.shopRestockTime = r.u32(Offset::ShopRestock);
    f.shopStockCount = static_cast<int32_t>(r.u32(Offset::ShopCount));
    r.bytes(1992, f.zero1992, sizeof f.zero1992);
    for (int i = 0; i < kShopStockSize; ++i) {
        f.shopStock[i].category = static_cast<int8_t>(r.u8(Offset::ShopStock + 2 * i));
        f.shopStock[i].index = static_cast<int8_t>(r.u8(Offset::ShopStock + 2 * i + 1));
    }
    r.bytes(Offset::StoreCleared, f.storeCleared, sizeof f.storeCleared);
    r.bytes(2070, f.zero2070, sizeof f.zero2070);
    for (int i = 0; i < kMopiRecordCount; ++i) ReadRecord(r, Offset::Records + i * Offset::RecordSize, f.records[i]);
    r.bytes(Offset::Check, f.check, sizeof f.check);
}

// Limits values that later code uses as kinds, counts or indexes. If it changes a value, the image
// no longer matches its stored check until AL_StoreSaveCheck runs again.
void AL_ClampLoadedImage(MopiSaveFile& f) {
    for (int32_t kind : {kWorldAnimal, kWorldFruit, kWorldHat}) {
        int32_t n = 0;
        SavedItemEntry* list = ListOf(f, kind, &n);
        for (int32_t i = 0; i < n; ++i) {
            SavedItemEntry& e = list[i];
            // Negative kinds are free entries, and their positions do not matter.
            if (e.kind < 0) continue;
            if (e.kind >= KindCountOf(kind)) {
                // A kind beyond the known ones has nothing to be made from, so the entry is freed.
                AL_InitHeldItemRecord(&e);
            } else if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) {
                // Where it lay is lost: its garden's first start point, or
                // gone when the garden is not one either.
                if (IsGardenProper(e.garden)) {
                    PutAt(e, GardenMopiStartPoints[e.garden - kStageGarden1][0]);
                } else {
                    AL_InitHeldItemRecord(&e);
                }
            }
        }
    }
    f.shopStockCount = std::clamp(f.shopStockCount, 0, kShopStockSize);
    for (GardenTreeRecord& t : f.trees) {
        if (t.state > 5) t.state = 0;
    }
    for (MopiSaveRecord& m : f.records) {
        // An unknown type becomes 0, which frees the whole record for AL_AllocMopiSaveRecord.
        if (m.type > kCreatureTypeLast) m.type = 0;
        if (m.gene.creationCode > kCreationCodeLast) m.gene.creationCode = 0;
    }
}

// ---- check ----

uint32_t AL_CalcCrc(const uint8_t* data, size_t length, uint32_t initial, uint32_t final) {
    const auto& table = CrcTable();
    uint32_t value = initial;
    // The low byte of the running value and the next data byte pick the table entry. With a length
    // of 0 the result is just initial ^ final.
    for (size_t i = 0; i < length; ++i) value = (value >> 8) ^ table[(value & 0xFF) ^ data[i]];
    return value ^ final;
}

// Call this after the last change to the image, since any later change to the data breaks the
// check. The order inside matters too: the early fillers are drawn before the CRC and covered by
// it, while the late one is drawn after and counts as zero.
void AL_StoreSaveCheck() {
    MopiSaveFile& f = *AL_GetSaveBuffer();
    for (int i : kCheckValueBytes) f.check[i] = 0;
    f.check[kCheckLateFiller] = 0;
    for (int i : kCheckEarlyFillers) f.check[i] = FillerByte();
    static std::array<uint8_t, kMopiSaveFileSize> bytes;
    AL_WriteImageBytes(f, bytes);
    const uint32_t value = AL_CalcCrc(bytes.data(), bytes.size(), kGardenCrcInitial, kGardenCrcFinal);
    // Spread low byte first: a value of 0x12345678 puts 0x78 at the first listed place and 0x12 at
    // the fourth. CheckBytesHold gathers it in the same order.
    for (int i = 0; i < 4; ++i) f.check[kCheckValueBytes[i]] = static_cast<uint8_t>(value >> (8 * i));
    f.check[kCheckLateFiller] = FillerByte();
}

// Tests the bytes just as they were read, before they become an image.
int32_t AL_VerifySaveBytes(std::span<const uint8_t, kMopiSaveFileSize> bytes) { return CheckBytesHold(bytes) ? 1 : 0; }

// Turns the image back into bytes first, so it judges only what the struct holds. Any change made
// since the last AL_StoreSaveCheck makes it fail.
int32_t AL_VerifySaveCheck(const MopiSaveFile& image) {
    static std::array<uint8_t, kMopiSaveFileSize> bytes;
    AL_WriteImageBytes(image, bytes);
    return CheckBytesHold(bytes) ? 1 : 0;
}

int32_t AL_VerifyCurrentImage() { return AL_VerifySaveCheck(*AL_GetSaveBuffer()); }
int32_t AL_VerifySpareImage() { return AL_VerifySaveCheck(*AL_GetSpareBuffer()); }

// ---- images ----

int32_t AL_GetSaveSlot() { return 0; }
// Points to static storage, so the address stays the same when a new garden replaces the contents.
// Live items rely on this for their entry pointers.
MopiSaveFile* AL_GetSaveBuffer() { return &Images[AL_GetSaveSlot()]; }
MopiSaveFile* AL_GetSpareBuffer() { return &Images[1 - AL_GetSaveSlot()]; }
RaceProgressBlock* AL_GetSavedRaceBlock() { return &AL_GetSaveBuffer()->race; }
int32_t AL_IsSpareValid() { return SpareValid; }
void AL_MarkSpareValid() { SpareValid = 1; }

int32_t AL_ReadSpareImage() {
    // Dropped before the read, so a failed read does not leave an earlier spare marked as valid.
    SpareValid = 0;
    return AL_ReadImageFromCard(1 - AL_GetSaveSlot());
}

// Fills the live image with a fresh garden. The check is not worked out here; the image gets one
// at the next AL_StoreSaveCheck.
void AL_NewGardenImage() {
    MopiSaveFile& f = *AL_GetSaveBuffer();
    f = MopiSaveFile{};
    f.creationClock = kvGetMicroseconds();
    f.creationRandom = kvRandom();
    for (GardenTreeRecord& t : f.trees) NewTree(t);
    f.race.unlock[0] = 1;
    f.race.unlock[1] = 0;
    f.race.unlock[2] = 1;
    for (int i = 0; i < 5; ++i) {
        // One below the lowest value, so that even a first result of 0 counts as a rise in
        // AL_RaiseBestRank.
        f.race.courseMark[i] = -1;
        f.race.courseLevel[i] = -1;
    }
    AL_InitGardenSave();
    // A free entry is marked by kind -1 and garden -1, so the lists are set explicitly after the
    // wipe.
    AL_ResetItemList(kWorldAnimal);
    AL_ResetItemList(kWorldFruit);
    AL_ResetItemList(kWorldHat);
}

// Wipes all creature records and then lays six eggs, two in each garden, so calling it on a garden
// in use loses its creatures.
void AL_InitGardenSave() {
    MopiSaveFile& f = *AL_GetSaveBuffer();
    for (MopiSaveRecord& r : f.records) r = MopiSaveRecord{};
    static constexpr uint8_t kGardens[6] = {4, 4, 5, 5, 6, 6};
    for (int i = 0; i < 6; ++i) {
        f.records[i].type = 1;
        f.records[i].garden = kGardens[i];
        // The first garden's first creature has its own start; the other
        // five eggs are random.
        if (i == 0) {
            AL_InitNewMopiRecord(&f.records[i].gene);
        } else {
            AL_CreateGene(&f.records[i].gene);
        }
    }
}

// Bits can only be added here. The stored check does not cover the change until the next
// AL_StoreSaveCheck.
void AL_SetSaveFlagBits(uint32_t bits) { AL_GetSaveBuffer()->flagBits |= bits; }

// ---- store ----

void AL_StoreGardenState() {
    // The current stage decides what is gathered: live objects only in a garden proper, race
    // progress only in the race, the shop in any stage. Call it while the stage being left is
    // still current.
    MopiSaveFile& f = *AL_GetSaveBuffer();
    const int32_t g = AL_GetCurrentStage();
    if (IsGardenProper(g)) {
        for (int32_t kind : {4, kWorldKindTree}) {
            for (int32_t slot = WorldKindLimit[kind] - 1; slot >= 0; --slot) {
                if (Task* object = AL_GetWorldEntryByIndex(kind, slot)) AL_SaveObjectToRecord(object);
            }
        }
        for (int32_t kind : {kWorldAnimal, kWorldFruit, kWorldHat}) StoreItemList(kind, g);
    }
    f.shopRestockTime = GardenShop.restockTime;
    f.shopStockCount = std::clamp(GardenShop.count, 0, kShopStockSize);
    std::memcpy(f.shopStock, GardenShop.stock, sizeof f.shopStock);
    std::memset(f.storeCleared, 0, sizeof f.storeCleared);
    // This is the one place where race progress returns to the image; until then it lives only in
    // the visit block.
    if (g == kStageRace) f.race = GardenVisit.race;
    // Comes last so that the CRC covers everything gathered above.
    AL_StoreSaveCheck();
}

void AL_LoadShopBlock() {
    const MopiSaveFile& f = *AL_GetSaveBuffer();
    GardenShop.restockTime = f.shopRestockTime;
    // Held to the size of the stock array, since code that walks the stock goes by this count.
    GardenShop.count = std::clamp(f.shopStockCount, 0, kShopStockSize);
    std::memcpy(GardenShop.stock, f.shopStock, sizeof GardenShop.stock);
}

// ---- item lists ----

SavedItemEntry* AL_GetItemList(int32_t kind, int32_t* count) {
    int32_t n = 0;
    SavedItemEntry* list = ListOf(*AL_GetSaveBuffer(), kind, &n);
    // A caller that does not need the length may pass null.
    if (count != nullptr) *count = n;
    return list;
}

// Gives the one form of a free entry: kind and garden -1, everything else zero. Null is ignored,
// so a missing entry can be passed straight in.
void AL_InitHeldItemRecord(SavedItemEntry* e) {
    if (e != nullptr) *e = SavedItemEntry{-1, -1, 0, 0, 0.0f, 0.0f, 0.0f};
}

void AL_ResetItemList(int32_t kind) {
    int32_t n = 0;
    SavedItemEntry* list = AL_GetItemList(kind, &n);
    for (int32_t i = 0; i < n; ++i) AL_InitHeldItemRecord(&list[i]);
}

// Returns the first entry whose kind is exactly -1, or null when the list is full. Nothing is
// reserved: until the caller sets a kind, the next call gives the same entry.
SavedItemEntry* AL_FindFreeSavedItemSlot(int32_t kind) {
    int32_t n = 0;
    SavedItemEntry* list = AL_GetItemList(kind, &n);
    for (int32_t i = 0; i < n; ++i) {
        if (static_cast<uint16_t>(list[i].kind) == 0xFFFF) return &list[i];
    }
    return nullptr;
}

// Animals and unknown kinds give 0 here; use the count from AL_GetItemList for the animal list's
// length.
int32_t AL_GetItemListLimit(int32_t kind) {
    return kind == kWorldFruit ? kFruitListSize : kind == kWorldHat ? kHatListSize : 0;
}

// Counts over all three gardens, not just the current one; animals give 0.
int32_t AL_CountSavedItems(int32_t kind) {
    if (kind != kWorldFruit && kind != kWorldHat) return 0;
    int32_t n = 0, count = 0;
    const SavedItemEntry* list = AL_GetItemList(kind, &n);
    for (int32_t i = 0; i < n; ++i) count += list[i].kind >= 0;
    if (kind == kWorldFruit) {
        for (const GardenTreeRecord& t : AL_GetSaveBuffer()->trees) {
            // Fruit still on the trees counts once its size is above 40, so a tree with sizes 50,
            // 40 and -10 adds one.
            for (int8_t size : t.fruitSize) count += size > 40;
        }
    }
    return count;
}

int32_t AL_CountWorldKind3() { return AL_GetWorldEntryCount(kWorldFruit); }

// The entry in the save image that this object stands for, or null when it has none.
SavedItemEntry* AL_GetEntryPointer8(Task* task) {
    return task != nullptr && task->worldEntry != nullptr ? static_cast<SavedItemEntry*>(task->worldEntry->saved)
                                                          : nullptr;
}

void AL_ClearEntryPointer8(Task* task) {
    // Cuts the object off from its entry, so StoreItemList passes it over. The entry itself keeps
    // its contents.
    if (task != nullptr && task->worldEntry != nullptr) task->worldEntry->saved = nullptr;
}

// Rebuilds the stage's trees and items from the image and tidies the lists on the way. Outside the
// three gardens it does nothing.
void AL_CreateGardenItems() {
    const int32_t g = AL_GetCurrentStage();
    if (!IsGardenProper(g)) return;
    // The five tree places of each garden.
    static constexpr Vec3 kTreePlaces[3][5] = {
        {{66, 3, 15}, {111, 3, 9}, {92, 3, 60}, {111, 3, 127}, {175, 3, 36}},
        {{-105, 16, -121}, {52, 0, -229}, {45, 14, -87}, {175, 2.8f, 58}, {-146, 8, 154}},
        {{309, 15, 12}, {79, 7.4f, -49}, {178, 13.2f, 134}, {-97, 1.7f, 259}, {-126, 10, 119.2f}},
    };
    for (int32_t t = 0; t < 5; ++t) {
        // Each garden owns five trees in a row: garden 5 with place 2 uses tree (5 - 4) * 5 + 2 =
        // 7. The object gets a pointer to the record itself.
        AL_CreateItemKind5(&kTreePlaces[g - kStageGarden1][t], &AL_GetSaveBuffer()->trees[(g - kStageGarden1) * 5 + t]);
    }
    // The fruit kinds made from the saved list, in its order.
    std::string placed;
    for (int32_t kind : {kWorldAnimal, kWorldFruit, kWorldHat}) {
        // Drawn once per kind, so all items of one kind face the same way.
        const auto heading = static_cast<int32_t>(Random01() * 360.0f * 65536.0f * (1.0f / 360.0f));
        if (kind == kWorldAnimal && GetPickupCount() >= 1) {
            // With at least one pick-up queued, the saved animals of all gardens are cleared and
            // none is made.
            AL_ResetItemList(kWorldAnimal);
            continue;
        }
        int32_t n = 0;
        SavedItemEntry* list = AL_GetItemList(kind, &n);
        for (int32_t i = 0; i < n; ++i) {
            SavedItemEntry& e = list[i];
            if (e.kind < 0) {
                // Brings any other negative kind to exactly -1, the only value
                // AL_FindFreeSavedItemSlot accepts as free.
                AL_InitHeldItemRecord(&e);
                continue;
            }
            if (e.garden != g) {
                // An entry of another garden is left for that garden's own build; one whose garden
                // is none of the three is freed.
                if (!IsGardenProper(e.garden)) AL_InitHeldItemRecord(&e);
                continue;
            }
            // The carried item is made by AL_CreateCarriedItem in front of the player; without
            // this test it would exist twice.
            if (&e == Carried.entry) continue;
            // A fruit with no bites left is eaten up, so its entry is freed instead of placed.
            if (kind == kWorldFruit && e.bites == 0) {
                AL_InitHeldItemRecord(&e);
                continue;
            }
            const Vec3 at{e.x, e.y, e.z};
            const Vec3 still{0, 0, 0};
            // The entry's address goes along with the object, which is how StoreItemList later
            // finds where to write it back.
            if (kind == kWorldAnimal) AL_CreateAnimal(e.kind, &at, heading, &still, &e);
            if (kind == kWorldFruit) AL_CreateItemKind3(e.kind, &at, heading, nullptr, &e);
            if (kind == kWorldHat) AL_CreateItemKind9(e.kind, &at, heading, nullptr, &e);
            if (kind == kWorldFruit) placed += " " + std::to_string(e.kind);
        }
    }
    host::trace::event("garden", "fruit placed" + placed);
}

// Makes the item the player brought along and asks for it to be put back in his hand. Carried
// stays set afterwards, until AL_ClearCarriedItem or a new carry replaces it.
void AL_CreateCarriedItem() {
    const int32_t kind = Carried.kind;
    if (kind != kWorldAnimal && kind != kWorldFruit && kind != kWorldHat) return;
    // The store made on leaving may have freed the entry, as with a fruit reaching age 16, so its
    // kind is tested again here.
    if (Carried.entry == nullptr || Carried.entry->kind < 0) return;
    TaskWork* player = PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr;
    const int32_t heading = player != nullptr ? player->rotation.y : 0;
    Vec3 at{0, 0, 0};
    if (player != nullptr)
        at = {player->position.x + 3.0f * kvSin(heading), player->position.y, player->position.z + 3.0f * kvCos(heading)};
    // The old held object is let go before the new one is made and handed over.
    ReleasePlayerHeldObject(0);
    if (PlayerWork* pw = GetPlayerWork(0)) pw->heldObject = nullptr;
    Task* made = nullptr;
    const Vec3 still{0, 0, 0};
    if (kind == kWorldAnimal) made = AL_CreateAnimal(Carried.entry->kind, &at, heading, &still, Carried.entry);
    if (kind == kWorldFruit) made = AL_CreateItemKind3(Carried.entry->kind, &at, heading, nullptr, Carried.entry);
    if (kind == kWorldHat) made = AL_CreateItemKind9(Carried.entry->kind, &at, heading, nullptr, Carried.entry);
    // From now on the item belongs to this garden. In other stages the entry keeps the garden it
    // came from.
    if (IsGardenProper(AL_GetCurrentStage())) Carried.entry->garden = static_cast<int16_t>(AL_GetCurrentStage());
    if (made != nullptr) RequestPlayerAction37(0, made);
}

void AL_ClearCarriedItem() { Carried = CarriedItem{}; }
// Keeps only the pointer, so the entry must stay in the live image while it is carried.
void AL_SetCarriedItem(int32_t kind, SavedItemEntry* entry) { Carried = {kind, entry}; }
int32_t AL_GetCarriedItemKind() { return Carried.kind; }
SavedItemEntry* AL_GetCarriedItemEntry() { return Carried.entry; }
// The item's own kind within its list, or -1 when nothing is carried; AL_GetCarriedItemKind tells
// which list that is.
int32_t AL_GetCarriedItemId() { return Carried.entry != nullptr ? Carried.entry->kind : -1; }

// ---- visit block ----

void AL_ResetVisitBlock() {
    // Starts the visit with the race progress from the image, so it must run after the image is
    // loaded and would discard unsaved progress if run later.
    GardenVisit = GardenVisitBlock{};
    GardenVisit.race = AL_GetSaveBuffer()->race;
    if (AL_GetCurrentStage() == kStageRace) AL_ClearRecordSlots();
}

// Gives the working copy; AL_GetSavedRaceBlock gives the one in the image.
RaceProgressBlock* AL_GetRaceBlock() { return &GardenVisit.race; }

void AL_MarkRaceUnlock(int32_t i) {
    // Moves only from 0 to 2, so a course block already at 1 or 3 is not set back.
    if (i >= 0 && i < 3 && GardenVisit.race.unlock[i] == 0) GardenVisit.race.unlock[i] = 2;
}
void AL_MarkRaceUnlockSeen(int32_t i) {
    if (i >= 0 && i < 3) GardenVisit.race.unlock[i] = 3;
}
int32_t AL_GetRaceUnlock(int32_t i) { return i >= 0 && i < 3 ? GardenVisit.race.unlock[i] : 0; }
void AL_RaiseBestRank(int32_t i, int32_t v) {
    // Ranks only rise and stop at 5: with a mark of 2, a 3 is taken while 1 and 6 are ignored.
    if (i >= 0 && i < 5 && v > GardenVisit.race.courseMark[i] && v < 6)
        GardenVisit.race.courseMark[i] = static_cast<int8_t>(v);
}
int32_t AL_GetCourseLevel(int32_t i) { return i >= 0 && i < 5 ? GardenVisit.race.courseLevel[i] : 0; }
void AL_RaiseCourseLevel(int32_t i) {
    // Goes up by one per call and stops at 5; from the starting -1 that takes six calls.
    if (i >= 0 && i < 5 && GardenVisit.race.courseLevel[i] < 5) ++GardenVisit.race.courseLevel[i];
}
void AL_GetCourseRecord(int32_t i, RaceCourseRecord* out) {
    // With a bad index the caller's record is left as it was, so it should be filled beforehand.
    if (i >= 0 && i < 5 && out != nullptr) *out = GardenVisit.race.course[i];
}
void AL_SetCourseRecord(int32_t i, const RaceCourseRecord* in) {
    if (i >= 0 && i < 5 && in != nullptr) GardenVisit.race.course[i] = *in;
}
void AL_SetRaceMode(int32_t v) { GardenVisit.raceMode = static_cast<int8_t>(v); }
int32_t AL_GetRaceMode() { return GardenVisit.raceMode; }
void AL_SetRaceCourse(int32_t v) { GardenVisit.raceCourse = static_cast<int8_t>(v); }
int32_t AL_GetRaceCourse() { return GardenVisit.raceCourse; }
void AL_SetRaceExtraByte(int32_t v) { GardenVisit.raceExtra = static_cast<int8_t>(v); }
int32_t AL_GetRaceExtraByte() { return GardenVisit.raceExtra; }
void AL_ResetRaceFinisherCount() { GardenVisit.finisherCount = 0; }
// The count goes up in every mode, but the value returned is the one AL_GetRaceFinisherCount
// reports.
int32_t AL_StepRaceFinisherCount() {
    ++GardenVisit.finisherCount;
    return AL_GetRaceFinisherCount();
}
// Only race mode 2 reports the real count; in other modes the answer is 1, however many have
// finished.
int32_t AL_GetRaceFinisherCount() { return GardenVisit.raceMode == 2 ? GardenVisit.finisherCount : 1; }
