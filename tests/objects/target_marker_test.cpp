// The target marker: linking, following, detaching at once or by fading,
// and a target freed behind its back.
#include "object_fixture.h"

#include <algorithm>
#include <cmath>

#include "core/frame.h"
#include "enemies/base/enemy_work.h"
#include "objects/common/item_boxes.h"
#include "objects/common/target_marker.h"
#include "characters/q702/q702.h"
#include "player/player_slots.h"
#include "core/heap.h"
#include "core/flow/story/story_state.h"
#include "core/draw/late_draw.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

namespace {

using namespace objtest;

class MarkerTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        LogicPassesLeft = 0;
        work = {};
        player = {};
        player.characterPtrs[0] = &work;
        PlayerWorks[0] = &player;
    }
    // A breakable object with one collision shape of size 7.
    Task* Target(Vec3 at, uint32_t shapeFlags = 0) {
        Task* t = CreateTask(kTaskWork, 3, NullFunction);
        t->work->position = at;
        CollisionEntry e{};
        e.a = 7.0f;
        e.centre = {0, 4, 0};
        e.flags = shapeFlags;
        EXPECT_EQ(InitCollision(t, &e, 1, 3), 1u);
        return t;
    }
    int Passes(Task* marker, int limit) {
        int n = 0;
        while (IsTaskLive(marker) && marker->exec != DestroyTask && n < limit) {
            RunAllTasks();
            ++n;
        }
        return n;
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        ObjectTest::TearDown();
    }
    Q702Work work{};
    PlayerWork player{};
};

TEST_F(MarkerTest, AMarkerLinksFollowsAndGrows) {
    Task* target = Target({10, 0, 0});
    Task* m = CreateTargetMarker(target, 12, &work);
    ASSERT_NE(m, nullptr);
    RunAllTasks();
    EXPECT_EQ(GetLinkedMarker(target), m);
    ASSERT_NE(target->motionWork, nullptr); // the marker gave it a block
    EXPECT_FLOAT_EQ(GetTargetMarkerBlock(m)->radius, 7.0f);
    ASSERT_NE(m->firstChild, nullptr); // the lock number
    EXPECT_EQ(m->firstChild->work->objectWord, 12u);
    for (int i = 0; i < 20; ++i) RunAllTasks();
    EXPECT_NEAR(m->work->workFloatB, 0.15f, 0.016f);
    EXPECT_FLOAT_EQ(m->work->position.y, 4.0f); // the first shape's centre
    target->work->position.x = 30.0f;
    work.targetCount = 0;
    RunAllTasks();
    EXPECT_FLOAT_EQ(m->work->position.x, 30.0f);
    EXPECT_EQ(work.targetCount, 1);
    EXPECT_EQ(work.targetTable[0], m);
    // A target whose first shape says so shows no number.
    Task* quiet = Target({0, 0, 0}, 0x800000);
    Task* m2 = CreateTargetMarker(quiet, 3, &work);
    RunAllTasks();
    EXPECT_EQ(m2->firstChild, nullptr);
}

TEST_F(MarkerTest, DetachingEndsTheMarkerAtOnceOrAfterItsFade) {
    struct Case {
        uint16_t flags;
        int passes;
    } cases[] = {{0, 0}, {kMarkerKeepFading, kMarkerFadePasses}};
    for (const Case& c : cases) {
        Task* target = Target({0, 0, 0});
        Task* m = CreateTargetMarker(target, 1, &work);
        RunAllTasks();
        m->work->flags |= c.flags;
        work.trackTarget = m;
        work.trackFrames = 9;
        DetachLinkedObject(target);
        EXPECT_EQ(GetLinkedMarker(target), nullptr);
        EXPECT_EQ(GetTargetMarkerBlock(m)->target, nullptr);
        EXPECT_EQ(Passes(m, 200), c.passes) << c.flags;
        RunAllTasks();
        EXPECT_FALSE(IsTaskLive(m));
        EXPECT_EQ(work.trackTarget, nullptr);
        EXPECT_EQ(work.trackFrames, 0);
        DestroyTask(target);
    }
    // Null at every step is harmless.
    DetachLinkedObject(nullptr);
    Task* bare = CreateTask(kTaskWork, 3, NullFunction);
    DetachLinkedObject(bare);
    DetachLinkedObjectDropped(bare);
}

TEST_F(MarkerTest, ACarriedShotMarksTheTargetDeadAndDropsItsLoad) {
    // The marker hangs the target's block itself; the heap walk at the end
    // of the test finds a write past it.
    Task* target = Target({0, 0, 0});
    Task* shot = CreateTask(kTaskWork, 3, NullFunction);
    shot->work->workWordB = 77;
    Task* m = CreateTargetMarker(target, 2, &work);
    RunAllTasks();
    GetTargetMarkerBlock(m)->upgradeWord = kMarkerCarries;
    GetTargetMarkerBlock(m)->shot = shot;
    EXPECT_EQ(GetTaskFreeWorkWord5(m), shot);
    DetachLinkedObject(target);
    EXPECT_NE(HungRecord<EnemyWork>(target->motionWork)->flags & kEnemyDead, 0);
    EXPECT_NE(shot->work->flags & kMarkerDropped, 0);
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(m));
}

std::vector<const void*> DamagedBlocks;
void RecordDamage(const void* block) { DamagedBlocks.push_back(block); }

TEST_F(MarkerTest, ACarriedShotOnAnItemBoxStaysInsideTheBoxsBlock) {
    // Both boxes hang the block the marker writes its enemy flags into.
    DamagedBlocks.clear();
    SetGameHeapGuardHandler(RecordDamage);
    PlacePlayer0(0, 0, 0);
    struct Box {
        TaskFunc init;
        uint32_t blocks;  // as their object-list rows create them
    } boxes[] = {{InitItemBox, kTaskWork}, {InitItemBoxAir, kTaskWork | kTaskExtWork | kTaskMotionWork | kTaskSmallWork}};
    for (const Box& kind : boxes) {
        Task* box = CreateTask(kind.blocks, 3, kind.init);
        box->work->position = {0, 0, 0};
        Task* neighbour = CreateTask(kTaskWork | kTaskExtWork, 3, NullFunction);
        RunAllTasks();
        ASSERT_NE(box->motionWork, nullptr);
        Task* shot = CreateTask(kTaskWork, 3, NullFunction);
        Task* m = CreateTargetMarker(box, 4, &work);
        ASSERT_NE(m, nullptr);
        RunAllTasks();
        GetTargetMarkerBlock(m)->upgradeWord = kMarkerCarries;
        GetTargetMarkerBlock(m)->shot = shot;
        DetachLinkedObject(box);
        EXPECT_NE(HungRecord<EnemyWork>(box->motionWork)->flags & kEnemyDead, 0);  // dead
        const uint32_t refused = GameHeapRejectedFrees();
        FreeTask(box);
        FreeTask(neighbour);
        FreeTask(shot);
        RunAllTasks();
        EXPECT_EQ(GameHeapRejectedFrees(), refused);
        EXPECT_EQ(CheckGameHeap(), 0u);
    }
    EXPECT_TRUE(DamagedBlocks.empty());
    SetGameHeapGuardHandler(nullptr);
}

TEST_F(MarkerTest, AnObjectWithOnlyAPlainMotionWorkHoldsNoLink) {
    // Its block is shorter than the enemy record: nothing is written past it.
    Task* plain = CreateTask(kTaskWork | kTaskMotionWork, 3, NullFunction);
    Task* m = CreateTargetMarker(plain, 1, &work);
    SetLinkedMarker(plain, m);
    EXPECT_EQ(LinkedObjectBlock(plain), nullptr);
    EXPECT_EQ(GetLinkedMarker(plain), nullptr);
    DetachLinkedObject(plain);
    Task* full = Target({0, 0, 0});
    RunAllTasks();
    Task* m2 = CreateTargetMarker(full, 2, &work);
    RunAllTasks();
    EXPECT_NE(LinkedObjectBlock(full), nullptr);
    EXPECT_EQ(GetLinkedMarker(full), m2);
    EXPECT_EQ(CheckGameHeap(), 0u);
}

TEST_F(MarkerTest, AMarkerWhoseTargetWasFreedEndsNextPass) {
    Task* target = Target({0, 0, 0});
    Task* shot = CreateTask(kTaskWork, 3, NullFunction);
    shot->work->workWordB = 77;
    Task* m = CreateTargetMarker(target, 5, &work);
    RunAllTasks();
    GetTargetMarkerBlock(m)->shot = shot;
    DestroyTask(target);
    RunAllTasks();
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(m));
    EXPECT_EQ(shot->work->workWordB, 0u); // the shot lets go of its object
    // The old link does not follow the task slot into its next life.
    Task* next = CreateTask(kTaskWork, 3, NullFunction);
    EXPECT_EQ(GetLinkedMarker(next), nullptr);
}

// The lock number: the label (frame 12), the tens digit 8 to the right from
// 10 on, the units digit 8 further; all 10 in front of the marker facing the
// camera, and 5 lower while a scene's character sequence is set. The camera
// is turned so that the offset along each axis shows in the queued depth.
class LockNumberTest : public MarkerTest {
protected:
    void SetUp() override {
        MarkerTest::SetUp();
        InitLateDraw();
        DigitTexlist = &TestTexlist;
        CameraView = &camera;
    }
    void TearDown() override {
        CameraView = nullptr;
        DigitTexlist = nullptr;
        SceneSequenceSet = -1;
        ResetLateDraw();
        MarkerTest::TearDown();
    }
    struct Drawn {
        int frame;
        float depth;
    };
    // Queues the number at (0, 0, -50); returns the sprites in queue order.
    std::vector<Drawn> Draw(uint32_t number) {
        ResetLateDraw();
        Vec3 at{0, 0, -50};
        Task* t = CreateTask(kTaskWork, 2, LockNumberExec);
        t->work->objectWord = number;
        t->work->workPtrA = &at;
        LockNumberExec(t);
        std::vector<Drawn> out;
        for (int32_t b = 0; b < kLateBucketCount; ++b) {
            for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
                if ((e->kind & kLateKindMask) == kLateWorldSprite) out.push_back({e->countOrFrame & 0x7FFF, e->depth});
            }
        }
        std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
        return out;
    }
    TaskWork camera{};
};

TEST_F(LockNumberTest, DigitsSitEightApartAndTheNumberDropsFiveDuringASequence) {
    // Turned a quarter about Y: the x offsets of the digits show as depth.
    camera.rotation = {-32768, 0x4000, 0};
    std::vector<Drawn> d = Draw(42);
    ASSERT_EQ(d.size(), 3u);
    // The label, the 4 and the 2, in one line 8 apart, one end at the label.
    const bool labelNear = d.front().frame == 12;
    const std::vector<int> frames = labelNear ? std::vector<int>{12, 4, 2} : std::vector<int>{2, 4, 12};
    EXPECT_EQ((std::vector<int>{d[0].frame, d[1].frame, d[2].frame}), frames);
    EXPECT_NEAR(d[1].depth - d[0].depth, 8.0f, 1e-3f);
    EXPECT_NEAR(d[2].depth - d[1].depth, 8.0f, 1e-3f);
    // One digit below 10.
    d = Draw(7);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[1].depth - d[0].depth, 8.0f, 1e-3f);

    // Turned a quarter about X: the 10 in front is now sideways, the drop of
    // 5 shows as depth.
    camera.rotation = {0x4000, 0, 0};
    for (const int32_t sequence : {-1, 3}) {
        SceneSequenceSet = sequence;
        d = Draw(42);
        ASSERT_EQ(d.size(), 3u) << sequence;
        for (const Drawn& x : d) {
            if (sequence == -1) {
                EXPECT_NEAR(x.depth, 50.0f, 1e-3f);
            } else {
                EXPECT_NEAR(std::fabs(x.depth - 50.0f), 5.0f, 1e-3f);
            }
        }
    }
    // Straight ahead the label sits 10 in front of the marker.
    camera.rotation = {0, 0, 0};
    SceneSequenceSet = -1;
    d = Draw(7);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(d[0].depth, 60.0f, 1e-3f);
    EXPECT_NEAR(d[1].depth, 60.0f, 1e-3f);
}

} // namespace
