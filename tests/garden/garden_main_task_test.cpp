// A garden visit as the game core drives it: the module prolog, the level
// task from the level table, stage changes that restart the level, leaving,
// and what survives a change.
#include <cmath>
#include <vector>

#include "core/bind/land_records.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/game_random.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "garden/core/stages.h"
#include "garden/core/world_registry.h"
#include "garden/items/eggs.h"
#include "garden/items/fruit_hats.h"
#include "garden_fixture.h"
#include "host/trace.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"

namespace {

TEST_F(GardenVisitTest, TheLevelPicksTheFirstStage) {
    const struct {
        int level, stage;
    } cases[] = {{39, 4}, {40, 5}, {41, 6}, {42, 1}};
    for (const auto& c : cases) {
        Enter(c.level);
        EXPECT_EQ(AL_GetCurrentStage(), c.stage) << c.level;
        EXPECT_EQ(AL_GetNextStage(), c.stage);
        EXPECT_EQ(PendingStageRelease, &MopiMainEpilog);
        DestroyAllTasks();
        ReleaseStageFiles(0); // the module's epilog
        EXPECT_EQ(AL_GetCurrentStage(), kStageNone);
        EXPECT_EQ(AL_IsGardenConstructed(), 0);
    }
}

TEST_F(GardenVisitTest, ChangingStageRestartsTheLevelAndASecondRequestWaits) {
    Enter(39);
    AL_ChangeStage(kStageGarden2);
    AL_ChangeStage(kStageBlackmarket); // pending: ignored
    EXPECT_EQ(AL_GetNextStage(), kStageGarden2);
    RunAllTasks();
    Restart();
    EXPECT_EQ(AL_GetCurrentStage(), kStageGarden2);
    EXPECT_EQ(AL_GetPrevStage(), kStageGarden1);
    // The visit's file was read once: the restart goes straight to the build.
    EXPECT_EQ(AL_IsLoadDialogRunning(), 0);

    // Asking for the current stage rebuilds it.
    AL_ChangeStage(kStageGarden2);
    EXPECT_EQ(AL_IsChangeRequested(), 1);
    RunAllTasks();
    Restart();
    EXPECT_EQ(AL_GetCurrentStage(), kStageGarden2);
    EXPECT_EQ(AL_GetPrevStage(), kStageGarden1);
}

TEST_F(GardenVisitTest, TheLinkManagerAndItsLentRecordOutliveAStageChange) {
    Enter(39);
    LinkManager* manager = AL_GetLinkManager();
    ASSERT_NE(manager, nullptr);
    MopiSaveRecord* lent = &AL_GetSaveBuffer()->records[1];
    AL_SetLentRecord(lent);
    AL_ChangeStage(kStageOdekake);
    RunAllTasks();
    Restart();
    EXPECT_EQ(AL_GetLinkManager(), manager);
    EXPECT_EQ(AL_GetLentRecord(), lent);
    EXPECT_EQ(AL_IsRecordLent(), 1);
    // The manager goes with the garden module.
    DestroyAllTasks();
    ReleaseStageFiles(0);
    EXPECT_EQ(AL_GetLinkManager(), nullptr);
    EXPECT_EQ(AL_GetLentRecord(), nullptr);
}

TEST_F(GardenVisitTest, LeavingSavesAndHandsBackToTheGameModeOrALevel) {
    struct Case {
        bool pauseQuit;
        uint16_t kind;
    };
    for (const Case c : {Case{true, LevelChange::Leave}, Case{false, LevelChange::NextLevel}}) {
        std::filesystem::remove(GardenFile());
        Enter(39);
        ASSERT_EQ(AL_IsGardenFileLoaded(), 1);
        std::filesystem::remove(GardenFile());
        if (c.pauseQuit) {
            AL_LeaveGarden();
        } else {
            Vec3 walkedOut{0, 0, 161};
            AL_GardenWalkOutCheck(kStageGarden1, walkedOut);
        }
        EXPECT_EQ(AL_GetNextStage(), kStageLeave);
        RunWhile([] { return LevelTask->work->mode != kMopiMainIdle; }, 40);
        EXPECT_EQ(LevelChangeKind, c.kind);
        if (!c.pauseQuit) {
            EXPECT_EQ(NextLevel, 26);
            EXPECT_EQ(NextAct, 4);
        }
        EXPECT_TRUE(std::filesystem::exists(GardenFile())) << c.pauseQuit;
        DestroyAllTasks();
        ReleaseStageFiles(0);
    }
}

TEST_F(GardenVisitTest, AFileNotLoadedThisVisitIsNotWrittenOnLeaving) {
    SaveFiles.noFile = 1;
    Enter(39);
    EXPECT_EQ(AL_IsGardenFileLoaded(), 0);
    AL_LeaveGarden();
    RunWhile([] { return LevelTask->work->mode != kMopiMainIdle; }, 40);
    EXPECT_EQ(LevelChangeKind, LevelChange::Leave);
    EXPECT_FALSE(std::filesystem::exists(GardenFile()));
}

TEST_F(GardenVisitTest, GroundCellsOfTheCurrentGarden) {
    Enter(39);
    // Both sides of 0 fall in the middle column.
    Vec3 left{-5, 0, 55}, right{5, 0, 55};
    EXPECT_EQ(AL_GetGroundCellAttr(&left), AL_GetGroundCellAttr(&right));
    Vec3 outside{200, 0, 0}, nan{std::nanf(""), 0, 0};
    EXPECT_EQ(AL_GetGroundCellAttr(&outside), 0); // x = 20 s is past the grid
    EXPECT_EQ(AL_GetGroundCellAttr(&nan), 0);

    AL_ChangeStage(kStageGarden2);
    RunAllTasks();
    Restart();
    EXPECT_GT(AL_GetAreaCellCount(1), 0);
    for (int i = 0; i < 20; ++i) {
        Vec3 p{0, 7, 0};
        ASSERT_EQ(AL_RandomPointInArea(1, &p), 1);
        EXPECT_EQ(p.y, 7);
        const int32_t column = static_cast<int32_t>(std::floor(p.x / 20.0f)) + 20;
        const int32_t row = static_cast<int32_t>(std::floor(p.z / 20.0f)) + 20;
        EXPECT_EQ(AL_GetGardenCellGrid(5)[row * 40 + column], 1) << p.x << " " << p.z;
    }
    Vec3 kept{1, 2, 3};
    EXPECT_EQ(AL_RandomPointInArea(14, &kept), 0);
    EXPECT_EQ(kept.x, 1);
}

TEST_F(GardenVisitTest, ArrivalPointsByStageAndWhereThePlayerCameFrom) {
    const struct {
        int32_t current, previous;
        float x, z;
        uint32_t heading;
    } cases[] = {
        {4, 8, 0, 120, 0xC000},           {4, -1, 0, 120, 0xC000},   {4, 6, 151.2f, 106, 0xA000},
        {2, 3, 145, -100, 0x5DA3},        {4, 2, -2.2f, -120, 0x4000}, {4, 7, 2.38f, 119, 0xC354},
        {5, 1, -270.3f, -110, 0x0250},    {5, 6, 100, -34.5f, 0xD511}, {5, 3, 111.3f, -200, 0x9800},
        {6, 7, 161, -132.6f, 0x6000},     {6, 4, 200.2f, -80.9f, 0x6000}, {6, 3, 247.5f, -47, 0x6000},
    };
    for (const auto& c : cases) {
        const GardenArrivalPoint& p = AL_GetArrivalPoint(c.current, c.previous);
        EXPECT_EQ(p.x, c.x) << c.current << " from " << c.previous;
        EXPECT_EQ(p.z, c.z) << c.current << " from " << c.previous;
        EXPECT_EQ(p.heading, c.heading) << c.current << " from " << c.previous;
    }
}

TEST_F(GardenVisitTest, AnEggCarriedIntoAFullGardenMovesOneOfItsCreaturesOut) {
    // A garden file whose first garden is full (eight), the second with
    // room, the third full; the player brings the special egg.
    AL_NewGardenImage();
    MopiSaveRecord* r = AL_GetSaveBuffer()->records;
    for (int i = 0; i < kMopiRecordCount; ++i) {
        r[i] = MopiSaveRecord{};
        if (i >= 20) continue;
        r[i].type = 2;
        r[i].away = -1;
        r[i].garden = static_cast<uint8_t>(i < 8 ? 4 : i < 12 ? 5 : 6);
    }
    Write(GardenFile(), CheckedImageBytes());
    *AL_GetSaveBuffer() = MopiSaveFile{};
    SetPlayerCarryKind(0, 5);
    if (GetPlayerCarryKind(0) != 5) GTEST_SKIP() << "no player to carry the egg";
    ClearEventFlag(79);

    Enter(39);
    EXPECT_EQ(GetEventFlag(79), 1);
    MopiSaveRecord* egg = &r[20]; // the first free record
    EXPECT_EQ(egg->type, 1);
    // Laid in the garden, the egg's gene is expressed: its creation code is
    // the record's now, and the egg belongs to the first garden.
    EXPECT_EQ(egg->creationCode, 54);
    EXPECT_EQ(egg->garden, 4);
    // One of the first garden's eight went to the second garden, the one
    // with room, before the egg came in: the first holds eight again.
    EXPECT_EQ(AL_CountMopiInStage(4), 8);
    EXPECT_EQ(AL_CountMopiInStage(5), 5);
    EXPECT_EQ(AL_CountMopiInStage(6), 8);
    int moved = 0;
    for (int i = 0; i < 8; ++i) moved += r[i].garden == 5;
    EXPECT_EQ(moved, 1);

    // Which one: the draw's place among the garden's records.
    ASSERT_NE(AL_NewCarriedEgg(55), nullptr);
    for (int i = 0; i < 8; ++i) r[i].garden = 4; // the first garden full again
    crt_srand(1234);
    const int32_t index = static_cast<int32_t>(Random01() * 7.9999f);
    crt_srand(1234);
    const GardenMoveOut move = AL_ChooseMoveOut(kStageGarden1);
    EXPECT_EQ(move.index, index);
    EXPECT_EQ(move.target, kStageGarden2);
}

// The eggs Orlumbra's stand and Skarnhold's fittings give him to carry
// (carry kinds 10 and 11) are laid in the garden he brings them to as new
// eggs of their creation codes, once each, and arrive in his hands.
TEST_F(GardenVisitTest, TheSpecialEggsHeBringsArriveInHisHands) {
    const struct {
        int32_t carryKind, flag, code;
    } cases[] = {{10, 80, 55}, {11, 81, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carryKind);
        AL_NewGardenImage();
        Write(GardenFile(), CheckedImageBytes());
        *AL_GetSaveBuffer() = MopiSaveFile{};
        SetPlayerCarryKind(0, c.carryKind);
        if (GetPlayerCarryKind(0) != c.carryKind) GTEST_SKIP() << "no player to carry the egg";
        ClearEventFlag(c.flag);
        Enter(39);
        for (int n = 0; n < 10; ++n) RunAllTasks();
        EXPECT_EQ(GetEventFlag(c.flag), 1);
        EXPECT_EQ(GetPlayerCarryKind(0), 0);
        Task* held = GetPlayerWork(0)->heldObject;
        ASSERT_NE(held, nullptr) << "the egg was laid on the ground, not in his hands";
        ASSERT_EQ(AL_GetWorldKind(held), kWorldKindEgg);
        const MopiRecord* record = AL_GetEggWork(held)->record;
        EXPECT_EQ(record->type, 1);
        EXPECT_EQ(record->creationCode, c.code);
        DestroyAllTasks();
        ReleaseStageFiles(0);
    }
}

TEST_F(GardenVisitTest, AFruitLeftLyingIsGoneAfterSixteenChanges) {
    Enter(39);
    SavedItemEntry* fruit = AL_FindFreeSavedItemSlot(kWorldFruit);
    ASSERT_NE(fruit, nullptr);
    *fruit = {5, kStageGarden1, 2, 0, 0, 0, 0};
    const Vec3 onGround{-4, 0, 4.36f}; // a start point of the garden
    // Laid on the entry now; every later build of the garden lays it anew.
    ASSERT_NE(AL_CreateItemKind3(5, &onGround, 0, nullptr, fruit), nullptr);
    for (int change = 1; change <= 16; ++change) {
        ASSERT_EQ(AL_GetWorldEntryCount(kWorldFruit), 1) << change;
        AL_ChangeStage(kStageGarden1);
        RunAllTasks();
        if (change < 16) {
            EXPECT_EQ(fruit->kind, 5) << change;
            EXPECT_EQ(fruit->age, change);
        }
        Restart();
    }
    EXPECT_EQ(fruit->kind, -1);
}

TEST_F(GardenVisitTest, TheGardenTaskListAndAPackGroupRefuseWhenFull) {
    Enter(39);
    const int32_t before = AL_GetGardenTaskCount();
    for (int i = 0; i < 40; ++i) AL_AddGardenTask(CreateTask(kTaskWork, 4, NullFunction));
    EXPECT_EQ(AL_GetGardenTaskCount(), kGardenTaskListSize);
    EXPECT_GE(before, 1);
    Task* main = AL_GetGardenTask(0);
    AL_RemoveGardenTask(AL_GetGardenTask(1));
    EXPECT_EQ(AL_GetGardenTask(0), main);
    EXPECT_EQ(AL_GetGardenTaskCount(), kGardenTaskListSize - 1);

    // A pack the group cannot record is not loaded at all: it could never
    // be released. Loads of a pack that is there are traced.
    folder_.write("SYSTEM/AL_TOY.PVM", "not a pack");
    const std::string trace = (folder_.path() / "trace.txt").string();
    host::trace::setFileForTest(trace);
    AL_ClearTexturePackTable();
    TexList lists[kTexPackGroupSize + 1] = {};
    for (int i = 0; i < kTexPackGroupSize; ++i) ASSERT_EQ(AL_LoadTexturePack("AL_TOY", &lists[i], 3), 1);
    EXPECT_EQ(AL_LoadTexturePack("AL_TOY", &lists[kTexPackGroupSize], 3), 0);
    host::trace::setFileForTest("");
    int loads = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) loads += line.find(" load AL_TOY") != std::string::npos;
    EXPECT_EQ(loads, kTexPackGroupSize);
    AL_ReleaseTexturePacks(3);
    for (const TexPackEntry& e : GardenTexPacks[3]) EXPECT_EQ(e.list, nullptr);
}

// The second garden's sea is drawn, not stood on, and its texture
// coordinates are the ones the wave task runs: each frame they move by the
// change of 400 sin(angle), the angle 32 further on each time.
TEST_F(GardenVisitTest, TheSecondGardensWavesRunItsSeasCoordinates) {
    Enter(40);
    ASSERT_EQ(AL_GetCurrentStage(), kStageGarden2);
    const LandTable* land = AL_GetStageLand(kStageGarden2);
    ASSERT_NE(land, nullptr);
    const LandEntry* sea = nullptr;
    for (int i = 0; i < land->entryCount; ++i) {
        if ((land->entries[i].flags & kLandSolid) == 0) sea = &land->entries[i];
    }
    ASSERT_NE(sea, nullptr);
    ASSERT_EQ(sea->flags & kLandDrawable, kLandDrawable);
    // Land trees hold basic models.
    const ModelMesh& mesh = static_cast<const Model*>(sea->object->model)->meshes[0];
    ASSERT_EQ(mesh.uvs, AL_GetSeaUvs());
    EXPECT_STREQ(land->texPackName, "AL_DX_ETC");
    // The v of the first and last coordinates over 40 frames; the task's
    // angle is some multiple of 32 when they start.
    const int16_t* uvs = AL_GetSeaUvs();
    const int16_t u0 = uvs[0];
    std::vector<int16_t> first{uvs[1]}, last{uvs[2 * 521 + 1]};
    for (int f = 0; f < 40; ++f) {
        RunAllTasks();
        first.push_back(uvs[1]);
        last.push_back(uvs[2 * 521 + 1]);
    }
    EXPECT_EQ(uvs[0], u0);
    auto offset = [](int32_t a) { return static_cast<int32_t>(kvSin(a & 0xFFFF) * 400.0f); };
    bool found = false;
    for (int32_t start = 0; start < 0x10000 && !found; start += 32) {
        found = true;
        for (int f = 1; f <= 40 && found; ++f) {
            const int32_t step = offset(start + 32 * f) - offset(start + 32 * (f - 1));
            found = first[f] == static_cast<int16_t>(first[f - 1] + step) &&
                    last[f] == static_cast<int16_t>(last[f - 1] + step);
        }
    }
    EXPECT_TRUE(found) << "the sea's coordinates did not follow the waves";
    EXPECT_NE(first.front(), first.back());
}

} // namespace
