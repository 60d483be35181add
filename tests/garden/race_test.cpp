// The creature race as the garden runs it: entered from the entrance's
// choice (slot 0, mode and course), the race stage built, its intro, start,
// running order, goal, records and results; and the rules of its lanes and
// participants.
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stand_in_models.h"
#include "core/task.h"
#include "core/game_random.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/objects/race_effects.h"
#include "garden/objects/race_objects.h"
#include "objects/object_descriptors.h"
#include "garden/race/race.h"
#include "garden_fixture.h"
#include "race_fixture.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/land_table.h"
#include "objects/ground_query.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "core/draw/sprites.h"
#include "frontend/hud/hud.h"
#include "support/colour_recorder.h"
#include "objects/object_system.h"

namespace {

class RaceTest : public GardenVisitTest {
protected:
    // The entrance's work: the chosen creature in slot 0, the mode and the
    // course, the entrants set up; then the stage change to the race.
    void EnterRace(int32_t mode, int32_t course, uint16_t runPoints, bool land = false) {
        Enter(39);
        chosen_ = &ChooseRacer(mode, course, runPoints);
        AL_ChangeStage(kStageRace);
        RunAllTasks();
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        // The stage start's land manager, for what falls onto the course.
        if (land) CreateTask(kTaskWork, 1, LandManagerTask);
        CreateCameraTask();
        StartLevel();
        ASSERT_EQ(AL_GetCurrentStage(), kStageRace);
        RunAllTasks();
        ASSERT_NE(CurrentRace, nullptr);
    }
    void TearDown() override {
        for (int i = 0; i < kRecordSlotCount; ++i) AL_SetRecordSlot(i, nullptr);
        GardenVisitTest::TearDown();
    }
    // Frames until the race's state is `stage`; the frames run.
    int RunTo(uint8_t stage, int limit) {
        int n = 0;
        while (CurrentRace != nullptr && CurrentRace->stage != stage && n < limit) {
            RunAllTasks();
            ++n;
        }
        return n;
    }
    // The course parent's carry objects, where the race set them (x 145).
    static std::vector<Task*> CarryObjects() {
        std::vector<Task*> carries;
        if (Task* parent = AL_RaceCourseObjects()) {
            for (Task* t = parent->firstChild; t != nullptr; t = t->next)
                if (t->destructor != nullptr && t->work != nullptr && t->work->position.x == 145.0f) carries.push_back(t);
        }
        return carries;
    }
    MopiSaveRecord* chosen_ = nullptr;
};

// The intro shows each lane for 48 frames; the start comes as the count
// passes lane 7, about 384 frames in, with every lane told to run.
TEST_F(RaceTest, TheIntroShowsEachLaneThenStarts) {
    EnterRace(0, 0, 500);
    // The stage's first frame set the race up; the intro runs from the next.
    ASSERT_EQ(CurrentRace->stage, kRaceIntro);
    int seen[8] = {};
    int frames = 0;
    while (CurrentRace->stage == kRaceIntro && frames < 500) {
        ++seen[CurrentRace->viewedLane & 7];
        RunAllTasks();
        ++frames;
    }
    EXPECT_EQ(CurrentRace->stage, kRaceRunning);
    EXPECT_EQ(1 + frames, 384);  // the set-up frame and the intro's 383
    for (int lane = 1; lane < 8; ++lane) EXPECT_EQ(seen[lane], 48) << lane;
    EXPECT_TRUE(CurrentRace->flags & kRaceStartGiven);
    EXPECT_EQ(AL_RaceSignSprite(), 20);
    RunAllTasks();
    for (const RaceLane& lane : CurrentRace->lanes) EXPECT_TRUE(AL_RaceIsRacing(&lane));
}

// A whole race on course 0: the strong creature wins, its time becomes its
// best and the course record, the results come, and the race leaves for the
// entrance.
TEST_F(RaceTest, TheChosenCreatureWinsCourseZeroAndItsTimeIsStored) {
    EnterRace(0, 0, 2000);
    RunTo(kRaceFinish, 4000);
    ASSERT_EQ(CurrentRace->stage, kRaceFinish);
    EXPECT_EQ(AL_RaceRankingGet(&CurrentRace->ranking, 0), 0);
    const RaceTimer t = CurrentRace->timer;
    const MopiRaceTime best = chosen_->raceTimes[0];
    EXPECT_EQ(best.minutes, t.minutes);
    EXPECT_EQ(best.seconds, t.seconds);
    EXPECT_EQ(best.frames, t.frames);
    RaceCourseRecord record{};
    AL_GetCourseRecord(0, &record);
    EXPECT_EQ(record.valid, 1);
    EXPECT_EQ(AL_RaceTimeValue(record.minutes, record.seconds, record.frames),
              AL_RaceTimeValue(t.minutes, t.seconds, t.frames));
    EXPECT_GE(AL_GetCourseLevel(0), 0);
    RunTo(kRaceResults, 400);
    EXPECT_EQ(CurrentRace->stage, kRaceResults);
    for (int i = 0; i < 700 && AL_IsChangeRequested() == 0; ++i) RunAllTasks();
    EXPECT_EQ(AL_GetNextStage(), kStageEntrance);
}

// A ranked race (mode 1) won: the course's trophy turns above the first
// podium place through the results, with sparkles about it, and goes with
// the race. A race of mode 0 won shows none.
TEST_F(RaceTest, ARankedWinShowsTheCoursesTrophyAboveTheFirstPlace) {
    EnterRace(1, 0, 2000);
    RunTo(kRaceResults, 4000);
    ASSERT_EQ(CurrentRace->stage, kRaceResults);
    ASSERT_TRUE(CurrentRace->flags & kRaceRankedWin);
    Task* trophy = AL_RaceTrophyTask();
    ASSERT_NE(trophy, nullptr);
    EXPECT_EQ(trophy->work->position.x, -84.0f);
    EXPECT_EQ(trophy->work->position.y, 32.5f);
    EXPECT_EQ(trophy->work->position.z, 366.0f);
    // Its sparkles: a new one every fifth frame, within 5 of it.
    const Vec3 at = trophy->work->position;
    Task* probe = SpawnSparkle(&at, 0.1f, 0.5f);
    ASSERT_NE(probe, nullptr);
    static TaskFunc sparkleExec;
    static std::set<Task*> near;
    sparkleExec = probe->exec;
    near.clear();
    FreeTask(probe);
    SetTaskExecHook([](Task* t, TaskFunc exec) {
        const Vec3 p = t->work != nullptr ? t->work->position : Vec3{};
        if (exec == sparkleExec && t->work != nullptr && std::fabs(p.x + 84.0f) <= 5.0f && std::fabs(p.y - 32.5f) <= 5.0f &&
            std::fabs(p.z - 366.0f) <= 5.0f)
            near.insert(t);
        exec(t);
    });
    for (int i = 0; i < 20; ++i) RunAllTasks();
    SetTaskExecHook(nullptr);
    EXPECT_GE(near.size(), 3u);
    EXPECT_LE(near.size(), 5u);
    EXPECT_TRUE(IsTaskLive(trophy));
    AL_RaceFree(CurrentRace);
    EXPECT_EQ(AL_RaceTrophyTask(), nullptr);
}

TEST_F(RaceTest, AWinOfModeZeroShowsNoTrophy) {
    EnterRace(0, 0, 2000);
    RunTo(kRaceResults, 4000);
    ASSERT_EQ(CurrentRace->stage, kRaceResults);
    EXPECT_EQ(AL_RaceTrophyTask(), nullptr);
}

// Through the intro each creature shown has its name label for the first
// 45 of its 48 frames; no other lane shows one.
TEST_F(RaceTest, TheIntroLabelsTheCreatureShownForFortyFiveFrames) {
    EnterRace(0, 0, 500);
    int labelled[8] = {};
    while (CurrentRace->stage == kRaceIntro) {
        RunAllTasks();
        for (int i = 0; i < kRaceLanes; ++i) {
            if (!(CurrentRace->lanes[i].flags & kLaneNameShown)) continue;
            EXPECT_EQ(i, CurrentRace->viewedLane);
            ++labelled[i];
        }
    }
    for (int lane = 1; lane < 8; ++lane) EXPECT_EQ(labelled[lane], 45) << lane;
}

// The marker bobs over the creature shown: within 5 of 8 above it, and
// restarting just there whenever the view moves to another lane.
TEST_F(RaceTest, TheMarkerBobsOverTheCreatureShown) {
    EnterRace(0, 0, 500);
    int changes = 0, moved = 0;
    int8_t shown = CurrentRace->viewedLane;
    float last = CurrentRace->ranking.markerHeight;
    for (int frame = 0; frame < 900 && CurrentRace->stage <= kRaceRunning; ++frame) {
        RunAllTasks();
        const RaceRanking& r = CurrentRace->ranking;
        const float goal = AL_RaceParticipantPosition(&CurrentRace->lanes[CurrentRace->viewedLane]).y + 8.0f;
        EXPECT_EQ(r.markerLane, CurrentRace->viewedLane + 1);
        EXPECT_LE(std::fabs(r.markerHeight - goal), 5.0f) << frame;
        if (CurrentRace->viewedLane != shown) {
            EXPECT_LE(std::fabs(r.markerHeight - goal), 0.25f) << frame;
            shown = CurrentRace->viewedLane;
            ++changes;
        } else if (r.markerHeight != last) {
            ++moved;
        }
        last = r.markerHeight;
    }
    EXPECT_GE(changes, 7);       // the intro's lanes
    EXPECT_GT(moved, 100);       // it bobs
}

// The close-up of the winner at the goal: the camera orbits it 20 away,
// looking 3 above it, and never sinks within 10 of the course's floor.
TEST_F(RaceTest, TheGoalCloseUpKeepsTheCameraAboveTheCourse) {
    EnterRace(0, 0, 2000, true);
    int closeUps = 0;
    for (int frame = 0; frame < 4000 && CurrentRace->stage < kRaceResultsStart; ++frame) {
        RunAllTasks();
        UpdateGroundCollisionCache();
        if (CurrentRace->camera.state != kRaceCamGoal) continue;
        ++closeUps;
        const Vec3 cam = AL_RaceCameraPosition();
        const float floor = GetGroundHeightAt(cam.x, cam.y + 30.0f, cam.z, nullptr);
        if (floor > kNoFloorHeight && cam.y - floor < 20.0f) EXPECT_GE(cam.y, floor + 10.0f - 0.001f) << frame;
        if (CurrentRace->cameraFrames == 140) {
            // Settled on its orbit about the creature standing at the goal.
            const Vec3 seen = AL_RaceParticipantPosition(&CurrentRace->lanes[CurrentRace->viewedLane]);
            const Vec3 d{cam.x - seen.x, cam.y - seen.y, cam.z - seen.z};
            if (!(CurrentRace->camera.flags & 0x02))
                EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 20.0f, 1.5f);
            EXPECT_NEAR(AL_RaceCameraTarget().y, seen.y + 3.0f, 0.5f);
        }
    }
    EXPECT_GE(closeUps, 140) << "no goal close-up";
}

// The course's water runs along its three strips while the course's
// objects live: 6 a frame on the first, 1 on the others, every pair of a
// strip by the same step, its first pair kept within 0-255.
TEST_F(RaceTest, TheCourseWaterRunsAlongItsStrips) {
    EnterRace(0, 0, 500);
    ASSERT_NE(AL_RaceCourseObjects(), nullptr);
    const struct {
        int32_t pairs, step;
    } strips[3] = {{72, -6}, {58, -1}, {46, -1}};
    std::vector<int16_t> start[3];
    for (int i = 0; i < 3; ++i) {
        int32_t pairs = 0;
        const int16_t* uv = AL_RaceWaterUVs(i, &pairs);
        ASSERT_EQ(pairs, strips[i].pairs) << i;
        start[i].assign(uv, uv + 2 * pairs);
    }
    for (int frame = 1; frame <= 100; ++frame) {
        RunAllTasks();
        for (int i = 0; i < 3; ++i) {
            int32_t pairs = 0;
            const int16_t* uv = AL_RaceWaterUVs(i, &pairs);
            ASSERT_GE(uv[1], 0);
            ASSERT_LE(uv[1], 255);
            const int moved = uv[1] - start[i][1];
            EXPECT_EQ(((moved - strips[i].step * frame) % 256 + 256) % 256, 0) << "strip " << i << " frame " << frame;
            for (int k = 0; k < pairs; ++k) {
                EXPECT_EQ(uv[2 * k], start[i][2 * k]);
                EXPECT_EQ(uv[2 * k + 1] - start[i][2 * k + 1], moved);
            }
        }
    }
}

// A racer's rings float on the course's water: wherever the camera looks
// at them from, over any part of any strip, the queue draws the water first
// and the rings over it (the water sorts 48 behind them in the same band of
// the queue, and no point of a strip lies that far from its middle).
TEST_F(RaceTest, TheRingsOnTheCourseWaterDrawOverIt) {
    EnterRace(0, 1, 500, true);
    ASSERT_EQ(LandManager.current, AL_RaceCourseLand());
    ObjectNode* const bound = ShockRingObject;
    ShockRingObject = stand_in::BoxNode(stand_in::Sphere({0, 0, 0}, 1.0f), 0xFFFFFFFF);
    const Model* ring = static_cast<const Model*>(ShockRingObject->model);
    InitLateDraw();
    SetNearFarPlanes(-1.0f, -3000.0f);
    const ShockRingParams params = {0.5f, 0, 8.0f};
    const LandTable* course = AL_RaceCourseLand();
    int strips = 0;
    for (int16_t i = 0; i < course->entryCount; ++i) {
        LandEntry* water = &course->entries[i];
        if (!(water->flags & kLandWater)) continue;
        ++strips;
        const ObjectNode* node = water->object;
        const Model* m = static_cast<const Model*>(node->model);
        Vec3 low = m->points[0], high = m->points[0];
        for (uint32_t k = 1; k < m->vertexCount; ++k) {
            low = {std::min(low.x, m->points[k].x), 0.0f, std::min(low.z, m->points[k].z)};
            high = {std::max(high.x, m->points[k].x), 0.0f, std::max(high.z, m->points[k].z)};
        }
        const Vec3 spots[] = {{low.x, 0, low.z}, {low.x, 0, high.z}, {high.x, 0, low.z}, {high.x, 0, high.z}, {}};
        for (const Vec3& spot : spots) {
            const Vec3 at = land::Add(node->position, spot);
            for (Angle turn : {0, 0x4000, 0x8000, 0xC000}) {
                // The view turned by `turn`, 20 short of the rings and 9 above.
                Matrix view;
                kvLoadIdentity(&view);
                kvRotateY(&view, turn);
                Vec3 ahead{};
                for (Vec3 d : {Vec3{0, 0, 1}, Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{-1, 0, 0}}) {
                    Vec3 seen;
                    kvTransformVector(&view, &d, &seen);
                    if (seen.z > 0.5f) ahead = d;
                }
                const Vec3 eye = land::Add(land::Sub(at, land::Scale(ahead, 20.0f)), {0.0f, 9.0f, 0.0f});
                kvTranslate(&view, -eye.x, -eye.y, -eye.z);
                kvSetMatrix(nullptr, &view);
                ResetLateDraw();
                LandDrawEntries.count = 1;
                LandDrawEntries.entries[0] = water;
                DrawLandList();
                Task* t = SpawnShockRing(&at, &params, 2.0f);
                ASSERT_NE(t, nullptr);
                ShockRingExec(t);
                DestroyTask(t);
                int order = 0, waterAt = -1, firstRing = -1, rings = 0;
                for (int32_t b = 0; b < kLateBucketCount; ++b) {
                    for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next, ++order) {
                        if ((e->kind & kLateKindMask) != kLateModel) continue;
                        const Model* queued = static_cast<const LateModelEntry*>(e)->model;
                        if (queued == m) waterAt = order;
                        if (queued == ring && rings++ == 0) firstRing = order;
                    }
                }
                const std::string where = "strip " + std::to_string(strips) + " at (" + std::to_string(at.x) + ", " +
                                          std::to_string(at.z) + ") seen turned " + std::to_string(turn);
                ASSERT_GE(waterAt, 0) << where;
                ASSERT_GT(rings, 0) << where;
                EXPECT_LT(waterAt, firstRing) << where;
            }
        }
    }
    EXPECT_EQ(strips, 3);
    ResetLateDraw();
    ShockRingObject = bound;
}

class RaceRulesTest : public RaceTest {
protected:
    void SetUp() override {
        // The race draws from the C library's numbers, which nothing
        // reseeds before it: each rules test starts them as a fresh game
        // does, whatever the tests before it drew.
        crt_srand(1);
        RaceTest::SetUp();
        EnterRace(mode_, 0, 500);
        RunTo(kRaceRunning, 500);
        ASSERT_EQ(CurrentRace->stage, kRaceRunning);
        RunAllTasks();
    }
    int32_t mode_ = 0;
};

// The clock and the ranking strip stay off the screen while the HUD is
// hidden. The watched lane's icon turns with the blink phase through the
// phase's first round and stands square through its second.
TEST_F(RaceRulesTest, TheClockAndStripHideWithTheHudAndTheWatchedIconTurns) {
    RaceRecord& race = *CurrentRace;
    test_support::ColourRecorder r;
    // Quads drawn, and how many of them stand turned (more than two
    // distinct x among their four corners).
    auto quads = [&r] {
        std::pair<int, int> n{0, 0};
        for (const host::gfx::RecordedCall& call : r.dev.calls()) {
            if (call.vertices.empty() || call.vertices.size() % 4 != 0) continue;
            const size_t stride = call.vertices.size() / 4;
            std::set<float> xs;
            for (size_t v = 0; v < 4; ++v) {
                float x = 0.0f;
                std::memcpy(&x, call.vertices.data() + v * stride, sizeof x);
                xs.insert(std::round(x * 16.0f) / 16.0f);
            }
            ++n.first;
            if (xs.size() > 2) ++n.second;
        }
        return n;
    };
    auto draw = [&] {
        r.dev.clearCalls();
        AL_RaceClockDraw(&race.timer);
        AL_RaceRankingDraw(&race.ranking, race.lanes, race.viewedLane);
        return quads();
    };
    // Into the first round's first eighth: a turned icon.
    for (int n = 0; n < 400 && !(race.ranking.blinkPhase > 4096 && race.ranking.blinkPhase < 12288); ++n) RunAllTasks();
    ASSERT_GT(race.ranking.blinkPhase, 4096);
    ASSERT_FALSE(AL_RaceIsFinished(&race.lanes[race.viewedLane]));
    HudHidden = 1;
    EXPECT_EQ(draw().first, 0);
    HudHidden = 0;
    const std::pair<int, int> shown = draw();
    // The clock's six digits, two separators and two labels, and the
    // strip's eight icons and its pointer at least.
    EXPECT_GE(shown.first, 19);
    EXPECT_EQ(shown.second, 1);
    // Into the second round: every icon square.
    for (int n = 0; n < 400 && race.ranking.blinkPhase < 70000; ++n) RunAllTasks();
    ASSERT_GE(race.ranking.blinkPhase, 70000);
    EXPECT_EQ(draw().second, 0);
}

// More than 160 ahead of the average waits; exactly 160 does not.
TEST_F(RaceRulesTest, OnlyMoreThanOneSixtyAheadWaits) {
    RaceRecord& race = *CurrentRace;
    race.averageProgress = 100.0f;
    const struct {
        float progress;
        uint8_t state;
    } rows[] = {{260.0f, kLaneRunning}, {260.5f, kLaneToldToWait}, {100.0f, kLaneRunning}};
    for (const auto& row : rows) {
        RaceLane& lane = race.lanes[3];
        lane.state = kLaneRunning;
        lane.progress = row.progress;
        AL_RaceRubberBand(&race);
        EXPECT_EQ(lane.state, row.state) << row.progress;
    }
}

// The course record: an equal time stays, a valid byte of 0 is replaced
// whatever its time, and a computer's win stores nothing.
TEST_F(RaceRulesTest, RecordsAreReplacedOnlyByBetterTimesOrEmptyOnes) {
    RaceRecord& race = *CurrentRace;
    race.timer = {30, 20, 0, race.timer.best};
    const int32_t now = AL_RaceTimeValue(0, 20, 30);
    RaceCourseRecord held{};
    held.valid = 1;
    held.seconds = 20;
    held.frames = 30;
    held.more[0] = 7;
    AL_SetCourseRecord(0, &held);
    chosen_->raceTimes[0] = {0, 20, 30};
    AL_RaceStoreRecords(&race, 0);
    RaceCourseRecord after{};
    AL_GetCourseRecord(0, &after);
    EXPECT_EQ(after.more[0], 7);  // the same record: an equal time does not replace it
    held = RaceCourseRecord{};
    held.valid = 0;
    held.seconds = 5;
    AL_SetCourseRecord(0, &held);
    AL_RaceStoreRecords(&race, 0);
    AL_GetCourseRecord(0, &after);
    EXPECT_EQ(after.valid, 1);
    EXPECT_EQ(AL_RaceTimeValue(after.minutes, after.seconds, after.frames), now);

    // A computer lane past the goal first: no record, the race runs on.
    held.valid = 0;
    AL_SetCourseRecord(0, &held);
    RaceLane& computer = race.lanes[5];
    computer.state = kLanePastFinish;
    computer.place = 0;
    Vec3 goal{};
    ASSERT_TRUE(AL_RaceGetGoalPoint(&race.course, &goal));
    computer.taskWork->position = goal;
    AL_RaceGoalCheck(&race);
    EXPECT_EQ(computer.state, kLaneReachedGoal);
    EXPECT_EQ(race.stage, kRaceRunning);
    AL_GetCourseRecord(0, &after);
    EXPECT_EQ(after.valid, 0);
}

class RankedRaceTest : public RaceRulesTest {
protected:
    RankedRaceTest() { mode_ = 1; }
};

// Mode 1 won with the course level already 1: the win counts (medal, the
// ranked flag) but the level does not rise, and the result sign is 22.
TEST_F(RankedRaceTest, ARankedWinAtLevelOneGivesTheMedalAndSignTwentyTwo) {
    RaceRecord& race = *CurrentRace;
    AL_GetRaceBlock()->courseLevel[0] = 1;
    RaceLane& mine = race.lanes[0];
    mine.state = kLanePastFinish;
    Vec3 goal{};
    ASSERT_TRUE(AL_RaceGetGoalPoint(&race.course, &goal));
    mine.taskWork->position = goal;
    for (RaceLane& lane : race.lanes) lane.place = static_cast<uint8_t>(lane.laneNumber);
    race.ranking.order[0] = 0;
    AL_RaceGoalCheck(&race);
    EXPECT_EQ(race.stage, kRaceFinish);
    EXPECT_TRUE(race.flags & kRaceRankedWin);
    EXPECT_FALSE(race.flags & kRaceLevelRaised);
    EXPECT_EQ(AL_GetCourseLevel(0), 1);
    RunTo(kRaceResults, 400);
    EXPECT_EQ(chosen_->medal, 11);  // course 0's medal
    EXPECT_EQ(AL_RaceSignSprite(), 22);
}

// The running order: by progress; on course 3 by z - 3x; lanes that finish
// keep the order they finished in.
TEST_F(RaceRulesTest, TheRunningOrderByProgressAndFinishedLanesKeepTheirPlaces) {
    RaceRecord& race = *CurrentRace;
    for (int i = 0; i < kRaceLanes; ++i) {
        race.lanes[i].state = kLaneRunning;
        race.lanes[i].progress = 10.0f * static_cast<float>(i);
    }
    AL_RaceRankingUpdate(&race.ranking, race.lanes, &race);
    for (int place = 0; place < kRaceLanes; ++place) EXPECT_EQ(AL_RaceRankingGet(&race.ranking, place), 7 - place);
    // Lanes 2 and 5 finish in one frame: both go ahead of the runners, 5
    // still ahead of 2 as it was, whatever their progress.
    race.lanes[2].state = kLaneFinished;
    race.lanes[5].state = kLaneFinished;
    race.lanes[2].progress = 500.0f;
    AL_RaceRankingUpdate(&race.ranking, race.lanes, &race);
    EXPECT_EQ(AL_RaceRankingGet(&race.ranking, 0), 5);
    EXPECT_EQ(AL_RaceRankingGet(&race.ranking, 1), 2);
    EXPECT_EQ(AL_RaceRankingGet(&race.ranking, 2), 7);
    // A later frame keeps them there.
    AL_RaceRankingUpdate(&race.ranking, race.lanes, &race);
    EXPECT_EQ(race.lanes[5].place, 0);
    EXPECT_EQ(race.lanes[2].place, 1);
    // Course 3 compares z - 3x: far along but with a small z - 3x is behind.
    AL_SetRaceCourse(3);
    AL_RaceRankingReset(&race.ranking);
    for (int i = 0; i < kRaceLanes; ++i) race.lanes[i].state = kLaneRunning;
    race.lanes[0].progress = 2000.0f;
    race.lanes[0].taskWork->position = {100.0f, 0.0f, 0.0f};   // z - 3x = -300
    race.lanes[1].progress = 10.0f;
    race.lanes[1].taskWork->position = {0.0f, 0.0f, 50.0f};    // 50
    AL_RaceRankingUpdate(&race.ranking, race.lanes, &race);
    EXPECT_LT(race.lanes[1].place, race.lanes[0].place);
}

// A participant told a target turns so that its creature faces it, in
// every direction.
TEST_F(RaceRulesTest, ParticipantsTurnTheirCreatureTowardTheTarget) {
    RaceLane& lane = CurrentRace->lanes[2];
    ASSERT_NE(lane.taskWork, nullptr);
    const Vec3 from = lane.taskWork->position;
    const float directions[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.6f, 0.8f}, {-0.8f, 0.6f}};
    for (const auto& d : directions) {
        AL_RaceSetTarget(&lane, {from.x + 50.0f * d[0], from.y, from.z + 50.0f * d[1]});
        const int32_t creatureYaw = lane.taskWork->rotation.y + 16384;
        EXPECT_NEAR(kvSin(creatureYaw), d[0], 0.01f) << d[0] << "," << d[1];
        EXPECT_NEAR(kvCos(creatureYaw), d[1], 0.01f) << d[0] << "," << d[1];
    }
}

// The speed limit: a skill of 9999 runs at 0.9 (0.75 climbing); a cheer
// gives the same once and is used up by it.
TEST_F(RaceRulesTest, TheSpeedLimitAndACheerUsedOnce) {
    RaceLane& lane = CurrentRace->lanes[1];
    lane.flags &= ~(kLaneCheered | kLaneClimbing);
    lane.progress = 10.0f;
    EXPECT_FLOAT_EQ(AL_RaceSpeedLimit(&lane, 9999, 0.1f, 0.38f), 0.9f);
    lane.flags |= kLaneClimbing;
    EXPECT_FLOAT_EQ(AL_RaceSpeedLimit(&lane, 9999, 0.1f, 0.38f), 0.75f);
    lane.flags &= ~kLaneClimbing;
    EXPECT_FLOAT_EQ(AL_RaceSpeedLimit(&lane, 5000, 0.1f, 0.38f), 0.1f + 0.28f * 0.5f);
    lane.flags |= kLaneCheered;
    EXPECT_FLOAT_EQ(AL_RaceSpeedLimit(&lane, 5000, 0.1f, 0.38f), 0.9f);
    EXPECT_FLOAT_EQ(AL_RaceSpeedLimit(&lane, 5000, 0.1f, 0.38f), 0.1f + 0.28f * 0.5f);
}

// A mode-2 request keeps the mode and not the object; mode 0 releases only
// its own object.
TEST_F(RaceRulesTest, ObjectRequestsStoreWhatTheirModeSays) {
    RaceLane& lane = CurrentRace->lanes[4];
    Task object{};
    AL_SetHoldState(&lane, 2, &object, 3);
    EXPECT_EQ(lane.requestMode, 2);
    EXPECT_EQ(lane.requestObject, nullptr);
    EXPECT_EQ(lane.requestKind, -1);
    AL_SetHoldState(&lane, 5, &object, 3);
    EXPECT_EQ(lane.requestObject, &object);
    AL_SetHoldState(&lane, 0, &object, 4);
    EXPECT_EQ(lane.requestObject, &object);
    AL_SetHoldState(&lane, 0, &object, 3);
    EXPECT_EQ(lane.requestObject, nullptr);
    EXPECT_EQ(lane.requestMode, -1);
}

// What the course's land shows under and around a point, as the racers'
// ground step reads it.
RaceCourseQuery Probe(const Vec3& p, float height) {
    RaceCourseQuery q{};
    AL_RaceQueryCourse({p.x, p.y + height, p.z}, &q);
    return q;
}

bool WallWithin(const RaceCourseQuery& q, float reach) {
    for (int k = 0; k < 4; ++k)
        if (q.wallFound[k] && q.wallDistance[k] < reach) return true;
    return false;
}

// Course 1 past the far turn: the path dips under the water, climbs to a
// wall across the road and runs off a drop. With the chosen creature slow,
// the others come that way first: every racer that gets past the dip swam
// it and past the wall climbed it; racers take to the water only below its
// surface over deep ground, struggle only while swimming and swim on
// after, climb only at a wall before them (0.055 a frame), and glide only
// with the ground more than 40 below. On the way, one that sits down to
// rest after a trip only lowers its third condition counter.
TEST_F(RaceTest, OnCourseOneRacersSwimClimbAndGlideWhereTheLandSaysSo) {
    EnterRace(0, 1, 300);
    RunTo(kRaceRunning, 500);
    ASSERT_EQ(CurrentRace->stage, kRaceRunning);
    RaceRecord& race = *CurrentRace;
    std::set<int> actions[8];
    int previous[8];
    Vec3 before[8];
    float furthest[8] = {};
    uint8_t third[8];
    int sat[8] = {};  // frames seen sitting in a row, up to the last
    for (int i = 0; i < 8; ++i) {
        previous[i] = race.lanes[i].taskWork->mode;
        before[i] = race.lanes[i].taskWork->position;
        third[i] = race.entrantDescs[i].condition3;
    }
    int swims = 0, struggles = 0, climbs = 0, climbFrames = 0, glides = 0, rested = 0;
    for (int frame = 0; frame < 30000 && race.stage == kRaceRunning; ++frame) {
        RunAllTasks();
        for (int i = 0; i < 8; ++i) {
            const int mode = race.lanes[i].taskWork->mode;
            const Vec3 p = race.lanes[i].taskWork->position;
            actions[i].insert(mode);
            furthest[i] = std::max(furthest[i], race.lanes[i].progress);
            if (mode != previous[i]) {
                if (mode == 9 && previous[i] != 19) {
                    EXPECT_LT(before[i].y, -0.25f) << "lane " << i << " swam above the water";
                    EXPECT_LT(Probe(before[i], 7.0f).groundHeight, -1.0f) << "lane " << i << " swam in the shallows";
                    ++swims;
                }
                if (mode == 19) {
                    EXPECT_EQ(previous[i], 9) << "lane " << i << " struggled out of the water";
                    ++struggles;
                }
                if (previous[i] == 19) EXPECT_EQ(mode, 9) << "lane " << i << " did not swim on after struggling";
                if (mode == 10) {
                    EXPECT_TRUE(WallWithin(Probe(before[i], 7.0f), 1.5f)) << "lane " << i << " climbed no wall";
                    ++climbs;
                }
                if (mode == 8) {
                    const RaceCourseQuery q = Probe(before[i], 7.0f);
                    EXPECT_GT(before[i].y - q.groundHeight, 40.0f) << "lane " << i << " glided over near ground";
                    ++glides;
                }
            } else if (mode == 10 && climbFrames < 40) {
                EXPECT_NEAR(p.y - before[i].y, 0.055f, 1e-3f) << "lane " << i;
                ++climbFrames;
            }
            if (mode == 9) EXPECT_LT(p.y, 0.0f) << "lane " << i << " swims above the surface";
            // Sitting down comes after the trip's own rise of the third
            // counter was handed on; from its second frame on it rests.
            const uint8_t counter = race.entrantDescs[i].condition3;
            const bool sitting = mode == 4 && race.lanes[i].taskWork->subMode == 1;
            if (sitting && sat[i] >= 2 && counter != third[i]) {
                EXPECT_LT(counter, third[i]) << "lane " << i << " sits and its third counter rises";
                ++rested;
            }
            sat[i] = sitting ? sat[i] + 1 : 0;
            third[i] = counter;
            previous[i] = mode;
            before[i] = p;
        }
    }
    ASSERT_EQ(race.stage, kRaceFinish);
    int pastTheWall = 0;
    for (int i = 0; i < 8; ++i) {
        if (furthest[i] > 1100.0f) EXPECT_TRUE(actions[i].count(9)) << "lane " << i << " never swam";
        if (furthest[i] > 1170.0f) EXPECT_TRUE(actions[i].count(10)) << "lane " << i << " never climbed";
        pastTheWall += furthest[i] > 1170.0f ? 1 : 0;
    }
    EXPECT_GT(pastTheWall, 1);
    EXPECT_GT(swims, 0);
    EXPECT_GT(struggles, 0);
    EXPECT_GT(climbFrames, 0);
    EXPECT_GT(glides, 0);
    EXPECT_GT(rested, 0);
    // Each lane's own time at the goal: the chosen creature's is the one the
    // race stopped at; those ahead of it had theirs sooner.
    const int32_t mine = race.finishTimes[0];
    ASSERT_GT(race.lanes[0].place, 0);
    EXPECT_EQ(mine, AL_RaceTimeValue(race.timer.minutes, race.timer.seconds, race.timer.frames));
    for (int place = 0; place < race.lanes[0].place; ++place) {
        const int32_t lane = AL_RaceRankingGet(&race.ranking, place);
        EXPECT_GE(race.finishTimes[lane], 0) << lane;
        EXPECT_LE(race.finishTimes[lane], mine) << lane;
        if (place > 0) EXPECT_LE(race.finishTimes[AL_RaceRankingGet(&race.ranking, place - 1)], race.finishTimes[lane]);
    }
}

int CountTasks(int32_t level, TaskFunc exec) {
    int n = 0;
    for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next)
        if (t->exec == exec) ++n;
    return n;
}

// The race sets four crackers and the confetti pool up, switched off; at
// the results they switch on and, the player's creature having won, each
// fires one streamer and "Num" (15) pieces of confetti 1-60 frames later,
// and nothing more before 90 frames have passed.
TEST_F(RaceTest, TheCrackersFireStreamersAndConfettiAtTheResults) {
    EnterRace(0, 0, 2000);
    ASSERT_NE(Confetti, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(AL_RaceCracker(i), nullptr) << i;
        EXPECT_FLOAT_EQ(AL_RaceCracker(i)->work->scale.x, 1.5f);
        EXPECT_FLOAT_EQ(AL_RaceCracker(i)->work->scale.y, 15.0f);
    }
    int frames = 0;
    while (AL_GetCrackersOn() == 0 && frames++ < 5000) {
        RunAllTasks();
        ASSERT_EQ(Confetti->liveCount, 0);
    }
    ASSERT_EQ(AL_GetCrackersOn(), 1);
    EXPECT_EQ(AL_RaceRankingGet(&CurrentRace->ranking, 0), 0);
    EXPECT_EQ(AL_GetCrackerStyle(), 2);
    for (int i = 0; i < 63; ++i) RunAllTasks();
    EXPECT_EQ(Confetti->liveCount, 4 * 15);
    EXPECT_EQ(CountTasks(4, AL_StreamerExec), 4);
    for (int i = 0; i < 25; ++i) RunAllTasks();
    EXPECT_EQ(CountTasks(4, AL_StreamerExec), 4);  // no cracker fires again before 90 frames
}

// The burst style looks at the first three places for a creature that is
// not a computer's: first place gives streamers and confetti, second or
// third confetti, none of them nothing.
TEST_F(RaceRulesTest, TheBurstStyleFollowsTheFirstThreePlaces) {
    RaceRecord& race = *CurrentRace;
    ASSERT_EQ(race.laneKinds[0].kind, 0);  // the chosen creature
    for (int lane = 1; lane < 8; ++lane) ASSERT_EQ(race.laneKinds[lane].kind, 4) << lane;
    const struct {
        uint8_t first, second, third;
        int32_t style;
    } rows[] = {{0, 1, 2, 2}, {1, 0, 2, 1}, {1, 2, 0, 1}, {1, 2, 3, 0}};
    for (const auto& row : rows) {
        uint8_t order[8] = {row.first, row.second, row.third};
        int next = 3;
        for (uint8_t lane = 0; lane < 8; ++lane)
            if (lane != row.first && lane != row.second && lane != row.third) order[next++] = lane;
        std::memcpy(race.ranking.order, order, sizeof order);
        EXPECT_EQ(AL_GetCrackerStyle(), row.style) << int(row.first) << int(row.second) << int(row.third);
    }
    int32_t kind = -1;
    EXPECT_EQ(AL_RaceGetLaneKind(&kind, 0), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(AL_RaceGetLaneKind(&kind, 5), 1);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(AL_RaceGetLaneKind(&kind, 8), 0);
}

// Each race hangs its course objects under one parent: on course 0 a carry
// object per lane at (145.0, 62.7, -3 - 10 x lane) and the light board; the
// table is opened without registrations there. A carry object refuses to
// be picked up unless claimed and to be put down unless picked up; the race
// leaving ends them all and the table with them.
TEST_F(RaceTest, CourseZeroHasACarryObjectPerLaneUnderTheCourseParent) {
    EnterRace(0, 0, 500);
    ASSERT_NE(AL_RaceCourseObjects(), nullptr);
    const std::vector<Task*> carries = CarryObjects();
    ASSERT_EQ(carries.size(), 8u);
    bool lanes[8] = {};
    for (Task* t : carries) {
        EXPECT_FLOAT_EQ(t->work->position.y, 62.7f);
        const float lane = (-3.0f - t->work->position.z) / 10.0f;
        ASSERT_GE(lane, 0.0f);
        ASSERT_LT(lane, 8.0f);
        EXPECT_FLOAT_EQ(lane, std::round(lane));
        lanes[static_cast<int>(lane)] = true;
    }
    for (bool seen : lanes) EXPECT_TRUE(seen);
    EXPECT_EQ(RaceObjects.state, 1);
    EXPECT_EQ(RaceObjects.open, 0);
    // The sun's flare high over the course, gone with the parent.
    Task* flare = AL_RaceLensFlare();
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->work->position.y, 633.0f);
    EXPECT_EQ(flare->work->position.z, 638.0f);
    const struct {
        int32_t argument, result;
    } rows[] = {{5, 0}, {6, 0}, {7, 0}, {0, 1}};
    for (const auto& row : rows) EXPECT_EQ(AL_CallObjectFunc(carries[0], carries[1], row.argument, 2), row.result);
    EXPECT_EQ(AL_CallObjectFunc(carries[0], nullptr, 0, 2), 0);
    for (int kind : {0, 1, 3, 4, 5}) EXPECT_EQ(AL_CallObjectFunc(carries[0], carries[1], 0, kind), 0) << kind;
    AL_RaceLeave(CurrentRace);
    EXPECT_EQ(AL_RaceCourseObjects(), nullptr);
    RunAllTasks();
    EXPECT_FALSE(IsTaskLive(carries[0]));
    EXPECT_FALSE(IsTaskLive(flare));
    EXPECT_EQ(AL_RaceLensFlare(), nullptr);
    EXPECT_EQ(RaceObjects.state, 0);
}

// On course 0 each creature runs into its lane's carry object after the
// start, stands and turns to it, picks it up and carries it west, toward its
// lane's return point at x -131.5. The strong creature of lane 0 gets well
// on its way (216 along the course) before the race ends: it puts the object
// down there and runs on without it.
TEST_F(RaceTest, OnCourseZeroEachCreatureCarriesItsLanesObjectAndPutsItDown) {
    EnterRace(0, 0, 2000);
    ASSERT_NE(AL_RaceCourseObjects(), nullptr);
    const std::vector<Task*> carries = CarryObjects();
    ASSERT_EQ(carries.size(), 8u);
    std::vector<Task*> holders(8, nullptr);
    std::vector<float> droppedAt(8, 0.0f), lastX(8, 145.0f);
    ResetCollisionLists();  // the set-up's frames ran without the collision pass
    for (int frame = 0; frame < 3000 && CurrentRace->stage < kRaceFinish; ++frame) {
        RunAllTasks();
        RunCollisionChecks();  // as each of the main loop's passes does
        for (Task* carry : carries) {
            const auto* w = static_cast<const CarryObjectWork*>(GetDescriptorWork(carry));
            if (w->holder != nullptr) holders[w->lane] = w->holder;
            if (w->state == 3 && droppedAt[w->lane] == 0.0f) droppedAt[w->lane] = carry->work->position.x;
            lastX[w->lane] = carry->work->position.x;
        }
    }
    ASSERT_EQ(CurrentRace->stage, kRaceFinish);
    for (int lane = 0; lane < 8; ++lane) {
        ASSERT_NE(holders[lane], nullptr) << lane;
        EXPECT_EQ(AL_RaceFindLaneOfTask(holders[lane]), lane);
        EXPECT_LT(lastX[lane], 145.0f - 20.0f) << lane;  // carried west with its creature
    }
    // Put down past 216 along the course (the straight starts at x 165),
    // short of the return point; the errand over, the creature runs on.
    EXPECT_LT(droppedAt[0], 165.0f - 216.0f + 5.0f);
    EXPECT_GT(droppedAt[0], -131.5f - 10.0f);
    EXPECT_EQ(CurrentRace->lanes[0].requestState, 2);
    EXPECT_EQ(CurrentRace->lanes[0].flags & kLaneTurning, 0);
    EXPECT_LT(CurrentRace->lanes[0].taskWork->position.x, droppedAt[0] - 100.0f);
}

// On course 4 each lane has a shaking object where it meets it after the
// start. A creature that runs into its own lane's object asks to use it,
// shakes it; the food it drops lands, the creature walks to it, stops and
// eats it, and the food is gone. No creature touches another lane's object.
TEST_F(RaceTest, OnCourseFourACreatureShakesItsObjectAndEatsTheFoodItDrops) {
    EnterRace(0, 4, 2000, true);
    std::vector<Task*> shaking;
    for (Task* t = AL_RaceCourseObjects()->firstChild; t != nullptr; t = t->next) {
        if (AL_CallObjectFunc(t, t, 99, 0) == 0 && t->work != nullptr && t->work->position.x == 145.0f)
            shaking.push_back(t);
    }
    ASSERT_EQ(shaking.size(), 8u);
    ResetCollisionLists();
    std::set<int> actions;     // lane 0's actions
    std::set<int> modes;       // lane 0's requested modes, in turn
    std::set<int> shakeStates[8];
    Task* food = nullptr;
    bool foodGone = false;
    for (int frame = 0; frame < 2400 && !foodGone; ++frame) {
        RunAllTasks();
        RunCollisionChecks();
        UpdateGroundCollisionCache();  // as each of the main loop's passes ends
        const RaceLane& lane = CurrentRace->lanes[0];
        actions.insert(lane.taskWork->mode);
        if (lane.requestMode > 0) modes.insert(lane.requestMode);
        for (Task* t : shaking) {
            const auto* w = static_cast<const ShakingObjectWork*>(GetDescriptorWork(t));
            shakeStates[w->lane].insert(w->state);
            if (w->participant != nullptr) EXPECT_EQ(AL_RaceFindLaneOfTask(w->participant), w->lane);
        }
        // The food: the parent's child with the food's round shape (2.7).
        for (Task* t = AL_RaceCourseObjects()->firstChild; t != nullptr && food == nullptr; t = t->next) {
            const CollisionInfo* c = t->work != nullptr ? t->work->collision : nullptr;
            if (c == nullptr || c->entryCount != 1 || c->entries[0].a != 2.7f) continue;
            if (static_cast<const FoodWork*>(GetDescriptorWork(t))->lane == 0) food = t;
        }
        if (food != nullptr && !IsTaskLive(food)) foodGone = true;
    }
    ASSERT_NE(food, nullptr) << "lane 0's object dropped no food";
    EXPECT_TRUE(foodGone) << "lane 0's food was not eaten";
    EXPECT_TRUE(shakeStates[0].count(2)) << "lane 0's object never shook";
    EXPECT_TRUE(shakeStates[0].count(3) || shakeStates[0].count(4)) << "lane 0's object never swayed out";
    EXPECT_EQ(modes, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(actions.count(16)) << "lane 0 never used its object";
    EXPECT_TRUE(actions.count(17)) << "lane 0 never stopped to eat";
    // The food lay where it landed, below the object's top, and the
    // creature came to it.
    const Vec3 lay = AL_RaceFoodPoint(0);
    EXPECT_LT(lay.y, 62.7f + 6.0f);
    EXPECT_GT(lay.y, 60.0f);
}

// On course 1 the table opens for registrations: three objects give a
// ready table of eight whose five empty places answer 0, in a shuffled
// order whose callbacks hear their place; later registrations delete their
// task, and so does a twenty-first.
class RaceObjectTableTest : public RaceTest {
protected:
    static void Heard(Task* task, int32_t index) { heard_.push_back({task, index}); }
    Task* Object(float x) {
        Task* t = CreateTask(kTaskWork, 3, NullFunction);
        t->work->position = {x, 1.0f, 2.0f};
        return t;
    }
    static inline std::vector<std::pair<Task*, int32_t>> heard_;
};

TEST_F(RaceObjectTableTest, ThreeObjectsGiveAReadyTableOfEight) {
    EnterRace(0, 1, 500);
    ASSERT_EQ(RaceObjects.state, 1);
    ASSERT_EQ(RaceObjects.open, 1);
    Task* objects[3] = {Object(10.0f), Object(20.0f), Object(30.0f)};
    for (Task* t : objects) EXPECT_EQ(AL_RegisterRaceObject(t, Heard, 3), 1);
    Vec3 at{};
    EXPECT_EQ(AL_GetRaceObjectPosition(&at, 0), 0);  // not ready before its set-up ran
    RunAllTasks();
    ASSERT_EQ(RaceObjects.state, 2);
    EXPECT_EQ(RaceObjects.count, 8);
    heard_.clear();
    std::set<float> found;
    for (int32_t i = 0; i < 8; ++i) {
        if (AL_GetRaceObjectPosition(&at, i) == 0) continue;
        found.insert(at.x);
        ASSERT_FALSE(heard_.empty());
        EXPECT_EQ(heard_.back().second, i);
        EXPECT_EQ(heard_.back().first->work->position.x, at.x);
    }
    EXPECT_EQ(found, (std::set<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(heard_.size(), 3u);
    EXPECT_EQ(AL_GetRaceObjectPosition(&at, 8), 0);
    Task* late = Object(40.0f);
    EXPECT_EQ(AL_RegisterRaceObject(late, Heard, 3), 0);
    EXPECT_EQ(late->exec, DestroyTask);
}

TEST_F(RaceObjectTableTest, TheTwentyFirstRegistrationDeletesItsTask) {
    EnterRace(0, 1, 500);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(AL_RegisterRaceObject(Object(float(i)), nullptr, 0), 1) << i;
    Task* extra = Object(99.0f);
    EXPECT_EQ(AL_RegisterRaceObject(extra, nullptr, 0), 0);
    EXPECT_EQ(extra->exec, DestroyTask);
    RunAllTasks();
    EXPECT_EQ(RaceObjects.count, 20);
}

// The light board steps through its lamp pattern every 10 frames: dark,
// the middle pair, the pair beside it, the pair beyond, the two ends.
TEST_F(RaceTest, TheLightBoardStepsItsPatternEveryTenFrames) {
    EnterRace(0, 0, 500);
    Task* parent = AL_RaceCourseObjects();
    ASSERT_NE(parent, nullptr);
    const LightBoardWork* board = nullptr;
    for (Task* t = parent->firstChild; t != nullptr; t = t->next)
        if (t->work != nullptr && t->work->position.x == -84.0f && t->work->position.y == 40.0f)
            board = static_cast<const LightBoardWork*>(GetDescriptorWork(t));
    ASSERT_NE(board, nullptr);
    while (board->frames != 0 || board->patternIndex != 1) RunAllTasks();  // the first step begins
    std::vector<std::pair<int, int>> runs;  // (lamps, frames shown)
    for (int i = 0; i < 40; ++i) {
        RunAllTasks();
        if (runs.empty() || runs.back().first != board->lamps) runs.push_back({board->lamps, 0});
        ++runs.back().second;
    }
    const std::vector<std::pair<int, int>> expected = {{24, 10}, {36, 10}, {66, 10}, {129, 10}};
    EXPECT_EQ(runs, expected);
}

} // namespace

bool IsChildEntrant(const RaceEntrantDesc& d) { return (d.klass & 0x7F) == 0; }

// Told to wait ahead, a grown creature walks, for 120 frames at least; a
// child never does and runs on.
TEST_F(RankedRaceTest, GrownCreaturesWalkWhenToldToWaitAheadChildrenRunOn) {
    RaceRecord& race = *CurrentRace;
    ASSERT_TRUE(IsChildEntrant(race.entrantDescs[0]));
    int adults = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(race.lanes[i].taskWork->mode, 2) << i;
        race.lanes[i].state = kLaneToldToWait;  // as the rubber band tells a lane far ahead
        adults += IsChildEntrant(race.entrantDescs[i]) ? 0 : 1;
    }
    ASSERT_GT(adults, 0);
    int walked[8] = {};
    for (int frame = 0; frame < 130; ++frame) {
        RunAllTasks();
        for (int i = 0; i < 8; ++i) walked[i] += race.lanes[i].taskWork->mode == 3 ? 1 : 0;
    }
    for (int i = 0; i < 8; ++i) {
        if (IsChildEntrant(race.entrantDescs[i])) {
            EXPECT_EQ(walked[i], 0) << "child lane " << i;
        } else {
            EXPECT_GE(walked[i], 120) << "lane " << i;
        }
    }
}

// A ranked race on course 0, lane by lane: grown creatures strain under
// the object they carry and run on once it is down, children never walk or
// strain; a runner trips only after 300 frames of running; a full condition
// counter stops it to react and starts again from 0.
TEST_F(RankedRaceTest, RunnersStrainTripAndReactByTheirOwnRules) {
    RaceRecord& race = *CurrentRace;
    ResetCollisionLists();
    std::set<int> actions[8];
    // Frames of running since the test saw the run start; a run already
    // going when the loop starts has begun unseen and is not held to 300.
    int running[8] = {};
    bool seenStart[8] = {};
    int previous[8];
    for (int i = 0; i < 8; ++i) previous[i] = race.lanes[i].taskWork->mode;
    int trips = 0, reactions = 0;
    for (int frame = 0; frame < 4000 && race.stage < kRaceFinish; ++frame) {
        RunAllTasks();
        RunCollisionChecks();
        for (int i = 0; i < 8; ++i) {
            const RaceEntrantDesc& d = race.entrantDescs[i];
            const int mode = race.lanes[i].taskWork->mode;
            actions[i].insert(mode);
            EXPECT_LE(std::max({d.condition1, d.condition2, d.condition3}), 200);
            if (mode != previous[i]) {
                if (mode == 4 && previous[i] == 2) {
                    if (seenStart[i]) EXPECT_GE(running[i], 300) << "lane " << i << " tripped early";
                    ++trips;
                }
                if (mode == 5) EXPECT_EQ(d.condition1, 0) << i;
                if (mode == 6 || mode == 7) {
                    EXPECT_EQ(d.condition3, 0) << i;
                    EXPECT_EQ(mode == 6, d.personalityB > 0) << i;
                }
                if (mode == 2 && previous[i] == 11) EXPECT_EQ(race.lanes[i].requestState, 2) << i;
                reactions += mode >= 5 && mode <= 7 ? 1 : 0;
                running[i] = 0;
                seenStart[i] = true;
            }
            running[i] = mode == 2 ? running[i] + 1 : 0;
            previous[i] = mode;
        }
    }
    ASSERT_EQ(race.stage, kRaceFinish);
    for (int i = 0; i < 8; ++i) {
        if (IsChildEntrant(race.entrantDescs[i])) {
            EXPECT_FALSE(actions[i].count(3) || actions[i].count(11)) << "child lane " << i;
        } else {
            EXPECT_TRUE(actions[i].count(11)) << "lane " << i << " carried without straining";
        }
    }
    EXPECT_GT(trips, 0);
    EXPECT_GT(reactions, 0);
}

// ---- the splash, the water's effects and the face ----

// The angle between two vectors, in 65536ths of a turn.
static float AngleBetween(const Vec3& a, const Vec3& b) {
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    return std::acos(std::min(1.0f, std::max(-1.0f, c))) * 65536.0f / 6.2831853f;
}

// A lane's splash: untriggered, its particles only wait; triggered every
// frame, each leaves within 2-9 frames from the point given, its velocity
// the one given turned by at most 1820 either way in both angles, then
// falls by 0.1 a frame (with a drag of 0.0005) for the eight frames of its
// animation, and waits again; untriggered, it never leaves again.
TEST(RaceSplashTest, ParticlesFlyFromTheWaterOnlyWhileItIsStirred) {
    RaceLane lane{};
    AL_RaceLaneReset(&lane, 3);
    RaceSplash& s = lane.splash;
    ASSERT_EQ(s.particleCount, 3);
    for (int frame = 0; frame < 40; ++frame) {
        AL_RaceSplashStep(&s, {1, 2, 3}, {0, 1, 0});
        for (int i = 0; i < 3; ++i) ASSERT_EQ(s.particles[i].state, kSplashWaiting) << frame;
    }
    const Vec3 at{10.0f, 0.0f, -4.0f}, given{0.3f, 0.6f, -0.2f};
    const float speed = std::sqrt(0.3f * 0.3f + 0.6f * 0.6f + 0.2f * 0.2f);
    int left[3] = {-1, -1, -1};
    Vec3 last[3], lastVelocity[3];
    for (int frame = 1; frame <= 40; ++frame) {
        AL_RaceMarkSplash(&lane, at, given);
        EXPECT_TRUE(lane.flags & kLaneSplashDrawn);
        for (int i = 0; i < 3; ++i) {
            const RaceSplashParticle& p = s.particles[i];
            if (left[i] < 0 && p.state == kSplashFlying) {
                left[i] = frame;
                // Its first step: placed, turned, fallen once, moved once.
                const Vec3 start{p.velocity.x / (1 - 0.0005f), p.velocity.y / (1 - 0.0005f) + 0.1f,
                                 p.velocity.z / (1 - 0.0005f)};
                EXPECT_NEAR(std::sqrt(start.x * start.x + start.y * start.y + start.z * start.z), speed, 1e-4f);
                EXPECT_LE(AngleBetween(start, given), 1820.0f * 1.415f) << i;
                EXPECT_NEAR(p.position.x, at.x + p.velocity.x, 1e-4f);
                EXPECT_NEAR(p.position.y, at.y + p.velocity.y, 1e-4f);
                EXPECT_NEAR(p.position.z, at.z + p.velocity.z, 1e-4f);
            } else if (left[i] > 0 && frame - left[i] < 8) {
                ASSERT_EQ(p.state, kSplashFlying) << i << " at " << frame;
                EXPECT_EQ(p.frame, frame - left[i]);
                EXPECT_NEAR(p.velocity.y, (lastVelocity[i].y - 0.1f) * (1 - 0.0005f), 1e-4f);
                EXPECT_NEAR(p.position.y, last[i].y + p.velocity.y, 1e-4f);
            } else if (left[i] > 0 && frame - left[i] == 8) {
                EXPECT_EQ(p.state, kSplashWaiting) << i << ": its animation looped";
            }
            last[i] = p.position;
            lastVelocity[i] = p.velocity;
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(left[i], 2) << i;
        EXPECT_LE(left[i], 9) << i;
    }
    for (int frame = 0; frame < 40; ++frame) {
        AL_RaceSplashStep(&s, at, given);
        for (int i = 0; i < 3; ++i) {
            if (frame >= 8) EXPECT_EQ(s.particles[i].state, kSplashWaiting) << i;
        }
    }
}

// The faces a racer's creature shows: its personality's at the start;
// the winner's mouth 2 (picture 166) and eye pose 1 (174, 175) at the goal;
// everyone's own again on the podium.
TEST_F(RaceTest, ACreatureShowsItsPersonalitysFaceAndTheGoalsOnWinning) {
    EnterRace(0, 0, 2000);
    RaceRecord& race = *CurrentRace;
    auto shown = [&](int lane) {
        const Task* creature = AL_RaceLaneCreature(&race.lanes[lane]);
        RaceFace f{};
        if (creature == nullptr) return f;
        MopiFace& face = AL_GetMopiWork(const_cast<Task*>(creature))->face;
        for (int k = 0; k < 2; ++k)
            f.eyes[k] = face.eyeModels[k] ? static_cast<int16_t>(face.eyeModels[k]->materials[0].texture) : -1;
        f.mouth = face.mouthModel ? static_cast<int16_t>(face.mouthModel->materials[0].texture) : -1;
        return f;
    };
    auto own = [&](int lane) {
        const RaceEntrantDesc& d = race.entrantDescs[lane];
        return AL_RacePersonalityFace(d.personalityA, d.personalityB, d.personalityC);
    };
    RunAllTasks();
    for (int lane = 0; lane < 8; ++lane) {
        ASSERT_NE(AL_RaceLaneCreature(&race.lanes[lane]), nullptr) << lane;
        const RaceFace mine = own(lane), seen = shown(lane);
        EXPECT_EQ(seen.eyes[0], mine.eyes[0]) << lane;
        EXPECT_EQ(seen.eyes[1], mine.eyes[1]) << lane;
        EXPECT_EQ(seen.mouth, mine.mouth) << lane;
        EXPECT_GE(mine.mouth, 164);
        EXPECT_LE(mine.mouth, 171);
    }
    RunTo(kRaceFinish, 4000);
    ASSERT_EQ(race.stage, kRaceFinish);
    const int winner = AL_RaceRankingGet(&race.ranking, 0);
    for (int i = 0; i < 5; ++i) RunAllTasks();
    const RaceFace goal = shown(winner);
    EXPECT_EQ(goal.eyes[0], 174);
    EXPECT_EQ(goal.eyes[1], 175);
    EXPECT_EQ(goal.mouth, 166);
    RunTo(kRaceResults, 400);
    ASSERT_EQ(race.stage, kRaceResults);
    RunAllTasks();
    for (int lane = 0; lane < 8; ++lane) {
        EXPECT_EQ(race.lanes[lane].state, kLaneOnPodium) << lane;
        const RaceFace mine = own(lane), seen = shown(lane);
        EXPECT_EQ(seen.eyes[1], mine.eyes[1]) << lane;
        EXPECT_EQ(seen.mouth, mine.mouth) << lane;
    }
}

// Into the water on course 1: the racer's entry leaves two rings on the
// surface; while it swims its splash flies from the surface straight above
// it and its creature shows eye pose 1 (174, 175), now and then bubbles
// rise from it; two frames out of the water its own eyes are back.
TEST_F(RaceTest, ASwimmerSplashesRingsTheWaterAndShowsItsSwimmingFace) {
    EnterRace(0, 1, 300);
    // The stage start's sprite groups, in which the bubbles rise.
    InitSpritePool(SpritePool, kSpritePoolSize);
    CreateStageSpriteGroups();
    RunTo(kRaceRunning, 500);
    ASSERT_EQ(CurrentRace->stage, kRaceRunning);
    RaceRecord& race = *CurrentRace;
    auto rings = [] {
        std::set<Task*> out;
        for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next)
            if (t->exec == ShockRingExec) out.insert(t);
        return out;
    };
    int previous[8], enteredAt[8], outAt[8];
    for (int i = 0; i < 8; ++i) previous[i] = race.lanes[i].taskWork->mode;
    std::fill(std::begin(enteredAt), std::end(enteredAt), -1);
    std::fill(std::begin(outAt), std::end(outAt), -1);
    int entries = 0, swimFrames = 0, splashes = 0, outs = 0, bubbles = 0;
    for (int frame = 0; frame < 30000 && race.stage == kRaceRunning; ++frame) {
        const std::set<Task*> before = rings();
        RunAllTasks();
        int fresh = 0;
        for (Task* t : rings()) fresh += before.count(t) ? 0 : 1;
        SpriteGroup* rise = SpriteFxGroupEntries[kFxRise].group;
        bubbles = std::max(bubbles, rise != nullptr ? rise->count : 0);
        for (int i = 0; i < 8; ++i) {
            RaceLane& lane = race.lanes[i];
            const int mode = lane.taskWork->mode;
            RaceFace face{};
            ASSERT_TRUE(AL_RaceLaneFace(&lane, &face));
            // The frame after the change to swimming is its first.
            if (enteredAt[i] >= 0 && frame == enteredAt[i] + 1) {
                EXPECT_GE(fresh, 2) << "lane " << i << " went in without rings";
                ++entries;
            }
            if (mode == 9 && previous[i] != 9 && previous[i] != 19) enteredAt[i] = frame;
            if ((mode == 9 || mode == 19) && previous[i] == mode) {
                ++swimFrames;
                for (const RaceSplashParticle& p : lane.splash.particles) {
                    if (p.state != kSplashFlying || p.frame != 0) continue;
                    // Its first frame out: one step from the surface over the body.
                    EXPECT_NEAR(p.position.x, lane.taskWork->position.x, 1.5f) << i;
                    EXPECT_NEAR(p.position.z, lane.taskWork->position.z, 1.5f) << i;
                    EXPECT_GT(p.position.y, 0.0f) << i;
                    EXPECT_LT(p.position.y, 1.0f) << i;
                    ++splashes;
                }
                if (mode == 9) {
                    EXPECT_EQ(face.eyes[0], 174) << i;
                    EXPECT_EQ(face.eyes[1], 175) << i;
                }
            } else if (previous[i] == 9 && mode != 19) {
                outAt[i] = frame;
            }
            if (outAt[i] >= 0 && frame - outAt[i] == 2 && mode != 9 && mode != 19 && mode != 8) {
                const RaceEntrantDesc& d = race.entrantDescs[i];
                const RaceFace mine = AL_RacePersonalityFace(d.personalityA, d.personalityB, d.personalityC);
                EXPECT_EQ(face.eyes[0], mine.eyes[0]) << i;
                EXPECT_EQ(face.eyes[1], mine.eyes[1]) << i;
                ++outs;
            }
            previous[i] = mode;
        }
    }
    EXPECT_GE(entries, 2);
    EXPECT_GT(swimFrames, 100);
    EXPECT_GT(splashes, 10);
    EXPECT_GE(outs, 2);
    EXPECT_GT(bubbles, 0);
}
