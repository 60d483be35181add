// The field objects' destructor: the dynamic collision node goes back to the
// pool and out of the collision list, and the children end with the object.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "player/land/ground_cache.h"
#include "support/dynamic_node_fixture.h"

namespace {

using FieldDestructorTest = DynamicNodeTest;

// Crosses a node or none with no children or several, since the two clean-ups must not depend on
// each other: a task without a node still has to lose its children.
TEST_F(FieldDestructorTest, FreesTheNodeWhenThereIsOneAndEndsTheChildrenAlways) {
    struct Case {
        bool node;
        int children;
    };
    const Case cases[] = {{true, 0}, {true, 2}, {false, 0}, {false, 3}};
    for (const Case& c : cases) {
        Task* other = CreateTask(kTaskWork, 3, NullFunction);
        ObjectNode* keep = AllocDynamicObject(); // someone else's node stays registered
        // Registered first, so it must remain as entry 0. Clearing the whole list or removing the
        // wrong entry would fail the owner check below.
        RegisterDynamicCollision(1, other, keep);

        Task* t = CreateTask(kTaskWork, 3, NullFunction);
        ObjectNode* node = nullptr;
        if (c.node) {
            node = AllocDynamicObject();
            ASSERT_NE(node, nullptr);
            RegisterDynamicCollision(0x40000001u, t, node);
            // The destructor is handed only the task, so it reaches the node through this pointer,
            // which must be null when there is no node.
            t->work->objectPtr = node;
        }
        for (int i = 0; i < c.children; ++i) ASSERT_NE(CreateChildTask(kTaskWork, NullFunction, t), nullptr);
        ASSERT_EQ(DynamicCollisionList.count, c.node ? 2 : 1);

        // Called directly, so the task outlives the call and its fields can still be read.
        FreeDynColAndDelete(t);
        EXPECT_EQ(t->firstChild, nullptr) << c.node << " " << c.children;
        EXPECT_EQ(t->work->objectPtr, nullptr);
        ASSERT_EQ(DynamicCollisionList.count, 1);
        EXPECT_EQ(DynamicCollisionList.entries[0].owner, other);
        if (c.node) { EXPECT_EQ(AllocDynamicObject(), node); } // back in the pool: handed out again first

        DestroyAllTasks();
        // The nodes taken above are never handed back one by one, so the pool is reset for the
        // next case.
        ClearNodes();
    }
}

TEST_F(FieldDestructorTest, RunsAsTheDestructorWhenTheObjectDies) {
    Task* t = CreateTask(kTaskWork, 3, NullFunction);
    ObjectNode* node = AllocDynamicObject();
    RegisterDynamicCollision(1, t, node);
    t->work->objectPtr = node;
    Task* child = CreateChildTask(kTaskWork, NullFunction, t);
    ASSERT_NE(child, nullptr);
    t->destructor = FreeDynColAndDelete;
    // From here on only the list and the pool are checked, because the task and its child may no
    // longer be read.
    FreeTask(t);
    RunAllTasks();
    EXPECT_EQ(DynamicCollisionList.count, 0);
    EXPECT_EQ(AllocDynamicObject(), node);
}

// A destructor is a plain function pointer and cannot capture anything, so the count lives outside
// the test and is zeroed before use.
int childDestructorRuns = 0;
void CountChildDestructor(Task*) { ++childDestructorRuns; }

TEST_F(FieldDestructorTest, DeleteTaskNowEndsEveryChildAtOnceAndLeavesTheTask) {
    Task* t = CreateTask(kTaskWork, 3, NullFunction);
    childDestructorRuns = 0;
    for (int i = 0; i < 3; ++i) {
        Task* c = CreateChildTask(kTaskWork, NullFunction, t);
        ASSERT_NE(c, nullptr);
        c->destructor = CountChildDestructor;
    }
    // In spite of the name the task itself stays live. The children's destructors have all run by
    // the time the call returns, with no pass needed.
    DeleteTaskNow(t);
    EXPECT_EQ(childDestructorRuns, 3);
    EXPECT_EQ(t->firstChild, nullptr);
    EXPECT_TRUE(IsTaskLive(t));
}

} // namespace
