// Sliding texture coordinates: how often a descriptor shifts, how far, and
// that the offset and the coordinates stay within one repeat.
#include <gtest/gtest.h>

#include "fields/scroll_uv.h"

namespace {

// The descriptor starts with no flags, step, period, counter or offset, so a test sets only the
// fields it is about. It points at the strip, and the strip at the array, inside the same object:
// a copy would still scroll the original's coordinates.
struct Surface {
    int16_t uvs[6] = {10, 20, 30, 40, 50, 60}; // three vertices, u then v
    UVScrollStrip strip{uvs, 3};
    UVScrollDesc desc{&strip, 1, 0, 0, 0, 0, 0};
};

TEST(ScrollModelUV, ThePeriodCountsTheCallsBetweenShifts) {
    for (int16_t period : {0, 1, 3}) {
        Surface s;
        s.desc.flags = UVScrollFlag::V | UVScrollFlag::Positive;
        // Twelve shifts of 4 reach only 48, short of the 256 repeat, so no shift here is mixed
        // with a wrap.
        s.desc.step = 4;
        s.desc.period = period;
        int shifts = 0;
        for (int call = 1; call <= 12; ++call) {
            const int16_t before = s.uvs[1];
            ScrollModelUV(&s.desc);
            if (s.uvs[1] != before) {
                ++shifts;
                // With period 3 the shifts fall on calls 4, 8 and 12, three in all; with period 0
                // every call shifts.
                EXPECT_EQ(call % (period + 1), 0) << "period " << period << " call " << call;
                EXPECT_EQ(s.desc.counter, 0);
            }
        }
        EXPECT_EQ(shifts, 12 / (period + 1)) << period;
        EXPECT_EQ(s.uvs[0], 10); // u untouched
    }
}

TEST(ScrollModelUV, CrossingARepeatTakesItBack) {
    struct Case {
        uint16_t flags;
        int16_t applied;
    };
    // Step 40 from offset 240: offset 24, and the shift loses a repeat.
    const Case cases[] = {{UVScrollFlag::U | UVScrollFlag::Positive, -216}, {UVScrollFlag::U, 216}};
    // The offset runs to 280 and wraps to 24, so the coordinates move by 40 - 256 = -216; without
    // Positive the same amount is negated.
    for (const Case& c : cases) {
        Surface s;
        s.desc.flags = c.flags;
        s.desc.step = 40;
        s.desc.offset = 240;
        ScrollModelUV(&s.desc);
        EXPECT_EQ(s.desc.offset, 24);
        EXPECT_EQ(s.uvs[0], 10 + c.applied);
        EXPECT_EQ(s.uvs[2], 30 + c.applied);
        EXPECT_EQ(s.uvs[4], 50 + c.applied);
        EXPECT_EQ(s.uvs[1], 20); // v untouched
    }
}

TEST(ScrollModelUV, UWinsOverVAndNoAxisMovesNothing) {
    Surface both;
    both.desc.flags = UVScrollFlag::U | UVScrollFlag::V | UVScrollFlag::Positive;
    both.desc.step = 8;
    ScrollModelUV(&both.desc);
    EXPECT_EQ(both.uvs[0], 18);
    EXPECT_EQ(both.uvs[1], 20);

    Surface none;
    none.desc.flags = UVScrollFlag::Positive;
    none.desc.step = 8;
    ScrollModelUV(&none.desc);
    EXPECT_EQ(none.uvs[0], 10);
    EXPECT_EQ(none.uvs[1], 20);
    EXPECT_EQ(none.desc.offset, 8); // the offset still runs
}

TEST(ScrollModelUV, NoStripsStillAdvanceTheOffsetAndResetTheCounter) {
    // The counter already equals the period of 2, so this single call is due: 200 + 100 = 300
    // wraps to 44.
    UVScrollDesc desc{nullptr, 0, UVScrollFlag::V, 100, 2, 2, 200};
    ScrollModelUV(&desc);
    EXPECT_EQ(desc.offset, 44);
    EXPECT_EQ(desc.counter, 0);
}

TEST(ScrollModelUV, CoordinatesWrapAsSixteenBitIntegers) {
    Surface s;
    s.uvs[1] = 32760;
    s.desc.flags = UVScrollFlag::V | UVScrollFlag::Positive;
    s.desc.step = 16;
    ScrollModelUV(&s.desc);
    EXPECT_EQ(s.uvs[1], static_cast<int16_t>(32776 - 65536));
}

} // namespace
