/*
 * Checks the order in which the thread cursor walks a small hand-linked tree. The helper closes a
 * list of siblings into a circle and hooks it under its parent; the test then steps the cursor and
 * compares the threads visited and the parents returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/thread.h"

namespace {

// Links a ring of siblings under a parent (null: the top level under the head).
void ring(CooperativeThread* parent, std::vector<CooperativeThread*> threads) {
    for (size_t i = 0; i < threads.size(); ++i) {
        threads[i]->next = threads[(i + 1) % threads.size()];
        // Adding the size before subtracting 1 keeps the unsigned index from going below zero: of
        // three threads, thread 0 gets (0 + 3 - 1) % 3 = 2.
        threads[i]->prev = threads[(i + threads.size() - 1) % threads.size()];
        threads[i]->parent = parent;
    }
    if (parent) parent->firstChild = threads[0];
}

TEST(ThreadCursorTest, WalksTheTreeDepthFirstAndBackToTheHead) {
    ResetThreadList();
    CooperativeThread t1{}, t2{}, a{}, b{};
    CooperativeThread* head = &ThreadListHead;
    ring(nullptr, {head, &t1, &t2});
    ring(&t1, {&a, &b});
    std::vector<CooperativeThread*> order, parents;
    for (int i = 0; i < 5; ++i) {
        parents.push_back(AdvanceThreadCursor());
        order.push_back(CurrentThread);
    }
    EXPECT_EQ(order, (std::vector<CooperativeThread*>{&t1, &a, &b, &t2, head}));
    EXPECT_EQ(parents, (std::vector<CooperativeThread*>{nullptr, &t1, &t1, nullptr, nullptr}));
    ResetThreadList();
    EXPECT_EQ(ThreadListHead.firstChild, nullptr);
    EXPECT_EQ(ThreadListHead.parent, nullptr);
    EXPECT_EQ(ThreadListHead.savedContext, nullptr);
    EXPECT_EQ(AdvanceThreadCursor(), nullptr);
    EXPECT_EQ(CurrentThread, head); // no threads: straight back to the main loop
}

} // namespace
