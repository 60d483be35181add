#pragma once
// A fresh task system and game heap with an empty dynamic collision list and
// every dynamic node back in the pool, for the destructors that free nodes.
#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"

class DynamicNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ClearNodes();
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearNodes();
    }
    static void ClearNodes() {
        FreeAllDynamicObjects();
        DynamicCollisionList.count = 0;
    }
};
