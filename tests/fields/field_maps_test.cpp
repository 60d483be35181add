// Where a field's map puts the marker for the player's place, and which
// pack each act loads.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/level_state.h"
#include "fields/field_maps.h"

namespace {

// Each case asks FieldMapMarkerPosition for one field, act and player position and compares the
// marker with a value worked out in place. With x 100 and z 200 in Vellgrove act 0, the marker is
// 10.6 + 309.8 = 320.4 across and 22.8 + 42 = 64.8 down.
TEST(FieldMaps, MarkerPositionsByFieldAndAct) {
    struct Case {
        MapField field;
        int act;
        Vec3 p;
        float mx, my;
    };
    // Rows sit on either side of each boundary, so a moved limit fails. In Skarnhold act 4 at x =
    // 30 the slopes lie at z = 31.001 and -31.001, so 31.1 and -31.1 fall just beyond them and 0
    // between. Past x = 60 the slopes cross: at x = 61 both conditions hold for z = 0 and z = 0.5,
    // yet 0 must give 310 and 0.5 must give 357.
    const Case cases[] = {
        // Linear in x and z: 0.106 x + 309.8, 0.114 z + 42.
        {MapField::Vellgrove, 0, {100, 0, 200}, 0.106f * 100 + 309.8f, 0.114f * 200 + 42.0f},
        {MapField::Vellgrove, 5, {900, 0, -900}, 397.0f, 335.0f}, // a fixed point
        // Act 4: inside the hotel and in the pool doorway a fixed point, else linear.
        {MapField::Vellgrove, 4, {0, 0, 1763}, 215.0f, 325.0f},
        {MapField::Vellgrove, 4, {-380, 0, 1800}, 215.0f, 325.0f},
        {MapField::Vellgrove, 4, {-350, 0, 1800}, 0.137f * -350 + 261.3f, 0.22f * 1800 - 57.3f},
        {MapField::Vellgrove, 4, {-380, 0, 1830}, 0.137f * -380 + 261.3f, 0.22f * 1830 - 57.3f},
        // Skarnhold outside: x from z, y from x; below the deck a fixed point by side.
        {MapField::SkarnholdOut, 1, {10, 600, 20}, 0.063f * 20 + 193.4f, -0.069f * 10 + 229.0f},
        {MapField::SkarnholdOut, 0, {-5, 566, 0}, 195.1f, 272.7f},
        {MapField::SkarnholdOut, 0, {5, 566, 0}, 195.1f, 207.3f},
        // Act 4's deck regions (key event not had): x < 0 middle; the slope's sides.
        {MapField::SkarnholdOut, 4, {-1, 0, 0}, 237.0f, 333.0f},
        {MapField::SkarnholdOut, 4, {30, 0, 31.1f}, 267.0f, 357.0f},  // at or above 62 - 1.0333 x
        {MapField::SkarnholdOut, 4, {30, 0, -31.1f}, 267.0f, 310.0f}, // below 1.0333 x - 62
        {MapField::SkarnholdOut, 4, {30, 0, 0}, 237.0f, 333.0f},
        {MapField::SkarnholdOut, 4, {61, 0, 0}, 267.0f, 310.0f},
        {MapField::SkarnholdOut, 4, {61, 0, 0.5f}, 267.0f, 357.0f},
        {MapField::SkarnholdOut, 3, {0, 0, 0}, 257.0f, 157.0f},
        {MapField::SkarnholdOut, 5, {0, 0, 0}, 406.0f, 330.0f},
        {MapField::SkarnholdIn, 1, {10, 0, 20}, 0.264f * 20 + 321.0f, -0.266f * 10 + 210.0f},
        {MapField::Orlumbra, 2, {10, 0, 20}, 0.125f * 10 + 339.0f, 0.122f * 20 + 340.0f},
        {MapField::Past, 1, {10, 0, 1570}, 0.137f * 10 + 321.0f, 0.129f * 1570 + 195.0f},
        {MapField::Past, 1, {10, 0, 1571}, 328.0f, 404.0f},
    };
    // The Skarnhold rows hold only while event flag 147 is clear, and flags are global, so the
    // state is set here and not taken from an earlier test.
    CurrentCharacter = 0;
    ClearEventFlag(147);
    for (const Case& c : cases) {
        // No row expects -1, so an output left unwritten shows up as a mismatch.
        float mx = -1, my = -1;
        ASSERT_TRUE(FieldMapMarkerPosition(c.field, c.act, c.p, &mx, &my)) << static_cast<int>(c.field) << " " << c.act;
        EXPECT_FLOAT_EQ(mx, c.mx) << static_cast<int>(c.field) << " act " << c.act << " at " << c.p.x << "," << c.p.z;
        EXPECT_FLOAT_EQ(my, c.my) << static_cast<int>(c.field) << " act " << c.act << " at " << c.p.x << "," << c.p.z;
    }
}

// The same calls are made with flag 147 clear and then set. Act 3 changes its pack from map_sk_b
// to map_sk_a and its marker from 257 to 333 across; act 4's middle region moves from 237 to 321.
TEST(FieldMaps, TheKeyEventMovesSkarnholdsFixedPointsAndPacks) {
    CurrentCharacter = 0;
    float mx = 0, my = 0;
    ClearEventFlag(147);
    EXPECT_STREQ(FieldMapPackName(MapField::SkarnholdOut, 3), "map_sk_b");
    SetEventFlag(147);
    EXPECT_STREQ(FieldMapPackName(MapField::SkarnholdOut, 3), "map_sk_a");
    EXPECT_STREQ(FieldMapPackName(MapField::SkarnholdOut, 0), "map_sk_b");
    ASSERT_TRUE(FieldMapMarkerPosition(MapField::SkarnholdOut, 3, {0, 0, 0}, &mx, &my));
    EXPECT_FLOAT_EQ(mx, 333.0f);
    ASSERT_TRUE(FieldMapMarkerPosition(MapField::SkarnholdOut, 4, {-1, 0, 0}, &mx, &my));
    EXPECT_FLOAT_EQ(mx, 321.0f);
    // The flag outlives the test, so it is put back for tests that expect it clear.
    ClearEventFlag(147);
}

TEST(FieldMaps, ActsWithoutAMapLoadNothing) {
    struct Case {
        MapField field;
        int act;
        // A null pack means the act has no map, and then the marker function must return false as
        // well.
        const char* pack;
    };
    const Case cases[] = {
        {MapField::Vellgrove, 5, "map_vg"},   {MapField::Vellgrove, 6, nullptr},   {MapField::SkarnholdOut, 6, nullptr},
        {MapField::SkarnholdIn, 5, "map_sk_h"}, {MapField::Orlumbra, 0, "map_ol_s"}, {MapField::Orlumbra, 2, "map_ol_j"},
        {MapField::Orlumbra, 3, nullptr},     {MapField::Past, 1, "map_past_e"},   {MapField::Past, 2, nullptr},
    };
    for (const Case& c : cases) {
        const char* pack = FieldMapPackName(c.field, c.act);
        if (c.pack == nullptr) {
            EXPECT_EQ(pack, nullptr) << static_cast<int>(c.field) << " " << c.act;
            // Only the return value is checked here, so these stay unset.
            float mx, my;
            EXPECT_FALSE(FieldMapMarkerPosition(c.field, c.act, {0, 0, 0}, &mx, &my));
        } else {
            EXPECT_STREQ(pack, c.pack);
        }
    }
    // The loaders must agree with the table above: Orlumbra act 3 and the past's act 2 have no
    // pack, and 0 reports that nothing was loaded.
    EXPECT_EQ(LoadOrlumbraMapTexture(3), 0);
    EXPECT_EQ(LoadPastMapTextures(2), 0);
}

} // namespace
