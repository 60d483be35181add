// Dolphins and their switch: which dolphins a touch starts, the leap, that
// a dolphin that has leapt is gone, and its spray as the stage's own data
// draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/stage_data.h"
#include "stage_object_fixture.h"
#include "tidemarl_binding.h"

namespace {

class DolphinTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        DolphinTriggerState = {0xFF, 0.0f};
    }
    void TearDown() override {
        StageObjectTest::TearDown();
    }
    static Task* Dolphin(float order, float group) {
        Task* t = CreateTask(kTaskWork | kTaskSmallWork, 3, DolphinMain);
        t->work->scale = {order, group, 0.0f};
        t->work->position = {100.0f, -10.0f, 0.0f};
        return t;
    }
    static Task* Switch(float size, float group, float count) {
        Task* t = CreateTask(kTaskWork, 3, DolphinSwitchMain);
        t->work->scale = {size, group, count};
        return t;
    }
    static void Touch(Task* sw) {
        sw->work->collision->flags |= kCollisionHit;
        sw->exec(sw);
    }
};

TEST_F(DolphinTest, ASwitchStartsTheFirstCountDolphinsOfItsGroup) {
    struct Case {
        float count;
        std::vector<bool> leaping; // orders 0-4 of group 5
    };
    const Case cases[] = {{0.0f, {false, false, false, false, false}},
                          {3.0f, {true, true, true, false, false}},
                          {3.9f, {true, true, true, false, false}},
                          {300.0f, {true, true, true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        DestroyAllTasks();
        InitTaskSystem();
        Task* p = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = p;
        PlayerTaskWorks[0] = p->work;
        DolphinTriggerState = {0xFF, 0.0f};
        std::vector<Task*> group;
        for (int i = 0; i < 5; ++i) group.push_back(Dolphin(static_cast<float>(i), 5.0f));
        Task* other = Dolphin(0.0f, 6.0f);
        Task* sw = Switch(2.0f, 5.0f, c.count);
        RunTaskList(3); // set-up
        RunTaskList(3);
        ASSERT_NE(sw->work->collision, nullptr);
        EXPECT_EQ(sw->work->collision->entries[0].a, 3.0f * 14.0f) << "touch radius (size + 1) x 14";
        Touch(sw);
        RunTaskList(3);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(group[i]->work->mode == kDolphinLeaping, c.leaping[i]) << i;
        EXPECT_EQ(other->work->mode, kDolphinWaiting) << "another group stays under water";
    }
}

TEST_F(DolphinTest, ALeapArcsAlongTheHeadingAndTheDolphinIsGoneAfterIt) {
    Task* d = Dolphin(0.0f, 1.0f);
    d->work->rotation.y = 0x4000; // a quarter turn: along x
    RunTaskList(3);
    DolphinTriggerState = {1, 1.0f};
    RunTaskList(3);
    ASSERT_EQ(d->work->mode, kDolphinLeaping);
    const Vec3 start = d->work->position;
    int frames = 0;
    float highest = start.y;
    while (d->work->mode == kDolphinLeaping && frames < 500) {
        RunTaskList(3);
        ++frames;
        if (d->work->mode == kDolphinLeaping) {
            EXPECT_NEAR(d->work->position.x, start.x + 2.7f * frames, 1e-2f);
            if (d->work->position.y > highest) highest = d->work->position.y;
        }
        // A second touch does not restart a leaping dolphin.
        DolphinTriggerState = {1, 1.0f};
    }
    // From phase 8 in steps of 0.1778 the arc rises until phase 17 and comes back down below the start.
    EXPECT_GT(frames, 80);
    EXPECT_LT(frames, 200);
    EXPECT_GT(highest, start.y + 20.0f);
    EXPECT_EQ(d->work->mode, kDolphinDone);
    EXPECT_EQ(d->work->position.y, start.y) << "back at its start";
    RunTaskList(3);
    RunTaskList(3);
    int dolphins = 0, drops = 0;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) dolphins += t->exec == DolphinMain;
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) drops += t->exec == SprayDropExec;
    EXPECT_EQ(dolphins, 0) << "a dolphin that has leapt is forgotten";
    EXPECT_GT(drops, 0) << "spray was thrown";
}

// A dolphin waiting under the water is not shown, by its pass nor by the
// display walk of a paused frame; once it leaps, both draw it.
TEST_F(DolphinTest, AWaitingDolphinIsShownNeitherInPlayNorPausedAndALeapingOneIsShownInBoth) {
    TidemarlBinding binding;
    RecordedView view;
    Task* d = Dolphin(0.0f, 1.0f);
    RunTaskList(3); // set-up
    ASSERT_EQ(d->display, DrawDolphin);
    for (const bool leaping : {false, true}) {
        SCOPED_TRACE(leaping ? "leaping" : "waiting");
        if (leaping) DolphinTriggerState = {1, 1.0f};
        RunTaskList(3);
        ASSERT_EQ(d->work->mode, leaping ? kDolphinLeaping : kDolphinWaiting);
        view.Clear();
        RunTaskList(3);
        EXPECT_EQ(view.Draws() > 0, leaping) << "in play";
        view.Clear();
        d->display(d);
        EXPECT_EQ(view.Draws() > 0, leaping) << "paused";
    }
}

// The stage's data bound and its splash picture loaded, the late queue and
// the effect sprites running, as in play.
class DolphinSprayTest : public DolphinTest {
protected:
    void SetUp() override {
        DolphinTest::SetUp();
        binding_.emplace();
        splash_ = DolphinData.dropTexlist;
        ASSERT_NE(splash_, nullptr);
        saved_ = splash_->entries[0].texture;
        splash_->entries[0].texture = &texture_;
        InitLateDraw();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        for (SpriteGroupListEntry& e : SpriteFxGroupEntries) e.group = nullptr; // they lived in the test's heap
        ReleaseLateDraw();
        splash_->entries[0].texture = saved_;
        binding_.reset();
        DolphinTest::TearDown();
    }
    // The splash sprites queued this pass.
    int QueuedDrops() const {
        int n = 0;
        for (int32_t b = 0; b < kLateBucketCount; ++b)
            for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next)
                if ((e->kind & kLateKindMask) == kLateWorldSprite && LateEntrySprite(e)->texlist == splash_) ++n;
        return n;
    }
    static int Rising() {
        int n = 0;
        for (const SpriteNode* s = SpriteFxGroupEntries[kFxRise].group->nodes; s != nullptr; s = s->next) ++n;
        return n;
    }
    TexList* splash_ = nullptr;
    ManagedTexture* saved_ = nullptr;
    ManagedTexture texture_{};
    std::optional<TidemarlBinding> binding_;
};

// The leap throws four drops every fourth pass for its first 80 passes;
// every live drop queues its splash sprite each pass, and the trailing ones
// leave rising spray behind them.
TEST_F(DolphinSprayTest, TheDropsAreDrawnAndTheTrailingOnesLeaveSpray) {
    Task* d = Dolphin(0.0f, 1.0f);
    RunTaskList(3);
    DolphinTriggerState = {1, 1.0f};
    RunTaskList(3);
    ASSERT_EQ(d->work->mode, kDolphinLeaping);
    int mostQueued = 0, mostLive = 0, spray = 0;
    for (int frame = 0; frame < 60; ++frame) {
        ResetLateDraw();
        int live = 0; // the drops that move (and draw) this pass; new ones start moving next pass
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) live += t->exec == SprayDropExec && t->work->mode == 1;
        RunTaskList(3);
        RunTaskList(2);
        EXPECT_EQ(QueuedDrops(), live) << frame;
        mostQueued = std::max(mostQueued, QueuedDrops());
        mostLive = std::max(mostLive, live);
        spray = std::max(spray, Rising());
    }
    EXPECT_GT(mostQueued, 8);
    EXPECT_EQ(mostQueued, mostLive);
    EXPECT_GT(spray, 0) << "trailing drops leave spray";
    // The spray is the stage's description: white, at its own alpha.
    const SpriteNode* s = SpriteFxGroupEntries[kFxRise].group->nodes;
    ASSERT_NE(s, nullptr);
    ASSERT_NE(DolphinData.sprayDescription, nullptr);
    EXPECT_EQ(s->color.a, DolphinData.sprayDescription->a);
    EXPECT_EQ(s->color.r, 1.0f);
}

} // namespace
