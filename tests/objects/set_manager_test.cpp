// The set manager: spawning near the player, ranging out, clip classes, act
// changes and hostile set files.
#include "object_fixture.h"

#include "core/flow/main_loop.h"
#include "core/settings.h"
#include "core/flow/stage.h"
#include "enemies/kinds/hevy.h"
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/fences.h"
#include "fields/vellgrove/scene_change.h"
#include "fields/vellgrove/train.h"
#include "frontend/progress/emblem_displays.h"
#include "garden/objects/race_set_objects.h"
#include "objects/common/balloon.h"
#include "objects/common/bubbles.h"
#include "objects/common/hints.h"
#include "objects/common/ring_line.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/scene_changer.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/common/springs.h"
#include "objects/range_out.h"
#include "stages/hammer/hammer.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/steamvault/decorations.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/lumifair/attractions/attractions.h"

namespace {

using namespace objtest;

constexpr ObjectListEntry kTestKinds[] = {
    {2, 3, 0, 0.0f, 0, RecordingMain, "DEFAULT"},             // 400-unit default range
    {2, 3, kSpawnNoRangeTest, 0.0f, 0, RecordingMain, "ANYWHERE"},
    {2, 3, kSpawnOwnRange | kSpawnFirstPassFree, 100.0f, 0, RecordingMain, "FIRSTFREE"},
};
const ObjectList kTestList = {3, kTestKinds};

// An object main that ranges itself out like every placed object.
void RangedMain(Task* t) {
    if (KillIfOutOfRange(t)) return;
    RecordingMain(t);
}
constexpr ObjectListEntry kRangedKinds[] = {{2, 3, 0, 0.0f, 0, RangedMain, "RANGED"}};
const ObjectList kRangedList = {1, kRangedKinds};

class SetManagerTest : public ObjectTest {
protected:
    void StartManager() {
        manager = CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        RunAllTasks(); // mode 0: the table is built; spawning starts next pass
    }
    Task* manager = nullptr;
};

TEST_F(SetManagerTest, ObjectsSpawnWithin400UnitsAndRangeOutBeyond400Point1) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kRangedList;
    UseFile(0, {{0, 399.9f, 0, 0}, {0, 400.2f, 0, 0}});
    TaskWork* p0 = PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    EXPECT_EQ(SetStatusCount, 2);
    EXPECT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
    EXPECT_EQ(SetStatusTable[1].flags & kSetStatusAlive, 0);
    EXPECT_FLOAT_EQ(SetStatusTable[0].rangeSq, 160100.0f);
    Task* obj = SetStatusTable[0].task;
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->status, &SetStatusTable[0]);
    EXPECT_FLOAT_EQ(obj->work->position.x, 399.9f);

    // 400.05 from the player is still inside 160100; 400.2 is out.
    struct Case {
        float playerX;
        bool alive;
    } cases[] = {{399.9f - 400.05f, true}, {399.9f - 400.2f, false}};
    for (const Case& c : cases) {
        p0->position.x = c.playerX;
        RunAllTasks();
        RunAllTasks();
        EXPECT_EQ((SetStatusTable[0].flags & kSetStatusAlive) != 0, c.alive) << c.playerX;
    }
    // Back in range: the record spawns again.
    p0->position.x = 0;
    RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].spawnCount, 2);
}

TEST_F(SetManagerTest, SpawnFlagsNoTestAndFirstPassFree) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    UseFile(0, {{1, 5000, 0, 0}, {2, 3000, 0, 0}, {2, 3000, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    EXPECT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
    EXPECT_FLOAT_EQ(SetStatusTable[0].rangeSq, 0.0f);
    EXPECT_NE(SetStatusTable[1].flags & kSetStatusAlive, 0); // first pass: no test
    // After the first pass, a dead first-pass-free object waits for range.
    SetStatusTable[1].task->exec = DestroyTask;
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(SetStatusTable[1].flags & kSetStatusAlive, 0);
}

TEST_F(SetManagerTest, ClipClassTable) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    struct Case {
        int clip;
        bool class0, class1, class2, class7;
    } cases[] = {{0, true, true, true, true}, {1, true, false, true, true}, {2, true, false, false, false}};
    const int32_t saved = Settings.clipLevel;
    for (const Case& c : cases) {
        DestroyAllTasks();
        InitTaskSystem();
        Settings.clipLevel = c.clip;
        UseFile(0, {{0x0001, 0, 0, 0}, {0x1001, 0, 0, 0}, {0x2001, 0, 0, 0}, {0x7001, 0, 0, 0}});
        PlacePlayer0(0, 0, 0);
        StartManager();
        RunAllTasks();
        const bool want[4] = {c.class0, c.class1, c.class2, c.class7};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((SetStatusTable[i].flags & kSetStatusAlive) != 0, want[i]) << "clip " << c.clip << " rec " << i;
        }
    }
    Settings.clipLevel = saved;
}

TEST_F(SetManagerTest, AfterAnActChangePersistentEntriesComeFirst) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    UseFile(0, {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}});
    UseFile(1, {{1, 10, 0, 0}, {1, 11, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    Task* kept = SetStatusTable[2].task;
    MarkSetEntryPersistent(kept);
    GameState = PlayState::Play;
    ASSERT_TRUE(IsGameStateActive());
    RequestActAdvance(1);
    for (int i = 0; i < 6; ++i) RunAllTasks();
    ASSERT_EQ(SetStatusCount, 3);
    EXPECT_EQ(SetStatusTable[0].task, kept);
    EXPECT_EQ(kept->status, &SetStatusTable[0]);
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusPersistent, 0);
    EXPECT_FLOAT_EQ(SetStatusTable[1].record->position.x, 10.0f);
    EXPECT_FLOAT_EQ(SetStatusTable[2].record->position.x, 11.0f);
    // The old act's other objects were retired.
    int live = 0;
    for (Task* t = TaskListHeads[3]; t; t = t->next) ++live;
    EXPECT_EQ(live, 3);
}

TEST_F(SetManagerTest, AnActWithoutAListPlacesNothing) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    ObjectListTable[1 * kActCount + 1] = nullptr;
    UseFile(0, {{1, 0, 0, 0}});
    UseFile(1, {{1, 0, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    GameState = PlayState::Play;
    RequestActAdvance(1);
    for (int i = 0; i < 8; ++i) RunAllTasks();
    EXPECT_EQ(CurrentObjectList, nullptr);
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
}

TEST_F(SetManagerTest, KillObjectAndForgetKeepsItAwayUntilReset) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    UseFile(0, {{1, 0, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    KillObjectAndForget(SetStatusTable[0].task);
    for (int i = 0; i < 3; ++i) RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].spawnCount, 1);
    ResetSetEntryFlags();
    RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].spawnCount, 2);
    SetSetEntryUserByte(SetStatusTable[0].task, 200);
    EXPECT_EQ(GetSetEntryUserByte(SetStatusTable[0].task), -56);
}

TEST_F(SetManagerTest, ThePairPassBringsUpWhatPlayer1StandsNextTo) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    // Four default-range records far from player 0 and one far away on the other side.
    UseFile(0, {{0, 5000, 0, 0}, {0, 6000, 0, 0}, {0, 7000, 0, 0}, {0, 8000, 0, 0}, {0, -3000, 0, 0}});
    struct Case {
        Vec3 player1;
        uint32_t character;
        bool alive[5];
    } cases[] = {
        {{10, 0, 0}, 0, {false, false, false, false, false}},     // beside player 0: nothing far comes up
        {{-3000, 0, 30}, 0, {false, false, false, false, true}},  // 30 units off the last record
        {{6000, 0, 39.9f}, 0, {false, true, false, false, false}}, // just inside 40
        {{7000, 0, 40.1f}, 0, {false, false, false, false, false}},
        {{-3000, 0, 30}, 2, {false, false, false, false, false}}, // character 2: player 0 alone counts
    };
    for (const Case& c : cases) {
        DestroyAllTasks();
        PlacePlayer0(0, 0, 0);
        Task* p1 = CreateTask(kTaskWork, 1, NullFunction);
        p1->work->objectWord = c.character << 8;
        p1->work->position = c.player1;
        PlayerTaskWorks[1] = p1->work;
        StartManager();
        RunAllTasks();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ((SetStatusTable[i].flags & kSetStatusAlive) != 0, c.alive[i])
                << "player 1 at " << c.player1.x << "," << c.player1.z << " record " << i;
    }
    PlayerTaskWorks[1] = nullptr;
}

TEST_F(SetManagerTest, ARestartReturnsPendingOverrideBlocksToTheHeap) {
    for (int i = 0; i < kActCount; ++i) ObjectListTable[1 * kActCount + i] = &kTestList;
    UseFile(0, {{0, 5000, 0, 0}, {0, 6000, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    auto* block = static_cast<SetOverrideBlock*>(AllocMemoryZero(1, sizeof(SetOverrideBlock)));
    ASSERT_NE(block, nullptr);
    SetStatusTable[0].overrideBlock = block;
    SetStatusTable[0].flags |= kSetStatusOverride;
    const uint32_t refused = GameHeapRejectedFrees();

    // A lost life restarts on the same heap: the block is free again.
    ResetSetEntryFlags();
    EXPECT_EQ(SetStatusTable[0].overrideBlock, nullptr);
    EXPECT_EQ(SetStatusTable[0].flags, kSetStatusLoaded);
    void* again = AllocMemoryZero(1, sizeof(SetOverrideBlock));
    EXPECT_EQ(again, block);

    // After a rebuild the old pointer is not the table's to free: the block
    // now at that address belongs to someone else.
    SetStatusTable[1].overrideBlock = static_cast<SetOverrideBlock*>(again);
    SetStatusTable[1].flags |= kSetStatusOverride;
    DestroyAllTasks();
    InitGameHeap();
    InitTaskSystem();
    auto* other = static_cast<unsigned char*>(AllocMemoryZero(1, 64));
    ResetSetEntryFlags();
    EXPECT_EQ(SetStatusTable[1].overrideBlock, nullptr);
    EXPECT_EQ(GameHeapRejectedFrees(), refused);
    void* next = AllocMemoryZero(1, 64);
    EXPECT_NE(next, other);  // other was not freed behind its owner's back
}

TEST(ObjectLists, EachLevelPlacesItsOwnKindsUnderItsIndices) {
    ResetObjectListTable();
    struct Case {
        int level, act, index;
        const char* name; // null: the row exists but names nothing
        TaskFunc main;    // null: not spawned until its routine is in the game
    } cases[] = {
        // The beach: the 21 common kinds, then the group ring, colliders, hint orb and bubbles.
        {1, 0, 0, "RING   ", RingMain},
        {1, 2, 1, "SPRING ", SpringMain},
        {1, 0, 13, "O ITEMBOX", InitItemBox},
        {1, 1, 19, "O Save Point", SavePointMain},
        {1, 0, 24, "C CUBE", CollisionCubeExec},
        {1, 0, 26, "O OSSRA", HintOrbMain},
        {1, 0, 28, "O BUBBLES", BubbleEmitterMain},
        {1, 0, 53, "O DOLPHIN   ", DolphinMain},
        {1, 0, 81, "O BZ ", ClearTargetExec},
        {1, 0, 82, "O ItemBoxAir", InitItemBoxAir},
        {1, 3, 1, "Minigame Mogura", MinigameMoguraMain}, // unplayed acts take the fallback list
        // The fair: its own order, so index 1 is the group ring, not a spring.
        {3, 0, 0, "O RING", RingMain},
        {3, 1, 1, "O GROUP RING", RingGroupMain},
        {3, 0, 4, "O SPRING", SpringMain},
        {3, 0, 7, "O DUSH PANEL", DashPanelMain},
        {3, 0, 15, "O ITEMBOX", InitItemBox},
        {3, 0, 16, "O ITEMBOX AIR", InitItemBoxAir},
        {3, 2, 21, "O SAVE POINT", SavePointMain},
        {3, 0, 27, "C NOT UNDER WATER", NoWaterExec},
        {3, 0, 29, "O HINT", InitHintBox},
        {3, 0, 92, "O DOOR MIRROR", LumifairMirrorDoorMain},
        // The hammer game's level.
        {0, 0, 0, "RING   ", RingMain},
        {0, 4, 2, "C CUBE", CollisionCubeExec},
        // The castle's outside field: index 5 is the numbered standing item box, in act 5 too.
        {29, 5, 5, "O ITEMBOX", InitItemBox},
        {29, 0, 2, "SPRINGB", SpringBMain},
        // The kart race: rings, boxes and save points first, six acts.
        {35, 5, 0, "RING", RingMain},
        {35, 0, 2, "O ITEMBOX AIR", InitItemBoxAir},
        {35, 0, 3, "O Save Point", SavePointMain},
        {35, 0, 39, "C CUBE", CollisionCubeExec},
        // A factory act 5 and a storage plant act 0 without the item box.
        {10, 5, 13, "O ITEMBOX", InitItemBox},
        {12, 0, 12, "O BALOON", BalloonMain},
        // The plant's acts: the shared block, the second marker row named
        // after the first in acts 0 and 3, the drain's jump sensor.
        {12, 1, 23, "C SCENECHANGER", InitSceneChanger},
        // Acts 0 and 3 name the second sign after the first; it stays the second sign.
        {12, 0, 79, "O WCMARK1", SteamvaultDecorationMain<kDecoWcMark2>},
        {12, 1, 79, "O WCMARK2", SteamvaultDecorationMain<kDecoWcMark2>},
        {12, 3, 79, "O WCMARK1", SteamvaultDecorationMain<kDecoWcMark2>},
        {12, 0, 93, "GUBWJUMP", GubWJumpExec},
        // The wind valley's own kinds after its 32 common ones, the same in its three acts.
        {2, 0, 73, "O TOROUT", WhirlwindExec},
        {2, 1, 29, "E HEVY ", EnemyHevyExec},
        {2, 2, 77, "O MURKOE", GemMain},
        // The castle's inside: its rings and springs, then the hammer game's machine.
        {32, 5, 3, "Minigame Mogura", MinigameMoguraFieldMain},
        // The city field: its exits in their places, kinds not built yet keep theirs.
        {26, 3, 19, "SCENE CHANGE", InitSceneChange},
        {27, 0, 78, "SCENE CHANGE VG", InitSceneChange},
        {28, 2, 103, "O LIGHTCHANGER", InitLightChanger},
        {26, 5, 104, "O KARTCHANGER", InitKartChanger},
        {26, 1, 22, "O TRAIN", InitTrain},
        {26, 1, 57, "O BOAT", InitBoat},
        {26, 3, 107, "O MANNEQUIN", ObjMannequinExec},
        {26, 0, 14, nullptr, nullptr},
        // The field emblem after each list's own kinds.
        {26, 0, 108, "O EMBLEM", InitEmblemObject},
        {29, 5, 59, "O EMBLEM", InitEmblemObject},
        {32, 0, 64, "O EMBLEM", InitEmblemObject},
        {33, 3, 128, "O EMBLEM", InitEmblemObject},
        // The race course's list: the ring first, the butterflies last.
        {42, 0, 0, "RING   ", RingMain},
        {42, 2, 9, "WATERING CAN", WateringCanMain},
        {42, 4, 18, "BUTTERFLY", race_course::ButterflyMain},
    };
    for (const Case& c : cases) {
        const ObjectList* list = ObjectListTable[c.level * kActCount + c.act];
        ASSERT_NE(list, nullptr) << c.level << "/" << c.act;
        ASSERT_LT(static_cast<uint32_t>(c.index), list->count) << c.level << "/" << c.act << " #" << c.index;
        const ObjectListEntry& e = list->entries[c.index];
        EXPECT_STREQ(e.name, c.name) << c.level << "/" << c.act << " #" << c.index;
        EXPECT_EQ(e.main, c.main) << c.level << "/" << c.act << " #" << c.index;
    }
    // Lists that share fewer common kinds end there, so a record of a kind the
    // level does not have is never spawned as another level's object. The
    // factory's ends with the robot trigger box of Ryn's chase (86).
    struct Count {
        int level, act;
        uint32_t count;
    } counts[] = {{0, 0, 3},  {1, 0, 84},  {3, 0, 93}, {2, 0, 80}, {2, 3, 3}, {7, 0, 86}, {12, 0, 95}, {12, 1, 89}, {12, 2, 92}, {12, 3, 87},
                  {8, 3, 127}, {26, 5, 109}, {32, 5, 65}, {33, 4, 129}, {34, 0, 39}, {35, 0, 41}, {39, 0, 0},
                  {42, 0, 19}, {42, 4, 19}, {41, 0, 0}, {10, 5, 87}};
    for (const Count& c : counts) {
        const ObjectList* list = ObjectListTable[c.level * kActCount + c.act];
        ASSERT_NE(list, nullptr) << c.level << "/" << c.act;
        EXPECT_EQ(list->count, c.count) << c.level << "/" << c.act;
    }
    // Act 5 exists only for the factory, the town (its three levels), the castle and the kart race;
    // acts 6 and 7 nowhere.
    for (int level = 0; level < kLevelCount; ++level) {
        const bool act5 = level == 10 || (level >= 26 && level <= 29) || level == 32 || level == 35;
        EXPECT_EQ(ObjectListTable[level * kActCount + 5] != nullptr, act5) << level;
        EXPECT_EQ(ObjectListTable[level * kActCount + 6], nullptr) << level;
        EXPECT_EQ(ObjectListTable[level * kActCount + 7], nullptr) << level;
    }
}

TEST_F(SetManagerTest, TheNumberedBoxesOfTheCastleFieldAreItemBoxes) {
    // Level 29, act 5, kind 5: the standing item boxes get numbers 1, 2 ...
    // and spawn as item boxes of that level's own list.
    CurrentLevel = 29;
    CurrentAct = 5;
    UseFile(5, {{5, 0, 0, 0}, {0, 5, 0, 0}, {5, 10, 0, 0}});
    PlacePlayer0(0, 0, 0);
    StartManager();
    RunAllTasks();
    EXPECT_EQ(SetStatusTable[0].userByte, 1);
    EXPECT_EQ(SetStatusTable[1].userByte, 0);
    EXPECT_EQ(SetStatusTable[2].userByte, 2);
    ASSERT_NE(SetStatusTable[0].flags & kSetStatusAlive, 0);
    RunAllTasks();
    // An item box hangs its target block on the motion work slot.
    EXPECT_NE(SetStatusTable[0].task->motionWork, nullptr);
    CurrentLevel = 1;
    CurrentAct = 0;
}

TEST(SetFileReader, HostileImagesAreRefused) {
    SetFileEntry records[4];
    SetFile file;
    std::string good = SetImage({{1, 1, 2, 3}, {2, 4, 5, 6}});
    struct Case {
        std::string image;
        bool ok;
    } cases[] = {
        {good, true},
        {good.substr(0, good.size() - 1), false},           // last record cut short
        {good.substr(0, 31), false},                         // header cut short
        {std::string("\xFF\xFF\xFF\xFF") + good.substr(4), false}, // count beyond the file
        {SetImage({{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}), false}, // beyond capacity
    };
    for (const Case& c : cases) {
        const bool ok = ReadSetFile(reinterpret_cast<const uint8_t*>(c.image.data()),
                                    static_cast<uint32_t>(c.image.size()), &file, records, 4);
        EXPECT_EQ(ok, c.ok) << c.image.size();
        if (!ok) {
            EXPECT_EQ(file.records, nullptr);
        }
    }
    ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(good.data()), static_cast<uint32_t>(good.size()), &file,
                            records, 4));
    EXPECT_EQ(file.count, 2u);
    EXPECT_EQ(records[1].kind, 2);
    EXPECT_FLOAT_EQ(records[1].position.z, 6.0f);
}

} // namespace
