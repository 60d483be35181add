// The gardens' shared places as a player meets them: pads that open with
// the character's garden flags and carry him after five rings, the transfer
// machine to the going-out room and back, the camera that keeps its
// distance, the first garden's doors and sign, and all of them drawn.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/load/files.h"
#include "garden/core/card.h"
#include "garden/creature/movement.h"
#include "garden/objects/garden_hint_box.h"
#include "garden/objects/garden_places.h"
#include "events/message_boxes.h"
#include "fields/field_control.h"
#include "fields/message_files.h"
#include "creature_fixture.h"
#include "garden_message_file.h"
#include "objects/common/hints.h"
#include "core/input/game_input.h"
#include "platform/kv/controller_ports.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "support/colour_recorder.h"

namespace {

class PlacesTest : public CreatureTest {
protected:
    // Earlier tests leave registrations behind without a collision pass.
    void SetUp() override {
        CreatureTest::SetUp();
        ResetCollisionLists();
    }
    // The pads of the current garden, by destination.
    static std::vector<Task*> Pads() {
        std::vector<Task*> out;
        for (int list = 0; list < kTaskOrdinaryLists; ++list)
            for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
                for (Task* c = t->firstChild; c != nullptr; c = c->next)
                    if (c->display == AL_TransporterDisp) out.push_back(c);
        return out;
    }
    static Task* PadTo(int32_t destination) {
        for (Task* p : Pads())
            if (AL_GetTransporterWork(p)->destination == destination) return p;
        return nullptr;
    }
    // A game frame with the collision pass, the player held at a point.
    static void FrameAt(const Vec3* at) {
        if (at != nullptr) PlayerTaskWorks[0]->position = *at;
        RunAllTasks();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
        if (SavingNoticeState == 1) SavingNoticeState = 0;
    }
    static void ClearFlags() {
        for (uint8_t& f : EventFlags) f = 0;
    }
    // A level restart after a stage change, started as the game starts it.
    void RestartWithLand() {
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        StartGardenLevel();
    }
    static void SetFlags(std::initializer_list<int32_t> flags) {
        for (int32_t f : flags) SetEventFlag(f);
    }
};

TEST_F(PlacesTest, PadsToGardensOpenOnlyWithTheCharactersFlagsAndTheWayOutAlways) {
    struct Case {
        const char* what;
        uint16_t character;
        std::vector<int32_t> flags;
        int32_t garden;
        std::vector<std::pair<int32_t, bool>> open;  // destination, enabled
    };
    const Case cases[] = {
        {"no flags", Character::Zibex, {}, kStageGarden2, {{6, false}, {4, false}, {8, true}}},
        {"visited but not open", Character::Zibex, {183, 185}, kStageGarden2, {{6, false}, {4, false}, {8, true}}},
        {"open, garden 6 unseen", Character::Zibex, {82, 183}, kStageGarden2, {{6, false}, {4, true}, {8, true}}},
        {"Torvy's own flags", Character::Torvy, {83, 238, 240}, kStageGarden2, {{6, true}, {4, true}, {8, true}}},
        {"Zibex's flags do nothing for Torvy", Character::Torvy, {82, 183, 185}, kStageGarden2,
         {{6, false}, {4, false}, {8, true}}},
        {"Gub in the first garden", Character::Gub, {87, 475, 476}, kStageGarden1, {{6, true}, {5, true}}},
        {"a character the garden does not know", Character::Ossra, {82, 83, 84, 85, 86, 87, 183, 184, 185},
         kStageGarden1, {{6, false}, {5, false}}},
    };
    for (const Case& c : cases) {
        ClearFlags();
        SetCurrentCharacterOnly(c.character);
        for (int32_t f : c.flags) SetEventFlag(f);
        Enter(c.garden == kStageGarden1 ? 39 : 40);
        for (const auto& [destination, enabled] : c.open) {
            Task* pad = PadTo(destination);
            ASSERT_NE(pad, nullptr) << c.what << " " << destination;
            EXPECT_EQ((AL_GetTransporterWork(pad)->enabled & kTransporterEnabled) != 0, enabled)
                << c.what << " pad to " << destination;
        }
        EXPECT_EQ(Pads().size(), c.open.size()) << c.what;
        DestroyAllTasks();
        ReleaseStageFiles(0);
    }
}

TEST_F(PlacesTest, TheGardenMarksItselfSeenForTheCharacterWhoCame) {
    ClearFlags();
    SetCurrentCharacterOnly(Character::Ryn);
    Enter(41);
    EXPECT_EQ(GetEventFlag(349), 1);  // Ryn, the third garden
    EXPECT_EQ(GetEventFlag(347), 0);
    EXPECT_EQ(GetEventFlag(185), 0);  // not Zibex's
}

TEST_F(PlacesTest, StandingOnAPadRingsFiveTimesThenChangesTheGarden) {
    ClearFlags();
    SetCurrentCharacterOnly(Character::Zibex);
    SetFlags({82, 183, 184, 185});
    EnterWith({});
    Task* pad = PadTo(kStageGarden2);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(AL_GetTransporterWork(pad)->enabled & kTransporterEnabled);
    const Vec3 on{pad->work->position.x, pad->work->position.y + 2.0f, pad->work->position.z};
    const Vec3 off{on.x - 40.0f, on.y, on.z};
    // Stepping off before the 51st frame starts over.
    // (The pad reads the collision pass of the frame before: one frame late.)
    for (int i = 0; i < 40; ++i) FrameAt(&on);
    FrameAt(&off);
    FrameAt(&off);
    EXPECT_EQ(pad->work->mode, kTransporterIdle);
    EXPECT_EQ(AL_GetTransporterWork(pad)->frames, 0);
    int stood = 0;
    while (pad->work->mode == kTransporterIdle && stood < 200) {
        FrameAt(&on);
        ++stood;
    }
    EXPECT_EQ(stood, 1 + 51);
    int frames = 0;
    while (AL_IsChangeRequested() == 0 && frames < 400) {
        FrameAt(&on);
        ++frames;
    }
    // Two frames of start, then a ring every 21 frames: the fifth asks.
    EXPECT_NEAR(frames, 2 + 5 * 21, 2);
    EXPECT_EQ(AL_GetNextStage(), kStageGarden2);
    EXPECT_EQ(pad->work->mode, kTransporterDone);
}

TEST_F(PlacesTest, AClosedPadNeverCarriesThePlayer) {
    ClearFlags();
    SetCurrentCharacterOnly(Character::Zibex);
    EnterWith({});
    Task* pad = PadTo(kStageGarden3);
    ASSERT_NE(pad, nullptr);
    const Vec3 on{pad->work->position.x, pad->work->position.y + 2.0f, pad->work->position.z};
    for (int i = 0; i < 300; ++i) FrameAt(&on);
    EXPECT_EQ(pad->work->mode, kTransporterIdle);
    EXPECT_EQ(AL_IsChangeRequested(), 0);
}

TEST_F(PlacesTest, SteppingOnTheMachineEmptyHandedStillGoesToTheGoingOutRoom) {
    EnterWith({});
    Task* machine = AL_GetTransferMachine();
    ASSERT_NE(machine, nullptr);
    const Vec3 at = machine->work->position;
    const Vec3 on{at.x, at.y + 4.5f, at.z};
    const Vec3 off{at.x + 40.0f, at.y, at.z};
    // The plate starts down: it has to come up before a step counts.
    for (int i = 0; i < 10; ++i) FrameAt(&off);
    EXPECT_EQ(AL_GetTransferMachineWork(machine)->pressed, 0);
    int frames = 0;
    while (AL_IsChangeRequested() == 0 && frames < 60) {
        FrameAt(&on);
        ++frames;
    }
    EXPECT_EQ(AL_GetNextStage(), kStageOdekake);
    EXPECT_EQ(AL_IsRecordLent(), 0);
    EXPECT_EQ(AL_GetCarriedItemKind(), -1);
}

TEST_F(PlacesTest, ALentCreatureComesBackOutOfTheMachineJumpingAwayFromIt) {
    EnterWith({{2, 0, {0, 0, 0}, 0.5f}});
    MopiSaveRecord* record = &AL_GetSaveBuffer()->records[0];
    // Lent as the machine lends it; the going-out room keeps it, then the
    // player walks back out into the garden.
    AL_SetLentRecord(record);
    AL_ChangeStage(kStageOdekake);
    FrameAt(nullptr);
    RestartWithLand();
    ASSERT_EQ(AL_GetCurrentStage(), kStageOdekake);
    AL_ChangeStage(kStageGarden1);
    FrameAt(nullptr);
    RestartWithLand();
    ASSERT_EQ(AL_GetCurrentStage(), kStageGarden1);
    EXPECT_TRUE(Creatures().empty());
    Task* machine = AL_GetTransferMachine();
    ASSERT_NE(machine, nullptr);
    const int32_t heading = machine->work->rotation.y;
    std::vector<Task*> before = Creatures();
    Task* back = nullptr;
    for (int i = 0; i < 200 && back == nullptr; ++i) {
        FrameAt(nullptr);
        for (Task* c : Creatures())
            if (std::find(before.begin(), before.end(), c) == before.end()) back = c;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(AL_IsRecordLent(), 0);
    EXPECT_EQ(AL_IsMachineActive(), 1);
    // It jumps up and away along the machine's heading turned a quarter.
    const GardenMoveWork* m = AL_GetMoveWork(back);
    ASSERT_NE(m, nullptr);
    const int32_t h = heading + 16384;
    const float away = m->velocity.x * kvSin(h) + m->velocity.z * kvCos(h);
    EXPECT_NEAR(std::hypot(m->velocity.x, m->velocity.z), 0.5f, 0.05f);
    EXPECT_GT(away, 0.49f);
    EXPECT_GT(m->velocity.y, 1.0f);
    const Vec3 p = back->work->position;
    const Vec3 start = AL_MachineReturnPoint(machine->work->position, heading);
    EXPECT_NEAR(std::hypot(p.x - start.x, p.z - start.z), 0.0f, 3.0f);
}

// Back from the going-out room he stands on the machine facing the spot
// beside it where the lent creature comes out, whichever way it is turned.
TEST_F(PlacesTest, PutBackOnTheMachineHeFacesWhereTheCreatureComesOut) {
    EnterWith({});
    for (int i = 0; i < 5; ++i) FrameAt(nullptr);  // past his arrival
    const Vec3 at = AL_GetTransferMachine()->work->position;
    // The garden's own machine makes way; what it listed for the collision
    // pass goes with it.
    DestroyTask(AL_GetTransferMachine());
    ResetCollisionLists();
    for (const int32_t heading : {0x1000, 0x5800, 0xA000, 0xE400}) {
        SCOPED_TRACE(heading);
        Task* machine = AL_CreateTransferMachine(at, heading);
        ASSERT_NE(machine, nullptr);
        AL_SetMachinePlacePlayer(1);
        FrameAt(nullptr);
        const TaskWork* p = PlayerTaskWorks[0];
        EXPECT_NEAR(p->position.x, at.x, 0.01f);
        EXPECT_NEAR(p->position.z, at.z, 0.01f);
        const Vec3 out = AL_MachineReturnPoint(at, heading);
        const float dx = out.x - at.x, dz = out.z - at.z;
        const Vec3 facing = YawOfPlayer(p).Direction();
        EXPECT_GT((facing.x * dx + facing.z * dz) / std::hypot(dx, dz), 0.999f)
            << "he faces (" << facing.x << ", " << facing.z << ")";
        DestroyTask(machine);
        ResetCollisionLists();
    }
}

TEST_F(PlacesTest, TheCameraNeverComesWithinFifteenOfThePlayer) {
    EnterWith({});
    ASSERT_NE(AL_GetGardenCamera(), nullptr);
    const GardenCameraWork* c = AL_GetGardenCameraWork();
    // The player runs a loop, then dashes at the camera faster than it may
    // step back (5 a frame against its 3), then stands still.
    float worst = 1.0e9f;
    Vec3 at{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 600; ++i) {
        const int32_t a = i * 300;
        if (i < 300) {
            at = {40.0f * kvSin(a), 0.0f, 40.0f * kvCos(a)};
        } else if (i < 320) {
            const float dx = c->position.x - at.x, dz = c->position.z - at.z;
            const float len = std::max(std::hypot(dx, dz), 1.0f);
            at = {at.x + 5.0f * dx / len, 0.0f, at.z + 5.0f * dz / len};
        }
        FrameAt(&at);
        // The camera (list 0) steps before the player's task (list 1) moves
        // him on: it kept its distance from where he stood then.
        worst = std::min(worst, std::hypot(c->position.x - at.x, c->position.z - at.z));
    }
    EXPECT_GE(worst, 15.0f - 1e-3f);
    // Standing still it settles at the trailing distance behind him.
    const Vec3& p = at;
    const float rest = std::hypot(c->position.x - p.x, c->position.z - p.z);
    EXPECT_NEAR(rest, 25.0f, 1.0f);
    // It looks at the player: the target lies by him, not by the camera.
    EXPECT_LT(std::hypot(c->target.x - p.x, c->target.z - p.z), 1.0f);
}

TEST_F(PlacesTest, ADoorOpensForThePlayerHoldsThenClosesAndItsLeavesFollow) {
    EnterWith({});
    Task* door = nullptr;
    for (int list = 0; list < kTaskOrdinaryLists && door == nullptr; ++list)
        for (Task* t = TaskListHeads[list]; t != nullptr && door == nullptr; t = t->next)
            for (Task* ch = t->firstChild; ch != nullptr; ch = ch->next)
                if (ch->work != nullptr && ch->work->position.z == -157.0f) door = ch;
    ASSERT_NE(door, nullptr);
    const Vec3 near{0.0f, 0.0f, -140.0f};  // 17 away
    const Vec3 far{0.0f, 0.0f, -100.0f};
    FrameAt(&far);
    EXPECT_EQ(AL_GetDoorWork(door)->frame, 0.0f);
    int frames = 0;
    while (door->work->mode != 2 && frames < 200) {
        FrameAt(&near);
        ++frames;
    }
    // 0.02 of its two-key motion a frame: fifty frames to open.
    EXPECT_NEAR(frames, 51, 2);
    EXPECT_NEAR(GetCollisionEntry(door->work, 1)->centre.x, AL_DoorLeafOffset(AL_GetDoorWork(door)->frame), 1e-4f);
    EXPECT_NEAR(AL_DoorLeafOffset(AL_GetDoorWork(door)->frame), 43.0f, 1e-3f);
    // Held 90 frames even with the player gone, then it closes.
    for (int i = 0; i < 85; ++i) FrameAt(&far);
    EXPECT_EQ(door->work->mode, 2);
    for (int i = 0; i < 60; ++i) FrameAt(&far);
    EXPECT_EQ(AL_GetDoorWork(door)->frame, 0.0f);
    EXPECT_NEAR(GetCollisionEntry(door->work, 0)->centre.x, -20.0f, 1e-4f);
}

TEST_F(PlacesTest, TheSignReadsOutItsHintsOnlyToAPlayerBesideIt) {
    EnterWith({});
    Task* sign = nullptr;
    for (int list = 0; list < kTaskOrdinaryLists && sign == nullptr; ++list)
        for (Task* t = TaskListHeads[list]; t != nullptr && sign == nullptr; t = t->next)
            for (Task* ch = t->firstChild; ch != nullptr; ch = ch->next)
                if (ch->work != nullptr && ch->work->position.x == 73.0f && ch->work->position.z == -150.0f) sign = ch;
    ASSERT_NE(sign, nullptr);
    // A press reaches the game's port and the library's, as the input
    // update gives it to both.
    PadState* game = GamePortPointers[0];
    PadState* port = kvGetPadState(0);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(port, nullptr);
    auto press = [&](const Vec3& at, uint32_t buttons) {
        game->pressed = port->pressed = buttons;
        FrameAt(&at);
        game->pressed = port->pressed = 0;
    };
    // 16 away in x: not beside it; a press there opens nothing.
    const Vec3 aside{73.0f + 16.0f, 0.0f, -150.0f};
    press(aside, 0x400);
    EXPECT_EQ(AL_IsSignNear(), 0);
    EXPECT_EQ(sign->work->mode, 0);
    // Beside it the camera is told, and X opens the window.
    const Vec3 beside{73.0f + 10.0f, 0.0f, -150.0f + 10.0f};
    FrameAt(&beside);
    EXPECT_EQ(AL_IsSignNear(), 1);
    press(beside, 0x400);
    EXPECT_EQ(sign->work->mode, 1);
    // Two hints, each waiting for a button; then the window closes.
    int frames = 0;
    while (sign->work->mode == 1 && frames < 400) {
        press(beside, frames % 20 == 19 ? 0x400 : 0);
        ++frames;
    }
    EXPECT_EQ(sign->work->mode, 0);
    EXPECT_GE(frames, 2 * 19);
    // Walking off clears the camera's hint.
    FrameAt(&aside);
    EXPECT_EQ(AL_IsSignNear(), 0);
}

TEST_F(PlacesTest, EveryPlaceDrawsOnEveryUnpausedFrame) {
    ClearFlags();
    SetCurrentCharacterOnly(Character::Zibex);
    SetFlags({82, 183, 184, 185});
    EnterWith({});
    namespace colour = garden_place_colour;
    for (int frame = 0; frame < 3; ++frame) {
        test_support::ColourRecorder r;
        const Vec3 at{0.0f, 0.0f, 0.0f};
        FrameAt(&at);
        for (uint32_t c : {colour::kPad, colour::kPadGlow, colour::kMachine, colour::kMachinePlate, colour::kMachineLid,
                           colour::kDoor, colour::kMarketDoor, colour::kSign, colour::kWater})
            EXPECT_TRUE(r.drew(c)) << std::hex << c << " frame " << frame;
    }
}

// The first garden's flowing scenery runs its pictures down 4 a frame and
// lifts them by 252 once the first has passed 0, in both its models, and
// draws the garden's water after itself.
TEST_F(PlacesTest, TheFirstGardensStreamScrollsAndWrapsItsPictures) {
    EnterWith({});
    Model* models[2] = {AL_GetGardenScrollerModel(0), AL_GetGardenScrollerModel(1)};
    for (Model* m : models) {
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->meshes[0].uvs, nullptr);
        EXPECT_EQ(m->materials[0].attributes, 0x86B82400u);
    }
    bool wrapped = false;
    for (int frame = 0; frame < 80; ++frame) {
        std::vector<int16_t> before[2];
        for (int k = 0; k < 2; ++k) before[k].assign(models[k]->meshes[0].uvs, models[k]->meshes[0].uvs + 2 * 87);
        test_support::ColourRecorder r;
        FrameAt(nullptr);
        EXPECT_TRUE(r.drew(garden_place_colour::kWater)) << frame;
        for (int k = 0; k < 2; ++k) {
            const int16_t step = before[k][1] < 0 ? 252 : -4;
            wrapped |= step == 252;
            for (int i = 0; i < 87; ++i) {
                ASSERT_EQ(models[k]->meshes[0].uvs[2 * i], before[k][2 * i]) << "u moved, vertex " << i;
                ASSERT_EQ(models[k]->meshes[0].uvs[2 * i + 1], before[k][2 * i + 1] + step) << "vertex " << i;
            }
        }
    }
    EXPECT_TRUE(wrapped);
}

// The garden's hint set: message n reads "GARDEN HINT n".
class HintBoxTest : public PlacesTest {
protected:
    void SetUp() override {
        PlacesTest::SetUp();
        std::vector<std::string> texts;
        for (int n = 0; n < 8; ++n) texts.push_back("GARDEN HINT " + std::to_string(n));
        for (char letter : std::string("jefsg"))
            folder_.write(std::string("SYSTEM/MopiDX_Message_Hint_") + letter + ".bin", GardenMessageFileBytes(texts));
    }
    void TearDown() override {
        SetStageHintTable(nullptr);
        PlacesTest::TearDown();
    }
    // The hint each box of the first garden holds, by its hint number.
    static std::map<int, std::string> BoxHints() {
        std::map<int, std::string> out;
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) {
            const HintBoxWork* w = AL_GetGardenHintWork(t) != nullptr ? &AL_GetGardenHintWork(t)->box
                                   : t->exec == HintBoxExec          ? GetHintBoxWork(t)
                                                                     : nullptr;
            if (w == nullptr) continue;
            out[static_cast<int>(t->work->scale.z)] =
                w->hint.pages != nullptr && w->hint.pages->text != nullptr ? w->hint.pages->text : "(none)";
        }
        return out;
    }
    static Task* Box() {
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (AL_GetGardenHintWork(t) != nullptr && t->work->scale.z == 3.0f) return t;
        return nullptr;
    }
    // A point `distance` from the box along direction angle a (0 is +z).
    static Vec3 Around(const Task* box, int32_t a, float distance) {
        const Vec3& p = box->work->position;
        return {p.x + distance * kvSin(a), 0.0f, p.z + distance * kvCos(a)};
    }
};

// The way in from a field leaves that field's table installed; the way in
// from the title's stage select leaves none. Either way the garden's own box
// and the common boxes' lookups read the garden's hints.
TEST_F(HintBoxTest, TheGardensBoxesReadTheGardensOwnHints) {
    for (const HintTable* before : {FieldDefaultHintTable(static_cast<int>(Field::Vellgrove), TextLanguage),
                                    static_cast<const HintTable*>(nullptr)}) {
        SCOPED_TRACE(before != nullptr ? "from a field" : "from the title");
        SetStageHintTable(before);
        EnterWith({});
        FrameAt(nullptr);
        EXPECT_EQ(BoxHints()[3], "GARDEN HINT 3");
        for (int n : {4, 5, 6}) {
            HintRecord hint{};
            ASSERT_EQ(GetStageHint(n, &hint), 1u) << n;
            ASSERT_NE(hint.pages, nullptr);
            EXPECT_STREQ(hint.pages->text, ("GARDEN HINT " + std::to_string(n)).c_str());
        }
        DestroyAllTasks();
        MopiMainEpilog();
    }
}

TEST_F(HintBoxTest, TheBoxWakesOnlyForAPlayerInFrontWithinItsRange) {
    EnterWith({});
    FrameAt(nullptr);
    Task* box = Box();
    ASSERT_NE(box, nullptr);
    const int32_t home = box->work->rotation.y;
    // The box faces the player when its facing target is 16384 + the
    // direction toward him: in front is home - 16384.
    const int32_t front = home - 16384;
    struct Case {
        const char* what;
        int32_t direction;
        float distance;
        bool wakes;
    };
    const Case cases[] = {
        {"behind", front + 32768, 8.0f, false},
        {"beside, past 30 degrees", front + 6500, 8.0f, false},
        {"in front, out of range", front, 40.0f, false},
        {"in front, 20 degrees off", front + 3640, 8.0f, true},
        {"in front", front, 8.0f, true},
    };
    for (const Case& c : cases) {
        const Vec3 at = Around(box, c.direction, c.distance);
        for (int i = 0; i < 5; ++i) FrameAt(&at);
        EXPECT_EQ(box->work->mode == kHintBoxApproach, c.wakes) << c.what;
        // Walk well away and let it turn home and sleep again.
        const Vec3 away = Around(box, front, 80.0f);
        for (int i = 0; i < 200; ++i) FrameAt(&away);
        EXPECT_EQ(box->work->mode, kHintBoxIdle) << c.what;
    }
}

TEST_F(HintBoxTest, ItsGlowRisesOverSixFramesAndReversesWhenThePlayerLeaves) {
    EnterWith({});
    FrameAt(nullptr);
    Task* box = Box();
    ASSERT_NE(box, nullptr);
    const int32_t front = box->work->rotation.y - 16384;
    const Vec3 near = Around(box, front, 8.0f);
    const Vec3 away = Around(box, front, 80.0f);
    auto grey = [&] { return GetHintBoxScreenColour(box) & 0xFF; };
    FrameAt(&near);
    ASSERT_EQ(box->work->mode, kHintBoxApproach);
    for (int i = 0; i < 3; ++i) FrameAt(&near);
    const uint32_t half = grey();
    EXPECT_GT(half, 0u);
    EXPECT_LT(half, 178u);
    for (int i = 0; i < 5; ++i) FrameAt(&near);
    EXPECT_EQ(grey(), 178u);
    // Walking off fades it back out over six frames.
    FrameAt(&away);
    FrameAt(&away);
    EXPECT_LT(grey(), 178u);
    for (int i = 0; i < 8; ++i) FrameAt(&away);
    EXPECT_EQ(grey(), 0u);
}

} // namespace
