// The set manager: spawning near the player, ranging out, clip classes, act
// changes and hostile set files.
#include "object_fixture.h"

#include "core/main_loop.h"
#include "core/settings.h"
#include "core/stage.h"
#include "objects/range_out.h"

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
