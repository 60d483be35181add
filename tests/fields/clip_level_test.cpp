// The Murko 6 arena's two land tables at start-up: one copy of the four
// half-transparent pieces kept by the clip level, and only once.
#include <gtest/gtest.h>

#include <vector>

#include "core/bind/bound_tables.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "fields/clip_level.h"
#include "platform/kv/model.h"

namespace {

constexpr uint32_t kBlendBit = 0x100000;

// A table of `count` entries whose four pieces stand first and last,
// sharing their objects; the entries between are numbered by their x.
struct ArenaTable {
    std::vector<LandEntry> entries;
    LandTable table{};
    Model* pieces[4];
    explicit ArenaTable(int count) : entries(count) {
        for (int i = 0; i < 4; ++i) {
            pieces[i] = stand_in::Box({{0, 0, 0}, {1, 1, 1}}, 0x7F808080, i < 2 ? 1 : 2);
            for (uint16_t m = 0; m < pieces[i]->materialCount; ++m) pieces[i]->materials[m].attributes |= kBlendBit;
        }
        for (int i = 0; i < count; ++i) entries[i].x = static_cast<float>(i);
        for (int i = 0; i < 4; ++i) {
            entries[i].object = entries[count - 4 + i].object = stand_in::Node(pieces[i]);
            entries[i].flags = 0xA0000001;
            entries[count - 4 + i].flags = 0xA0040001;
        }
        table.entryCount = static_cast<int16_t>(count);
        table.entries = entries.data();
    }
    bool anyBlend() const {
        for (Model* m : pieces)
            for (uint16_t i = 0; i < m->materialCount; ++i)
                if (m->materials[i].attributes & kBlendBit) return true;
        return false;
    }
};

TEST(ArenaClipLevel, BelowTwoThePiecesDrawLastAtTwoFirstWithoutBlending) {
    struct Case {
        int count, clip;
        float firstX, lastX;
        uint32_t firstFlags, lastFlags;
        bool blend;
    };
    const Case cases[] = {
        {70, 0, 4, 69, 0x80000000, 0xA0040001, true}, {70, 1, 4, 69, 0x80000000, 0xA0040001, true},
        {70, 2, 0, 65, 0xA0000001, 0x80000000, false}, {50, 0, 4, 49, 0x80000000, 0xA0040001, true},
        {50, 2, 0, 45, 0xA0000001, 0x80000000, false}, {50, 3, 0, 45, 0xA0000001, 0x80000000, false},
    };
    for (const Case& c : cases) {
        ArenaTable a(c.count);
        for (int i = 4; i < c.count - 4; ++i) a.entries[i].flags = 0x80000000;
        ASSERT_TRUE(TrimArenaLandTable(&a.table, c.clip));
        SCOPED_TRACE(::testing::Message() << c.count << " entries, clip " << c.clip);
        EXPECT_EQ(a.table.entryCount, c.count - 4);
        EXPECT_FLOAT_EQ(a.table.entries[0].x, c.firstX);
        EXPECT_FLOAT_EQ(a.table.entries[a.table.entryCount - 1].x, c.lastX);
        EXPECT_EQ(a.table.entries[0].flags, c.firstFlags);
        EXPECT_EQ(a.table.entries[a.table.entryCount - 1].flags, c.lastFlags);
        EXPECT_EQ(a.anyBlend(), c.blend);
    }
}

TEST(ArenaClipLevel, ATableTooShortOrAbsentIsLeftAlone) {
    ArenaTable a(7);
    EXPECT_FALSE(TrimArenaLandTable(&a.table, 0));
    EXPECT_EQ(a.table.entryCount, 7);
    EXPECT_FALSE(TrimArenaLandTable(nullptr, 0));
}

// The start-up's calls on the arena's own tables: 66 and 46 entries, the
// same after a second call.
TEST(ArenaClipLevel, TheStartUpTrimsTheArenaTablesOnce) {
    BindLevelLandTables();
    LandTable* a = LandTableSlots[18 * kLandActCount + 1];
    LandTable* b = LandTableSlots[18 * kLandActCount + 0];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->entryCount, 70);
    ASSERT_EQ(b->entryCount, 50);
    for (int twice = 0; twice < 2; ++twice) {
        ApplyClipLevelA(0);
        ApplyClipLevelB(0);
        EXPECT_EQ(a->entryCount, 66);
        EXPECT_EQ(b->entryCount, 46);
    }
    EXPECT_EQ(a->entries[a->entryCount - 1].flags, 0xA0040001u);
    EXPECT_EQ(a->entries[0].flags & 0x80000000u, 0u); // the arena's own first entry
}

} // namespace
