// The event action records by their names: every body's records count from
// 01 and together they cover the table once, in its order.
#include <gtest/gtest.h>

#include <set>

#include "events/event_tables.h"

namespace {

TEST(EventRecords, TheBodiesNamedRecordsCoverTheTableOnceInItsOrder) {
    std::set<const Action*> seen;
    const Action* previous = nullptr;
    int total = 0;
    for (int b = 0; b < kEventBodyCount; ++b) {
        const auto body = static_cast<EventBody>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(EventObjectAction(body, 0), nullptr);
        EXPECT_EQ(EventObjectAction(body, kEventBodyRecords[b] + 1), nullptr);
        for (int n = 1; n <= kEventBodyRecords[b]; ++n) {
            const Action* a = EventObjectAction(body, n);
            ASSERT_NE(a, nullptr) << n;
            EXPECT_GE(a, &EventObjectActions[0]);
            EXPECT_LT(a, &EventObjectActions[kEventObjectActionCount]);
            // Each record follows the one before it, body after body.
            if (previous) EXPECT_EQ(a, previous + 1) << n;
            previous = a;
            EXPECT_TRUE(seen.insert(a).second) << n;
            ++total;
        }
    }
    EXPECT_EQ(total, kEventObjectActionCount);
    // The names the scenes use.
    EXPECT_EQ(ZibexEvMotion(1), &EventObjectActions[0]);
    EXPECT_EQ(TorvyEvMotion(1), ZibexEvMotion(79) + 1);
    EXPECT_EQ(GubEvMotion(35) + 1, TorvyTree1EvMotion(1));
    EXPECT_EQ(EventObjectAction(EventBody::PastTree7, 6), &EventObjectActions[kEventObjectActionCount - 1]);
}

} // namespace
