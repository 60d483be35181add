// The villain's rooms: the slot machine's reel always stops on a symbol and
// its pulls come when the set record and the lever say; the bed folds once.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "fields/skarnhold/quarters.h"
#include "objects/common/switches.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Runs the room objects one at a time by calling their exec, with no frame loop. Switch flags are
// reset for each test because the bed acts on switch 1, and player slot 0 holds a task that does
// nothing.
class QuartersTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        ResetSwitchFlags();
        LogicPassesLeft = 1; // logic only
        Task* p = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = p;
        PlayerTaskWorks[0] = p->work;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
    }
    static Task* Place(TaskFunc init, Vec3 params = {}) {
        Task* t = CreateTask(kTaskWork, 3, init);
        // The scale vector carries the object's placement parameters, so it must be filled before
        // init runs; the slot machine takes its first wait from scale.x.
        t->work->scale = params;
        init(t);
        return t;
    }
};

TEST_F(QuartersTest, SlotPullsAfterItsWaitAndStopsTheReelOnASymbol) {
    const int wait = 37;
    Task* slot = Place(ObjSlotMain, {static_cast<float>(wait), 0.0f, 0.0f});
    int frame = 0;
    int firstPull = -1, stops = 0, settled = -1;
    uint8_t last = SlotOf(slot).state;
    for (; frame < 5000; ++frame) {
        slot->exec(slot);
        const SlotView v = SlotOf(slot);
        // Only changes of state are looked at, so a state lasting many frames is counted once, on
        // entry.
        if (v.state != last) {
            if (v.state == SlotPlay::Pulled) {
                if (firstPull < 0) {
                    // Frames count from 0, so a pull during the 37th call is seen at frame 36 and
                    // recorded as 37.
                    firstPull = frame + 1;
                } else {
                    EXPECT_EQ(frame - settled, 16) << "later pulls come 16 frames after the lever settles";
                }
            }
            if (v.state == SlotPlay::LeverBack) {
                // Valid stops lie 8192 apart starting at 4096: 12288 passes, since 8192 % 8192 is
                // 0, while 8192 fails with a remainder of 4096.
                EXPECT_EQ((v.reel - 4096) % 8192, 0) << "reel " << v.reel;
                ++stops;
            }
            if (v.state == SlotPlay::Waiting) settled = frame;
            last = v.state;
        }
    }
    EXPECT_EQ(firstPull, wait);
    EXPECT_GE(stops, 5);
}

TEST_F(QuartersTest, BedFoldsDownOnceOnSwitchOne) {
    Task* bed = Place(ObjBedMain);
    EXPECT_EQ(bed->work->rotation.z, 16384);
    for (int i = 0; i < 30; ++i) bed->exec(bed);
    EXPECT_EQ(bed->work->rotation.z, 16384) << "waits for switch 1";
    SetSwitchFlag(1, 1);
    int frames = 0;
    while (bed->work->rotation.z != 0 && frames < 200) {
        bed->exec(bed);
        ++frames;
    }
    // The fold speeds up by 16 a frame to 512: 48 frames fold it down.
    int angle = 16384, speed = 0, expected = 0;
    // The speed reaches 512 after 32 frames, having turned 8448; the 7936 left take 16 more frames
    // at 512. The last step overshoots to -256 here, whereas the bed must end at exactly 0.
    while (angle >= 1) {
        speed = speed + 16 > 512 ? 512 : speed + 16;
        angle -= speed;
        ++expected;
    }
    EXPECT_EQ(expected, 48);
    // The extra frame is the one in which the bed takes up the switch.
    EXPECT_EQ(frames, 1 + expected);
    EXPECT_FLOAT_EQ(bed->work->collision->entries[0].centre.x, 15.0f) << "the lowered bed's row";
    // A second press gives the bed a fresh off-to-on change; the 60 frames that follow outlast a
    // whole fold.
    SetSwitchFlag(1, 0);
    SetSwitchFlag(1, 1);
    for (int i = 0; i < 60; ++i) bed->exec(bed);
    EXPECT_EQ(bed->work->rotation.z, 0);
}

} // namespace
