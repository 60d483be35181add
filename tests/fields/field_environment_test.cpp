// The fields' act environments (fog, clip ranges, sky scale by act and clip
// level, Orlumbra's time of day), their entrances and the pool doorway.
#include <gtest/gtest.h>

#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_control.h"
#include "objects/common/save_point.h"
#include "player/camera/camera.h"

namespace {

// Sets the globals a field reads (act, clip level, time of day, entrance, camera), calls one
// routine and compares the globals or the work it wrote. No task pass is run; tasks are made only
// where a work is needed to receive a position. The cases run in loops over shared state, so each
// sets the inputs it depends on before the call. SetUp keeps a copy of Settings and clears the
// story state, and TearDown puts back what the tests changed.
class FieldEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap(); // the tasks' works, as start-up makes them
        InitTaskSystem();
        saved_ = Settings;
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
    }
    void TearDown() override {
        Settings = saved_;
        CurrentStoryState = nullptr;
        CurrentLevel = 0;
        CurrentAct = 0;
        SetEntrance(0);
    }
    GameSettings saved_{};
};

// What the level designers gave per field, act and clip level: fog (near,
// far, colour, mode), the land's far clip, the far clip as loaded (after the
// field's offset) and the sky scale.
TEST_F(FieldEnvironmentTest, RowsByFieldActAndClipLevel) {
    // The two far clips come from different places: clipFar is read from FogEmulationRangeA as it
    // stands, farClipLoaded from FogEmulationRangeB after the field's offset has been taken off.
    // For Vellgrove act 1 the table's -5600 less 1000 gives the -6600 listed here.
    struct Case {
        void (*load)();
        int act, clip;
        float fogNear, fogFar;
        uint32_t colour, mode;
        float clipFar, farClipLoaded;
        float sky[3];
    };
    // The clip level does not act alike in every field. Vellgrove act 1 scales both fog distances,
    // -315 to -157.5 and then to -94.5, while Orlumbra act 2 keeps its near value and only moves
    // the far one from -10000 to -9000. The Orlumbra rows count on the story state cleared in
    // SetUp, since that field's fog also depends on timeOfDay.
    const Case cases[] = {
        // Vellgrove act 1: the medium setting halves the fog, the lowest takes 0.3 of it.
        {SetVellgroveFog, 1, 0, -315.0f, -4080.0f, 0xFFCECEC6, 0, -950.0f, -6600.0f, {1, 1, 1}},
        {SetVellgroveFog, 1, 1, -157.5f, -2040.0f, 0xFFCECEC6, 0, -950.0f, -6600.0f, {1, 1, 1}},
        {SetVellgroveFog, 1, 2, -94.5f, -1224.0f, 0xFFCECEC6, 0, -950.0f, -6600.0f, {1, 1, 1}},
        {SetVellgroveFog, 3, 2, -75.0f, -38000.0f, 0xFF5E84DD, 1, -3000.0f, -31000.0f, {0.79106f, 0.969399f, 0.96866f}},
        {SetVellgroveFog, 4, 1, -100.0f, -5000.0f, 0xFF9F9FAB, 1, -1110.0f, -3880.0f, {1, 1, 1}},
        {SetSkarnholdFog, 3, 0, 84.0f, 2131.0f, 0xFFCADFCA, 1, -1000.0f, -2000.0f, {0.1f, 0.1f, 0.1f}},
        {SetSkarnholdFog, 6, 2, 1.0f, 1700.0f, 0xFF2020FF, 0, -3000.0f, -21000.0f, {1, 1, 1}},
        {SetSkarnholdInFog, 4, 1, 134.0f, 2307.0f, 0xFF6A2522, 1, -400.0f, -2200.0f, {1, 1, 1}},
        {SetSkarnholdInFog, 0, 2, 224.0f, 944.0f, 0xFF565664, 1, -300.0f, -2000.0f, {1, 1, 1}},
        {SetOrlumbraFog, 0, 1, -50.0f, 8000.0f, 0xFF3A5253, 1, -2500.0f, -9700.0f, {1, 1, 1}},
        {SetOrlumbraFog, 2, 0, -47.0f, -10000.0f, 0xFF497EC8, 1, -5050.0f, -11000.0f, {2, 2, 2.21f}},
        {SetOrlumbraFog, 2, 2, -47.0f, -9000.0f, 0xFF497EC8, 1, -2050.0f, -10400.0f, {1.95f, 1.95f, 2}},
        {SetPastFog, 0, 2, 748.0f, 4276.0f, 0xFF637498, 1, -2500.0f, -9600.0f, {1, 1, 1}},
        {SetPastFog, 1, 0, 146.0f, 12000.0f, 0xFF69BAE0, 1, -7000.0f, -23000.0f, {1.4f, 1.4f, 1.4f}},
        {SetPastFog, 1, 1, 146.0f, 12000.0f, 0xFF69BAE0, 1, -7000.0f, -19800.0f, {1, 1, 1}},
        {SetPastFog, 2, 1, 730.0f, 3333.0f, 0xFF96130C, 1, -3000.0f, -23000.0f, {1.45f, 1.48f, 1.45f}},
    };
    for (const Case& c : cases) {
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = c.clip;
        // The loader takes no arguments and picks its row from CurrentAct and Settings.clipLevel,
        // so both must be set before this call.
        c.load();
        SCOPED_TRACE(::testing::Message() << "act " << c.act << " clip " << c.clip << " colour " << std::hex << c.colour);
        EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, c.fogNear);
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_EQ(CurrentStageFog.mode, c.mode);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[0], -1.0f);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], c.clipFar);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], c.farClipLoaded);
        // The sky scale is read back from StageColourScale, one value per axis.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(StageColourScale[i], c.sky[i]);
    }
}

// Every row's far clip is the data's value lowered by the field's offset.
TEST_F(FieldEnvironmentTest, FarClipIsLoweredByTheFieldsOffset) {
    // Compares against the field's own table instead of copied numbers, so every act and clip
    // level can be covered. A change to the data passes here; a change to an offset does not.
    struct Field {
        void (*load)();
        const FieldEnvironmentAct* table;
        int acts;
        float offset;
    };
    const Field fields[] = {{SetVellgroveFog, VellgroveEnvironment, kVellgroveActs, 1000.0f},
                            {SetSkarnholdFog, SkarnholdOutEnvironment, kSkarnholdOutActs, 1000.0f},
                            {SetSkarnholdInFog, SkarnholdInEnvironment, kSkarnholdInActs, 1000.0f},
                            {SetOrlumbraFog, OrlumbraEnvironment, kOrlumbraActs, 3000.0f},
                            {SetPastFog, PastEnvironment, kPastActs, 3000.0f}};
    for (const Field& f : fields) {
        for (int act = 0; act < f.acts; ++act) {
            for (int clip = 0; clip < kFieldClipLevels; ++clip) {
                CurrentAct = static_cast<int16_t>(act);
                Settings.clipLevel = clip;
                f.load();
                // Far clips are negative, so taking the offset off moves them further from zero:
                // Orlumbra act 2 at clip level 0 goes from -8000 to -11000.
                EXPECT_FLOAT_EQ(FogEmulationRangeB[1], f.table[act][clip].farClip[1] - f.offset) << act << " " << clip;
            }
        }
    }
}

// Every case runs at each clip level with the same expected values, so for these pairs of time and
// act the setting must make no difference. Act 2 at time 0 could not be listed here, because its
// far fog changes with the clip level.
TEST_F(FieldEnvironmentTest, OrlumbraFogFollowsTheTimeOfDay) {
    struct Case {
        int8_t time;
        int act;
        float fogNear, fogFar;
        uint32_t colour;
        int32_t lightSet;
    };
    // The light set does not follow from the fog: at time 1, acts 0 and 2 share one fog but use
    // sets 4 and 5. At time 2, acts 1 and 3 share both.
    const Case cases[] = {
        {2, 0, 1114.0f, 1355.0f, 0xFF0D0F10, 6}, {2, 1, 60.0f, 4397.0f, 0xFF19172B, 7},
        {2, 3, 60.0f, 4397.0f, 0xFF19172B, 7},   {1, 0, 179.0f, 4229.0f, 0xFF151304, 4},
        {1, 2, 179.0f, 4229.0f, 0xFF151304, 5},  {0, 1, 486.0f, 5894.0f, 0xFF36384A, 1},
        {0, 3, -460.0f, 6819.0f, 0xFF25301E, 3},
    };
    for (const Case& c : cases) {
        for (int clip = 0; clip < kFieldClipLevels; ++clip) {
            StoryStates[0].timeOfDay = c.time;
            CurrentAct = static_cast<int16_t>(c.act);
            Settings.clipLevel = clip;
            // Reset each time, so that a set left by the previous round cannot pass for a fresh
            // one.
            OrlumbraLightSet = -1;
            SetOrlumbraFog();
            SCOPED_TRACE(::testing::Message() << "time " << int(c.time) << " act " << c.act << " clip " << clip);
            EXPECT_FLOAT_EQ(CurrentStageFog.nearZ, c.fogNear);
            EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
            EXPECT_EQ(CurrentStageFog.color, c.colour);
            EXPECT_EQ(OrlumbraLightSet, c.lightSet);
        }
    }
}

// The player's start through the stage start's SetStartPosition.
TEST_F(FieldEnvironmentTest, EntrancesPlaceThePlayerAndAnUnknownEntranceIsTheFirst) {
    struct Case {
        int level, act;
        int8_t entrance;
        Vec3 at;
        int32_t yaw;
    };
    // Entrances outside an act's range fall back to the first one, above it as well as below: 5 in
    // act 2 and -1 in act 0. Entrance 7 is valid in act 3, so the limit belongs to the act and not
    // to the field.
    const Case cases[] = {
        {Level::VellgroveFirst, 3, 1, {451, 0, 1016}, -43690},
        {Level::VellgroveLast, 5, 2, {757, 50, 1726}, 16384},
        {Level::VellgroveFirst, 2, 5, {397, -55, 994}, 16384}, // act 2 has one entrance
        {Level::VellgroveFirst, 3, 7, {62.7f, 0, 1454.3f}, 11547},
        {Level::VellgroveFirst, 0, -1, {270, 4, 277}, 16384},
        {Level::Orlumbra, 0, 7, {-64, -400, 1256}, 24576},
        {Level::Orlumbra, 3, 4, {0, 108, 143}, 49152},
        {Level::Past, 2, 1, {0, -71, 820}, 49152},
        {Level::SkarnholdOut, 0, 0, {0, 700, -1000}, 0x8000},
    };
    for (const Case& c : cases) {
        Task* t = CreateTask(kTaskWork, 1, NullFunction);
        ASSERT_NE(t, nullptr);
        // Starting values that match no expected result, so a field left unwritten shows up. This
        // matters most for the x and z rotation, which must come out as 0.
        t->work->position = {1, 2, 3};
        t->work->rotation = {5, 6, 7};
        CurrentLevel = static_cast<int16_t>(c.level);
        CurrentAct = static_cast<int16_t>(c.act);
        SetEntrance(c.entrance);
        // A restart point and a return pointer are both cleared, so that the entrance alone
        // decides the place.
        ClearRestartPoint();
        FieldReturnPointer = nullptr;
        SetStartPosition(t->work);
        SCOPED_TRACE(::testing::Message() << c.level << "-" << c.act << " entrance " << int(c.entrance));
        EXPECT_FLOAT_EQ(t->work->position.x, c.at.x);
        EXPECT_FLOAT_EQ(t->work->position.y, c.at.y);
        EXPECT_FLOAT_EQ(t->work->position.z, c.at.z);
        EXPECT_EQ(t->work->rotation.x, 0);
        EXPECT_EQ(t->work->rotation.y, c.yaw);
        EXPECT_EQ(t->work->rotation.z, 0);
        DestroyTask(t);
    }
}

// The same act and entrance go to three fields' routines, which write the position into the work
// and return the yaw. All three share one work, so the position checked at the end is the one from
// the last call.
TEST_F(FieldEnvironmentTest, EntranceRoutinesReturnTheAngle) {
    TaskWork work{};
    CurrentAct = 1;
    SetEntrance(2);
    EXPECT_EQ(GetOrlumbraStartPosition(&work), 56832);
    EXPECT_EQ(GetVellgroveStartPosition(&work), -8192);
    EXPECT_EQ(SetPastStartPosition(&work), 49152);
    EXPECT_FLOAT_EQ(work.position.z, 1777.0f); // the past's act 1 has two: 2 counts as 0
}

// The count decides which entrances are valid: with 8 points, outside act 0 accepts 0 to 7. The
// numbers are written out here on purpose, so adding or removing an entrance means changing this
// test too.
TEST_F(FieldEnvironmentTest, SkarnholdTablesHoldEachActsEntrances) {
    const int outside[] = {8, 3, 6, 2, 2, 3};
    const int inside[] = {1, 10, 2, 2, 1, 2};
    for (int act = 0; act < 6; ++act) {
        EXPECT_EQ(SkarnholdOutEntrances[act].count, outside[act]) << act;
        EXPECT_NE(SkarnholdOutEntrances[act].points, nullptr);
        EXPECT_EQ(SkarnholdInEntrances[act].count, inside[act]) << act;
        EXPECT_NE(SkarnholdInEntrances[act].points, nullptr);
    }
}

// The pool doorway of Vellgrove act 4 from the camera's place (the pool
// door stays closed until the hotel's doors publish it).
TEST_F(FieldEnvironmentTest, EntrySideFromTheCamera) {
    // Below z 1764 the side is 2 at both x values tried, and at x 0 it is already 0 when z is
    // exactly 1764. Further in, at z 1800, x decides: -380 and -410 give 2, while -350 and -411
    // give 0, so -410 still belongs to the doorway. By z 1830 the side is 0 even at x -380.
    struct Case {
        float x, z;
        int32_t side;
    };
    const Case cases[] = {
        {0.0f, 1763.0f, 2},    {-380.0f, 1763.9f, 2}, {0.0f, 1830.0f, 0},  {-380.0f, 1830.0f, 0},
        {-380.0f, 1800.0f, 2}, {-410.0f, 1800.0f, 2}, {-350.0f, 1800.0f, 0}, {-411.0f, 1800.0f, 0},
        {0.0f, 1764.0f, 0},
    };
    // TearDown does not restore the camera, so the test does it itself. The checks are EXPECTs,
    // which do not leave the function, so a failing case still reaches the restore.
    const CameraWork saved = CameraData;
    for (const Case& c : cases) {
        CameraData.position = {c.x, 0.0f, c.z};
        // Takes a quarter turn to either side, the values just inside those limits, and zero. The
        // expected side is the same for all five, so with the door closed only the camera's
        // position counts.
        for (int32_t yaw : {-16384, -16383, 0, 16383, 16384}) {
            CameraData.angleY = yaw;
            EXPECT_EQ(GetVellgroveEntrySide(), c.side) << c.x << " " << c.z << " yaw " << yaw;
        }
    }
    CameraData = saved;
}

} // namespace
