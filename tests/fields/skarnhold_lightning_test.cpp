// The storm over the castle deck: the bolt's segments appear one after
// another from the sixth frame, everything vanishes after the fourteenth, the
// pools bound what exists, and a spent pool still lets the bolt reach down.
#include <gtest/gtest.h>

#include <vector>

#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/skarnhold/lightning.h"
#include "platform/kv/matrix_stack.h"

namespace {

class LightningTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        LogicPassesLeft = 1; // logic only
        crt_srand(kGameRandomSeed);
        storm_ = CreateTask(kTaskWork, 3, ObjLightningMain);
        ObjLightningMain(storm_);
        work_ = LightningOf(storm_);
    }
    void TearDown() override {
        DestroyAllTasks();
        LogicPassesLeft = 0;
    }
    template <class T>
    static int Count(const T* list) {
        int n = 0;
        for (; list != nullptr; list = list->next) ++n;
        return n;
    }
    // The main bolt's chain: from the segment that starts at the strike's
    // top, each next one starting where the last ended with the next delay.
    bool FollowMainBolt(const Vec3& from, int i, std::vector<uint16_t>* delays) const {
        if (i == 10) return true;
        for (const BoltSegment* s = work_->activeSegments; s != nullptr; s = s->next) {
            const bool joins = i == 0 ? s->start.y == 2000.0f
                                      : s->start.x == from.x && s->start.y == from.y && s->start.z == from.z;
            if (!joins || s->delay != 6 + (6 * i) / 10) continue;
            delays->push_back(s->delay);
            if (FollowMainBolt(s->end, i + 1, delays)) return true;
            delays->pop_back();
        }
        return false;
    }
    Task* storm_ = nullptr;
    LightningWork* work_ = nullptr;
};

TEST_F(LightningTest, MainBoltSegmentIAppearsOnFrameSixPlusSixTenthsOfI) {
    for (int strike = 0; strike < 30; ++strike) {
        LightningStrike(work_);
        std::vector<uint16_t> delays;
        ASSERT_TRUE(FollowMainBolt({}, 0, &delays)) << "strike " << strike;
        // The first segment is 8 wide and narrows by 0.6.
        for (const BoltSegment* s = work_->activeSegments; s != nullptr; s = s->next) {
            if (s->start.y != 2000.0f) continue;
            EXPECT_FLOAT_EQ(s->startWidth, 8.0f);
            EXPECT_FLOAT_EQ(s->endWidth, 7.4f);
        }
        // Back to the free list for the next.
        while (BoltSegment* s = work_->activeSegments) {
            work_->activeSegments = s->next;
            s->next = work_->freeSegments;
            work_->freeSegments = s;
        }
    }
}

TEST_F(LightningTest, AStrikeShowsFromItsSixthFrameAndIsGoneAfterItsFourteenth) {
    // Run the storm until it strikes.
    int frames = 0;
    while (storm_->work->subMode != Storm::Bolt && frames < 10000) {
        storm_->exec(storm_);
        ++frames;
    }
    ASSERT_EQ(storm_->work->subMode, Storm::Bolt);
    const int total = Count(work_->activeSegments);
    EXPECT_GE(total, 10);
    int shown = 0;
    for (int frame = 1; frame <= kBoltFrames; ++frame) {
        storm_->exec(storm_);
        int now = 0;
        for (const BoltSegment* s = work_->activeSegments; s != nullptr; s = s->next) now += s->delay == 0;
        if (frame < 6) EXPECT_EQ(now, 0) << frame;
        if (frame >= 6 && frame < kBoltFrames) EXPECT_GE(now, shown) << "segments only appear, frame " << frame;
        if (frame == 11) EXPECT_GE(now, 10) << "the whole main bolt by frame 11";
        shown = now;
    }
    EXPECT_EQ(work_->activeSegments, nullptr) << "all gone with the fourteenth frame";
    EXPECT_EQ(Count(work_->freeSegments), kBoltSegments);
    EXPECT_EQ(storm_->work->subMode, Storm::Pause);
}

TEST_F(LightningTest, PoolsBoundTheStormAndASpentPoolStillReachesDown) {
    for (int frame = 0; frame < 20000; ++frame) {
        storm_->exec(storm_);
        ASSERT_EQ(Count(work_->activeSegments) + Count(work_->freeSegments), kBoltSegments);
        ASSERT_EQ(Count(work_->activeFlashes) + Count(work_->freeFlashes), kSkyFlashes);
    }
    // Every segment taken: nothing is added, but the bolt still ends ten
    // levels down and its flash waits for the bolt's time, 6 + 10 x 0.6.
    while (work_->activeSegments != nullptr) {
        BoltSegment* s = work_->activeSegments;
        work_->activeSegments = s->next;
        s->next = work_->freeSegments;
        work_->freeSegments = s;
    }
    BoltSegment* spent = work_->freeSegments;
    work_->freeSegments = nullptr;
    while (SkyFlash* f = work_->activeFlashes) {
        work_->activeFlashes = f->next;
        f->next = work_->freeFlashes;
        work_->freeFlashes = f;
    }
    LightningStrike(work_);
    EXPECT_EQ(work_->activeSegments, nullptr);
    bool bottom = false;
    for (const SkyFlash* f = work_->activeFlashes; f != nullptr; f = f->next)
        bottom |= f->position.y == 0.0f && f->delay == 12 && f->life == 10;
    EXPECT_TRUE(bottom);
    work_->freeSegments = spent;
}

} // namespace

namespace {

// The storm draws with the widest clip range and then hands the field its
// own range back, so whatever draws after it (the player among them) is
// still in view.
TEST_F(LightningTest, DrawingTheStormGivesTheFieldItsClipRangeBack) {
    static Matrix matrices[32];
    kvInitMatrixStack(matrices, 32, 0);
    kvLoadIdentity(nullptr);
    const auto level = CurrentLevel;
    const auto act0 = CurrentAct;
    CurrentLevel = Level::SkarnholdOut;
    for (int16_t act : {0, 1, 2}) {
        CurrentAct = act;
        SetSkarnholdFog();
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); // as the field's background leaves it
        const float nearBefore = kvProjection.nearZ, farBefore = kvProjection.farZ;
        ASSERT_LT(nearBefore, 50.0f) << "a player 50 ahead is in view before the storm";
        LogicPassesLeft = 0; // the drawing pass
        storm_->display(storm_);
        LogicPassesLeft = 1;
        EXPECT_EQ(kvProjection.nearZ, nearBefore) << "act " << act;
        EXPECT_EQ(kvProjection.farZ, farBefore) << "act " << act;
    }
    CurrentLevel = level;
    CurrentAct = act0;
}

} // namespace
