// The factory's control: the fog and view rows by act and clip level, the
// clip edit of act 1's land, each act's music and ambient loop, Ryn's wait
// for the opening event, the act-2 voices and the land laid through the
// acts' fixed points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/settings.h"
#include "events/event_runtime.h"
#include "objects/level_rows.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class ForgemawTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Forgemaw;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        player_->work->objectWord = Character::Zibex << 8;
        Settings.clipLevel = 0;
        StopAllSounds();
        ResetMusicState();
        RequestedVoice = -1;
    }
    void TearDown() override {
        EventRuntime.running = nullptr;
        StageObjectTest::TearDown();
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) ++n;
        return n;
    }
    void StartFresh(int character, int act) {
        DestroyAllTasks();
        InitTaskSystem();
        StopAllSounds();
        ResetMusicState();
        CurrentCharacter = static_cast<uint16_t>(character);
        CurrentAct = static_cast<int16_t>(act);
    }
};

TEST_F(ForgemawTest, FogRowsFollowTheActAndClipLevelAndActsThreeToFiveKeepTheFog) {
    struct Case {
        int act, clip;
        float fogNear, fogFar, viewFar, skyFar;
        uint32_t colour;
    } const cases[] = {
        {0, 0, 1.0f, 2400.0f, -3000.0f, -4000.0f, 0xFF323637},
        {0, 1, 1.0f, 2400.0f, -1800.0f, -4000.0f, 0xFF323637},
        {0, 2, 1.0f, 2400.0f, -1100.0f, -4000.0f, 0xFF323637},
        {1, 0, 1.0f, 2234.0f, -1750.0f, -3000.0f, 0xFF070B0A},
        {1, 2, 1.0f, 2234.0f, -1750.0f, -3000.0f, 0xFF070B0A},
        {2, 0, -10.0f, 1673.0f, -6000.0f, -8000.0f, 0xFF000000},
        {2, 1, -10.0f, 1673.0f, -1800.0f, -8000.0f, 0xFF000000},
        {2, 2, -10.0f, 1673.0f, -1200.0f, -8000.0f, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act * 10 + c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        Task* bg = CreateTask(kTaskWork, 1, ForgemawBgTask);
        ForgemawBgTask(bg);
        EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, c.fogNear);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], c.viewFar);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_EQ(GetCameraPerspective(), kForgemawProjection);
        DestroyTask(bg);
    }
    // Into act 3 the background keeps act 2's fog: only the view is set.
    CurrentAct = 2;
    Settings.clipLevel = 0;
    Task* bg = CreateTask(kTaskWork, 1, ForgemawBgTask);
    ForgemawBgTask(bg);
    for (int act = 3; act <= 5; ++act) {
        CurrentAct = static_cast<int16_t>(act);
        ForgemawBgTask(bg);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 1673.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], -6000.0f);
    }
    // And back in act 1 its own row returns.
    CurrentAct = 1;
    ForgemawBgTask(bg);
    EXPECT_FLOAT_EQ(CurrentStageFog.farZ, 2234.0f);
}

// The stage's own act-1 table as the start-up binds it, before any clip
// edit: a fresh copy of the entries each time.
struct Act1Table {
    std::vector<LandEntry> entries;
    LandTable table{};
    LandTable* saved;
    Act1Table() {
        BindForgemawStageData();
        LandTable*& slot = LandTableSlots[Level::Forgemaw * kLandActCount + 1];
        saved = slot;
        entries.assign(slot->entries, slot->entries + slot->entryCount);
        table = *slot;
        table.entries = entries.data();
        slot = &table;
    }
    ~Act1Table() { LandTableSlots[Level::Forgemaw * kLandActCount + 1] = saved; }
};

TEST_F(ForgemawTest, Act1LandHoldsThreeDoubledPiecesAndTheClipEditKeepsOneSetOnce) {
    for (int32_t clip : {0, 1, 2}) {
        SCOPED_TRACE(clip);
        Act1Table a;
        ASSERT_EQ(a.table.entryCount, kForgemawAct1Entries);
        EXPECT_EQ(a.table.animCount, kForgemawAct1Animated);
        EXPECT_FLOAT_EQ(a.table.distance, 1750.0f);
        LandEntry* all = a.entries.data();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(all[k].flags, kForgemawFirstCopyFlags);
            EXPECT_NE(all[kForgemawAct1Entries - 3 + k].flags & kForgemawLastCopyBit, 0u);
            EXPECT_EQ(all[kForgemawAct1Entries - 3 + k].object, all[k].object);
        }
        auto* glass = static_cast<Model*>(all[0].object->model);
        const uint32_t before = glass->materials[0].attributes;
        ApplyClipLevelToForgemaw(clip);
        EXPECT_EQ(a.table.entryCount, 119);
        if (clip < 2) {
            EXPECT_EQ(a.table.entries, all + 3);
            EXPECT_EQ(glass->materials[0].attributes, before);
        } else {
            EXPECT_EQ(a.table.entries, all);
            EXPECT_EQ(glass->materials[0].attributes, before & ~kForgemawClipMaterialBit);
        }
        // A second call edits nothing.
        LandEntry* first = a.table.entries;
        ApplyClipLevelToForgemaw(clip);
        EXPECT_EQ(a.table.entryCount, 119);
        EXPECT_EQ(a.table.entries, first);
        glass->materials[0].attributes = before;
    }
}

TEST_F(ForgemawTest, EachActStartsItsMusicAndLoop) {
    struct Case {
        int act;
        int32_t music, loop;
    } const cases[] = {{0, 42, 999}, {1, 43, 1005}, {2, 42, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        StartFresh(Character::Zibex, c.act);
        Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
        ForgemawLevelTask(level);
        EXPECT_EQ(RequestedTrack, c.music);
        EXPECT_EQ(level->work->mode, kForgemawRunning);
        if (c.loop != 0) EXPECT_TRUE(SoundPosted(c.loop));
        EXPECT_FALSE(SoundPosted(c.act == 1 ? 999 : 1005));
    }
    // An act change within the visit sets the new act up on the next pass.
    StartFresh(Character::Zibex, 0);
    Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
    ForgemawLevelTask(level);
    CurrentAct = 1;
    ForgemawLevelTask(level);
    EXPECT_EQ(RequestedTrack, 43);
    EXPECT_TRUE(SoundPosted(1005));
    EXPECT_EQ(ForgemawActSetUp, 1);
}

// The scene changer at act 0's end puts him at act 1's start, thousands
// away: the camera, kept through the act change, comes over to him there
// as it does at a stage's start. The cage's ride down into act 2 keeps it.
TEST_F(ForgemawTest, ActOneReachedByAnActChangeBringsTheCameraToZibex) {
    StartFresh(Character::Zibex, 0);
    Task* zibex = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[0] = zibex;
    PlayerTaskWorks[0] = zibex->work;
    Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
    ForgemawLevelTask(level);
    const Vec3 actZeroEnd{2560.0f, -790.0f, -1754.7f};
    CameraData.position = actZeroEnd;
    const Vec3 actOneStart{79.3f, -3237.86f, -150.0f};
    zibex->work->position = actOneStart;
    CurrentAct = 1;
    ForgemawLevelTask(level);
    ASSERT_EQ(ForgemawActSetUp, 1);
    const float across = std::hypot(CameraData.position.x - actOneStart.x, CameraData.position.z - actOneStart.z);
    EXPECT_LT(across, 10.0f);
    EXPECT_GT(CameraData.position.y, actOneStart.y);
    EXPECT_LT(CameraData.position.y, actOneStart.y + 40.0f);
    // Into act 2 the camera stays where act 1 left it.
    const Vec3 actOneEnd{1061.34f, -1858.0f, -900.0f};
    CameraData.position = actOneEnd;
    zibex->work->position = {1071.7f, 230.0f, -518.0f};
    CurrentAct = 2;
    ForgemawLevelTask(level);
    ASSERT_EQ(ForgemawActSetUp, 2);
    EXPECT_EQ(CameraData.position.x, actOneEnd.x);
    EXPECT_EQ(CameraData.position.y, actOneEnd.y);
    EXPECT_EQ(CameraData.position.z, actOneEnd.z);
}

TEST_F(ForgemawTest, RynHearsNothingUntilTheOpeningEventEndsAndDrawsAUnit) {
    StartFresh(Character::Ryn, 0);
    EventThreadSlot slot{};
    EventRuntime.running = &slot;
    Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
    ForgemawLevelTask(level);
    EXPECT_GE(FakeRynChoice, 0);
    EXPECT_LE(FakeRynChoice, 4);
    for (int pass = 0; pass < 30; ++pass)
        ForgemawLevelTask(level);
    EXPECT_EQ(RequestedTrack, -1);
    EXPECT_FALSE(SoundPosted(999));
    EventRuntime.running = nullptr;
    ForgemawLevelTask(level);
    EXPECT_EQ(RequestedTrack, 42);
    EXPECT_TRUE(SoundPosted(999));
    EXPECT_EQ(level->work->mode, kForgemawRunning);
}

TEST_F(ForgemawTest, FakeUnitDrawsCoverAllFiveUnits) {
    int seen[5] = {};
    for (int i = 0; i < 200; ++i) {
        ChooseFakeRynUnit();
        ASSERT_GE(FakeRynChoice, 0);
        ASSERT_LE(FakeRynChoice, 4);
        ++seen[FakeRynChoice];
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
}

// Runs the act-2 set-up and records the passes at which voices are asked for.
std::vector<std::pair<int, int32_t>> Act2Voices(int passes) {
    Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
    ForgemawLevelTask(level);
    std::vector<std::pair<int, int32_t>> heard;
    for (int pass = 0; pass < passes; ++pass) {
        RequestedVoice = -1;
        RunTaskList(1);
        RunTaskList(3);
        if (RequestedVoice != -1) heard.emplace_back(pass, RequestedVoice);
    }
    return heard;
}

TEST_F(ForgemawTest, Act2VoicesByCharacterAndZibexsOnlyOnceARun) {
    StartFresh(Character::Q702, 2);
    const auto q702 = Act2Voices(500);
    ASSERT_EQ(q702.size(), 2u);
    EXPECT_EQ(q702[0].second, 1593);
    EXPECT_EQ(q702[1].second, 1592);
    EXPECT_EQ(q702[1].first - q702[0].first, 240);
    EXPECT_EQ(Count(ForgemawVoiceTaskA), 0);

    ForgemawZibexVoicePlayed = 0;
    StartFresh(Character::Zibex, 2);
    const auto zibex = Act2Voices(1000);
    ASSERT_EQ(zibex.size(), 3u);
    for (const auto& v : zibex)
        EXPECT_EQ(v.second, 1588);
    EXPECT_EQ(zibex[1].first - zibex[0].first, 420);
    EXPECT_EQ(zibex[2].first - zibex[1].first, 420);
    EXPECT_EQ(zibex[0].first, 120);
    EXPECT_EQ(Count(ForgemawVoiceTaskB), 0);

    // A second visit to act 2 in the same run: silence.
    StartFresh(Character::Zibex, 2);
    EXPECT_TRUE(Act2Voices(1000).empty());
    StartFresh(Character::Ryn, 2);
    EXPECT_TRUE(Act2Voices(300).empty());
}

TEST_F(ForgemawTest, RobotFlagsClearAtTheActStartAndIgnoreIndicesOutOfRange) {
    SetRobotAppearFlag(3);
    SetRobotAppearFlag(16);
    SetRobotAppearFlag(-1);
    EXPECT_EQ(GetRobotAppearFlag(3), 1);
    EXPECT_EQ(GetRobotAppearFlag(16), 0);
    Task* level = CreateTask(kTaskWork, 1, ForgemawLevelTask);
    ForgemawLevelTask(level);
    EXPECT_EQ(GetRobotAppearFlag(3), 0);
}

TEST_F(ForgemawTest, LandStandsUnderEachFixedPointAndLeavesTheCageShaftsOpen) {
    struct Case {
        int act;
        Vec3 at;
    } const cases[] = {
        {0, kForgemawRobotDrop},
        {0, kForgemawHideSpot},
        {0, {kForgemawCageLow.x, kForgemawCageLow.y, kForgemawCageLow.z + 60.0f}},
        {0, {1072.718f, -411.918f, -1532.155f}},
        {0, {1485.0f, 154.0f, -1570.0f}},
        {0, {2033.0f, 5239.0f, -2330.0f}},
        {0, {2278.0f, 5238.0f, -2276.0f}},
        {0, {2600.0f, -804.1f, -1754.7f}},
        {1, kForgemawAct1Gate},
        {2, kForgemawAct2Floor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        EXPECT_NEAR(ForgemawGroundHeight(c.act, c.at.x, c.at.z, -99999.0f), c.at.y, 1.0f);
    }
    // Act 1's cage sinks through no floor; the act-0 cage rises past none.
    EXPECT_LT(ForgemawGroundHeight(1, kForgemawAct1Cage.x, kForgemawAct1Cage.z, -99999.0f), -1900.0f);
    EXPECT_LT(ForgemawGroundHeight(0, kForgemawCageHigh.x, kForgemawCageHigh.z, -99999.0f), 0.0f);
    // The stage row binds the land and its tasks.
    const LevelRow* row = LevelRowFor(Level::Forgemaw);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->levelTask, ForgemawLevelTask);
    EXPECT_EQ(row->bgTask, ForgemawBgTask);
}

// Each fixed gate of act 0's way from the upper floor to the sinking lift
// stands on that way at its own height and closes it: the floor runs on
// either side of it along the axis a player is tested on (its own z), at
// about its height, and there is no floor past the ends of its leaves (its
// own x), so the way leads through it and not round it. Past the last gate
// the way ends at the lift's shaft, whose floor is the one it goes down to.
TEST_F(ForgemawTest, ActZerosWayLeadsThroughGatesBToFToTheSinkingLift) {
    constexpr float kAlong = 60.0f, kPastLeaves = 70.0f, kSlope = 30.0f;
    const char* const gates[] = {"O GATE_B", "O GATE_C", "O GATE_D", "O GATE_E", "O GATE_F"};
    for (const char* name : gates) {
        SCOPED_TRACE(name);
        const SlidingGateRow* row = nullptr;
        for (const SlidingGateRow& r : SlidingGateTable)
            if (std::string(r.name) == name) row = &r;
        ASSERT_NE(row, nullptr);
        const Vec3 at = row->position;
        const ObjectYaw yaw(row->yaw);
        const Vec3 z = Heading::OfObjectZ(yaw).Direction(), x = yaw.XDirection();
        EXPECT_NEAR(ForgemawGroundHeight(0, at.x, at.z, -99999.0f), at.y, 1.0f) << "it stands on the way";
        for (float s : {-1.0f, 1.0f}) {
            EXPECT_NEAR(ForgemawGroundHeight(0, at.x + z.x * kAlong * s, at.z + z.z * kAlong * s, -99999.0f), at.y,
                        kSlope)
                << "the way goes on through it";
            EXPECT_LT(ForgemawGroundHeight(0, at.x + x.x * kPastLeaves * s, at.z + x.z * kPastLeaves * s, -99999.0f),
                      at.y - 100.0f)
                << "no way round it";
        }
    }
    // The way past gate F ends at the shaft, which has no floor above the
    // low floor the lift stops at.
    const Vec3 shaft{2340.0f, 0.0f, -1754.7f};
    EXPECT_NEAR(ForgemawGroundHeight(0, 2300.0f, shaft.z, -99999.0f), -375.0f, 1.0f);
    EXPECT_NEAR(ForgemawGroundHeight(0, shaft.x, shaft.z, -99999.0f), kLiftBottom, 1.0f);
}

} // namespace
