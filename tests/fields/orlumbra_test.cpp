// Orlumbra's ways out as the set manager spawns them from a set file: the
// story-flag tables by character, the coded entrances, the updraft
// tunnels, the whirlwind into Gusteryn, the train and its cars.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/action_requests.h"
#include "core/flow/game_state.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "fields/field_control.h"
#include "core/frame.h"
#include "core/draw/stage_fog.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "fields/orlumbra/ambient.h"
#include "fields/orlumbra/egg_stand.h"
#include "fields/orlumbra/fixed_objects.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/ladders.h"
#include "fields/orlumbra/mine_cart.h"
#include "fields/orlumbra/monkey_cage.h"
#include "fields/orlumbra/rising_pillar.h"
#include "fields/orlumbra/treasure_ways.h"
#include "fields/orlumbra/lamp_gate.h"
#include "fields/orlumbra/locks.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/sand_switch.h"
#include "fields/orlumbra/scene_changes.h"
#include "fields/orlumbra/stage_doors.h"
#include "fields/orlumbra/story_flags.h"
#include "fields/orlumbra/train.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "objects/common/path_objects.h"
#include "objects/effects/strips_beams.h"
#include "objects/object_lists.h"
#include "objects/path.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "tests/objects/object_fixture.h"
#include "tests/player/land_fixture.h"

namespace {

using namespace objtest;

// The list indices of the kinds placed here.
constexpr uint16_t kIslandDoorKind = 12, kBaseDoorKind = 13, kCindrelDoorKind = 15, kGlacimorDoorKind = 16;
// These numbers go into the kind field of a placed record, and the set manager picks the object to
// spawn by them, so they have to match the object list's indices. A changed order in that list
// shows up here as tests whose spawned task is of another kind.
constexpr uint16_t kItemStandKind = 7, kSandSwitchKind = 14;
constexpr uint16_t kButterflyKind = 27, kLeafKind = 56, kCartDoorKind = 18;
constexpr uint16_t kHiddenGateKind = 23, kLadderKind = 26, kLongLadderKind = 59, kPlaneKind = 64;
constexpr uint16_t kRaftKind = 29, kForgemawKind = 34;
constexpr uint16_t kTrainKind = 28, kWhirlwindKind = 30, kUpdraftToAct1 = 31, kUpdraftToAct0 = 32, kSceneChange = 33;

// A full placement record: the kind, rotation x and y, the place and the
// three parameters.
struct Record {
    uint16_t kind;
    // Angles are in units of 65536 to a full turn, so 16384 is a quarter and 0x2000 an eighth. For
    // several kinds rotX is no angle but a selector: the entrance code of a scene change, the
    // variant of a base or volcano door, and the number of an ambient sound.
    int16_t rotX, rotY;
    Vec3 at;
    // The meaning depends on the kind. A scene change reads x as its radius and y as its half
    // height, while a key or a lock reads x as its key kind.
    Vec3 params;
};

// Builds the byte image that ReadSetFile parses. The header is the record count followed by 28
// zero bytes, 32 in all. A record is also 32 bytes: 2 for the kind, 6 for three rotations and 24
// for six floats, so two records give an image of 96 bytes.
std::string SetFileImage(const std::vector<Record>& records) {
    std::string s;
    PutU32(s, static_cast<uint32_t>(records.size()));
    s += std::string(28, '\0');
    for (const Record& r : records) {
        // The kind is stored low byte first. Kind 30 becomes the bytes 0x1E, 0x00.
        s += static_cast<char>(r.kind & 0xFF);
        s += static_cast<char>(r.kind >> 8);
        // The third rotation is written as 0 because Record has no field for it. Leaving it out
        // would shift the floats by two bytes.
        for (int16_t a : {r.rotX, r.rotY, int16_t{0}}) {
            s += static_cast<char>(a & 0xFF);
            // The mask drops the sign bits that the shift of a negative angle brings down, so
            // -16384 is written as 0x00, 0xC0 and 16384 as 0x00, 0x40.
            s += static_cast<char>((a >> 8) & 0xFF);
        }
        for (float f : {r.at.x, r.at.y, r.at.z, r.params.x, r.params.y, r.params.z}) PutF32(s, f);
    }
    return s;
}

// One record shared by the whole program. AddPlayer clears it and hangs it into PlayerWorks[0], so
// what a test reads from it was written since its last AddPlayer.
PlayerWork TestPlayerWork{};
// Player 0's body: the players' sphere queries read its centre as his place.
constexpr CollisionEntry kPlayerBody = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

// The fixture of the tests below. The usual order is to set the character, act and flags, then
// AddPlayer, then Place, then Frames. The objects act on shared globals (EventFlags, NextLevel,
// NextAct, the entrance and PlayerTasks), and the tests read the results back from those or from
// the spawned task's work.
class OrlumbraTest : public ObjectTest {
protected:
    // The base fixture comes first, and its settings are then overridden with this field's. The
    // event flags start clear, so a test names the flags it depends on, and the character is Zibex
    // unless the test calls Play again.
    void SetUp() override {
        ObjectTest::SetUp();
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 0;
        std::memset(EventFlags, 0, sizeof(EventFlags));
        BindOrlumbraStandIns();
        TrainAnnouncementDone = 0;
        ActiveWindEntrance = nullptr;
        Play(Character::Zibex);
        Forget();
    }
    // Forget runs after the base fixture has cleaned up, so a scene change requested during the
    // test does not remain in the globals afterwards.
    void TearDown() override {
        ObjectTest::TearDown();
        Forget();
    }
    // NextLevel at -1 is what the tests read as no scene change requested. It has to be put back
    // before a new case, or the result of the case before would pass for the new one's.
    static void Forget() {
        NextLevel = -1;
        NextAct = -1;
        SetEntrance(0);
    }
    // Sets the current character and remembers it for AddPlayer, which copies it into the player's
    // own object byte. A Play after AddPlayer therefore changes only the current character; the
    // body that is already there keeps the byte it was made with.
    static void Play(int character) {
        SetCurrentCharacterOnly(static_cast<uint16_t>(character));
        played_ = static_cast<uint8_t>(character);
    }
    // Player 0 with the records the player requests write into.
    void AddPlayer(Vec3 at) {
        // The player's task does nothing by itself. Position, mode and requests stay as the test
        // or the objects write them, and his body is not registered for collision until a test
        // gives him another exec routine.
        player0 = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
        PlayerTasks[0] = player0;
        PlayerTaskWorks[0] = player0->work;
        PlayerMotionWorks[0] = player0->motionWork;
        PlayerWorks[0] = &TestPlayerWork;
        TestPlayerWork = {};
        // The character that Play remembered last, so Play has to come before AddPlayer when an
        // object looks at the player's own character.
        player0->work->objectBytes[1] = played_;
        // The collision record has to exist before MoveTo, which writes the centre of its first
        // entry.
        InitCollision(player0, &kPlayerBody, 1, 0);
        MoveTo(at);
    }
    // The player's place is held in more than one record: the task's work, the slot table and the
    // body's centre. All are moved together, because the objects differ in which one they read.
    // Needs a player made by AddPlayer.
    void MoveTo(Vec3 at) {
        player0->work->position = at;
        SetPlayerPosition(0, at.x, at.y, at.z);
        // The collision pass keeps the body's centre at his place.
        player0->work->collision->entries[0].centre = at;
        // The camera follows 40 above and 80 behind along z, so objects that work only near the
        // camera stay awake. With the player at (0, 0, 600) it stands at (0, 40, 520).
        CameraData.position = {at.x, at.y + 40.0f, at.z - 80.0f};
    }
    // The act's set file, and the manager that spawns it.
    void Place(const std::vector<Record>& records) {
        image_ = SetFileImage(records);
        // One entry for each record. The size is handed to ReadSetFile as the room it may fill.
        storage_.resize(records.size());
        // A failed ASSERT in a helper leaves only the helper. The calling test goes on, and its
        // own check of the spawned task is what then stops it.
        ASSERT_TRUE(ReadSetFile(reinterpret_cast<const uint8_t*>(image_.data()), static_cast<uint32_t>(image_.size()),
                                &file_, storage_.data(), static_cast<uint32_t>(storage_.size())));
        // The table keeps the address of file_, which is why the file is a member and not a local.
        // CurrentAct picks the row, so a test for another act has to set it before Place.
        ActSetFiles[CurrentAct] = &file_;
        ASSERT_NE(CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask), nullptr);
    }
    // The index is the record's position in the list given to Place. The task can still be null
    // until the manager has run, which is why the tests let some frames pass and check it before
    // use.
    Task* Spawned(int index) { return SetStatusTable[index].task; }
    // Clears player 0's request byte before each pass, so Request() afterwards tells what the last
    // pass asked for and not something left from an earlier one. Tests may run it without a
    // player.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (player0 != nullptr) player0->work->subMode = 0;
            RunAllTasks();
        }
    }
    uint8_t Request() const { return player0->work->subMode; }
    // The upward push an updraft or whirlwind has written into the player's motion. It is not
    // cleared between frames, so it is read right after a pass that has the player inside.
    float Lift() const { return PlayerMotion(PlayerMotionWorks[0])->force.y; }

    // Static because Play is static, and kept between tests. SetUp's call of Play sets it anew.
    static inline uint8_t played_ = 0;
    std::string image_;
    std::vector<SetFileEntry> storage_;
    SetFile file_{};
};

// ---- the story flags ----

TEST_F(OrlumbraTest, PerCharacterFlagsFollowPlayer0AndOthersHaveNone) {
    struct Case {
        int character;
        int32_t train, raft;
    };
    const Case cases[] = {{Character::Zibex, 161, 163}, {Character::Torvy, 220, 222}, {Character::Brakklod, 283, 285},
                          {Character::Ryn, 339, 341},   {Character::Q702, 407, 409},  {Character::Gub, 466, 468},
                          {Character::Graxol, -1, -1},  {Character::Ossra, -1, -1}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Play(c.character);
        AddPlayer({0, 0, 0});
        // Checked before any flag is set, so the positive result further down can come only from
        // the flags.
        EXPECT_EQ(GetTrainFlagByCharacter(), 0) << c.character;
        if (c.train >= 0) SetEventFlag(c.train);
        if (c.raft >= 0) SetEventFlag(c.raft);
        // Every other character's flags set too: only the own one counts.
        for (const Case& other : cases) {
            if (other.character == c.character) continue;
            if (other.train >= 0) SetEventFlag(other.train);
        }
        EXPECT_EQ(GetTrainFlagByCharacter() != 0, c.train >= 0) << c.character;
        EXPECT_EQ(IsRaftAvailable() != 0, c.raft >= 0) << c.character;
        // The player is taken away by hand at the end of a round, and the slot tables with him,
        // because the next AddPlayer makes a new task and the tables would otherwise still point
        // into the old one.
        DestroyTask(player0);
        player0 = nullptr;
        ClearPlayerSlotTables();
    }
}

TEST_F(OrlumbraTest, KeyItemFlagsWriteTheirSlotAndTheGlacimorKeyMarksItsDoor) {
    AddPlayer({0, 0, 0});
    // Slot 0 is Zibex's flag 151, the one the Glacimor door listens to. Writing it carries over to
    // 152, the flag that door sets when it is fully open.
    SetKeyItemFlag(0, 1);
    EXPECT_NE(GetEventFlag(151), 0);
    EXPECT_NE(GetEventFlag(152), 0) << "writing 151 also sets 152";
    EXPECT_NE(GetKeyItemFlag(0), 0);
    // Zibex has no flag for slots 2 and 3: nothing is written anywhere.
    const std::vector<uint8_t> before(std::begin(EventFlags), std::end(EventFlags));
    SetKeyItemFlag(2, 1);
    SetKeyItemFlag(3, 1);
    // The whole flag storage is compared with the copy taken before, so a write to any flag at all
    // would show, not only one to the flags named in this test.
    EXPECT_EQ(std::vector<uint8_t>(std::begin(EventFlags), std::end(EventFlags)), before);
    EXPECT_EQ(GetKeyItemFlag(2), 0);
    // Slot 1 (148) has no door to mark.
    SetKeyItemFlag(1, 1);
    EXPECT_NE(GetEventFlag(148), 0);
    EXPECT_EQ(GetEventFlag(149), 0);
}

TEST_F(OrlumbraTest, WhirlwindOpensOnTheFlagItsSwitchFlagChooses) {
    struct Case {
        int character;
        int16_t switchFlag, before, after, opened;
    };
    const Case cases[] = {{Character::Zibex, 167, 148, 168, 149}, {Character::Torvy, 225, 211, 226, 212},
                          {Character::Q702, 412, 400, 413, 401}};
    // Zibex's row traced: 168 alone leaves it closed, because with 167 clear the flag asked is
    // 148. Setting 148 opens it. With 167 set the question moves to 168, which has just been
    // cleared, so it is closed although 148 is still set. SetWindEntranceFlag then writes 149.
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Play(c.character);
        SetEventFlag(c.after);
        EXPECT_EQ(IsWindEntranceOpen(), 0) << "the later flag counts only once the switch flag is set";
        SetEventFlag(c.before);
        EXPECT_EQ(IsWindEntranceOpen(), 1);
        SetEventFlag(c.switchFlag);
        ClearEventFlag(c.after);
        EXPECT_EQ(IsWindEntranceOpen(), 0) << "after the switch the earlier flag no longer opens it";
        SetWindEntranceFlag();
        EXPECT_NE(GetEventFlag(c.opened), 0);
    }
    // With every flag set, a closed answer can only come from the missing row and not from a
    // missing flag.
    std::memset(EventFlags, 0xFF, sizeof(EventFlags));
    Play(Character::Brakklod);
    EXPECT_EQ(IsWindEntranceOpen(), 0) << "closed for a character without a row, whatever the flags";
}

// ---- the coded entrances ----

TEST_F(OrlumbraTest, EntranceCodesGoWhereTheTableSaysForTheRightCharacterOnly) {
    struct Case {
        uint32_t code;
        int character;
        std::vector<int> flags;
        int level, act, entrance; // level -1: no change
    };
    // In rows with level -1 the act and entrance columns are not looked at. Code 1 shows a
    // two-stage rule for Zibex: it leads on with no flags, is barred once 172 is set, and leads on
    // again when 169 joins it.
    const Case cases[] = {
        {0, Character::Zibex, {153}, Level::Cindrel, 0, 9},
        {0, Character::Zibex, {}, -1, 0, 0},
        {0, Character::Brakklod, {272}, Level::Cindrel, 2, 9},
        {0, Character::Q702, {403}, Level::Cindrel, 1, 9},
        {1, Character::Zibex, {}, Level::Glacimor, 0, 9},
        {1, Character::Zibex, {172}, -1, 0, 0},
        {1, Character::Zibex, {172, 169}, Level::Glacimor, 0, 9},
        {1, Character::Torvy, {}, Level::Glacimor, 2, 9},
        {1, Character::Gub, {}, Level::Glacimor, 3, 9},
        {2, Character::Q702, {}, Level::Forgemaw, 2, 9},
        {2, Character::Zibex, {}, -1, 0, 0},
        {3, Character::Ryn, {337}, Level::Forgemaw, 0, 9},
        {4, Character::Zibex, {}, Level::Orlumbra, 2, 4},
        {4, Character::Q702, {}, -1, 0, 0},
        {4, Character::Q702, {399}, Level::Orlumbra, 2, 4},
        {5, Character::Ryn, {336}, Level::Orlumbra, 3, 0},
        {6, Character::Zibex, {156}, Level::Vinecrypt, 0, 9},
        {7, Character::Brakklod, {279}, Level::Vinecrypt, 1, 9},
        {8, Character::Torvy, {}, Level::Dunmarro, 0, 9},
        {8, Character::Zibex, {230}, Level::Dunmarro, 0, 9},
        // Ossra has no row at all, whatever the flags.
        {4, Character::Ossra, {153, 156, 157, 160, 230, 272, 279, 336, 337, 399, 403, 406}, -1, 0, 0},
        {9, Character::Zibex, {}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        Forget();
        // A marker value that has to come after Forget, which sets the entrance to 0. Rows that
        // expect 9 show that the code left the entrance alone; code 4 replaces it with 4 and code
        // 5 with 0.
        SetEntrance(9);
        Play(c.character);
        for (int f : c.flags) SetEventFlag(f);
        EXPECT_EQ(TryStageEntrance(c.code), c.level >= 0 ? 1 : 0) << "code " << c.code << " character " << c.character;
        EXPECT_EQ(NextLevel, c.level) << "code " << c.code << " character " << c.character;
        if (c.level >= 0) {
            EXPECT_EQ(NextAct, c.act) << "code " << c.code;
            EXPECT_EQ(GetEntrance(), c.entrance) << "code " << c.code << ": only codes 4 and 5 set the entrance";
        }
    }
}

TEST_F(OrlumbraTest, PlacedEntranceTakesPlayer0InsideItsCylinderAndIsForgotten) {
    AddPlayer({0, 0, 0});
    // Code 8 for Torvy, radius 20, half height 15, 100 ahead.
    Play(Character::Torvy);
    // The code 8 travels in the record's x rotation, the radius and the half height in the first
    // two parameters.
    Place({{kSceneChange, 8, 0, {0, 0, 100}, {20, 15, 0}}});
    Frames(3);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(NextLevel, -1);
    MoveTo({0, 20, 100});
    Frames(1);
    EXPECT_EQ(NextLevel, -1) << "above the half height";
    // Inside on both counts: 19 from the axis against a radius of 20, and 10 up against a half
    // height of 15. The place before was on the axis but 20 up, so only the height kept it out.
    MoveTo({19, 10, 100});
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Dunmarro);
    // The entrance is used up by the change: its set record is no longer marked alive.
    EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0);
}

// ---- the updrafts ----

TEST_F(OrlumbraTest, UpdraftTakesThePlayerOnThe21stFrameInsideAndLeavingRestarts) {
    AddPlayer({0, 0, 0});
    Place({{kUpdraftToAct1, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    MoveTo({0, 10, 50});
    Frames(20);
    EXPECT_EQ(NextLevel, -1) << "20 frames inside change nothing";
    EXPECT_EQ(Request(), kRequestAction11) << "but push the player up";
    // The push falls by 0.02 for each unit of height above the updraft's base, so at height 10 it
    // is 0.7 - 0.2 = 0.5.
    EXPECT_FLOAT_EQ(Lift(), 0.7f - 10.0f * 0.02f);
    MoveTo({0, 10, 90}); // out for one frame
    Frames(1);
    MoveTo({0, 10, 50});
    // Again 20 frames after the one outside. Had the count gone on from before, the first of these
    // would already have been the 21st and changed the scene.
    Frames(20);
    EXPECT_EQ(NextLevel, -1) << "the count restarted";
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Orlumbra);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(GetEntrance(), 0);
}

TEST_F(OrlumbraTest, UpdraftDownLeadsToAct0AtEntrance1AndPushesLessTheHigherThePlayer) {
    AddPlayer({0, 0, 0});
    // Set before Place, which files the set under the current act.
    CurrentAct = 1;
    Place({{kUpdraftToAct0, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    MoveTo({0, 10, 50});
    Frames(1);
    const float low = Lift();
    EXPECT_FLOAT_EQ(low, 0.7f - 10.0f * 0.02f);
    MoveTo({0, 90, 50});
    Frames(1);
    // At height 90 the formula gives 0.7 - 1.8 = -1.1, which would pull the player down. The floor
    // of 0.01 takes its place.
    EXPECT_FLOAT_EQ(Lift(), 0.01f) << "never less than 0.01";
    // One frame at height 10, one at height 90 and these 19 make the 21 that are needed, so a
    // change of height inside the updraft does not restart the count.
    Frames(19);
    EXPECT_EQ(NextLevel, Level::Orlumbra);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 1);
}

// ---- the whirlwind ----

TEST_F(OrlumbraTest, ClosedWhirlLiftsOnlyInItsFlatCylinderTheOpenOneInTheTall) {
    AddPlayer({0, 0, 0});
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}});
    Frames(2);
    MoveTo({0, 50, 50});
    // Longer than the 21 frames an open whirl needs, so neither a lift nor a scene change can
    // merely be late.
    Frames(30);
    EXPECT_NE(Request(), kRequestAction11) << "50 above a closed whirl: no lift";
    MoveTo({0, 8, 50});
    Frames(1);
    EXPECT_EQ(Request(), kRequestAction11);
    EXPECT_LE(Lift(), 0.5f);
    EXPECT_EQ(NextLevel, -1) << "a closed whirl leads nowhere";
    // Zibex's key item opens it: 50 above is inside now, and it leads on.
    SetEventFlag(148);
    Frames(1);
    // The pass that finds the key item's flag 148 set also opens the whirl and records that in
    // 149.
    EXPECT_NE(GetEventFlag(149), 0);
    MoveTo({0, 50, 50});
    Frames(21);
    EXPECT_EQ(NextLevel, Level::Gusteryn);
    EXPECT_EQ(NextAct, 0);
}

TEST_F(OrlumbraTest, TorvyEntersGusterynAtAct2) {
    Play(Character::Torvy);
    AddPlayer({0, 0, 0});
    SetEventFlag(211);
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}});
    Frames(3);
    EXPECT_NE(GetEventFlag(212), 0) << "it opened";
    // The first three frames were spent 50 away, outside the cylinder, so the count begins here:
    // 20 frames change nothing and the next one does.
    MoveTo({0, 0, 50});
    Frames(20);
    EXPECT_EQ(NextLevel, -1);
    Frames(1);
    EXPECT_EQ(NextLevel, Level::Gusteryn);
    EXPECT_EQ(NextAct, 2);
}

TEST_F(OrlumbraTest, SecondWhirlwindWaitsWhileTheFirstLives) {
    AddPlayer({0, 0, 0});
    Place({{kWhirlwindKind, 0, 0, {0, 0, 50}, {}}, {kWhirlwindKind, 0, 0, {0, 0, -50}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    // Which of the two runs first is not fixed, so the test takes whichever holds
    // ActiveWindEntrance and calls the other the waiting one.
    Task* active = ActiveWindEntrance;
    ASSERT_TRUE(active == Spawned(0) || active == Spawned(1));
    Task* waiting = active == Spawned(0) ? Spawned(1) : Spawned(0);
    EXPECT_EQ(active->work->mode, 1);
    EXPECT_EQ(waiting->work->mode, 0);
    // Ended, the first gives up its place: whichever whirlwind comes first
    // next takes it (the manager spawns the ended one anew), never two.
    DestroyTask(active);
    EXPECT_EQ(ActiveWindEntrance, nullptr);
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    ASSERT_TRUE(ActiveWindEntrance == Spawned(0) || ActiveWindEntrance == Spawned(1));
    // The modes are 0 for waiting and 1 for active, so a sum of 1 means exactly one of them is
    // active.
    EXPECT_EQ(Spawned(0)->work->mode + Spawned(1)->work->mode, 1);
}

// ---- the train ----

TEST_F(OrlumbraTest, CarsStandAlongTheTrainsHeading) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    // Turned a quarter: the track runs along -z.
    Place({{kTrainKind, 0, 16384, {100, 5, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    std::vector<Vec3> cars;
    // The cars are the train's child tasks, linked through next.
    for (Task* c = train->firstChild; c != nullptr; c = c->next) {
        cars.push_back(c->work->position);
        EXPECT_EQ(c->work->rotation.y, 16384);
    }
    ASSERT_EQ(cars.size(), 3u);
    for (const Vec3& at : cars) {
        EXPECT_NEAR(at.x, 100.0f, 0.01f);
        EXPECT_FLOAT_EQ(at.y, 5.0f);
    }
    // Sorted first, because the order of the child list is no part of what is checked. The cars
    // stand 135 apart around the train's own place, here along z because 16384 is a quarter turn;
    // x stays at the train's 100.
    std::vector<float> zs = {cars[0].z, cars[1].z, cars[2].z};
    std::sort(zs.begin(), zs.end());
    EXPECT_NEAR(zs[0], -135.0f, 0.01f);
    EXPECT_NEAR(zs[1], 0.0f, 0.01f);
    EXPECT_NEAR(zs[2], 135.0f, 0.01f);
    // The index +1 car is the one down the heading.
    for (Task* c = train->firstChild; c != nullptr; c = c->next) {
        if (TrainCarIndex(c->work) == 1) EXPECT_NEAR(c->work->position.z, -135.0f, 0.01f);
    }
}

TEST_F(OrlumbraTest, InsideACarIsTheBoxOfItsFloorTurnedWithIt) {
    struct Case {
        Vec3 player;
        bool inside;
    };
    // A car at (100, 0, 0) turned a quarter: its length runs along z.
    const Case cases[] = {{{100, 1, 0}, true},      {{100, 1, 47}, true},    {{100, 1, -47}, true},
                          {{100, 1, 48}, false},    {{109, 1, 0}, true},     {{111, 1, 0}, false},
                          {{100, 0, 0}, false},     {{100, 23.9f, 0}, true}, {{100, 24, 0}, false},
                          {{147, 1, 0}, false}};
    // The cases pin the box down: the half length lies between 47 and 48, the half width between 9
    // and 11, and the height has to be above 0 and below 24. At (147, 1, 0) the player is 47 off
    // in x, which is the car's width after the quarter turn, so he is outside; along z the same
    // distance is inside.
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlayerInTrainCar({100, 0, 0}, 16384, c.player), c.inside)
            << c.player.x << ", " << c.player.y << ", " << c.player.z;
    }
}

TEST_F(OrlumbraTest, TrainClosesOnlyForAPassengerWhoTouchesNothingAndReopensWhenHeLeaves) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    ASSERT_EQ(train->work->mode, kTrainWaiting);
    // The door frame of the waiting train, kept to work out below how long the reopening can take.
    const float open = TrainDoorFrame(train->work);
    EXPECT_GT(open, 0.0f);
    // Inside and touching: the doors stay open.
    TrainInput(train->work) = kTrainPassengerInside | kTrainCarTouched;
    // The step is called directly, so no other task runs between writing the input and reading it.
    // Touching a car outweighs being inside one: otherwise the doors would start to close on a
    // player standing against them.
    StepTrain(train);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
    // Inside the middle car: it closes.
    MoveTo({0, 1, 0});
    Frames(2);
    EXPECT_EQ(train->work->mode, kTrainClosing);
    // Out again before the doors shut: they reopen and wait.
    MoveTo({0, 1, 300});
    Frames(2);
    EXPECT_EQ(train->work->mode, kTrainReopening);
    // The doors move half a frame per pass, so going back to fully open takes at most open / 0.5
    // passes. For a frame of 20 that would be 40, and 2 are added for the changes of state.
    Frames(static_cast<int>(open / 0.5f) + 2);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
}

TEST_F(OrlumbraTest, PassengerLeavesForVellgroveAct1AtEntrance3) {
    AddPlayer({0, 0, 600});
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    MoveTo({0, 1, 0});
    int frame = 0;
    // Ends on the frame the scene change is requested. The bound of 600 only keeps a train that
    // does not leave from looping for ever; the checks after it then fail.
    for (; frame < 600 && NextLevel == -1; ++frame) Frames(1);
    EXPECT_EQ(NextLevel, Level::VellgroveFirst);
    EXPECT_EQ(NextAct, 1);
    EXPECT_EQ(GetEntrance(), 3);
    EXPECT_EQ(train->work->mode, kTrainDeparting);
    EXPECT_LT(TrainOffset(train->work), 0.0f) << "the train pulls out before the scene changes";
}

TEST_F(OrlumbraTest, NoServiceKeepsTheDoorsShutAndTheAnnouncementOnlyFarAway) {
    AddPlayer({0, 0, 150});
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    // Longer than the 70 frames within which the announcement is heard from 400 away, so its
    // absence here is due to the distance and not to the time.
    Frames(100);
    Task* train = Spawned(0);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->work->mode, kTrainNoService);
    EXPECT_EQ(TrainDoorFrame(train->work), 0.0f);
    EXPECT_EQ(TrainAnnouncementDone, 0) << "within 200 of the train: no announcement";
    // Service opens: the doors open, and with nobody in the cars it waits.
    SetEventFlag(161);
    // Setting the service flag is enough; nothing has to be spawned again. The 200 frames let the
    // doors open fully, and with nobody inside the train stays in the waiting state.
    Frames(200);
    EXPECT_EQ(train->work->mode, kTrainWaiting);
    EXPECT_GT(TrainDoorFrame(train->work), 0.0f);
}

TEST_F(OrlumbraTest, AnnouncementPlaysOnceWhenThePlayerArrivesFarFromTheTrain) {
    AddPlayer({0, 0, 400});
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    MoveTo({0, 0, 400});
    Frames(30);
    EXPECT_EQ(TrainAnnouncementDone, 0);
    // At 30 frames it has not played and at 70 it has, so the delay lies in between.
    Frames(40);
    EXPECT_EQ(TrainAnnouncementDone, 1);
}

TEST_F(OrlumbraTest, TrainDoesNothingInOddActs) {
    CurrentAct = 1;
    AddPlayer({0, 0, 100});
    // Service is open and the player is near, so the act is the only thing left that can keep the
    // cars away.
    SetEventFlag(161);
    Place({{kTrainKind, 0, 0, {0, 0, 0}, {}}});
    Frames(3);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(Spawned(0)->firstChild, nullptr) << "no cars";
}

// ---- the doors ----

TEST_F(OrlumbraTest, SlidingDoorOpensOnItsKeyAndCarriesItsSpeedIntoAReversal) {
    AddPlayer({0, 0, 100});
    Place({{kGlacimorDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_EQ(DoorDistance(door->work), 0.0f);
    SetEventFlag(151); // Zibex's key seated in its lock
    // Enough frames to have the wings moving, yet short of the full 21. The two ASSERTs below hold
    // the distance to that stretch, because a reversal shows carried speed only while the wings
    // are under way.
    Frames(12);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
    EXPECT_EQ(GetEventFlag(152), 0) << "the fully-open flag waits for the full distance";
    const float before = DoorDistance(door->work);
    ASSERT_GT(before, 0.0f);
    ASSERT_LT(before, 12.6f);
    // The key taken out while opening: the wings decelerate, still opening.
    ClearEventFlag(151);
    Frames(1);
    // The state changes at once but the speed does not: it is still positive, so the wings gain a
    // little more distance in this frame before they turn back. A door that reset its speed would
    // fail the next check.
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosing);
    const float after = DoorDistance(door->work);
    EXPECT_GT(after, before) << "the speed carried over";
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_EQ(DoorDistance(door->work), 0.0f);
    SetEventFlag(151);
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    EXPECT_FLOAT_EQ(DoorDistance(door->work), 21.0f);
    // Flag 152 was still clear in the middle of the way and is written only now, at the full
    // distance.
    EXPECT_NE(GetEventFlag(152), 0);
    // Open, the closed panel gives way to the two wings, each beside its half.
    const CollisionEntry* e = door->work->collision->entries;
    EXPECT_FLOAT_EQ(e[0].centre.x, -42.0f);
    EXPECT_FLOAT_EQ(e[1].centre.x, 42.0f);
}

TEST_F(OrlumbraTest, IslandDoorOpensForItsCharactersOnly) {
    struct Case {
        int character;
        int flag;
    };
    const Case cases[] = {{Character::Zibex, 154}, {Character::Brakklod, 274}, {Character::Ryn, 334},
                          {Character::Q702, 404}, {Character::Torvy, -1}, {Character::Gub, -1}};
    for (const Case& c : cases) {
        // All flags are set and only the character's own is taken away. A closed door therefore
        // proves that the others' flags do not count, and for Torvy and Gub that no flag at all
        // opens it.
        std::memset(EventFlags, 0xFF, sizeof(EventFlags));
        if (c.flag >= 0) ClearEventFlag(c.flag);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kIslandDoorKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        EXPECT_EQ(DoorStateOf(Spawned(0)->work), kDoorClosed) << c.character;
        if (c.flag >= 0) {
            SetEventFlag(c.flag);
            Frames(1);
            EXPECT_EQ(DoorStateOf(Spawned(0)->work), kDoorOpening) << c.character;
        }
        // The tasks go before the tables, the manager with them, so the next round's Place starts
        // a new one. player0 is cleared because Frames and AddPlayer work through it.
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

TEST_F(OrlumbraTest, BrakklodsVolcanoDoorClosesBehindHimAndOpensOnlyWithHisCageFlag) {
    Play(Character::Brakklod);
    AddPlayer({0, 0, 60});
    Place({{kCindrelDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    // The player came from z = 60 and is now past the door, but only 25 beyond it. The door shuts
    // behind him only past 30, so that it does not close on him in the doorway.
    MoveTo({0, 0, -25});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen) << "not yet beyond 30 on the far side";
    MoveTo({0, 0, -40});
    Frames(1);
    // His passage is stored in flag 298. That is why the door stays shut when he returns to the
    // near side, until the cage flag 299 opens it.
    EXPECT_NE(GetEventFlag(298), 0);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosing);
    MoveTo({0, 0, 60});
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed) << "coming back does not open it";
    SetEventFlag(299);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
}

TEST_F(OrlumbraTest, VolcanoDoorOneFollowsItsCageFlagAndMarksItWhenShut) {
    Play(Character::Q702);
    AddPlayer({0, 0, 100});
    // The x rotation of 1 makes this the second volcano door, which goes by the character's cage
    // flag instead of his passage.
    Place({{kCindrelDoorKind, 1, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed) << "Q-702's cage flag 403 is clear";
    SetEventFlag(403);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    // His later scene: flag 414 rules the door, and shutting it sets 403.
    SetEventFlag(413);
    ClearEventFlag(403);
    Frames(100);
    EXPECT_EQ(DoorStateOf(door->work), kDoorClosed);
    EXPECT_NE(GetEventFlag(403), 0);
    SetEventFlag(414);
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpening);
}

TEST_F(OrlumbraTest, BaseDoorOpensForPlayer0AloneAndKind3NeedsTheBaseOpen) {
    AddPlayer({0, 0, 200});
    // Player 1, the partner, beside the door.
    Task* partner = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[1] = partner;
    PlayerTaskWorks[1] = partner->work;
    InitCollision(partner, &kPlayerBody, 1, 0);
    // At 20 from the door he is nearer than the 30 at which player 0 opens it, so distance cannot
    // be the reason that nothing happens for him.
    partner->work->position = {0, 0, 20};
    partner->work->collision->entries[0].centre = partner->work->position;
    // The second door is variant 3, placed 300 to the side so that a player at one door is out of
    // reach of the other.
    Place({{kBaseDoorKind, 0, 0, {0, 0, 0}, {}}, {kBaseDoorKind, 3, 0, {300, 0, 0}, {}}});
    Frames(5);
    Task* door = Spawned(0);
    Task* hidden = Spawned(1);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorClosed) << "the partner near opens nothing";
    MoveTo({0, 0, 30});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorOpening);
    Frames(20);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorOpened);
    MoveTo({0, 0, 200});
    Frames(1);
    EXPECT_EQ(DoorStateOf(door->work), kBaseDoorClosing) << "player 0 gone: it shuts though the partner stays";
    // Kind 3 is nothing at all until Zibex's base flag is set.
    MoveTo({300, 0, 30});
    Frames(3);
    // Until flag 157 is set the hidden door has no collision record, so a caller has to check the
    // pointer before reading its entries. Two frames after the flag it is solid with 7 entries and
    // already opening for the player beside it.
    EXPECT_EQ(hidden->work->collision, nullptr);
    SetEventFlag(157);
    Frames(2);
    ASSERT_NE(hidden->work->collision, nullptr);
    EXPECT_EQ(hidden->work->collision->entryCount, 7);
    EXPECT_EQ(DoorStateOf(hidden->work), kBaseDoorOpening);
}

// The base door and the base's entrance draw with the widest clip range and
// then hand the field its own view range back, so what draws after them (the
// player among them) is still in view; restoring the fog's start and end
// distances as the range clipped away everything nearer than the fog's start.
TEST_F(OrlumbraTest, BaseDoorAndEntranceGiveTheFieldItsClipRangeBack) {
    // Static, so the array stays valid for as long as the matrix stack works in it, even after
    // this test has returned.
    static Matrix matrices[32];
    kvInitMatrixStack(matrices, 32, 0);
    kvLoadIdentity(nullptr);
    SetEventFlag(157); // Zibex's base: the entrance shows in act 2
    const struct {
        int16_t act;
        uint16_t kind;
    } cases[] = {{0, kBaseDoorKind}, {2, kBaseDoorKind}, {2, kForgemawKind}};
    for (const auto& c : cases) {
        CurrentAct = c.act;
        // The fog and then the pass with its range come before the measurement, because together
        // they set the projection's near and far distances that the draw has to hand back.
        SetOrlumbraFog();
        FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]); // as the field's background leaves it
        const float nearBefore = kvProjection.nearZ, farBefore = kvProjection.farZ;
        ASSERT_LT(nearBefore, 50.0f) << "a player 50 ahead is in view before the door draws";
        AddPlayer({0, 0, 30});
        Place({{c.kind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        Task* drawn = Spawned(0);
        ASSERT_NE(drawn, nullptr) << c.kind;
        LogicPassesLeft = 0; // the drawing pass
        // Called directly, with no other task in between, so the two distances read below are what
        // this one draw left. They are compared exactly, because the old values should be put back
        // and not worked out again.
        drawn->display(drawn);
        // Logic passes are switched on again before the tasks are destroyed and the next case runs
        // its frames.
        LogicPassesLeft = 1;
        EXPECT_EQ(kvProjection.nearZ, nearBefore) << "act " << c.act << " kind " << c.kind;
        EXPECT_EQ(kvProjection.farZ, farBefore) << "act " << c.act << " kind " << c.kind;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the lamp gate ----

TEST_F(OrlumbraTest, LampsOneToFourFromTheStartLightAllInAnyOrderAndATouchTwiceUndoes) {
    const std::vector<std::vector<int>> orders = {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 4, 1, 3}};
    for (const auto& order : orders) {
        std::copy(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps);
        // A touch flips a lamp and its neighbours. From 0 1 0 0 1 0, lamp 1 gives 1 0 1 0 1 0,
        // lamp 2 gives 1 1 0 1 1 0, lamp 3 gives 1 1 1 0 0 0 and lamp 4 gives 1 1 1 1 1 1. Flips
        // can be exchanged freely, so the order does not matter.
        for (int lamp : order) TouchLamp(lamp);
        EXPECT_TRUE(AllLampsLit()) << order[0] << order[1] << order[2] << order[3];
    }
    std::copy(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps);
    TouchLamp(0);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}))
        << "the end lamp toggles itself and its one neighbour";
    // The same touch again flips the same two lamps back, which also leaves the start pattern for
    // the touch of lamp 5: that flips 4 and 5 and gives 0 1 0 0 0 1.
    TouchLamp(0);
    EXPECT_TRUE(std::equal(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps));
    TouchLamp(5);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}));
    TouchLamp(kGateBodyEntry);
    EXPECT_EQ(std::vector<uint8_t>(OrlumbraLamps, OrlumbraLamps + 6), (std::vector<uint8_t>{0, 1, 0, 0, 0, 1}))
        << "the body toggles nothing";
}

TEST_F(OrlumbraTest, LampGateSpawnsFromTheStory) {
    struct Case {
        int character;
        std::vector<int> flags;
        bool open;
    };
    // Zibex's 160 opens the gate, 175 shuts it again and 72 outweighs 175. Ryn has the same pair
    // in 337 and 344. Torvy is given both opening flags and still finds it closed, because they
    // belong to others.
    const Case cases[] = {{Character::Zibex, {}, false},         {Character::Zibex, {160}, true},
                          {Character::Zibex, {160, 175}, false}, {Character::Zibex, {160, 175, 72}, true},
                          {Character::Ryn, {337}, true},         {Character::Ryn, {337, 344}, false},
                          {Character::Torvy, {160, 337}, false}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 300});
        // All lamps are lit beforehand, so a closed gate has to write the start pattern itself for
        // the check below to hold. Lamps left from an earlier visit would otherwise open it.
        std::fill(std::begin(OrlumbraLamps), std::end(OrlumbraLamps), 1);
        Place({{kHiddenGateKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        EXPECT_EQ(AllLampsLit(), c.open) << c.character << " with " << c.flags.size() << " flags";
        const uint8_t state = GateStateOf(Spawned(0)->work);
        // An open gate may still be on its way after two frames, so both states count.
        EXPECT_EQ(state == kGateOpening || state == kGateOpen, c.open) << c.character;
        if (!c.open) {
            EXPECT_TRUE(std::equal(std::begin(kLampStartPattern), std::end(kLampStartPattern), OrlumbraLamps));
        }
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the ladders and the aeroplane ----

TEST_F(OrlumbraTest, LaddersBuildTheirPathUpTheirFaceTurnedWithThem) {
    AddPlayer({0, 0, 100});
    // The long ladder turned a quarter: its face's offset of -2.55 lies along -x.
    Place({{kLadderKind, 0, 0, {10, 0, 0}, {}}, {kLongLadderKind, 0, 16384, {-50, 20, 0}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    ASSERT_NE(Spawned(1), nullptr);
    const PathData* shortPath = LadderPath(Spawned(0));
    const PathData* longPath = LadderPath(Spawned(1));
    ASSERT_NE(shortPath, nullptr);
    ASSERT_NE(longPath, nullptr);
    EXPECT_EQ(shortPath->pointCount, 33);
    // The points stand 3 apart, so a path is three times one less than its points long: 33 points
    // give 32 * 3 = 96 and 79 give 78 * 3 = 234.
    EXPECT_FLOAT_EQ(shortPath->totalLength, 96.0f);
    EXPECT_EQ(longPath->pointCount, 79);
    EXPECT_FLOAT_EQ(longPath->totalLength, 234.0f);
    EXPECT_EQ(longPath->kind, kPathOpen);
    EXPECT_EQ(longPath->startRoutine, PathRideStarterFrom);
    const PathPoint& first = longPath->points[0];
    const PathPoint& last = longPath->points[78];
    // The path starts 6 above the ladder's base at height 20, and 26 + 234 = 260 is its top. The
    // quarter turn moves the face's offset from z to x, so x is -50 - 2.55 while z stays 0.
    EXPECT_FLOAT_EQ(first.y, 26.0f);
    EXPECT_FLOAT_EQ(last.y, 260.0f) << "the long ladder's path reaches 240 above its base";
    EXPECT_NEAR(first.x, -52.55f, 0.001f);
    EXPECT_NEAR(first.z, 0.0f, 0.001f);
    EXPECT_NEAR(shortPath->points[0].z, -2.55f, 0.001f);
    // Each ladder's ride starter holds its path and the act it was made in.
    ASSERT_NE(Spawned(1)->firstChild, nullptr);
    EXPECT_EQ(Spawned(1)->firstChild->work->workPtrB, longPath);
    // Only the low 16 bits are compared, which is the part that holds the level and act the ride
    // starter was made in.
    EXPECT_EQ(Spawned(1)->firstChild->work->workWordA & 0xFFFF, GetLevelAct() & 0xFFFF);
}

TEST_F(OrlumbraTest, AeroplaneIsThereInAct2Only) {
    for (int act : {0, 1, 2, 3}) {
        CurrentAct = static_cast<int16_t>(act);
        AddPlayer({0, 0, 100});
        Place({{kPlaneKind, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        ASSERT_NE(Spawned(0), nullptr);
        // An object counts as not drawn with a null display routine as well as with NullFunction,
        // because either one leaves nothing on the screen.
        EXPECT_EQ(Spawned(0)->display != nullptr && Spawned(0)->display != static_cast<TaskFunc>(NullFunction), act == 2) << act;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the furnishings ----

TEST_F(OrlumbraTest, ButterflyKeepsToItsSquareAndNearItsBobbingHeight) {
    AddPlayer({0, 0, 200});
    const Vec3 home{40, 30, -20};
    Place({{kButterflyKind, 0, 0, home, {2, 0, 0}}});
    Frames(2);
    Task* butterfly = Spawned(0);
    ASSERT_NE(butterfly, nullptr);
    float farthest = 0.0f;
    // A long run, because the flight wanders and a short one might not reach the limits. ASSERT
    // ends it at the first frame outside, with that frame's number in the message.
    for (int frame = 0; frame < 3000; ++frame) {
        Frames(1);
        // The task has to be the one the pointer was taken from; if the manager had replaced it,
        // the pointer would lead to an ended task.
        ASSERT_EQ(Spawned(0), butterfly);
        const Vec3& at = butterfly->work->position;
        ASSERT_LE(std::fabs(at.x - home.x), 80.0f) << "frame " << frame;
        ASSERT_LE(std::fabs(at.z - home.z), 80.0f) << "frame " << frame;
        // Its target height bobs 3.2 about home; it keeps within 12 of it.
        ASSERT_LE(std::fabs(at.y - home.y), 12.0f + 3.2f + 0.001f) << "frame " << frame;
        // Kept so that a butterfly that simply stays at home, and so keeps all the limits above,
        // does not pass.
        farthest = std::max(farthest, std::max(std::fabs(at.x - home.x), std::fabs(at.z - home.z)));
    }
    EXPECT_GT(farthest, 1.0f) << "it flies about";
    EXPECT_EQ(LivingButterflies, 1);
}

TEST_F(OrlumbraTest, FloatingLeafRisesAwayWhenTheWhirlwindOpensAndIsGoneIfItWasOpenBefore) {
    AddPlayer({0, 0, 200});
    Place({{kLeafKind, 0, 0, {0, 0, 0}, {1, 20, 0}}, {kLeafKind, 0, 0, {50, 0, 0}, {1, 20, 0}}});
    Frames(200);
    Task* leaf = Spawned(0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_LT(leaf->work->position.y, 40.0f) << "it hovers about its level (20 up)";
    SetEventFlag(148); // Zibex's whirlwind opens
    const float before = leaf->work->position.y;
    Frames(30);
    // At no more than 2 a frame the 30 frames could carry the leaf 60 up. More than 20 is asked,
    // which leaves room for the time it takes to gather speed.
    EXPECT_GT(leaf->work->position.y, before + 20.0f);
    const float y = leaf->work->position.y;
    Frames(1);
    EXPECT_NEAR(leaf->work->position.y - y, 2.0f, 0.001f) << "at most 2 a frame";
    // One that spawns with the whirlwind already open is never shown.
    DestroyAllTasks();
    player0 = nullptr;
    ClearPlayerSlotTables();
    AddPlayer({0, 0, 200});
    Place({{kLeafKind, 0, 0, {0, 0, 0}, {1, 20, 0}}});
    Frames(30);
    ASSERT_NE(Spawned(0), nullptr);
    // The leaf has not moved from the height it was placed at, although its hovering level would
    // be 20 up: it went straight into its end state, mode 4, without rising first.
    EXPECT_EQ(Spawned(0)->work->position.y, 0.0f);
    EXPECT_EQ(Spawned(0)->work->mode, 4);
}

// ---- the mine cart ----

TEST_F(OrlumbraTest, CartRiderFacesAlongTheRoutesXAxis) {
    struct Case {
        float x, z;
    };
    // The rider's forward in the world is the route's +x, at any heading.
    const Case cases[] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}, {0.7071f, -0.7071f}};
    for (const Case& c : cases) {
        // The route's x axis is given by its x and z parts, and the yaw built from them is turned
        // back into a direction and compared with it. Going there and back catches a wrong sign in
        // either part, which the headings along z and the slanted one would show.
        const Vec3 forward = CartRiderYaw(c.x, c.z).Direction();
        EXPECT_NEAR(forward.x, c.x, 1e-3f) << c.x << ", " << c.z;
        EXPECT_NEAR(forward.z, c.z, 1e-3f) << c.x << ", " << c.z;
    }
}

TEST_F(OrlumbraTest, CartSeatIsTheCircleOf6AboutItsSeatPoint) {
    EXPECT_TRUE(IsOverCartSeat({-1.25f, 0, -0.15f}));
    // With the seat point at (-1.25, -0.15), x = 4.5 is 5.75 away and about 5.752 with the z part,
    // just inside 6. At x = 5 the distance is 6.25, and at z = 6 it is 6.15, so both are outside.
    EXPECT_TRUE(IsOverCartSeat({4.5f, 0, 0}));
    EXPECT_FALSE(IsOverCartSeat({5.0f, 0, 0}));
    EXPECT_FALSE(IsOverCartSeat({-1.25f, 0, 6.0f}));
}

TEST_F(OrlumbraTest, CartDoorSwingsOpenForARunningCartAndANearPlayerOnly) {
    AddPlayer({0, 0, 20});
    // The flag for a running cart is global and decides the state a door spawns in, so it is set
    // before Place.
    MineCartRunning = 0;
    Place({{kCartDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    Task* door = Spawned(0);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorClosed) << "no cart runs";
    MineCartRunning = 1; // a cart has started its ride
    Frames(1);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorOpening);
    Frames(60);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorOpen);
    EXPECT_FLOAT_EQ(CartDoorAngle(door->work), 16384.0f);
    // The door let the player in at 20 and gives him up at 31, so it shuts although the cart still
    // runs: both conditions are needed to keep it open.
    MoveTo({0, 0, 31});
    Frames(1);
    EXPECT_EQ(CartDoorStateOf(door->work), kCartDoorClosing) << "the nearest player is 31 away";
    // A door that spawns while a cart passes starts open.
    DestroyAllTasks();
    player0 = nullptr;
    ClearPlayerSlotTables();
    AddPlayer({0, 0, 10});
    Place({{kCartDoorKind, 0, 0, {0, 0, 0}, {}}});
    Frames(2);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(CartDoorStateOf(Spawned(0)->work), kCartDoorOpen);
    // Put back to no cart running, because later tests share this global.
    MineCartRunning = 0;
}

// ---- the sand switch and the item stand ----

TEST_F(OrlumbraTest, SandSwitchIsThereForItsCharactersAndSpawnsPressedOnceSet) {
    struct Case {
        int character;
        std::vector<int> flags;
        bool present, pressed;
    };
    // The switch goes by the character's own flag: 158 presses Zibex's but leaves Torvy's up,
    // whose flag is 218. Brakklod has both set and no switch at all.
    const Case cases[] = {{Character::Zibex, {}, true, false},     {Character::Zibex, {158}, true, true},
                          {Character::Torvy, {218}, true, true},   {Character::Torvy, {158}, true, false},
                          {Character::Brakklod, {158, 218}, false, false}, {Character::Ryn, {}, false, false}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kSandSwitchKind, 0, 0, {0, 0, 0}, {}}});
        Frames(3);
        Task* sw = Spawned(0);
        ASSERT_NE(sw, nullptr);
        EXPECT_EQ(sw->work->mode != kSwitchAbsent, c.present) << c.character;
        EXPECT_EQ(sw->work->collision != nullptr, c.present) << "an absent switch is not solid either";
        if (c.present) {
            EXPECT_EQ(SandSwitchStateOf(sw->work), c.pressed ? kSwitchPressed : kSwitchUp) << c.character;
            EXPECT_FLOAT_EQ(SandSwitchDepth(sw->work), c.pressed ? -8.5f : 0.0f);
            // The solid part sinks with the button. Its centre is 5 above the depth, so it lies at
            // 5 when up and at -8.5 + 5 = -3.5 when pressed. If it stayed behind, the player would
            // stand in the air.
            EXPECT_FLOAT_EQ(sw->work->collision->entries[0].centre.y, SandSwitchDepth(sw->work) + 5.0f);
        }
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

TEST_F(OrlumbraTest, ItemStandTakesItsItemFromTheFirstParameterAndKeepsIt) {
    struct Case {
        float p1;
        uint8_t kind;
        float radius;
    };
    // The parameter is cut to a whole number and held to 0 or 1: -3 and 0.9 give item 0 with a
    // radius of 10, 1 and 2.5 give item 1 with a radius of 5. The stand keeps the result in
    // scale.x.
    const Case cases[] = {{-3.0f, 0, 10.0f}, {0.0f, 0, 10.0f}, {0.9f, 0, 10.0f}, {1.0f, 1, 5.0f}, {2.5f, 1, 5.0f}};
    for (const Case& c : cases) {
        AddPlayer({0, 0, 100});
        Place({{kItemStandKind, 0, 0, {0, 0, 0}, {c.p1, 300, 0}}});
        Frames(3);
        Task* stand = Spawned(0);
        ASSERT_NE(stand, nullptr);
        EXPECT_FLOAT_EQ(stand->work->scale.x, static_cast<float>(c.kind)) << c.p1;
        EXPECT_FLOAT_EQ(stand->work->collision->entries[0].a, c.radius) << c.p1;
        EXPECT_EQ(ItemStandStateOf(stand->work), kItemPresent);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
}

// ---- the raft ----

void RegisteringPlayer(Task* t) { RegisterCollision(t->work); }

TEST_F(OrlumbraTest, RaftTakesAPlayerAboardOnHis31stTouchedFrameAndSailsForSkarnhold) {
    SetEventFlag(163); // Zibex's raft
    ResetCollisionLists();
    // He stands on the raft at its middle; the collision pass finds them touching.
    AddPlayer({0, 1, 0});
    // The plain player does nothing in his pass and would not be seen by the collision check. This
    // routine registers his body each time.
    player0->exec = RegisteringPlayer;
    Place({{kRaftKind, 0, 0, {0, 0, 0}, {}}});
    // The tasks register their bodies first and the check compares them afterwards, so a touch
    // found in one pass is read by the raft in the next.
    auto pass = [] {
        RunAllTasks();
        RunCollisionChecks();
    };
    Task* raft = nullptr;
    // Stops at the first touched frame, wherever spawning and the first check put it. The counts
    // below start from a counter of 1, so they do not depend on how many passes that took.
    for (int i = 0; i < 60 && (raft == nullptr || RaftCounter(raft->work) == 0); ++i) {
        pass();
        raft = Spawned(0);
    }
    ASSERT_NE(raft, nullptr);
    ASSERT_EQ(RaftCounter(raft->work), 1) << "the first touched frame";
    // The counter stands at 1, so these 29 bring it to 30 and the raft is still moored. One more
    // pass takes the player aboard.
    for (int i = 0; i < 29; ++i) pass();
    EXPECT_EQ(RaftStateOf(raft->work), kRaftMoored) << "30 touched frames";
    pass();
    EXPECT_EQ(RaftStateOf(raft->work), kRaftSailing) << "the 31st takes him aboard";
    EXPECT_EQ(player0->work->subMode, 12);
    for (int i = 0; i < 200 && NextLevel == -1; ++i) pass();
    EXPECT_EQ(NextLevel, Level::SkarnholdOut);
    EXPECT_EQ(NextAct, 0);
    EXPECT_EQ(GetEntrance(), 6);
}

// ---- the keys and their locks ----

constexpr uint16_t kLockKind = 22, kHandyKeyKind = 60, kKillSwitchKind = 61;
constexpr int32_t kMessageTasks = 6;

// The page lists the message boxes started so far are showing.
std::vector<const void*> ShownPages() {
    std::vector<const void*> shown;
    // Walks the task list that message boxes are made in. Tasks without a small work block are
    // passed over, because they hold no pages to look at.
    for (Task* t = TaskListHeads[kMessageTasks]; t != nullptr; t = t->next) {
        if (t->smallWork != nullptr) shown.push_back(reinterpret_cast<const MessageTaskBlock*>(t->smallWork)->pages);
    }
    return shown;
}

// Pages are compared by address and not by their text, so a test has to ask for the very list the
// game would hand over, in the running language.
bool Shown(const void* pages) {
    const std::vector<const void*> shown = ShownPages();
    return std::find(shown.begin(), shown.end(), pages) != shown.end();
}

// Adds what the carried things need: empty key and lock slots, a flat ground of 1000 by 1000 at
// height 0 to lie on, and a camera view. Its Frames hides the base one, so tests built on this
// class refresh the ground after each pass.
class OrlumbraKeyTest : public OrlumbraTest {
protected:
    void SetUp() override {
        OrlumbraTest::SetUp();
        // The slots and the count are globals and decide whether a key or lock is the first of its
        // kind. A pointer left in a slot would make the next one of that kind inert.
        ClearOrlumbraKeySlots();
        for (Task*& lock : OrlumbraLockSlots) lock = nullptr;
        LivingLocks = 0;
        // The ground the keys lie on.
        b_.Piece(b_.Node(b_.FloorQuad(-500, -500, 500, 500, 0)), kLandSolid);
        world_.Use(b_.Table());
        CameraView = &view_;
    }
    // The player takes the key up and carries it to a place, as his grab
    // and carry do: held, and moved along with him.
    void CarryTo(Task* key, Vec3 at) {
        key->work->flags |= kObjectHeld;
        key->work->position = at;
        Frames(1);
        // Set a second time because the pass in between may have moved the key. The drop that
        // follows then starts from exactly the place asked for.
        key->work->position = at;
    }
    // The ground is gathered about player 0 at the end of every pass.
    void Frames(int n) {
        // Runs one frame at a time, not all at once, so that the ground is gathered again after
        // each pass and the next one finds it.
        for (int i = 0; i < n; ++i) {
            OrlumbraTest::Frames(1);
            world_.Update();
        }
    }
    LandWorld world_;
    LandBuilder b_;
    TaskWork view_{};
    void Drop(Task* key) {
        // Only the held bit is cleared, as a put-down does; the frame after it gives the key the
        // chance to notice the change and look for a lock nearby.
        key->work->flags &= static_cast<uint16_t>(~kObjectHeld);
        Frames(1);
    }
};

TEST_F(OrlumbraKeyTest, KeysShowOnlyForTheCharactersWhoHaveThemAndHideOnceSeated) {
    struct Case {
        int character;
        float kind, p2;
        std::vector<int> flags;
        bool shown;
    };
    // A key is hidden when the character has none of that kind, or when his own flag says it is
    // seated. A second parameter of 10 or more shows it all the same, and 9.9 does not. Torvy sees
    // kind 0 with 151 set, because that flag is Zibex's.
    const Case cases[] = {
        {Character::Zibex, 0, 0, {}, true},         {Character::Zibex, 1, 0, {}, true},
        {Character::Zibex, 2, 0, {}, false},        {Character::Brakklod, 0, 0, {}, false},
        {Character::Brakklod, 2, 0, {}, true},      {Character::Brakklod, 7.5f, 0, {}, true},  // held to kind 3
        {Character::Ryn, 1, 0, {}, false},          {Character::Gub, 0, 0, {}, true},
        {Character::Gub, 1, 0, {}, false},          {Character::Q702, 1, 0, {}, true},
        {Character::Zibex, 0, 0, {151}, false},     {Character::Zibex, 0, 9.9f, {151}, false},
        {Character::Zibex, 0, 10, {151}, true},     {Character::Torvy, 0, 0, {151}, true},
    };
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        for (int f : c.flags) SetEventFlag(f);
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{kHandyKeyKind, 0, 0, {0, 0, 0}, {c.kind, c.p2, 0}}});
        Frames(2);
        Task* key = Spawned(0);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->work->mode == 1, c.shown) << c.character << " kind " << c.kind;
        EXPECT_EQ(key->display != nullptr, c.shown) << "an inert key is never drawn";
        // The kind as the key is expected to hold it: the fraction is cut off and 3 is the
        // highest, so 7.5 becomes 7 and then 3.
        const int kind = std::min(static_cast<int>(c.kind), 3);
        // Only a key that is shown takes its slot. One that took it while hidden would keep a real
        // key of that kind out.
        EXPECT_EQ(OrlumbraKeySlots[kind].key == key, c.shown);
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        player0 = nullptr;
    }
}

// Every text of the carried things stands in all five text languages,
// English where the game's texts are English, and the box shows the list of
// the running language: a key picked up and put down by its lock in German
// shows the German pages.
TEST_F(OrlumbraKeyTest, TextsStandInEveryLanguageAndTheRunningOneIsShown) {
    const uint32_t language0 = TextLanguage;
    TextLanguage = 1;
    const struct {
        const char* name;
        const char* const* english;
        const char* firstEnglish;
    } texts[] = {
        {"Dor Arizo", KeyPickUpPages(0), "\aThe Dor Arizo... It looks like a key.\nMaybe I can use it in the Orlumbra."},
        {"wrong key", kWrongKeyPages.language[1], "\aThis must be a different key..."},
        {"floating", kKeyFloatingPages.language[1], "\aThe key is floating..."},
        {"switch", kSwitchPickUpPages.language[1], "\aIt says 'Monkey Destruction Switch'"},
        {"switch on", kSwitchOnPages.language[1], "\aSwitch... ON!"},
        {"nothing", kSwitchNothingPages.language[1], "\aThe button was pressed,\nbut nothing happened."},
    };
    for (const auto& t : texts) {
        ASSERT_NE(t.english, nullptr) << t.name;
        EXPECT_STREQ(t.english[0], t.firstEnglish) << t.name;
    }
    for (const LanguagePages* pages :
         {&kWrongKeyPages, &kKeyFloatingPages, &kSwitchPickUpPages, &kSwitchOnPages, &kSwitchNothingPages}) {
        for (uint32_t language = 0; language < kTextLanguageCount; ++language) {
            const char* const* list = pages->language[language];
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list[0], nullptr) << language;
            // A list that was merely copied from the English one would pass the null checks, so
            // the first page has to differ.
            if (language != 1) EXPECT_STRNE(list[0], pages->language[1][0]) << "language " << language;
        }
    }
    TextLanguage = 4;
    AddPlayer({0, 0, 100});
    const Vec3 lockAt{200, 5, 0};
    Place({{kHandyKeyKind, 0, 0, {0, 0, 0}, {0, 0, 0}}, {kLockKind, 0, 0x3000, lockAt, {0, 0, 0}}});
    Frames(2);
    Task* key = Spawned(0);
    ASSERT_NE(key, nullptr);
    // Within reach of the lock, but not on it. Picking the key up shows its own pages; putting it
    // down here shows the text about the floating key.
    CarryTo(key, {lockAt.x + 10, lockAt.y + 4, lockAt.z + 20});
    const char* const* german = KeyPickUpPages(0);
    EXPECT_TRUE(Shown(german));
    EXPECT_NE(german, texts[0].english);
    // 0xFC is the u with two dots in the one-byte Latin text coding, so the page is looked for in
    // that coding and not in UTF-8. The escape ends before the s, which is no hex digit.
    EXPECT_NE(std::string(german[0]).find("Schl\xFCssel"), std::string::npos) << german[0];
    Drop(key);
    EXPECT_TRUE(Shown(kKeyFloatingPages.language[4]));
    TextLanguage = language0;
}

TEST_F(OrlumbraKeyTest, KeyCarriedToItsLockSeatsAndTheGlacimorDoorSlidesOpen) {
    AddPlayer({0, 0, 100});
    const Vec3 lockAt{200, 5, 0};
    Place({{kHandyKeyKind, 0, 0, {0, 0, 0}, {0, 0, 0}},
           {kLockKind, 0, 0x3000, lockAt, {0, 0, 0}},
           {kGlacimorDoorKind, 0, 0, {0, 0, 60}, {}}});
    Frames(2);
    Task* key = Spawned(0);
    Task* lock = Spawned(1);
    Task* door = Spawned(2);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(OrlumbraLockSlots[0], lock);
    CarryTo(key, {lockAt.x + 10, lockAt.y + 4, lockAt.z + 20});
    // The carry kind is one more than the key's own kind 0, because 0 means that the player
    // carries nothing. It returns to 0 on the drop, together with flag 49.
    EXPECT_EQ(GetPlayerCarryKind(0), 1) << "the Dor Arizo is carried as kind 1";
    EXPECT_NE(GetEventFlag(49), 0);
    EXPECT_TRUE(Shown(KeyPickUpPages(0)));
    Drop(key);
    EXPECT_EQ(OrlumbraKeySlots[0].placed, 1);
    EXPECT_TRUE(Shown(InTextLanguage(kKeyFloatingPages)));
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    EXPECT_EQ(GetEventFlag(49), 0);
    // Letting go near the lock only marks the key as placed. The key flag waits until the lock has
    // lifted, spun and seated it, so a door does not open while the key is still in the air.
    EXPECT_EQ(GetKeyItemFlag(0), 0) << "not seated yet";
    for (int i = 0; i < 1000 && LockStateOf(lock->work) != kLockSeated; ++i) Frames(1);
    ASSERT_EQ(LockStateOf(lock->work), kLockSeated);
    EXPECT_EQ(GetKeyItemFlag(0), 1);
    EXPECT_NE(GetEventFlag(152), 0) << "the Glacimor key's flag marks its door";
    EXPECT_FLOAT_EQ(key->work->position.x, lockAt.x);
    EXPECT_FLOAT_EQ(key->work->position.y, lockAt.y);
    EXPECT_FLOAT_EQ(key->work->position.z, lockAt.z);
    // The difference is cut to 16 bits because the spin can leave whole turns in the yaw: 0x13000
    // - 0x3000 is 0x10000, which is 0 as an angle.
    EXPECT_EQ(static_cast<int16_t>(key->work->rotation.y - lock->work->rotation.y), 0) << "seated facing the lock's way";
    // The door is not told by the lock. It reads the key flag in its own passes and needs these
    // frames to slide the whole way.
    Frames(200);
    EXPECT_EQ(DoorStateOf(door->work), kDoorOpen);
    EXPECT_EQ(OrlumbraKeySlots[0].key, key) << "the seated key stays";
}

// What one pass of the game's task lists in play draws: the device's draw
// calls and the bytes queued for the frame's sorted draws.
uint64_t DrawnByAPass(const std::function<void()>& pass) {
    const uint64_t calls = kvDrawCallCount;
    const auto top = reinterpret_cast<uintptr_t>(LateQueueTop());
    pass();
    const auto now = reinterpret_cast<uintptr_t>(LateQueueTop());
    // The two counts have different units, so the sum says only whether anything was drawn. If the
    // queue was emptied during the pass its top is lower than before; that counts as 0, because
    // the unsigned difference would wrap to a huge number.
    return (kvDrawCallCount - calls) + (now > top ? now - top : 0);
}

// Brakklod's statue lying free and his lock are seen on every pass in play,
// whether a scene runs or not; while a scene runs the statue holds still in
// the air, and falls again once it ends.
TEST_F(OrlumbraKeyTest, KeyAndLockAreDrawnInPlayAndHoldStillWhileASceneRuns) {
    InitLateDraw();
    Play(Character::Brakklod);
    const Vec3 ahead{0, 30, 150}; // before the view, which looks down +z
    for (const uint16_t kind : {kHandyKeyKind, kLockKind}) {
        SCOPED_TRACE(kind == kLockKind ? "the lock" : "the statue");
        AddPlayer({0, 0, -100});
        Place({{kind, 0, 0, ahead, {2, 0, 0}}});
        Frames(2);
        Task* thing = Spawned(0);
        ASSERT_NE(thing, nullptr);
        ASSERT_NE(thing->display, nullptr);
        EventThreadSlot scene{};
        // The middle round is the scene. The round after it shows that holding still is not an end
        // state: the statue falls on from where it hung.
        for (const bool sceneRuns : {false, true, false}) {
            SCOPED_TRACE(sceneRuns ? "a scene runs" : "no scene runs");
            // Only the pointer to the running event is set, which is what the objects take as a
            // scene being on.
            EventRuntime.running = sceneRuns ? &scene : nullptr;
            for (int pass = 0; pass < 3; ++pass) {
                // The queue is emptied before the pass is measured, so it does not fill up over
                // the rounds and its top can only rise by what this pass adds.
                ResetLateDraw();
                const float heightWas = thing->work->position.y;
                EXPECT_GT(DrawnByAPass([&] { Frames(1); }), 0u) << "pass " << pass;
                if (kind != kHandyKeyKind) continue;
                // Compared exactly: a height that is not touched keeps its bits, while even a very
                // small fall would change them.
                if (sceneRuns) EXPECT_EQ(thing->work->position.y, heightWas) << "held still";
                else EXPECT_LT(thing->work->position.y, heightWas) << "falling";
            }
        }
        // Cleared before the slot it points to goes out of scope at the end of this round.
        EventRuntime.running = nullptr;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        for (Task*& lock : OrlumbraLockSlots) lock = nullptr;
        player0 = nullptr;
        ResetLateDraw();
    }
}

TEST_F(OrlumbraKeyTest, LiftSnapsOnlyWithinItsStepAndSeatTurnsTheLastBitOntoTheLock) {
    struct Case {
        float above;  // the drop height over the lock's lift height
    };
    // From 0.5 above, steps of 0.14 give 0.36, 0.22 and 0.08, and then the snap. From 3 below, 21
    // steps cover 2.94 and the last 0.06 is snapped. At 0.1 the key is within one step from the
    // start.
    for (const Case& c : {Case{0.5f}, Case{-3.0f}, Case{0.1f}}) {
        AddPlayer({0, 0, 100});
        Place({{kLockKind, 0, 0x0100, {0, 0, 0}, {1, 0, 0}}, {kHandyKeyKind, 0, 0, {30, 0, 0}, {1, 0, 0}}});
        Frames(2);
        Task* lock = Spawned(0);
        Task* key = Spawned(1);
        ASSERT_NE(key, nullptr);
        CarryTo(key, {10, kKeyLiftHeight + c.above, 10});
        Drop(key);
        ASSERT_EQ(OrlumbraKeySlots[1].placed, 1);
        std::vector<float> heights;
        for (int i = 0; i < 100 && LockStateOf(lock->work) != kLockSpin; ++i) {
            // Noted before the pass, so the last value in the list is the height from which the
            // key was snapped.
            heights.push_back(key->work->position.y);
            Frames(1);
        }
        ASSERT_EQ(LockStateOf(lock->work), kLockSpin) << c.above;
        EXPECT_EQ(key->work->position.y, kKeyLiftHeight) << "snapped exactly";
        // Every step before the snap moved a whole 0.14 toward the height,
        // and the snap came from within 0.14 of it.
        for (size_t i = 1; i < heights.size(); ++i) {
            const float before = heights[i - 1] - kKeyLiftHeight;
            // Only steps that began more than 0.14 away have to be whole ones. The tolerance takes
            // up the rounding of single precision at these heights.
            if (std::fabs(before) > 0.14f) EXPECT_NEAR(std::fabs(heights[i] - heights[i - 1]), 0.14f, 1e-4f) << c.above;
        }
        ASSERT_FALSE(heights.empty());
        EXPECT_LE(std::fabs(heights.back() - kKeyLiftHeight), 0.14f + 1e-4f) << c.above;
        // The seat: the key's yaw ends on the lock's, whatever it spun to.
        for (int i = 0; i < 600 && LockStateOf(lock->work) != kLockSeated; ++i) Frames(1);
        EXPECT_EQ(LockStateOf(lock->work), kLockSeated);
        EXPECT_EQ(static_cast<int16_t>(key->work->rotation.y - 0x0100), 0);
        EXPECT_EQ(GetEventFlag(148), 1) << "Zibex's second key flag";
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        // Seating set flag 148, and with it the next round's key of kind 1 would spawn as already
        // delivered and stay hidden.
        std::memset(EventFlags, 0, sizeof(EventFlags));
        player0 = nullptr;
    }
}

TEST_F(OrlumbraKeyTest, WrongLockSaysSoAndASecondLockOfAKindStaysInert) {
    AddPlayer({0, 0, 100});
    Place({{kLockKind, 0, 0, {0, 0, 0}, {0, 0, 0}},
           {kLockKind, 0, 0, {300, 0, 0}, {1, 0, 0}},
           {kLockKind, 0, 0, {-300, 0, 0}, {0, 0, 0}},
           {kHandyKeyKind, 0, 0, {50, 0, 0}, {1, 0, 0}}});
    Frames(2);
    // Whichever of the two kind-0 locks came first holds the kind.
    Task* first = OrlumbraLockSlots[0];
    // The manager's order is not fixed, so either of the two kind-0 locks may be the one that
    // holds the slot. The test goes on from whichever it is.
    ASSERT_TRUE(first == Spawned(0) || first == Spawned(2));
    Task* second = first == Spawned(0) ? Spawned(2) : Spawned(0);
    Task* key = Spawned(3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->work->mode, kLockInert);
    EXPECT_EQ(second->display, nullptr) << "the second lock of kind 0 is never drawn";
    // All three are alive: the inert one is counted too, although it neither draws nor takes a
    // key.
    EXPECT_EQ(LivingLocks, 3);
    // Kind 1 dropped at kind 0's lock: the wrong-key text, the key stays free.
    CarryTo(key, {first->work->position.x + 10, 0, 10});
    Drop(key);
    EXPECT_TRUE(Shown(InTextLanguage(kWrongKeyPages)));
    EXPECT_EQ(OrlumbraKeySlots[1].placed, 0);
    // Dropped beside the inert lock nothing is said and nothing happens.
    const size_t said = ShownPages().size();
    CarryTo(key, {second->work->position.x, 0, 10});
    Drop(key);
    // Picking the key up adds one box to those already there. A lock that answered the drop would
    // have added a second.
    EXPECT_EQ(ShownPages().size(), said + 1) << "only the pick-up pages";
    EXPECT_EQ(OrlumbraKeySlots[1].placed, 0);
    EXPECT_EQ(LockStateOf(first->work), kLockWaiting);
}

TEST_F(OrlumbraKeyTest, LockSpawningAfterDeliveryShowsItsKeySeated) {
    SetEventFlag(151);
    AddPlayer({0, 0, 100});
    Place({{kLockKind, 0, 0x2000, {20, 3, 0}, {0, 0, 0}}});
    Frames(3);
    Task* lock = Spawned(0);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(LockStateOf(lock->work), kLockSeated);
    // No key was placed in the set file. The lock makes one for itself, and it has to be looked up
    // in its slot because it has no set record.
    Task* key = OrlumbraKeySlots[0].key;
    ASSERT_NE(key, nullptr) << "a key is made for the lock";
    // A placed key with flag 151 set would hide itself. This one is made to be seen in its lock,
    // so the rule does not apply to it.
    EXPECT_EQ(key->work->mode, 1) << "shown although its flag is set";
    EXPECT_EQ(key->work->position.x, 20.0f);
    EXPECT_EQ(key->work->position.y, 3.0f);
    EXPECT_EQ(key->work->rotation.y, 0x2000);
}

TEST_F(OrlumbraKeyTest, UnattendedKeyGoesAfter1800FramesAndPickingItUpRestartsTheCount) {
    AddPlayer({0, 0, 100});
    Place({{kHandyKeyKind, 0, 0, {0, 5, 0}, {0, 0, 0}}});
    Frames(2);
    Task* key = Spawned(0);
    ASSERT_NE(key, nullptr);
    Frames(1000);
    // The count has been running since the key came to lie on the ground. The limit is not reached
    // yet, so picking it up now shows a restart and not an end.
    EXPECT_GT(KeyIdleFrames(key->work), 900);
    CarryTo(key, {0, 0, 50});
    Drop(key);
    EXPECT_EQ(KeyIdleFrames(key->work), 0);
    // Two frames short of the limit the key is still there; the three that follow take it one
    // past. The live check comes before the pointer is used any further.
    Frames(kKeyIdleLimit - 2);
    EXPECT_TRUE(IsTaskLive(key));
    EXPECT_EQ(OrlumbraKeySlots[0].key, key);
    Frames(3);
    EXPECT_EQ(OrlumbraKeySlots[0].key, nullptr) << "its end frees the slot";
}

TEST_F(OrlumbraKeyTest, KillSwitchPressedWithoutACageSaysNothingHappened) {
    ResetCollisionLists();
    AddPlayer({0, 0, 200});
    player0->exec = RegisteringPlayer;
    Place({{kKillSwitchKind, 0, 0, {0, 0, 0}, {}}, {kKillSwitchKind, 0, 0, {40, 0, 0}, {}}});
    auto pass = [] {
        RunAllTasks();
        RunCollisionChecks();
    };
    pass();
    pass();
    Task* sw = OrlumbraKillSwitch;
    ASSERT_TRUE(sw != nullptr && (sw == Spawned(0) || sw == Spawned(1)));
    // Both records spawn, but only one may take OrlumbraKillSwitch. The other goes to mode 2,
    // whichever of them came first.
    EXPECT_EQ((sw == Spawned(0) ? Spawned(1) : Spawned(0))->work->mode, 2) << "one switch at a time";
    // Carried: the carry kind is the switch's; put down: none.
    sw->work->flags |= kObjectHeld;
    pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 9);
    EXPECT_TRUE(Shown(InTextLanguage(kSwitchPickUpPages)));
    sw->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    pass();
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    // He steps on it: the button sinks 0.1 a frame and is down on the tenth.
    MoveTo(sw->work->position);
    int frames = 0;
    // At 0.1 a frame the button needs ten frames to its full depth of -1. The bound of 40 also
    // covers the passes before the touch is noticed.
    for (; frames < 40 && KillSwitchPress(sw->work) != kPressDown; ++frames) pass();
    EXPECT_EQ(KillSwitchPress(sw->work), kPressDown);
    EXPECT_FLOAT_EQ(KillSwitchDepth(sw->work), -1.0f);
    // With no cage about, the press ends in the text that nothing happened, and the page for a
    // working switch must not appear beside it.
    EXPECT_TRUE(Shown(InTextLanguage(kSwitchNothingPages)));
    EXPECT_FALSE(Shown(InTextLanguage(kSwitchOnPages)));
}

TEST_F(OrlumbraKeyTest, KeyBroughtInFromElsewhereIsPutBackIntoPlayer0sHands) {
    AddPlayer({5, 0, 7});
    GiveCarriedKeyBack();
    // The key is given back only after the player has stood for some frames: after 4 his hands are
    // still empty, after 6 he holds it. Neither a set file nor a flag takes part.
    Frames(4);
    EXPECT_EQ(TestPlayerWork.heldObject, nullptr) << "the player stands first";
    Frames(2);
    Task* key = TestPlayerWork.heldObject;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(KeyKindOf(key->work), 0);
    EXPECT_EQ(OrlumbraKeySlots[0].key, key);
}

TEST_F(OrlumbraKeyTest, MasterGemFollowsTheStoryValueAndKeepsItsLookOnZero) {
    struct Case {
        int character;
        std::vector<int> flags, seen;
        uint8_t story;  // the value left in flag byte 37
    };
    const Case cases[] = {{Character::Zibex, {}, {}, 2},           {Character::Zibex, {88}, {}, 0},
                          {Character::Brakklod, {}, {130}, 1},     {Character::Brakklod, {}, {130, 145}, 2},
                          {Character::Brakklod, {74}, {145}, 0},   {Character::Q702, {}, {}, 2},
                          {Character::Torvy, {}, {}, 3}};
    for (const Case& c : cases) {
        std::memset(EventFlags, 0, sizeof(EventFlags));
        std::memset(EventSeenFlags, 0, sizeof(EventSeenFlags));
        for (int f : c.flags) SetEventFlag(f);
        for (int e : c.seen) EventSeenFlags[e] = 1;
        // A value of 3 is left in place so that the results 0, 1 and 2 can only have been written
        // by the gem when it spawned.
        SetEventFlagByte(kMasterGemStoryFlag, 3);  // what an earlier visit left
        Play(c.character);
        AddPlayer({0, 0, 100});
        Place({{20, 0, 0, {0, 0, 0}, {}}});
        Frames(2);
        Task* gem = Spawned(0);
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), c.story) << c.character;
        // Story values 1, 2, 3 pick looks 1, 2, 0.
        const uint8_t look = c.story == 1 ? 1 : c.story == 2 ? 2 : 0;
        EXPECT_EQ(MasterGemLook(gem->work), look) << c.character;
        // A story value of 0 keeps whatever look the gem has.
        SetEventFlagByte(kMasterGemStoryFlag, 0);
        // The gem looks at the story value in its passes, not only at spawning. 0 stands for no
        // change, so the look from before has to be still there after this frame.
        Frames(1);
        EXPECT_EQ(MasterGemLook(gem->work), look) << c.character;
        DestroyAllTasks();
        ClearPlayerSlotTables();
        player0 = nullptr;
    }
    // This table is not among those that OrlumbraTest::SetUp clears, so it is emptied here for the
    // tests that follow.
    std::memset(EventSeenFlags, 0, sizeof(EventSeenFlags));
}

// ---- the ways that treasure and digging open ----

constexpr uint16_t kDigPlace1Kind = 8, kDigPlace2Kind = 9, kCageKind = 11, kRockBlockKind = 24, kStatueKind = 25;
constexpr uint16_t kBedKind = 47, kEggStandKind = 49, kAmbientSoundKind = 52;

// A sound counts as queued when any slot holds its number. A slot is not emptied by the tests'
// passes as such, so ForgetSounds has to come before the moment to be measured.
bool SoundQueued(int32_t sound) {
    for (const SoundEffectSlot& s : SoundEffectSlots) {
        if (s.sound == sound) return true;
    }
    return false;
}
void ForgetSounds() {
    for (SoundEffectSlot& s : SoundEffectSlots) s = {};
}

class OrlumbraPlacesTest : public OrlumbraKeyTest {
protected:
    // On top of the keys' globals it clears the collision lists, the egg's three globals and the
    // cage slots. EggArrived above all decides where a new egg is made.
    void SetUp() override {
        OrlumbraKeyTest::SetUp();
        ResetCollisionLists();
        FieldEgg = nullptr;
        StandHoldsEgg = EggArrived = 0;
        for (Task*& cage : OrlumbraCageSlots) cage = nullptr;
    }
    // A logic pass with the collision check after it, as the game runs them.
    void Pass(int n = 1) {
        // Unlike Frames this leaves the player's request byte alone and runs the collision check.
        // The check comes after the tasks, so what it finds reaches the objects on the next pass.
        for (int i = 0; i < n; ++i) {
            RunAllTasks();
            RunCollisionChecks();
            world_.Update();
        }
    }
    // Gives player 0 a routine that registers his body, without which no object can be touched by
    // him. To be called after AddPlayer, as it needs the task.
    void Touching() { player0->exec = RegisteringPlayer; }
    // Takes a round down inside one test. The tasks end first, while the tables they clear
    // themselves from are still valid; player0 is cleared last. OrlumbraCageSlots is not touched
    // here, so the tests with cages empty it themselves.
    void Reset() {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ClearOrlumbraKeySlots();
        ResetCollisionLists();
        std::memset(EventFlags, 0, sizeof(EventFlags));
        FieldEgg = nullptr;
        StandHoldsEgg = EggArrived = 0;
        player0 = nullptr;
    }
};

TEST_F(OrlumbraPlacesTest, StatueSpawnsOpenOnlyForZibexButTheFlagOpensItForEveryone) {
    struct Case {
        int character;
        bool flag;
        int8_t spawnsIn;
    };
    const Case cases[] = {{Character::Zibex, true, kStatueOpen},
                          {Character::Torvy, true, kStatueOpening},
                          {Character::Brakklod, true, kStatueOpening},
                          {Character::Zibex, false, kStatueClosed}};
    for (const Case& c : cases) {
        if (c.flag) SetEventFlag(kStatueFlag);
        Play(c.character);
        AddPlayer({0, 0, 60});
        Place({{kStatueKind, 0, 0, {0, 0, 0}, {}}});
        Task* statue = nullptr;
        // Stops on the pass the statue appears in, because its first frame is the one that tells
        // open from opening. Further passes would blur that difference.
        for (int i = 0; i < 5 && statue == nullptr; ++i) {
            Pass(1);
            statue = Spawned(0);
        }
        ASSERT_NE(statue, nullptr);
        auto* node = static_cast<ObjectNode*>(statue->work->objectPtr);
        ASSERT_NE(node, nullptr);
        if (c.spawnsIn == kStatueOpen) {
            // Open from its first frame: swung aside, its ground the open statue.
            EXPECT_FLOAT_EQ(StatueFrame(statue->work), kStatueOpenFrame);
            EXPECT_EQ(node->model, Orlumbra.objects[5]->model) << "its ground is the swung-aside statue";
            Pass(2);
            EXPECT_EQ(statue->work->mode, kStatueOpen);
        }
        if (c.spawnsIn == kStatueOpening) {
            // 0.2 a frame from 0: at 53.99 after 270 frames, and its ground moves aside.
            EXPECT_EQ(node->model, Orlumbra.objects[4]->model);
            int opening = 0;
            for (; opening < 400 && statue->work->mode != kStatueOpen; ++opening) {
                // Until the end of the opening the ground is still that of the closed statue; only
                // in the last frame is it exchanged. Swapping it earlier would let the player walk
                // into a statue that is still moving.
                Pass(1);
                if (statue->work->mode == kStatueOpening) EXPECT_EQ(node->model, Orlumbra.objects[4]->model);
            }
            EXPECT_NEAR(opening, 271, 1) << "a frame to see the flag, then 270 of opening";
            EXPECT_FLOAT_EQ(StatueFrame(statue->work), kStatueOpenFrame);
            EXPECT_EQ(node->model, Orlumbra.objects[5]->model);
        }
        if (!c.flag) {
            // More than the 271 frames an opening takes, so a statue that had started without its
            // flag would be open by now.
            Pass(300);
            EXPECT_EQ(statue->work->mode, kStatueClosed);
        }
        EXPECT_NE(statue->work->flags & kTaskDynamicCollision, 0) << "solid with a player within 100";
        Reset();
    }
}

TEST_F(OrlumbraPlacesTest, RockBlockBurstsOnceBrakklodsKeysAreSeatedAndStandsAgainIfTheyAreNot) {
    Play(Character::Brakklod);
    AddPlayer({0, 0, 80});
    Place({{kRockBlockKind, 0, 0x2000, {10, 0, 20}, {}}});
    Pass(2);
    Task* block = Spawned(0);
    ASSERT_NE(block, nullptr);
    RockPieceBlock* pieces = RockPiecesOf(block->work);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(RockBlockStateOf(block->work), kRockStanding);
    EXPECT_EQ(pieces->count, kRockPieceCount);
    // The pieces stand where the two piece trees put them, in the block's frame.
    std::vector<Vec3> home;
    {
        // The expected places are worked out apart from the block: moving and then turning the
        // matrix means a node's position is turned an eighth about the block's origin and then
        // carried to (10, 0, 20).
        Matrix m;
        kvLoadIdentity(&m);
        kvTranslate(&m, 10, 0, 20);
        kvRotateY(&m, 0x2000);
        for (int tree : {48, 49}) {
            for (const ObjectNode* n = Orlumbra.objects[tree]->child; n != nullptr; n = n->sibling) {
                Vec3 p;
                kvTransformPoint(&m, &n->position, &p);
                home.push_back(p);
            }
        }
    }
    ASSERT_EQ(home.size(), static_cast<size_t>(kRockPieceCount));
    // The pieces are compared by index, so the block has to fill them in the same order: the
    // children of tree 48 and then those of tree 49.
    for (int k = 0; k < kRockPieceCount; ++k) EXPECT_NEAR(pieces->pieces[k].position.x, home[k].x, 1e-3f) << k;
    // One key seated is not enough; both are.
    SetKeyItemFlag(2, 1);
    Pass(5);
    EXPECT_EQ(RockBlockStateOf(block->work), kRockStanding);
    SetKeyItemFlag(3, 1);
    Pass(1);
    EXPECT_EQ(RockBlockStateOf(block->work), kRockGlowing);
    Pass(50);
    ASSERT_EQ(RockBlockStateOf(block->work), kRockBursting);
    // Every piece waits 5 to 160 frames, and they do not all start together.
    int lo = 1000, hi = -1;
    for (const RockPiece& p : pieces->pieces) {
        lo = std::min(lo, p.delay);
        hi = std::max(hi, p.delay);
    }
    // The shortest wait is 5, but the burst may already have counted one frame off it in this
    // pass, so 4 is accepted.
    EXPECT_GE(lo, 4);
    EXPECT_LE(hi, 160);
    EXPECT_LT(lo, hi);
    // A piece still waiting has not moved; one whose wait is over falls.
    Pass(lo + 2);
    int waiting = 0, moved = 0;
    for (int k = 0; k < kRockPieceCount; ++k) {
        const RockPiece& p = pieces->pieces[k];
        if (p.delay > 0) {
            ++waiting;
            // Pieces whose wait is not over must keep their height, while at least one of the
            // others has to be lower than it began.
            EXPECT_FLOAT_EQ(p.position.y, home[k].y) << k;
        } else if (p.position.y < home[k].y) {
            ++moved;
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(GetEventFlag(kRockBlockOpenedFlag), 0);
    // The longest wait of 160 is over well within this, and 200 frames more are left for the last
    // piece to fall. Only then is the opened flag set; it was still clear while pieces were
    // moving.
    Pass(360);
    EXPECT_EQ(RockBlockStateOf(block->work), kRockGone);
    EXPECT_NE(GetEventFlag(kRockBlockOpenedFlag), 0);
    // Its test false again: the heap stands whole where it stood.
    ClearEventFlag(278);
    // 278 is one of the two key flags, so the test for both fails again. One pass puts the whole
    // heap back: places, angles and state.
    Pass(1);
    EXPECT_EQ(RockBlockStateOf(block->work), kRockStanding);
    for (int k = 0; k < kRockPieceCount; ++k) {
        EXPECT_NEAR(pieces->pieces[k].position.y, home[k].y, 1e-3f) << k;
        EXPECT_EQ(pieces->pieces[k].angle[1], 0x2000) << k;
    }
}

TEST_F(OrlumbraPlacesTest, RockBlockSpawnsGoneOnceOpen) {
    Play(Character::Brakklod);
    SetKeyItemFlag(2, 1);
    SetKeyItemFlag(3, 1);
    AddPlayer({0, 0, 80});
    Place({{kRockBlockKind, 0, 0, {0, 0, 0}, {}}});
    Pass(2);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(RockBlockStateOf(Spawned(0)->work), kRockGone);
    // The flag is written here too, although no burst was played, so whatever depends on it also
    // holds when the keys were seated on an earlier visit.
    EXPECT_NE(GetEventFlag(kRockBlockOpenedFlag), 0);
}

TEST_F(OrlumbraPlacesTest, DigPlacesGiveUpTheirThingOnlyToBrakklodDigging) {
    struct Case {
        int character;
        int8_t mode;  // the player's action mode: Brakklod's 21 is his digging out
        uint16_t place;
        bool dug;
    };
    // The character, the action mode and the touch all have to fit. Brakklod's modes 19 and 20
    // bring up nothing, and neither does mode 21 when Zibex has it.
    const Case cases[] = {{Character::Brakklod, 21, kDigPlace1Kind, true}, {Character::Brakklod, 21, kDigPlace2Kind, true},
                          {Character::Brakklod, 19, kDigPlace1Kind, false}, {Character::Brakklod, 20, kDigPlace1Kind, false},
                          {Character::Brakklod, 0, kDigPlace2Kind, false}, {Character::Zibex, 21, kDigPlace1Kind, false}};
    for (const Case& c : cases) {
        Play(c.character);
        AddPlayer({0, 4, 0});
        Touching();
        // Set on the work directly. The player's own routine here only registers his body, so the
        // mode stays for all the passes of the round.
        player0->work->mode = c.mode;
        Place({{c.place, 0, 0, {0, 0, 0}, {}}});
        // Spawned on the second pass, touched on it, dug on the third; what
        // it digs up takes its slot when it first runs.
        Pass(4);
        // The first place gives up the key of kind 3 and the second the kill switch. Both are
        // found through their globals, because they are made by the place and have no set record.
        Task* dug = c.place == kDigPlace1Kind ? OrlumbraKeySlots[3].key : OrlumbraKillSwitch;
        EXPECT_EQ(dug != nullptr, c.dug) << c.character << " mode " << int(c.mode) << " place " << c.place;
        if (c.dug) {
            ASSERT_NE(dug, nullptr);
            EXPECT_GT(dug->work->position.y, 5.0f) << "raised out of the ground";
            EXPECT_TRUE(SoundQueued(12));
            // While its thing lies about, a dig brings out no second one.
            Task* first = dug;
            // The player still touches the place and is still in the digging mode, so only the
            // thing that lies about keeps a second one from coming up.
            Pass(3);
            EXPECT_EQ(c.place == kDigPlace1Kind ? OrlumbraKeySlots[3].key : OrlumbraKillSwitch, first);
        }
        ForgetSounds();
        Reset();
    }
}

// Whether the task's record is in its kind's list of this pass.
bool Registered(const Task* t) {
    // The lists are kept by collision kind, so only the one for this task's kind is searched. The
    // task must have a collision record.
    const uint16_t kind = t->work->collision->kind;
    for (uint16_t i = 0; i < CollisionKindCounts[kind]; ++i) {
        if (CollisionKindLists[kind][i] == t->work) return true;
    }
    return false;
}

// ---- the egg stand ----

TEST_F(OrlumbraPlacesTest, StruckOnItsSliderTheStandDropsTheEggWhichDriftsToItsSpot) {
    AddPlayer({-150, 46, -100});
    Touching();
    Place({{kEggStandKind, 0, 0, {0, 0, 0}, {}}});
    Pass(2);
    Task* stand = Spawned(0);
    ASSERT_NE(stand, nullptr);
    ASSERT_NE(FieldEgg, nullptr) << "the stand makes its egg at once";
    EXPECT_NEAR(FieldEgg->work->position.x, -150.803f, 1e-3f);
    EXPECT_NEAR(FieldEgg->work->position.z, -177.572f, 1e-3f);
    EXPECT_EQ(StandHoldsEgg, 1);
    // Touching the lifting part (entry 1) starts nothing.
    MoveTo({-150, 25, -150});
    // Ten passes of touching the lifting part, five times what the slider needs below to start the
    // stand.
    Pass(10);
    EXPECT_EQ(EggStandStateOf(stand->work), kStandWaiting);
    // The slider (entry 0) does.
    MoveTo({-150, 50, -195});
    Pass(2);
    EXPECT_EQ(EggStandStateOf(stand->work), kStandSliding);
    // The player leaves and stops registering his body. The stand goes on by itself: one touch
    // starts the slide, and nothing has to keep it going.
    MoveTo({500, 0, 500});
    player0->exec = NullFunction;
    // The egg is the stand's to move: a hold by the player does nothing.
    FieldEgg->work->flags |= kObjectHeld;
    Pass(1);
    // While the stand moves the egg, the held bit alone does not make it a carried one. It is
    // cleared again so that it cannot take effect once the egg is free.
    EXPECT_EQ(FieldEgg->work->mode, kEggLying);
    FieldEgg->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    for (int i = 0; i < 3000 && EggStandStateOf(stand->work) != kStandDone; ++i) Pass(1);
    ASSERT_EQ(EggStandStateOf(stand->work), kStandDone);
    EXPECT_EQ(EggArrived, 1);
    EXPECT_EQ(StandHoldsEgg, 0);
    EXPECT_FLOAT_EQ(EggStandSlide(stand->work), 27.0f);
    EXPECT_FLOAT_EQ(EggStandLift(stand->work), 50.0f);
    // Arrived means at or past the spot on both axes, at the water's height.
    EXPECT_NEAR(FieldEgg->work->position.x, kEggRestingSpot.x, 1.0f);
    EXPECT_NEAR(FieldEgg->work->position.z, kEggRestingSpot.z, 1.0f);
    // The height bobs on the water, hence the tolerance of 0.31 about the level, while the place
    // on the ground has only to be within 1 of the spot.
    EXPECT_NEAR(FieldEgg->work->position.y, kEggWaterLevel, 0.31f);
}

TEST_F(OrlumbraPlacesTest, EggLeftAloneGoesAfter1801FramesAndComesBackAtItsSpot) {
    // Set before the stand is placed, because the stand decides by it where to make the egg. At 0
    // it would start on the stand, at about (-150.8, -177.6).
    EggArrived = 1;
    AddPlayer({0, 0, 0});
    Place({{kEggStandKind, 0, 0, {0, 0, 0}, {}}});
    Pass(2);
    Task* egg = FieldEgg;
    ASSERT_NE(egg, nullptr);
    EXPECT_FLOAT_EQ(egg->work->position.x, 75.3f) << "after the first delivery it is made at the spot";
    // Carried, then put down: its count starts again from the drop.
    egg->work->flags |= kObjectHeld;
    Pass(1);
    EXPECT_EQ(egg->work->mode, kEggCarried);
    EXPECT_EQ(GetPlayerCarryKind(0), kCarryKindEgg);
    egg->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    Pass(1);
    EXPECT_EQ(egg->work->mode, kEggLying);
    EXPECT_EQ(GetPlayerCarryKind(0), 0);
    // The pass of the drop left the count at 0, so these bring it to 1800 and the egg is still
    // there. The next pass goes over the limit.
    Pass(1800);
    EXPECT_EQ(FieldEgg, egg) << "1800 idle frames: still there";
    EXPECT_NE(egg->exec, DestroyTask);
    Pass(1);
    // The egg does not vanish inside its own pass. Its routine is replaced, and it ends when the
    // task is next run; after that the stand finds no egg and makes one.
    EXPECT_EQ(egg->exec, DestroyTask) << "the 1801st removes it";
    Pass(3);
    ASSERT_NE(FieldEgg, nullptr) << "and the stand makes a new one";
    EXPECT_FLOAT_EQ(FieldEgg->work->position.x, 75.3f);
}

TEST_F(OrlumbraPlacesTest, WithFlag80NoEggIsMadeAndTheStandStillStands) {
    SetEventFlag(kNoEggFlag);
    AddPlayer({-150, 46, -177});
    Touching();
    Place({{kEggStandKind, 0, 0, {0, 0, 0}, {}}});
    Pass(20);
    Task* stand = Spawned(0);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(FieldEgg, nullptr);
    // The hit bit shows that the player's body met the stand, so its collision works without an
    // egg.
    EXPECT_NE(stand->work->flags & kWorkHit, 0) << "the stand is still solid";
}

TEST_F(OrlumbraPlacesTest, CarriedEggFollowsTheActButNotTheLevel) {
    AddPlayer({0, 0, 0});
    Task* egg = CreateTask(kTaskWork | kTaskMotionWork, 3, CreateCarriedEgg);
    // The creating routine is called at once and not left to the first pass, so FieldEgg is set
    // before the held bit is written.
    CreateCarriedEgg(egg);
    ASSERT_EQ(FieldEgg, egg);
    egg->work->flags |= kObjectHeld;
    Pass(1);
    ASSERT_EQ(egg->work->mode, kEggCarried);
    // The act changes under a held egg, which has to live through the pass. After it is put down,
    // the same change of act ends it.
    CurrentAct = 1;
    Pass(1);
    EXPECT_EQ(FieldEgg, egg) << "a carried egg goes into the next act";
    egg->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    Pass(1);
    CurrentAct = 2;
    Pass(2);
    EXPECT_EQ(FieldEgg, nullptr) << "a lying egg stays behind";
}

// ---- the monkey cage ----

TEST_F(OrlumbraPlacesTest, WalkingMonkeyStaysOnItsCircleAndTurnsAlongIt) {
    // The target is atan2(x, z) when it walks anticlockwise (c >= 0) and
    // atan2(-x, -z) otherwise, of the place it was pulled back to.
    struct Case {
        Vec3 at;
        int32_t yaw;
    };
    for (const Case& c : {Case{{4.99f, 0, 0}, -24576}, Case{{4.99f, 0, 0}, -8192}, Case{{0, 0, -4.99f}, 8192},
                          Case{{-3.5f, 0, 3.5f}, 20000}}) {
        MonkeyBlock m{};
        m.position = c.at;
        m.yaw = c.yaw;
        m.speed = 0.2f;
        // The step the walk is expected to make: yaw 0 looks down -z, so the direction is (-sin,
        // -cos). It is worked out before the call, because WalkMonkey changes the yaw.
        const Vec3 move = {-0.2f * kvSin(c.yaw), 0.0f, -0.2f * kvCos(c.yaw)};
        WalkMonkey(&m);
        const float r = std::sqrt(m.position.x * m.position.x + m.position.z * m.position.z);
        EXPECT_NEAR(r, kMonkeyCircle, 1e-4f);
        // The sign tells which way round the circle the step goes. From (4.99, 0, 0) with yaw
        // -8192 the step is (0.141, -0.141), it ends outside and is pulled back to about (4.998,
        // -0.138), and the cross product is about -0.69, so the second form of the target is used.
        const float cross = move.z * m.position.x - move.x * m.position.z;
        const double target = cross >= 0 ? std::atan2(m.position.x, m.position.z) : std::atan2(-m.position.x, -m.position.z);
        const auto t = static_cast<int32_t>(target * 65536.0 / 6.283185307179586);
        // Cut to 16 bits, the difference is the shorter way round. In that case the target is
        // about -16100 and the yaw -8192, which makes about -7900.
        const auto d = static_cast<int16_t>(t - c.yaw);
        // A turn is held to 1024 units, or 5.625 degrees, for each step, so the yaw goes from
        // -8192 to -9216. Only when the target is nearer than that is it taken as it is. One unit
        // of rounding is allowed.
        const int32_t expected = d > 1024 ? c.yaw + 1024 : d < -1024 ? c.yaw - 1024 : t;
        EXPECT_LE(std::abs(static_cast<int16_t>(m.yaw - expected)), 1) << c.at.x << "," << c.at.z;
    }
    // Many steps in every direction: never outside the circle.
    MonkeyBlock m{};
    for (int i = 0; i < 2000; ++i) {
        m.speed = 0.24f;
        m.yaw += 3000;
        WalkMonkey(&m);
        ASSERT_LE(m.position.x * m.position.x + m.position.z * m.position.z, 25.0f + 1e-3f);
    }
}

// Player 0 striking: his body's entry carries an attack the cage's entry
// takes damage from.
constexpr CollisionEntry kStrikingBody = {0, kShapeSphere, 0x77, 0x43, 0, {0, 5, 0}, 8.0f, 0, 0, 0, {0, 0, 0}};

TEST_F(OrlumbraPlacesTest, ZibexStrikeBurstsTheSecondCageOthersSetNoFlag) {
    struct Case {
        int character;
        float identifier;
        int32_t flag;  // set by the strike; -1 none
    };
    const Case cases[] = {{Character::Zibex, 1, 153},    {Character::Zibex, 0, -1}, {Character::Brakklod, 1, -1},
                          {Character::Brakklod, 0, -1}, {Character::Torvy, 1, -1}, {Character::Q702, 1, 403},
                          {Character::Q702, 0, -1}};
    for (const Case& c : cases) {
        Play(c.character);
        AddPlayer({0, 8, 0});
        // AddPlayer has given him the plain body. It is freed before the striking one is made,
        // because the work holds one collision record.
        FreeCollision(player0->work);
        InitCollision(player0, &kStrikingBody, 1, 0);
        Touching();
        Place({{kCageKind, 0, 0, {0, 0, 0}, {c.identifier, 0, 0}}});
        Pass(3);
        Task* cage = Spawned(0);
        ASSERT_NE(cage, nullptr);
        // The first parameter picks the slot as well as the flag, so the cage of identifier 1 lies
        // in the second slot.
        EXPECT_EQ(OrlumbraCageSlots[static_cast<int>(c.identifier)], cage);
        EXPECT_EQ(CageStateOf(cage->work) != kCageCaged, c.flag >= 0) << c.character << " cage " << c.identifier;
        // All four cage flags are looked at each time: the expected one has to be set and the
        // others clear. With -1 none matches, so all have to be clear.
        for (int f : {153, 299, 272, 403}) EXPECT_EQ(GetEventFlag(f) != 0, f == c.flag) << c.character << " flag " << f;
        Reset();
        for (Task*& slot : OrlumbraCageSlots) slot = nullptr;
    }
}

TEST_F(OrlumbraPlacesTest, BurstCagePiecesFlyFadeOverFiftyFiveFramesAndItIsGoneAfter240) {
    Play(Character::Brakklod);
    AddPlayer({0, 0, 100});
    Place({{kCageKind, 0, 0, {0, 0, 0}, {1, 0, 0}}});
    Pass(2);
    Task* cage = Spawned(0);
    ASSERT_NE(cage, nullptr);
    ASSERT_EQ(CageStateOf(cage->work), kCageCaged);
    // For Brakklod the second cage writes 272, and a strike of his sets nothing. The cage watches
    // the flag itself, so it bursts on the next pass whoever set it.
    SetCageFlag(1, 1);  // the kill switch, pressed beside it
    EXPECT_NE(GetEventFlag(272), 0);
    ForgetSounds();
    Pass(1);
    ASSERT_EQ(CageStateOf(cage->work), kCageBreaking);
    EXPECT_TRUE(SoundQueued(kCageBurstSound));
    MonkeyBlock* m = MonkeyOf(cage->work);
    ASSERT_NE(m, nullptr);
    const Vec3 start = m->pieces[0].position;
    Pass(54);
    // At one fifty-fifth a frame, 54 frames reach -0.982, which is still above -0.99. The next
    // frame brings it to -1.
    EXPECT_GT(m->fade, -0.99f);
    Pass(1);
    EXPECT_NEAR(m->fade, -1.0f, 1e-5f) << "faded out after 55 frames";
    EXPECT_GT(m->pieces[0].position.y, start.y) << "the pieces fly up and out";
    // 54 + 1 + 183 = 238 passes since the burst began, and the cage is still breaking. Two more
    // make 240 and it is gone. The fade is long over by then; the rest is waiting.
    Pass(183);
    EXPECT_EQ(CageStateOf(cage->work), kCageBreaking);
    Pass(2);
    EXPECT_EQ(CageStateOf(cage->work), kCageGone);
    // A cage whose flag is set spawns gone.
    Reset();
    for (Task*& slot : OrlumbraCageSlots) slot = nullptr;
    Play(Character::Brakklod);
    SetEventFlag(299);
    AddPlayer({0, 0, 100});
    Place({{kCageKind, 0, 0, {0, 0, 0}, {0, 0, 0}}});
    Pass(2);
    ASSERT_NE(Spawned(0), nullptr);
    EXPECT_EQ(CageStateOf(Spawned(0)->work), kCageGone);
}

// ---- ambient sounds and the big bed ----

TEST_F(OrlumbraPlacesTest, AmbientSoundsByKindNightAndAct) {
    struct Case {
        int16_t kind;
        int time, act;
        int32_t sound;  // -1: nothing plays
    };
    // Kind 1 changes from 1102 to 1104 at time 2. Kinds 6 and 7 play in act 0 but not in act 1,
    // and kind 12 is silent in act 1 and plays 588 in act 2. A negative kind plays nothing.
    const Case cases[] = {{0, 0, 0, -1},     {1, 0, 0, 1102}, {1, 2, 0, 1104}, {2, 2, 0, 1106}, {5, 0, 0, 1112},
                          {6, 0, 0, 587},    {7, 0, 0, 588},  {6, 0, 1, -1},   {7, 0, 1, -1},   {-3, 0, 0, -1},
                          {12, 0, 1, -1},    {12, 0, 2, 588}};
    CurrentStoryState = &StoryStates[0];
    // Sounds bound to their object find it where the game finds it.
    SoundGameLink link{};
    link.workPosition = [](const TaskWork* w) { return &w->position.x; };
    SetSoundGameLink(link);
    for (const Case& c : cases) {
        ForgetSounds();
        SetFieldTimeOfDay(static_cast<uint8_t>(c.time));
        CurrentAct = c.act;
        AddPlayer({0, 0, 0});
        Place({{kAmbientSoundKind, c.kind, 0, {0, 0, 0}, {0, 100, 0}}});
        Pass(3);
        // Every sound of the table is asked for and not just the expected one, so a second sound
        // playing beside the right one would show.
        for (int32_t s : {1100, 1102, 1104, 1106, 1112, 587, 588}) {
            EXPECT_EQ(SoundQueued(s), s == c.sound) << "kind " << c.kind << " time " << c.time << " act " << c.act << " sound " << s;
        }
        Reset();
    }
    // The time is put back while CurrentStoryState still points to a state, and the link is
    // replaced by an empty one because its function belongs to this test.
    SetFieldTimeOfDay(0);
    SetSoundGameLink(SoundGameLink{});
    CurrentStoryState = nullptr;
    CurrentAct = 0;
}

TEST_F(OrlumbraPlacesTest, BigBedPutDownNearHomeSettlesOnItsHomeHeight) {
    AddPlayer({0, 0, 100});
    Place({{kBedKind, 0, 0, {0, 0, 0}, {}}});
    Pass(2);
    Task* bed = Spawned(0);
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->work->mode, 2);
    bed->work->flags |= kObjectHeld;
    Pass(1);
    EXPECT_EQ(bed->work->mode, 1);
    // Put down at 15 from home along the ground, since 12 and 9 are the sides of a right angle,
    // and 0.7 below the home height. The bed then goes back to its resting mode 2 and is raised to
    // height 0.
    bed->work->position = {12, -0.7f, 9};
    bed->work->flags &= static_cast<uint16_t>(~kObjectHeld);
    Pass(1);
    Pass(1);
    EXPECT_EQ(bed->work->mode, 2);
    EXPECT_FLOAT_EQ(bed->work->position.y, 0.0f) << "snapped to the home height";
    EXPECT_NE(bed->work->flags & kObjectOnGround, 0);
}

// ---- what the level task puts up ----

TEST_F(OrlumbraPlacesTest, SlidingDoorsFollowTheirModeAndCarryTheirSpeedIntoAReversal) {
    float w = 0, v = 0;
    // The width and the speed are passed in and changed in place. Mode 2 sets the doors fully open
    // at 40 and mode 0 fully shut, both at once; 3 opens and 1 closes by steps.
    StepSlidingDoors(w, v, 2);
    EXPECT_EQ(w, 40.0f);
    StepSlidingDoors(w, v, 0);
    EXPECT_EQ(w, 0.0f);
    // Opening: speeds up by 0.03 to 0.5 below 24, then slows by 0.06 to 0.05.
    StepSlidingDoors(w, v, 3);
    EXPECT_NEAR(v, 0.03f, 1e-6f);
    int frames = 1;
    // Starts from 1 because one opening step has been made. The speed is held to at least 0.05
    // near the end: if it were to fall to 0, the doors would stop short of 40 and the loop would
    // run to its bound.
    for (; w < 40.0f && frames < 1000; ++frames) StepSlidingDoors(w, v, 3);
    EXPECT_EQ(w, 40.0f);
    EXPECT_GE(v, 0.05f - 1e-6f);
    // Closing from halfway while still opening: the speed turns by steps,
    // it does not jump.
    w = 20.0f;
    v = 0.5f;
    StepSlidingDoors(w, v, 1);
    EXPECT_NEAR(v, 0.47f, 1e-6f) << "above 16 the speed falls by 0.03";
    for (int i = 0; i < 1000 && w > 0.0f; ++i) {
        const float before = v;
        StepSlidingDoors(w, v, 1);
        // The speed goes from 0.47 through 0 to at most -0.5, so the doors open a little further
        // before they turn. No single step may change it by more than 0.06.
        EXPECT_LE(std::fabs(v - before), 0.06f + 1e-6f);
        EXPECT_GE(v, -0.5f - 1e-6f);
    }
    EXPECT_EQ(w, 0.0f);
    // Any other value leaves the speed as it is.
    w = 10.0f;
    v = 0.2f;
    StepSlidingDoors(w, v, 7);
    EXPECT_FLOAT_EQ(v, 0.2f);
    // The width still moves by the speed, 10 + 0.2, although the mode sets no new speed.
    EXPECT_FLOAT_EQ(w, 10.2f);
}

TEST_F(OrlumbraPlacesTest, ActZeroPutsUpItsObjectsAndTheGateSetFollowsFlags33And34) {
    AddPlayer({1487, 172, 760});
    Task* slots[8] = {};
    ASSERT_EQ(CreateOrlumbraFixedObjects(0, slots, 8), 6);
    // The wave band is laid out together with the objects and not on the first draw: 60 strips of
    // 30 quads, 1800 in all.
    EXPECT_EQ(SegmentChainSlots[0].strips, 60) << "the wave band is laid";
    EXPECT_EQ(SegmentChainSlots[0].quadsPerStrip, 30);
    Task* gates = slots[0];
    SetEventFlag(kGateSetFlag);
    SetEventFlag(kSideGateFlag);
    Pass(3);
    // Both gates gain 0.3 a pass, so three passes give 0.9.
    EXPECT_NEAR(GateSetFrame(gates->work), 0.9f, 1e-4f);
    EXPECT_NEAR(SideGateFrame(gates->work), 0.9f, 1e-4f);
    EXPECT_EQ(gates->work->collision->entries[0].flags & kEntryDisabled, 0u) << "the bridge row is on";
    ClearEventFlag(kGateSetFlag);
    Pass(1);
    EXPECT_EQ(GateSetFrame(gates->work), 0.0f) << "shut at once";
    // Only the first flag was cleared. The side gate has gone one step further to 1.2 in the same
    // pass, so the two run independently. The bridge row follows the first and is disabled again.
    EXPECT_NEAR(SideGateFrame(gates->work), 1.2f, 1e-4f);
    EXPECT_NE(gates->work->collision->entries[0].flags & kEntryDisabled, 0u);
    for (int k = 1; k < 6; ++k) EXPECT_NE(slots[k], nullptr);
    EXPECT_EQ(CreateOrlumbraFixedObjects(3, slots, 8), 0);
}

// The callbacks queued for the frame's sorted draws.
int QueuedCallbacks() {
    int n = 0;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        // Counts the entries of all buckets whose kind is a callback. The mask leaves out the
        // other bits stored in the same field, and each comparison adds 1 or 0.
        for (const LateDrawEntry* e = LateBucketFirst(b); e != nullptr; e = e->next) n += (e->kind & kLateKindMask) == kLateCallback;
    }
    return n;
}

TEST_F(OrlumbraPlacesTest, WaveBandIsQueuedOnlyInOrlumbrasFirstAct) {
    Task* slots[8] = {};
    // The objects are made first because that lays the band. Without it an empty queue would prove
    // nothing about the level and act.
    ASSERT_EQ(CreateOrlumbraFixedObjects(0, slots, 8), 6);
    struct Case {
        int level, act;
        int queued;
    };
    InitLateDraw();
    for (const Case& c : {Case{Level::Orlumbra, 0, 1}, Case{Level::Orlumbra, 1, 0}, Case{Level::Orlumbra, 2, 0},
                          Case{Level::SkarnholdOut, 0, 0}}) {
        // Emptied for each case, so the count is that of this one call. The level and act are read
        // when the band is queued, which is why changing them afterwards is enough.
        ResetLateDraw();
        CurrentLevel = c.level;
        CurrentAct = c.act;
        QueueOrlumbraWaveBand();
        EXPECT_EQ(QueuedCallbacks(), c.queued) << c.level << "-" << c.act;
    }
    ResetLateDraw();
    CurrentLevel = Level::Orlumbra;
    CurrentAct = 0;
}

TEST_F(OrlumbraPlacesTest, FlagStatueOpensForItsCharacterAndRebuildsItsGround) {
    struct Case {
        int character;
        int32_t flag;
    };
    for (const Case& c : {Case{Character::Zibex, 150}, Case{Character::Gub, 460}, Case{Character::Ryn, -1}}) {
        Play(c.character);
        AddPlayer({-357, 277, 900});
        Task* statue = CreateTask(kTaskWork | kTaskExtWork, 3, FlagStatueMain);
        // The first call builds the statue at once, so its closed ground can be checked before any
        // flag is set and any pass has run.
        FlagStatueMain(statue);
        const void* closed = statue->work->objectPtr;
        ASSERT_NE(closed, nullptr);
        EXPECT_EQ(static_cast<ObjectNode*>(statue->work->objectPtr)->model, Orlumbra.objects[64]->model);
        // The flags of all five characters are set for each of the three, so Ryn's statue staying
        // closed shows that he goes by none of them.
        for (int f : {150, 213, 273, 402, 460}) SetEventFlag(f);
        ForgetSounds();
        Pass(1);
        if (c.flag < 0) {
            EXPECT_EQ(FlagStatueStateOf(statue->work), kFlagStatueClosed) << "no flag: always closed";
        } else {
            EXPECT_EQ(FlagStatueStateOf(statue->work), kFlagStatueOpening);
            EXPECT_TRUE(SoundQueued(kFlagStatueSound));
            Pass(200);
            EXPECT_EQ(FlagStatueStateOf(statue->work), kFlagStatueOpen);
            auto* ground = static_cast<ObjectNode*>(statue->work->objectPtr);
            ASSERT_NE(ground, nullptr);
            EXPECT_EQ(ground->model, Orlumbra.objects[63]->model) << "the fallen statue's ground";
            EXPECT_FLOAT_EQ(ground->position.x, -310.84f);
            // Taking the character's own flag away is enough while the other four stay set. The
            // statue does not move back by steps: one pass later it is closed and its first ground
            // is built again.
            ClearEventFlag(c.flag);
            Pass(1);
            EXPECT_EQ(FlagStatueStateOf(statue->work), kFlagStatueClosed);
            EXPECT_EQ(static_cast<ObjectNode*>(statue->work->objectPtr)->model, Orlumbra.objects[64]->model);
        }
        ForgetSounds();
        Reset();
    }
}

TEST_F(OrlumbraPlacesTest, SwingingGateOpensTowardANearPlayerAndSettlesBack) {
    AddPlayer({kSwingingGatePlace.x, kSwingingGatePlace.y - 5, kSwingingGatePlace.z + 10});
    Task* gate = CreateTask(kTaskWork, 3, SwingingGateMain);
    SwingingGateMain(gate);
    Pass(1);
    EXPECT_FLOAT_EQ(SwingingGateSpeed(gate->work), 40.0f);
    Pass(60);
    // 10649.6 units are 58.5 degrees. The gate has to have swung past that within 61 passes, from
    // a first speed of 40.
    EXPECT_GT(SwingingGateOpening(gate->work), 10649.6f);
    // The yaw is the gate's base angle plus the opening with its fraction cut off; the opening
    // keeps the fraction itself.
    EXPECT_EQ(gate->work->rotation.y, kSwingingGateBase + static_cast<int32_t>(SwingingGateOpening(gate->work)));
    MoveTo({kSwingingGatePlace.x + 100, kSwingingGatePlace.y, kSwingingGatePlace.z});
    Pass(300);
    EXPECT_EQ(SwingingGateOpening(gate->work), 0.0f) << "settled back shut";
    // Works only while the camera is within 400.
    const float before = SwingingGateSpeed(gate->work);
    MoveTo({kSwingingGatePlace.x + 1000, kSwingingGatePlace.y, kSwingingGatePlace.z});
    // The camera goes along with the player in MoveTo and is now about 1000 away. An idle gate
    // leaves its speed exactly as it was, which even a settled gate would show if it were still
    // being stepped.
    Pass(5);
    EXPECT_EQ(SwingingGateSpeed(gate->work), before);
}

TEST_F(OrlumbraPlacesTest, ShaftTakesThePlayerDownOntoTheRopeAtPoint10) {
    AddPlayer(kShaftTop);
    Task* shaft = CreateTask(kTaskWork, 3, ShaftEntranceMain);
    ShaftEntranceMain(shaft);
    Task* rope = ShaftRope(shaft);
    ASSERT_NE(rope, nullptr);
    const PathData* path = RopePath(rope);
    ASSERT_NE(path, nullptr);
    // As with the short ladder, 33 points 3 apart give a path of 96.
    EXPECT_EQ(path->pointCount, 33) << "no height offset: the whole rope";
    EXPECT_FLOAT_EQ(path->totalLength, 96.0f);
    Pass(1);
    EXPECT_EQ(shaft->work->mode, kShaftFadingOut);
    EXPECT_FLOAT_EQ(ShaftFade(shaft->work), 1.0f) << "his control taken, the fade starts full";
    // 0.02 a frame down to black (a step of single precision either way),
    // then 20 frames in the dark before he is moved.
    int fading = 0;
    // From 1 down by 0.02 a frame takes 50 frames, and adding up a step that is not exact in
    // single precision can make it one more or less. The count begins after the pass that took the
    // player.
    for (; fading < 60 && shaft->work->mode == kShaftFadingOut; ++fading) Pass(1);
    EXPECT_NEAR(fading, 50, 1);
    EXPECT_EQ(shaft->work->mode, kShaftArriving);
    // 19 passes in the dark change nothing and the 20th moves him. He is put on the rope while the
    // screen is black, so the jump is not seen.
    Pass(19);
    EXPECT_EQ(shaft->work->mode, kShaftArriving);
    Pass(1);
    EXPECT_EQ(shaft->work->mode, kShaftFadingIn);
    EXPECT_NEAR(player0->work->position.y, kShaftRopePlace.y, 1e-3f);
    EXPECT_EQ(player0->work->workPtrB, path) << "riding the rope's path";
    // He begins at point 10 of the rope and not at its end, so the ride starts part of the way
    // along.
    EXPECT_EQ(TestPlayerWork.pathStartIndex, 10);
    for (int i = 0; i < 60 && shaft->work->mode != kShaftWatching; ++i) Pass(1);
    EXPECT_EQ(shaft->work->mode, kShaftWatching);
}

TEST_F(OrlumbraPlacesTest, SandEntryMadeWithItsFlagSetIsOpenAtOnce) {
    SetEventFlag(158);
    AddPlayer({-1583, 60, -20});
    Task* sand = CreateTask(kTaskWork, 3, SandEntryMain);
    SandEntryMain(sand);
    EXPECT_EQ(sand->work->mode, kSandOpen);
    EXPECT_FLOAT_EQ(SandEntryFrame(sand->work), kSandOpenFrame);
    // The tasks run here without the check after them, so the collision lists can be looked at in
    // between.
    RunAllTasks();
    EXPECT_FALSE(Registered(sand)) << "an open entry registers nothing";
    RunCollisionChecks();
    // Closed for Torvy without his flag; it opens at 0.1 a frame once set.
    Reset();
    Play(Character::Torvy);
    AddPlayer({-1583, 60, -20});
    sand = CreateTask(kTaskWork, 3, SandEntryMain);
    SandEntryMain(sand);
    // Flag 158 was cleared by Reset, and Torvy goes by 218 in any case, so the entry starts closed
    // and in the way.
    EXPECT_EQ(sand->work->mode, kSandClosed);
    RunAllTasks();
    EXPECT_TRUE(Registered(sand)) << "closed, it stands in the way";
    RunCollisionChecks();
    SetEventFlag(218);
    Pass(1);
    EXPECT_EQ(sand->work->mode, kSandOpening);
    // At 0.1 a frame these passes cover 59.1 frames, and the entry is open by then. This is the
    // same way that is skipped when the flag is set beforehand.
    Pass(591);
    EXPECT_EQ(sand->work->mode, kSandOpen);
    Play(Character::Zibex);
}

// Drops one rock straight down onto a point of the pyramid, over a pillar of
// no height, until it bounces or has fallen past; true when it bounced.
bool DropRockOnto(Vec3 at) {
    auto* pool = static_cast<RockParticlePool*>(AllocMemoryZero(1, sizeof(RockParticlePool)));
    // Links the records into the free list in their own order, the last one ending it with null.
    // TakeRockParticle then has something to take.
    for (int k = 0; k < kRockParticleCount; ++k) pool->records[k].next = k + 1 < kRockParticleCount ? &pool->records[k + 1] : nullptr;
    pool->free = &pool->records[0];
    // A cleared pillar stands at the origin, so the rock's position is also its position against
    // the pyramid.
    TaskWork pillar{};
    RockParticle* p = TakeRockParticle(pool);
    // It starts 3 above the point and falls 1 a frame at first, so ten frames carry it well past
    // the face if nothing stops it.
    p->position = {at.x, at.y + 3.0f, at.z};
    p->velocity = {0, -1, 0};
    p->life = 200;
    p->scale = 1;
    // Falling straight down it moves sideways only once a face throws it
    // off, away from the pyramid's axis.
    bool bounced = false;
    // Ends early when no rock is active any more, since the pool may take one back during the
    // step.
    for (int i = 0; i < 10 && pool->active != nullptr; ++i) {
        MoveRockParticles(&pillar, pool, 0.0f);
        const RockParticle* q = pool->active;
        // The product is positive when the rock moves away from the axis on the side it was
        // dropped on. For (0, 150, 85) any z speed above about 0.0012 is enough, while a straight
        // fall gives 0.
        if (q != nullptr && q->velocity.x * at.x + q->velocity.z * at.z > 0.1f) bounced = true;
    }
    FreeMemory(pool);
    return bounced;
}

TEST_F(OrlumbraPlacesTest, RocksBounceOnTheThreeFacesOfThePyramidAndNotOnTheOpenSide) {
    // Each face runs from the apex (0, 300, 0) down to a base edge 170 out:
    // face 0 toward +z, the faces of 90 and 270 degrees toward +x and -x
    // (in either turn); the -z side has no face. Halfway down a face lies
    // 85 out at height 150.
    EXPECT_TRUE(DropRockOnto({0, 150, 85})) << "face 0";
    EXPECT_TRUE(DropRockOnto({85, 150, 0})) << "a side face";
    EXPECT_TRUE(DropRockOnto({-85, 150, 0})) << "the other side face";
    EXPECT_FALSE(DropRockOnto({0, 150, -85})) << "the open side";
}

} // namespace
