// The destructors and the tree count the stages share.
#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "stage_object_fixture.h"
#include "stages/common/shared_destructors.h"

namespace {

using SharedDestructorsTest = StageObjectTest;

TEST_F(SharedDestructorsTest, TreeCountStopsBelowNodesThatSkipTheirChildren) {
    // root -> a -> (b, c); a's sibling d skips its child e.
    ObjectNode e{}, c{}, b{}, d{}, a{}, root{};
    b.sibling = &c;
    a.child = &b;
    d.child = &e;
    d.flags = kNodeNoChildren;
    a.sibling = &d;
    root.child = &a;
    EXPECT_EQ(CountObjectTreeNodesUnflagged(&root), 5);
    d.flags = 0;
    EXPECT_EQ(CountObjectTreeNodesUnflagged(&root), 6);
    EXPECT_EQ(CountObjectTreeNodesUnflagged(nullptr), 0);
}

TEST_F(SharedDestructorsTest, BufferInWordBIsFreedOnceAndChildrenEndWithTheirParent) {
    Task* t = CreateTask(kTaskWork, 3, NullFunction);
    t->work->workPtrB = AllocMemory(16);
    ASSERT_NE(t->work->workPtrB, nullptr);
    FreeWorkBuffer16B(t);
    EXPECT_EQ(t->work->workPtrB, nullptr);
    FreeWorkBuffer16B(t); // nothing left to free
    Task* child = CreateChildTask(kTaskWork, NullFunction, t);
    ASSERT_NE(child, nullptr);
    ReleaseDynamicObjectThenChildren(t);
    EXPECT_EQ(t->firstChild, nullptr);
    DestroyTask(t);
}

} // namespace
