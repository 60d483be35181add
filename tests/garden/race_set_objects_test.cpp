// The race course's placed objects as the race stage (level 42) meets them:
// its set file read through the object-placement manager under the race's
// list, each kind made where its record puts it, with its parameters.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/task.h"
#include "garden/objects/race_objects.h"
#include "garden/objects/race_set_objects.h"
#include "garden/race/race.h"
#include "garden_fixture.h"
#include "race_fixture.h"
#include "objects/object_descriptors.h"
#include "objects/set_manager.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"

namespace {

// One placement record of a set file: kind, rotation, position, parameters.
struct Placed {
    uint16_t kind;
    float x, y, z;
    float p1 = 0.0f, p2 = 0.0f;
};

void Put(std::string& s, const void* v, size_t n) { s.append(static_cast<const char*>(v), n); }

std::vector<uint8_t> SetFile(const std::vector<Placed>& records) {
    std::string s;
    const auto count = static_cast<uint32_t>(records.size());
    Put(s, &count, 4);
    s.append(28, '\0');
    for (const Placed& r : records) {
        const int16_t rotation[3] = {0, 0, 0};
        const float values[6] = {r.x, r.y, r.z, r.p1, r.p2, 0.0f};
        Put(s, &r.kind, 2);
        Put(s, rotation, 6);
        Put(s, values, 24);
    }
    return {s.begin(), s.end()};
}

// The list's kinds by name, as the set file indexes them.
enum Kind : uint16_t {
    kRing, kEntryButton, kZone, kPalm, kCoconut, kFlag, kWhiteFlower, kPurpleFlower, kStartMark, kWateringCan,
    kBugle, kScoop, kSmallScreen, kIslet, kHintBox, kCheerMopi, kBowMopi, kCracker, kButterfly, kKindCount
};

class RaceSetObjectsTest : public GardenVisitTest {
protected:
    // The race stage from the start, with the course set file beside it;
    // every kind stands by course 0's start line A, where the camera looks.
    void EnterRaceStage(int32_t course) {
        WriteCourseSet();
        // The stage start's land manager, which takes the race course's land.
        CreateTask(kTaskWork, 1, LandManagerTask);
        Enter(42);
        ASSERT_EQ(AL_GetCurrentStage(), kStageRace);
        // Another course is chosen at the entrance after the first race (the
        // level stays 42): the race stage is built again for it.
        if (course != 0) ChooseCourse(course);
        CreateCameraTask();
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    }
    void WriteCourseSet() {
        std::vector<Placed> records;
        for (uint16_t k = 0; k < kKindCount; ++k) {
            Placed p{k, 150.0f - 4.0f * k, 62.0f, -39.0f};
            if (k == kZone) p.p1 = 12.0f;
            if (k == kCoconut) p = {k, 134.0f, 75.0f, -80.0f};  // over the start's floor, beside the road
            if (k == kCracker) p = {k, 165.0f, 60.5f, 12.0f, 1.5f, 15.0f};
            if (k == kButterfly) p = {k, 130.0f, 68.0f, -20.0f, 6.0f, 10.0f};
            records.push_back(p);
        }
        records.push_back({kZone, 100.0f, 62.0f, -30.0f, 0.0f});  // a second zone, of no radius
        Write(std::filesystem::current_path() / "SYSTEM" / "set4200Z.bin", SetFile(records));
    }
    // The entrance's work: a creature in slot 0, the mode and course, the
    // entrants; then the stage change that builds the race again.
    void ChooseCourse(int32_t course) {
        ChooseRacer(0, course, 0);
        AL_ChangeStage(kStageRace);
        RunAllTasks();
        ReleaseLandTable(Level::GardenRace, 0);  // as the stage's clean-up does before the restart
        Restart();
        ASSERT_EQ(AL_GetRaceCourse(), course);
    }
    void TearDown() override {
        for (int i = 0; i < kRecordSlotCount; ++i) AL_SetRecordSlot(i, nullptr);
        ReleaseLandTable(Level::GardenRace, 0);  // as the stage's clean-up does
        GardenVisitTest::TearDown();
    }
    // The placed tasks alive now, by kind.
    std::multimap<int, Task*> Alive() const {
        std::multimap<int, Task*> out;
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatusEntry& e = SetStatusTable[i];
            if ((e.flags & kSetStatusAlive) != 0 && e.task != nullptr) out.emplace(e.record->kind & 0xFFF, e.task);
        }
        return out;
    }
    int SpawnCount(int kind) const {
        int n = 0;
        for (int i = 0; i < SetStatusCount; ++i) {
            if ((SetStatusTable[i].record->kind & 0xFFF) == kind) n += SetStatusTable[i].spawnCount;
        }
        return n;
    }
};

// Every kind of the list is made from its record; the zones carry the
// radius of their own first parameter.
TEST_F(RaceSetObjectsTest, EveryKindIsPlacedAndTheZonesKeepTheirOwnRadius) {
    EnterRaceStage(0);
    for (int frame = 0; frame < 4; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, kKindCount + 1);
    for (int k = 0; k < kKindCount; ++k) EXPECT_GE(SpawnCount(k), 1) << "kind " << k;
    std::vector<float> radii;
    const auto alive = Alive();
    for (auto [it, end] = alive.equal_range(kZone); it != end; ++it) {
        const CollisionInfo* c = it->second->work->collision;
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->entryCount, 1);
        radii.push_back(c->entries[0].a);
    }
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_TRUE((radii[0] == 12.0f && radii[1] == 0.0f) || (radii[0] == 0.0f && radii[1] == 12.0f));
}

// A coconut falls from where it was placed onto the floor below it (the
// start line's, at 60.5) and rests there, its centre its radius above.
TEST_F(RaceSetObjectsTest, ACoconutFallsOntoTheFloorAndRests) {
    EnterRaceStage(0);
    Task* coconut = nullptr;
    for (int frame = 0; frame < 240; ++frame) {
        RunAllTasks();
        UpdateGroundCollisionCache();  // as each of the main loop's passes ends
        const auto alive = Alive();
        auto it = alive.find(kCoconut);
        coconut = it != alive.end() ? it->second : nullptr;
        if (coconut != nullptr && static_cast<CoconutWork*>(GetDescriptorWork(coconut))->state == 1) break;
    }
    ASSERT_NE(coconut, nullptr);
    EXPECT_EQ(static_cast<CoconutWork*>(GetDescriptorWork(coconut))->state, 1);
    EXPECT_NEAR(coconut->work->position.y, 60.5f + 2.7f, 0.05f);
}

// On course 0 the race's object table never opens: each toy frees itself
// when it asks to enter and is not made again (it would flash up every few
// frames); nothing enters. The palm beside them is made once and stays.
TEST_F(RaceSetObjectsTest, OnCourseZeroTheToysFreeThemselvesForGood) {
    EnterRaceStage(0);
    for (int frame = 0; frame < 60; ++frame) RunAllTasks();
    const auto alive = Alive();
    for (int k : {kWateringCan, kBugle, kScoop}) {
        EXPECT_EQ(SpawnCount(k), 1) << "kind " << k;
        EXPECT_EQ(alive.count(k), 0u) << "kind " << k;
    }
    EXPECT_EQ(SpawnCount(kPalm), 1);
    EXPECT_EQ(alive.count(kPalm), 1u);
    EXPECT_EQ(RaceObjects.count, 0);
}

// A race entered from the entrance keeps the garden's level, whose list
// places nothing: the course's own placements still come up around it, and
// the entrance after it places nothing of them.
TEST_F(RaceSetObjectsTest, ARaceEnteredFromTheGardenPlacesTheCourseAndTakesItAway) {
    WriteCourseSet();
    CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);  // outlives the stage changes, as in play
    ReleaseSetFile();  // as a level's load starts: nothing of an earlier level stays
    Enter(Level::GardenFirst);
    for (int frame = 0; frame < 8; ++frame) RunAllTasks();
    ASSERT_NE(AL_GetCurrentStage(), kStageRace);
    EXPECT_EQ(SetStatusCount, 0);
    CreateTask(kTaskWork, 1, LandManagerTask);
    ChooseCourse(0);
    CreateCameraTask();
    ASSERT_EQ(AL_GetCurrentStage(), kStageRace);
    ASSERT_EQ(CurrentLevel, Level::GardenFirst);
    for (int frame = 0; frame < 12; ++frame) RunAllTasks();
    ASSERT_EQ(SetStatusCount, kKindCount + 1);
    for (int k : {kPalm, kFlag, kStartMark, kCheerMopi, kZone}) EXPECT_EQ(Alive().count(k), k == kZone ? 2u : 1u)
        << "kind " << k;
    AL_ChangeStage(kStageEntrance);
    RunAllTasks();
    ReleaseLandTable(Level::GardenRace, 0);
    Restart();
    for (int frame = 0; frame < 12; ++frame) RunAllTasks();
    ASSERT_EQ(AL_GetCurrentStage(), kStageEntrance);
    EXPECT_TRUE(Alive().empty());
    EXPECT_EQ(SetManagerLevel, Level::GardenFirst);
}

// On course 1 the table opens: the toys that ask while it collects enter
// with their toy kind, and once it is ready the race's request for an
// entry hands the toy its lane.
TEST_F(RaceSetObjectsTest, OnCourseOneTheToysEnterTheTableAndTakeTheirLane) {
    EnterRaceStage(1);
    for (int frame = 0; frame < 60 && RaceObjects.state != 2; ++frame) RunAllTasks();
    ASSERT_EQ(RaceObjects.state, 2);
    int toys = 0;
    for (int i = 0; i < RaceObjects.count; ++i) {
        const RaceObjectEntry& e = RaceObjects.entries[i];
        if (e.task == nullptr) continue;
        const auto* toy = static_cast<const RaceToyWork*>(GetDescriptorWork(e.task));
        ASSERT_NE(toy, nullptr);
        EXPECT_EQ(toy->kind, e.byte);
        EXPECT_TRUE(e.byte >= 3 && e.byte <= 5) << int(e.byte);
        EXPECT_EQ(toy->state, kToyWaiting);
        EXPECT_EQ(toy->lane, -1);
        Vec3 at{};
        ASSERT_EQ(AL_GetRaceObjectPosition(&at, i), 1);
        EXPECT_EQ(toy->lane, i);
        EXPECT_EQ(at.x, e.task->work->position.x);
        ++toys;
    }
    EXPECT_GE(toys, 1);
}

// On course 1 a creature that likes objects and runs through a zone goes
// to the race object the table keeps for its lane; a toy it touches there is
// its to hold: it plays with it (the toy spins in use), puts it away used
// after the play, and runs on.
TEST_F(RaceSetObjectsTest, OnCourseOneACreatureRunsThroughAZoneToItsToyAndPlaysWithIt) {
    // A zone over the whole start, the three toys a little way west of it
    // across the lanes: near enough for the slowest creature to reach before
    // its first stumble.
    Write(std::filesystem::current_path() / "SYSTEM" / "set4200Z.bin",
          SetFile({{kZone, 150.0f, 62.0f, -39.0f, 60.0f},
                   {kWateringCan, 130.0f, 64.0f, -10.0f},
                   {kBugle, 130.0f, 64.0f, -39.0f},
                   {kScoop, 130.0f, 64.0f, -65.0f}}));
    CreateTask(kTaskWork, 1, LandManagerTask);
    Enter(42);
    ChooseCourse(1);
    CreateCameraTask();
    CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
    ResetCollisionLists();
    std::set<int> toyStates[3];
    std::set<int> actions;
    bool sentToObject = false, taken = false;
    for (int frame = 0; frame < 3000 && CurrentRace != nullptr && CurrentRace->stage < kRaceFinish; ++frame) {
        RunAllTasks();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
        for (const RaceLane& lane : CurrentRace->lanes) {
            if (lane.waypointStep == 2) sentToObject = true;
            if (lane.taskWork != nullptr && lane.requestMode == 5) actions.insert(lane.taskWork->mode);
        }
        for (const auto& [kind, task] : Alive()) {
            if (kind < kWateringCan || kind > kScoop) continue;
            const auto* toy = static_cast<const RaceToyWork*>(GetDescriptorWork(task));
            toyStates[kind - kWateringCan].insert(toy->state);
            if (toy->holder != nullptr) {
                EXPECT_EQ(AL_RaceFindLaneOfTask(toy->holder), toy->lane);
                taken = true;
            }
        }
    }
    EXPECT_TRUE(sentToObject) << "no creature went for its lane's race object";
    EXPECT_TRUE(taken) << "no toy was taken";
    int used = 0;
    for (const auto& states : toyStates) used += states.count(kToyInUse) != 0 && states.count(kToyUsed) != 0;
    EXPECT_GE(used, 1) << "no toy was played with and put away";
    // The play actions of the three toys (13-15) while the creature held one.
    EXPECT_TRUE(actions.count(13) || actions.count(14) || actions.count(15));
}

} // namespace
