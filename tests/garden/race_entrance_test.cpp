// The entrance hall as a visit meets it: walked into from the first garden,
// its camera dolly, the race-group list, the creature choice over the
// garden file's creatures, the course list and the gate; and the helpers
// it shares (late calls, message macros, the best-time text).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/objects/entrance.h"
#include "garden/race/entrants.h"
#include "garden_fixture.h"
#include "platform/kv/controller_ports.h"
#include "player/camera/camera.h"
#include "garden/core/world_registry.h"
#include "garden_message_file.h"
#include "platform/kv/matrix_stack.h"

namespace {

constexpr uint32_t kConfirm = 0x04, kBack = 0x02, kUp = 0x10, kDown = 0x20, kLeft = 0x40, kRight = 0x80;
constexpr int32_t kMessages = 20;

// The race message set: message n reads "RACE n".
std::string RaceMessages() {
    std::vector<std::string> texts;
    for (int32_t n = 0; n < kMessages; ++n) texts.push_back("RACE " + std::to_string(n));
    return GardenMessageFileBytes(texts);
}

class EntranceTest : public GardenVisitTest {
protected:
    // A garden file with creatures in the first garden at the given record
    // indexes (each named "A", "B", ... by its order), the groups' unlock
    // bytes, and the visit walked into the entrance.
    void EnterEntrance(std::initializer_list<int> records, uint8_t unlock0 = 1, uint8_t unlock1 = 0) {
        for (char letter : std::string("jefsg")) {
            folder_.write(std::string("SYSTEM/MopiDX_Message_Race_") + letter + ".bin", RaceMessages());
        }
        MopiSaveFile& f = *AL_GetSaveBuffer();
        f = MopiSaveFile{};
        uint8_t name = 1;
        for (int i : records) {
            MopiSaveRecord& r = f.records[i];
            r.type = 2;
            r.garden = kStageGarden1;
            r.away = -1;
            r.gene.expressed = 1;
            r.life = r.lifeMax = 3000;
            r.name[0] = name++;
            r.statPoints[0] = 100;
        }
        f.race.unlock[0] = unlock0;
        f.race.unlock[1] = unlock1;
        for (int8_t& level : f.race.courseLevel) level = -1;
        Write(GardenFile(), CheckedImageBytes());
        f = MopiSaveFile{};
        Enter(39);
        pad_ = GamePortPointers[0];
        ASSERT_NE(pad_, nullptr);
        AL_ChangeStage(kStageEntrance);
        RunAllTasks();
        // The level restarts as the game restarts it, its camera first.
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        CreateCameraTask();
        StartLevel();
        ASSERT_EQ(AL_GetCurrentStage(), kStageEntrance);
        Frame(0);
        ASSERT_NE(EntranceManager, nullptr);
    }
    void Frame(uint32_t pressed) {
        pad_->pressed = pressed;
        DirectionPressed[0] = pressed & (kUp | kDown | kLeft | kRight);
        RunAllTasks();
        pad_->pressed = 0;
        DirectionPressed[0] = 0;
    }
    static int32_t State() {
        return EntranceManager != nullptr && EntranceManager->managerTask != nullptr
                   ? EntranceManager->managerTask->work->mode
                   : -1;
    }
    // Frames until the manager reaches the state (widgets moving in).
    void WaitFor(int32_t state, int frames = 600) {
        for (int i = 0; i < frames && State() != state; ++i) Frame(0);
        ASSERT_EQ(State(), state);
    }
    void WaitForChoice() {
        for (int i = 0; i < 600 && AL_GetChoiceStatus() != kChoiceChoosing; ++i) Frame(0);
        ASSERT_EQ(AL_GetChoiceStatus(), kChoiceChoosing);
    }
    // From the group list, group 0 accepted, to the choosing creature grid.
    void ToTheChoice() {
        WaitFor(kEntranceGroupChoice);
        Frame(kConfirm);
        WaitFor(kEntranceChoiceRuns);
        WaitForChoice();
    }
    PadState* pad_ = nullptr;
};

// The dolly crosses the hall at 0.05 a frame from 5.0 and stops at -11.0
// exactly, where the camera stays.
TEST_F(EntranceTest, TheCameraDolliesThroughTheHallAndStopsAtMinusEleven) {
    EnterEntrance({0});
    const float start = AL_GetEntranceDolly();
    for (int i = 0; i < 100; ++i) Frame(0);
    EXPECT_NEAR(start - AL_GetEntranceDolly(), 5.0f, 0.01f);
    EXPECT_NEAR(CameraData.position.z, AL_GetEntranceDolly(), 0.06f);
    EXPECT_FLOAT_EQ(CameraData.position.y, 9.0f);
    for (int i = 0; i < 300; ++i) Frame(0);
    EXPECT_EQ(AL_GetEntranceDolly(), -11.0f);
    for (int i = 0; i < 50; ++i) Frame(0);
    EXPECT_EQ(AL_GetEntranceDolly(), -11.0f);
    EXPECT_EQ(CameraData.position.z, -11.0f);
}

// Back on the group list first goes to the back entry; only a second back
// leaves, for the first garden, and the manager goes with it.
TEST_F(EntranceTest, BackOnTheGroupListGoesToTheBackEntryFirst) {
    EnterEntrance({0}, 1, 1);
    WaitFor(kEntranceGroupChoice);
    EXPECT_EQ(EntranceManager->groupLastIndex, 2);  // two open groups, then back
    EXPECT_EQ(EntranceManager->cursor, 0);
    Frame(kBack);
    EXPECT_EQ(EntranceManager->cursor, 2);
    EXPECT_EQ(AL_IsChangeRequested(), 0);
    Frame(kBack);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
    RunAllTasks();
    EXPECT_EQ(EntranceManager, nullptr);
}

// Up from the first entry wraps to the back entry, down from it to the
// first; with no group open only the back entry is there.
TEST_F(EntranceTest, TheGroupCursorWrapsAndNoOpenGroupLeavesOnlyBack) {
    EnterEntrance({0}, 1, 0);
    WaitFor(kEntranceGroupChoice);
    Frame(kUp);
    EXPECT_EQ(EntranceManager->cursor, 1);
    Frame(kDown);
    EXPECT_EQ(EntranceManager->cursor, 0);
}

TEST_F(EntranceTest, WithNoGroupOpenTheOnlyEntryIsBack) {
    EnterEntrance({0}, 0, 0);
    WaitFor(kEntranceGroupChoice);
    EXPECT_EQ(EntranceManager->groupLastIndex, 0);
    Frame(kConfirm);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden1);
}

// The grid shows the first garden's creatures in record order; an empty
// place refuses (the choice stays open), an occupied one goes to slot 0.
TEST_F(EntranceTest, TheChoiceTakesTheCreatureUnderTheCursorAndRefusesAnEmptyPlace) {
    EnterEntrance({3, 7});
    ToTheChoice();
    EXPECT_EQ(AL_GetRaceMode(), 0);
    MopiSaveFile& f = *AL_GetSaveBuffer();
    EXPECT_EQ(EntranceCreatureTable[0], &f.records[3]);
    EXPECT_EQ(EntranceCreatureTable[1], &f.records[7]);
    EXPECT_EQ(EntranceCreatureTable[2], nullptr);
    Frame(kRight);
    Frame(kRight);
    Frame(kConfirm);  // place 2: empty
    EXPECT_EQ(AL_GetChoiceStatus(), kChoiceChoosing);
    EXPECT_EQ(AL_GetRecordSlot(0), nullptr);
    Frame(kLeft);
    Frame(kConfirm);  // place 1: the second creature
    EXPECT_EQ(AL_GetRecordSlot(0), &f.records[7]);
    WaitFor(kEntranceCourseChoice);
    EXPECT_EQ(EntranceManager->screen, kEntranceScreenCourse);
}

// The tab keys run over the row 6, 4, 5 and stop at its ends.
TEST_F(EntranceTest, TheGardenTabsStopAtTheirEnds) {
    EnterEntrance({0});
    ToTheChoice();
    ASSERT_NE(EntranceChoice, nullptr);
    EXPECT_EQ(EntranceChoice->tab, 4);
    const struct {
        uint32_t key;
        int32_t tab;
    } steps[] = {{kEntranceTabA, 5}, {kEntranceTabA, 5}, {kEntranceTabB, 4}, {kEntranceTabB, 6}, {kEntranceTabB, 6},
                 {kEntranceTabA, 4}};
    for (const auto& s : steps) {
        Frame(s.key);
        EXPECT_EQ(EntranceChoice->tab, s.tab);
    }
}

// Down from the lower row puts the cursor on the back button; back there
// ends the choice, and the manager opens the group list again.
TEST_F(EntranceTest, BackFromTheChoiceReturnsToTheGroups) {
    EnterEntrance({0});
    ToTheChoice();
    Frame(kBack);
    EXPECT_EQ(EntranceChoice->row, kChoiceBottomRow);
    EXPECT_EQ(AL_ChoiceCreatureAtCursor(), nullptr);
    Frame(kBack);
    EXPECT_EQ(AL_GetChoiceStatus(), kChoiceFinished);
    WaitFor(kEntranceGroupChoice);
    EXPECT_EQ(AL_GetChoiceStatus(), kChoiceOutcomeBack);
    EXPECT_EQ(EntranceChoice, nullptr);
}

// Leaving the course list with back returns to the creature choice, not to
// the groups; a course accepted opens the gate and sets up the entrants.
TEST_F(EntranceTest, CourseBackReturnsToTheChoiceAndACourseOpensTheGate) {
    EnterEntrance({0});
    ToTheChoice();
    Frame(kConfirm);
    WaitFor(kEntranceCourseChoice);
    // The first four courses (the fifth waits for all four to be run).
    EXPECT_EQ(EntranceManager->courseLastIndex, 4);
    Frame(kDown);
    EXPECT_EQ(AL_GetRaceCourse(), 1);
    Frame(kBack);
    EXPECT_EQ(EntranceManager->listCursor, 4);
    Frame(kBack);
    WaitFor(kEntranceChoiceRuns);
    WaitForChoice();
    Frame(kConfirm);
    WaitFor(kEntranceCourseChoice);
    Frame(kConfirm);
    WaitFor(kEntranceGateOpen);
    EXPECT_EQ(AL_GetRaceCourse(), 0);
    EXPECT_EQ(AL_GetRaceUnlock(0), 3);
    // The player's creature races in lane 0, computers in the others.
    EXPECT_EQ(AL_GetRecordSlot(0), &AL_GetSaveBuffer()->records[0]);
    EXPECT_EQ(RaceEntrantDescs[0].computer, 0);
    EXPECT_EQ(RaceEntrantDescs[0].swim, 400);
    for (int lane = 1; lane < kRaceLanes; ++lane) {
        EXPECT_EQ(RaceEntrantDescs[lane].computer, 1);
        EXPECT_EQ(AL_GetRecordSlot(lane), &RaceComputerRecords[lane]);
        EXPECT_NE(RaceEntrantTasks[lane], nullptr);
    }
}

// The gate's wait: nothing in its first 91 frames whatever is pressed, a
// confirm after them starts the race, and without one it starts by itself
// after 900.
TEST_F(EntranceTest, TheGateIgnoresInputFirstAndStartsTheRaceByItself) {
    EnterEntrance({0});
    ToTheChoice();
    Frame(kConfirm);
    WaitFor(kEntranceCourseChoice);
    Frame(kConfirm);
    WaitFor(kEntranceGateOpen);
    for (int i = 0; i < 90; ++i) {
        Frame(kConfirm);
        ASSERT_NE(AL_GetNextStage(), kStageRace) << "frame " << i;
    }
    for (int i = 0; i < 900 && AL_GetNextStage() != kStageRace; ++i) Frame(0);
    EXPECT_EQ(AL_GetNextStage(), kStageRace);
    EXPECT_EQ(EntranceManager->managerTask->work->spareWord, 901);
}

TEST_F(EntranceTest, AConfirmPastTheGatesWaitStartsTheRace) {
    EnterEntrance({0});
    ToTheChoice();
    Frame(kConfirm);
    WaitFor(kEntranceCourseChoice);
    Frame(kConfirm);
    WaitFor(kEntranceGateOpen);
    for (int i = 0; i < 91; ++i) Frame(0);
    EXPECT_NE(AL_GetNextStage(), kStageRace);
    Frame(kConfirm);
    EXPECT_EQ(AL_GetNextStage(), kStageRace);
    EXPECT_GT(AL_GetEntranceGateFrame(), 0.0f);
}

// ---- shared helpers ----

int Calls[8];
int CallCount = 0;
void Record(void* argument) { Calls[CallCount++] = static_cast<int>(reinterpret_cast<intptr_t>(argument)); }

// The hall's eight lamps run through their 80 patterns, one every 15
// frames, round and round: lamp i lit (blend 1) by bit i of the pattern,
// dark (blend 5) otherwise.
TEST_F(EntranceTest, TheLampsShowTheirPatternsInTurnEveryFifteenFrames) {
    static constexpr uint8_t kPatterns[80] = {
        0x00, 0x18, 0x24, 0x42, 0x81, 0x00, 0x18, 0x24, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x42, 0x81,
        0x00, 0x80, 0x40, 0xA0, 0x50, 0xA8, 0x54, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0x2A,
        0x15, 0x0A, 0x05, 0x02, 0x01, 0x00, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x81, 0x41,
        0x21, 0x11, 0x09, 0x05, 0x03, 0x83, 0x43, 0x23, 0x13, 0x0B, 0x07, 0x87, 0x47, 0x27, 0x17, 0x0F,
        0x8F, 0x4F, 0x2F, 0x1F, 0x9F, 0x5F, 0x3F, 0xBF, 0x7F, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    EnterEntrance({0});
    auto shown = [] {
        uint32_t pattern = 0;
        for (int32_t i = 0; i < kEntranceLamps; ++i) {
            const uint32_t blend = (AL_GetEntranceLamp(i)->materials[0].attributes >> 26) & 7;
            EXPECT_TRUE(blend == 1 || blend == 5) << "lamp " << i << " blends " << blend;
            if (blend == 1) pattern |= 1u << i;
        }
        return pattern;
    };
    // The count goes on from wherever earlier visits left it: find a step.
    Frame(0);
    const uint32_t last = shown();
    int frame = 0;
    while (shown() == last && frame < 20) Frame(0), ++frame;
    ASSERT_LT(frame, 20);
    std::vector<uint32_t> seen{shown()};
    std::vector<int> apart;
    int since = 0;
    while (seen.size() < 81 && since < 20) {
        Frame(0);
        ++since;
        if (shown() != seen.back()) {
            seen.push_back(shown());
            apart.push_back(since);
            since = 0;
        }
    }
    ASSERT_EQ(seen.size(), 81u);
    for (int a : apart) EXPECT_EQ(a, 15);
    EXPECT_EQ(AL_GetEntranceLampPattern(), seen.back());
    // Where the table stands: the 80 steps run through it once, round.
    int at = -1;
    for (int k = 0; k < 80 && at < 0; ++k) {
        bool match = true;
        for (int n = 0; n < 81 && match; ++n) match = seen[n] == kPatterns[(k + n) % 80];
        if (match) at = k;
    }
    EXPECT_GE(at, 0) << "the lamps do not run through their table";
}

TEST(EntranceHelpers, LateCallsRunInOrderOnceAndAFifthIsDropped) {
    CallCount = 0;
    for (intptr_t i = 1; i <= 5; ++i) AL_AddLateCall(reinterpret_cast<void*>(i), Record);
    EXPECT_EQ(AL_GetLateCallCount(), 4);
    AL_RunLateCalls();
    ASSERT_EQ(CallCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Calls[i], i + 1);
    AL_RunLateCalls();
    EXPECT_EQ(CallCount, 4);
}

GardenMessageFile* Table(const std::vector<std::string>& texts) {
    const std::string bytes = GardenMessageFileBytes(texts);
    return AL_ParseMessageFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A macro byte 5 and two characters c1 c2 name message (c1 - '3') x 16 +
// c2; a macro inside it is expanded too. A table whose messages name each
// other stops at the depth limit, and nothing goes past the output's room.
TEST(EntranceHelpers, MessageMacrosExpandWithinDepthAndRoom) {
    std::vector<std::string> texts(20, "");
    texts[1] = "ring";
    texts[2] = std::string("gold \x05") + "3\x01";         // "gold " + message 1
    texts[3] = std::string("loop \x05") + "3\x03";         // itself
    GardenMessageFile* table = Table(texts);
    char out[64];
    const std::string in = std::string("a \x05") + "3\x02" + " b";
    EXPECT_EQ(AL_ExpandMessageMacros(out, in.c_str(), table, sizeof out), 13);
    EXPECT_STREQ(out, "a gold ring b");
    const std::string looping = std::string("\x05") + "3\x03";
    const int32_t n = AL_ExpandMessageMacros(out, looping.c_str(), table, sizeof out);
    EXPECT_LT(n, static_cast<int32_t>(sizeof out));
    EXPECT_EQ(std::string(out).rfind("loop ", 0), 0u);
    char small[6];
    EXPECT_EQ(AL_ExpandMessageMacros(small, in.c_str(), table, sizeof small), 5);
    EXPECT_STREQ(small, "a gol");
    AL_FreeMessageFile(table);
}

// Minutes, seconds and hundredths (frames x 100 / 60); all zero: dashes.
TEST(EntranceHelpers, BestTimesShowHundredthsOrDashes) {
    MopiRecord r{};
    char out[12];
    AL_FormatBestTime(&r, 2, out);
    EXPECT_STREQ(out, "--:--:--");
    r.raceTimes[2] = {1, 2, 30};
    AL_FormatBestTime(&r, 2, out);
    EXPECT_STREQ(out, "01:02:50");
    AL_FormatBestTime(&r, 1, out);
    EXPECT_STREQ(out, "--:--:--");
}

} // namespace

namespace {
// The card's and the grid's creatures stand in front of the camera, under
// their screen points: the card's at (card x + 76, card y), the grid's first
// place at (grid x - 84, grid y + 33).
TEST_F(EntranceTest, TheCardAndGridCreaturesStandUnderTheirScreenPoints) {
    EnterEntrance({0});
    ToTheChoice();
    for (int i = 0; i < 10; ++i) Frame(0);
    const struct {
        float x, y;
    } points[] = {{320.0f * ScreenScaleX + 144.0f + 76.0f, 240.0f * ScreenScaleY + 10.0f},
                  {320.0f * ScreenScaleX - 136.0f - 84.0f, 240.0f * ScreenScaleY + 48.0f + 33.0f}};
    ASSERT_EQ(AL_GetWorldEntryCount(kWorldKindCreature), 2);
    for (int n = 0; n < 2; ++n) {
        Task* t = AL_GetWorldEntry(0, n);
        float out[2];
        kvProjectToScreen(&kvSavedViewMatrix, &t->work->position, out);
        EXPECT_LT(t->work->position.z, CameraData.position.z - 20.0f);  // ahead: the hall lies toward -z
        bool near = false;
        for (const auto& p : points) near = near || (std::fabs(out[0] - p.x) < 6.0f && std::fabs(out[1] - p.y) < 6.0f);
        EXPECT_TRUE(near) << out[0] << "," << out[1];
    }
}
} // namespace
