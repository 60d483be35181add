// The stage objects' node-releasing destructor.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "support/dynamic_node_fixture.h"

namespace {

using ReleaseDynamicObjectClearTest = DynamicNodeTest;

TEST_F(ReleaseDynamicObjectClearTest, UnregistersFreesAndClearsOnlyItsOwnNode) {
    // The second round registers no node for t, so the release must also cope with a task that
    // owns none.
    for (const bool withNode : {true, false}) {
        Task* other = CreateTask(kTaskWork, 3, NullFunction);
        // This bystander entry must survive: with a node the count goes 1, 2, 1; without one it
        // stays at 1.
        RegisterDynamicCollision(1, other, AllocDynamicObject());
        Task* t = CreateTask(kTaskWork, 3, NullFunction);
        Task* child = CreateChildTask(kTaskWork, NullFunction, t);
        ObjectNode* node = nullptr;
        if (withNode) {
            node = AllocDynamicObject();
            RegisterDynamicCollision(0x18000001u, t, node);
            t->work->objectPtr = node;
        }
        ReleaseDynamicObjectClear(t);
        EXPECT_EQ(t->work->objectPtr, nullptr);
        ASSERT_EQ(DynamicCollisionList.count, 1) << withNode;
        EXPECT_EQ(DynamicCollisionList.entries[0].owner, other);
        EXPECT_EQ(t->firstChild, child); // the children are not its business
        // Getting the same address back shows the node was really freed, not just unregistered.
        // This new allocation isn't registered, so the count below stays 1.
        if (withNode) { EXPECT_EQ(AllocDynamicObject(), node); }
        ReleaseDynamicObjectClear(t); // twice is harmless
        EXPECT_EQ(DynamicCollisionList.count, 1);
        // The next round expects a count of exactly 1 again, so no entry may carry over.
        DestroyAllTasks();
        ClearNodes();
    }
}

} // namespace
