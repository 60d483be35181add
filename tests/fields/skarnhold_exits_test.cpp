// The castle deck's exits: who may board the boat and the raft and for how
// long, the pier's fade and where it puts the player on either side, the
// deck hatch by act and character, the scene changer's destinations, and the
// path lookup the monorails pose their cars with.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/field_objects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Each test starts as Zibex in act 0 with the key flag up. The player is a bare task that does
// nothing by itself: a test writes its position, and the slot tables are how an object finds it.
// No scheduler runs here. Step calls the exec of the one task it is given, so objects left over
// from an earlier case stay still unless a test steps them.
class SkarnholdExitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        SkarnholdKeyFlag = 1;
        // Logic only: nothing is queued for drawing.
        LogicPassesLeft = 1;
        // -1 in both means that no level change has been asked for. The tests recognise a request
        // by the value leaving -1, so it has to be put back before each new check.
        NextLevel = NextAct = -1;
        SetEntrance(0);
        SetPlayerInputFlag(0);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        // Both tables must name the same task, and tests that destroy all tasks in mid-run have to
        // fill them again.
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
    void TearDown() override {
        // Tasks go first, then the slot tables, which would otherwise still point at the destroyed
        // player when the next test begins.
        DestroyAllTasks();
        ClearPlayerSlotTables();
        SkarnholdKeyFlag = 0;
        LogicPassesLeft = 0;
        NextLevel = NextAct = -1;
    }
    // A placed object as the set manager starts it.
    static Task* Place(TaskFunc init, Vec3 at, Vec3 rotation = {}, Vec3 params = {}) {
        // List 3 is the one TaskAt searches. Position, rotation and scale are filled in before
        // init runs because objects take their set-up values from them: the scene changer, for
        // one, gets its destination in rotation.x, its settings in rotation.z and its radius in
        // scale.x.
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, init);
        t->work->position = at;
        t->work->rotation = {static_cast<int32_t>(rotation.x), static_cast<int32_t>(rotation.y),
                             static_cast<int32_t>(rotation.z)};
        t->work->scale = params;
        init(t);
        return t;
    }
    static void Step(Task* t, int frames = 1) {
        // The exec pointer is read afresh on each pass, so when a task swaps its function during
        // one frame, the next frame runs the new one.
        for (int i = 0; i < frames; ++i) t->exec(t);
    }
    void StandAt(Vec3 p) { player_->work->position = p; }
    Vec3 Player() const { return player_->work->position; }
    // The task on list 3 standing at `at`, other than `besides`.
    static Task* TaskAt(Vec3 at, const Task* besides) {
        // Exact float comparison is enough here, because the positions looked for are whole
        // numbers that were assigned and not computed. The first match wins; null means that no
        // other task stands there.
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
            if (t == besides || t->work == nullptr) continue;
            const Vec3& p = t->work->position;
            if (p.x == at.x && p.y == at.y && p.z == at.z) return t;
        }
        return nullptr;
    }
    Task* player_ = nullptr;
};

// The result is a pose number: whole segments passed plus the fraction of the current one. With
// two lengths of 10, distance 15 uses up the first segment and leaves 5 of the second's 10, giving
// 1.5.
TEST(SkarnholdPath, FindSegmentAtDistance) {
    const float lengths[] = {10.0f, 10.0f};
    struct Case {
        int count;
        float distance, frame;
    };
    // The result stays between 0 and the segment count, so -3 gives 0 and 25 gives 2. A count of
    // zero or less gives 0 even for a positive distance.
    const Case cases[] = {
        {2, 5.0f, 0.5f}, {2, 10.0f, 1.0f}, // the first segment ends at 10, not beyond it
        {2, 15.0f, 1.5f}, {2, 0.0f, 0.0f},
        {2, -3.0f, 0.0f},                  // before the start: the first pose
        {2, 20.0f, 2.0f}, {2, 25.0f, 2.0f}, // at or past the end: the last pose
        {0, 5.0f, 0.0f}, {-1, 5.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FindSegmentAtDistance(lengths, c.count, c.distance), c.frame) << c.count << " " << c.distance;
}

TEST_F(SkarnholdExitsTest, ReadyFlagsFollowTheCurrentCharacter) {
    struct Row {
        uint16_t character;
        int32_t boat, raft, scene;
    };
    const Row rows[] = {
        {Character::Zibex, 162, 163, 145}, {Character::Torvy, 221, 222, 208}, {Character::Brakklod, 284, 285, 268},
        {Character::Ryn, 340, 341, 330},   {Character::Q702, 408, 409, 392},  {Character::Gub, 467, 468, 457},
    };
    for (const Row& r : rows) {
        // Progress is cleared for each row, so a flag set for the previous character can't satisfy
        // this one's checks.
        ResetGameProgress();
        SetCurrentCharacterOnly(r.character);
        EXPECT_EQ(GetBoatFlagByCharacter(), 0);
        // The raft flag is set first and the boat asked again before its own flag is up. This
        // order shows that the boat doesn't answer to the raft's number, which is just one higher.
        SetEventFlag(r.raft);
        EXPECT_EQ(GetBoatFlagByCharacter(), 0) << r.character;
        EXPECT_EQ(GetRaftFlagByCharacter(), 1) << r.character;
        SetEventFlag(r.boat);
        EXPECT_EQ(GetBoatFlagByCharacter(), 1) << r.character;
        // This lookup takes the character as an argument and returns a flag number, while the two
        // ready functions read the current character and return the flag's state.
        EXPECT_EQ(SceneChangeConditionFlagOf(r.character), r.scene);
        // Another character's flag is not his.
        const uint16_t other = r.character == Character::Zibex ? Character::Gub : Character::Zibex;
        SetCurrentCharacterOnly(other);
        EXPECT_EQ(GetBoatFlagByCharacter(), 0) << r.character;
    }
    // Characters 1 and 4 have no flags at all.
    for (int f = 140; f < 480; ++f) SetEventFlag(f);
    // The loop above has set every flag from 140 to 479, a range that holds all the numbers in the
    // table. A 0 here therefore means that no flag belongs to the character, not that his flag is
    // clear. For the scene flag, -1 says the same.
    for (uint16_t c : {1, 4}) {
        SetCurrentCharacterOnly(c);
        EXPECT_EQ(GetBoatFlagByCharacter(), 0);
        EXPECT_EQ(GetRaftFlagByCharacter(), 0);
        EXPECT_EQ(SceneChangeConditionFlagOf(c), -1);
    }
}

// One frame outside throws the count away. The player stands in for 15 frames, is out for one,
// then in for 15 more: 30 frames in total, yet no request. The next frame is the sixteenth in a
// row and asks for the level.
TEST_F(SkarnholdExitsTest, BoardingNeedsSixteenFramesInARow) {
    struct Case {
        TaskFunc init;
        int32_t ready;
        float halfHeight;
        int8_t entrance;
        int16_t level, act;
    };
    // The ready flags are Zibex's, since the fixture made him current. The half heights put the
    // top faces at y 70 for the boat and 55 for the raft; the top face itself counts as inside.
    const Case cases[] = {{ObjBoatMain, 162, 20.0f, 6, Level::VellgroveFirst, 3}, {ObjRaftMain, 163, 5.0f, 7, Level::Orlumbra, 0}};
    for (const Case& c : cases) {
        SetEventFlag(c.ready);
        const Vec3 at{100.0f, 50.0f, 100.0f};
        Task* craft = Place(c.init, at);
        StandAt({at.x, at.y + c.halfHeight, at.z}); // on the cylinder's top face
        Step(craft, 15);
        // One unit above the top face is already outside.
        StandAt({at.x, at.y + c.halfHeight + 1.0f, at.z});
        Step(craft);
        StandAt(at);
        Step(craft, 15);
        EXPECT_EQ(NextLevel, -1) << c.entrance;
        Step(craft);
        EXPECT_EQ(GetEntrance(), c.entrance);
        EXPECT_EQ(NextLevel, c.level);
        EXPECT_EQ(NextAct, c.act);
        // It asks once.
        NextLevel = -1;
        // Twenty frames are more than a full boarding count, so a craft that started counting
        // again would ask a second time within them.
        Step(craft, 20);
        EXPECT_EQ(NextLevel, -1);
        // This destroys the player as well, so he is made anew and put back in both slot tables
        // before the next craft is placed. NextLevel is already -1 again for that craft's first
        // check.
        DestroyAllTasks();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
}

TEST_F(SkarnholdExitsTest, CraftsAreInertWithoutTheKeyFlagOrTheirReadyFlag) {
    const Vec3 at{0.0f, 0.0f, 0.0f};
    StandAt(at);
    // Ready, but the key event has not happened.
    SetEventFlag(162);
    SkarnholdKeyFlag = 0;
    Task* boat = Place(ObjBoatMain, at);
    // Forty frames are well over the sixteen that boarding takes, so the missing key flag is what
    // holds the boat back.
    Step(boat, 40);
    EXPECT_EQ(NextLevel, -1);
    // The key event, but the boat is not ready: no rows, no display, no boarding.
    ClearEventFlag(162);
    SkarnholdKeyFlag = 1;
    // The first boat still exists at the same spot but isn't stepped any more, so a request from
    // here on can only come from this one.
    Task* waiting = Place(ObjBoatMain, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(waiting->display, nullptr);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(waiting->work->collision->entries[i].flags & kEntryOff, 0u);
    Step(waiting, 40);
    EXPECT_EQ(NextLevel, -1);
    // Made ready in play: it arms, and boarding counts from then on.
    SetEventFlag(162);
    // A waiting boat keeps looking at its ready flag. The frame that finds it set gives the boat
    // its display, and kBoardingFrames more are enough to board, as the player has been standing
    // in place throughout.
    Step(waiting);
    EXPECT_NE(waiting->display, nullptr);
    Step(waiting, kBoardingFrames);
    EXPECT_EQ(NextLevel, Level::VellgroveFirst);
}

TEST_F(SkarnholdExitsTest, OnlyTheDeckPlateForQ702AndGub) {
    const struct {
        uint16_t character;
        int32_t flag;
        bool raised;
    } cases[] = {{Character::Zibex, 162, true}, {Character::Ryn, 340, true}, {Character::Q702, 408, false}, {Character::Gub, 467, false}};
    for (const auto& c : cases) {
        SetCurrentCharacterOnly(c.character);
        // Each character's own boat flag has to be up, because a boat that isn't ready has all
        // three entries off and the cases couldn't be told apart.
        SetEventFlag(c.flag);
        Task* boat = Place(ObjBoatMain, {});
        const CollisionEntry* rows = boat->work->collision->entries;
        EXPECT_EQ(rows[0].flags & kEntryOff, 0u) << c.character;
        // Entry 0 stays on for all four characters. Entries 1 and 2 are on for Zibex and Ryn and
        // off for Q702 and Gub.
        EXPECT_EQ((rows[1].flags & kEntryOff) == 0, c.raised) << c.character;
        EXPECT_EQ((rows[2].flags & kEntryOff) == 0, c.raised) << c.character;
    }
}

// The pier's two sides: at x = 0 the negative one (the raft, the cylinders at
// negative x); cylinder A moves the player twice, B once.
TEST_F(SkarnholdExitsTest, PierFadesOutMovesThePlayerAndFadesBackIn) {
    // The pier's x picks the side, and with it where the craft is put and where the cylinders
    // stand. An entry through A goes from y 570 down to 424.6 by way of 550; an entry through B
    // goes from 438 up to 570 in one move. A use takes 50 frames to fade out, 26 until the last
    // move and 50 to fade in.
    struct Case {
        float pierX;
        Vec3 craft;
        Vec3 enter;
        bool firstMove;
        Vec3 first, second;
    };
    const Case cases[] = {
        {0.0f, {-596, 417, -744}, {-326, 570, -723}, true, {-548, 550, -745}, {-548, 424.6f, -745}},
        {-420.0f, {-596, 417, -744}, {-515, 438, -723}, false, {}, {-306, 570, -722}},
        {420.0f, {587, 416, -702}, {326, 570, -723}, true, {548, 550, -701}, {548, 424.6f, -701}},
        {420.0f, {587, 416, -702}, {515, 438, -723}, false, {}, {306, 570, -722}},
    };
    for (const Case& c : cases) {
        // The player waits clear of both cylinders while the pier sets up, since a player who is
        // already inside when it starts watching isn't taken.
        StandAt({c.pierX, 500.0f, -600.0f});
        Task* pier = Place(ObjPierMain, {c.pierX, 500.0f, -700.0f});
        // The craft is a task of its own that the pier creates during set-up, so it is looked up
        // by position. Its rotation of 16384 is a quarter turn, with 65536 to the full circle.
        Task* craft = TaskAt(c.craft, pier);
        ASSERT_NE(craft, nullptr) << c.pierX;
        EXPECT_EQ(craft->work->rotation.y, 16384);
        Step(pier, 11); // the rest after set-up, then watching
        StandAt(c.enter);
        // This frame finds the player inside and takes his input away; the 50 frames of the fade
        // are counted from the next one.
        Step(pier); // watching: the player is in
        EXPECT_EQ(GetPlayerInputFlag(0), 0);
        for (int frame = 1; frame < 50; ++frame) {
            Step(pier);
            ASSERT_EQ(Player().y, c.enter.y) << "fade out " << frame;
        }
        Step(pier); // the 50th frame: black
        // The first move through A falls on the very frame the fade ends. Through B the player is
        // still where he entered.
        const Vec3 afterFade = c.firstMove ? c.first : c.enter;
        EXPECT_FLOAT_EQ(Player().x, afterFade.x);
        EXPECT_FLOAT_EQ(Player().y, afterFade.y);
        EXPECT_FLOAT_EQ(Player().z, afterFade.z);
        // The last move comes on the 26th frame after black, so 25 frames must leave y alone. Y
        // tells the two places apart in every row: 550 against 424.6 for A, 438 against 570 for B.
        Step(pier, 25);
        EXPECT_FLOAT_EQ(Player().y, afterFade.y) << "black for 25 frames";
        Step(pier);
        EXPECT_FLOAT_EQ(Player().x, c.second.x);
        EXPECT_FLOAT_EQ(Player().y, c.second.y);
        EXPECT_FLOAT_EQ(Player().z, c.second.z);
        Step(pier, 49);
        EXPECT_EQ(GetPlayerInputFlag(0), 0) << "still fading in";
        Step(pier);
        EXPECT_NE(GetPlayerInputFlag(0), 0) << "control back with the 50th frame";
        DestroyAllTasks();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
    }
}

TEST_F(SkarnholdExitsTest, PierWaitsForThePlayerToLeaveBetweenUses) {
    const Vec3 a{-326, 570, -723};
    StandAt(a); // standing in A from the start
    Task* pier = Place(ObjPierMain, {-10.0f, 500.0f, -700.0f});
    // A hundred frames would cover set-up and the start of a fade, so input still being on shows
    // that the pier waits for the player to leave.
    Step(pier, 100);
    EXPECT_NE(GetPlayerInputFlag(0), 0);
    EXPECT_FLOAT_EQ(Player().x, a.x);
    StandAt({-10.0f, 500.0f, -600.0f});
    // A single frame with the player outside is enough to arm the pier. The next frame that finds
    // him inside starts a use.
    Step(pier);
    StandAt(a);
    Step(pier);
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
}

TEST_F(SkarnholdExitsTest, PierDoesNothingWithoutTheKeyFlag) {
    SkarnholdKeyFlag = 0;
    Task* pier = Place(ObjPierMain, {0.0f, 500.0f, -700.0f});
    StandAt({-326, 570, -723});
    Step(pier, 30);
    // The craft is sought where the first row of the fade test finds it for a pier at the same x.
    // Neither it nor a child task exists, so without the key flag set-up makes nothing.
    EXPECT_EQ(TaskAt({-596, 417, -744}, pier), nullptr);
    EXPECT_EQ(pier->firstChild, nullptr);
    EXPECT_NE(GetPlayerInputFlag(0), 0);
}

TEST_F(SkarnholdExitsTest, DeckHatchOpensByActAndCharacter) {
    struct Case {
        int16_t act;
        uint16_t character;
        std::initializer_list<int32_t> flags;
        bool opens;
    };
    // Zibex and Torvy are served in act 1 and Brakklod in act 5. In each case one flag shuts the
    // hatch and a second opens it again: 173 then 174, 229 then 227, 294 then 74.
    const Case cases[] = {
        {1, Character::Zibex, {}, true},
        {1, Character::Zibex, {173}, false},
        {1, Character::Zibex, {173, 174}, true},
        {1, Character::Torvy, {229}, false},
        {1, Character::Torvy, {229, 227}, true},
        {1, Character::Brakklod, {}, false},
        {5, Character::Brakklod, {}, true},
        {5, Character::Brakklod, {294}, false},
        {5, Character::Brakklod, {294, 74}, true},
        {5, Character::Zibex, {}, false},
        {0, Character::Zibex, {}, false},
        {2, Character::Torvy, {}, false},
    };
    for (const Case& c : cases) {
        ResetGameProgress();
        for (int32_t f : c.flags) SetEventFlag(f);
        CurrentAct = c.act;
        SetCurrentCharacterOnly(c.character);
        Task* hatch = Place(ObjDeckHatchMain, {0.0f, 0.0f, 0.0f});
        StandAt({50.0f, 0.0f, 0.0f}); // 50 away counts as near
        // One frame is enough, because entry 0 goes off as soon as the hatch starts to open and
        // doesn't wait for the motion to end.
        Step(hatch);
        const bool opened = (hatch->work->collision->entries[0].flags & kEntryOff) != 0;
        EXPECT_EQ(opened, c.opens) << c.act << " " << c.character;
    }
}

TEST_F(SkarnholdExitsTest, DeckHatchOpensOverItsFramesAndClosesWhenLeft) {
    CurrentAct = 1;
    Task* hatch = Place(ObjDeckHatchMain, {0.0f, 0.0f, 0.0f});
    StandAt({10.0f, 0.0f, 0.0f});
    // 58 frames at 0.5 would make 29.0, but the motion is held at 28.99. The extra first frame
    // finds the player and moves nothing.
    Step(hatch, 1 + 58); // found near, then 0.5 a frame to 28.99
    EXPECT_FLOAT_EQ(hatch->work->workFloatB, 28.99f);
    StandAt({51.0f, 0.0f, 0.0f});
    Step(hatch);
    EXPECT_EQ(hatch->work->collision->entries[0].flags & kEntryOff, 0u) << "closed to walking as it starts closing";
    // 28.99 at 0.8 a frame takes 36.2 frames, so the 37th would pass 0 and is stopped there.
    Step(hatch, 37); // 0.8 a frame back to 0
    EXPECT_FLOAT_EQ(hatch->work->workFloatB, 0.0f);
}

TEST_F(SkarnholdExitsTest, SceneChangerDestinations) {
    struct Case {
        uint16_t character;
        int32_t destination, settings;
        bool conditionFlag;
        int16_t level, act;
        int8_t entrance;
    };
    // The low four bits of the settings are the entrance, so 0x13 gives 3, and the higher bits are
    // the condition class. Destinations 1 and 3 are acts of the same level. 256 depends on the
    // character: act 0 for Zibex and Torvy, act 2 for Brakklod, nothing for Ryn and Gub. 77 ends
    // up as level 0, act 0.
    const Case cases[] = {
        {Character::Zibex, 3, 0x02, false, Level::SkarnholdOut, 3, 2},
        {Character::Zibex, 256, 0x04, false, Level::Aerolune, 0, 4},
        {Character::Torvy, 256, 0x01, false, Level::Aerolune, 0, 1},
        {Character::Brakklod, 256, 0x05, false, Level::Aerolune, 2, 5},
        {Character::Ryn, 256, 0x03, false, -1, -1, 3},  // used up, no change
        {Character::Gub, 256, 0x03, false, -1, -1, 3},
        {Character::Zibex, 77, 0x01, false, 0, 0, 1},
        {Character::Zibex, 1, 0x13, true, Level::SkarnholdOut, 1, 3},  // class 16: needs the flag
        {Character::Zibex, 1, 0x23, false, Level::SkarnholdOut, 1, 3}, // class 32: needs it clear
        {4, 1, 0x13, false, Level::SkarnholdOut, 1, 3},                // no flag: always
    };
    for (const Case& c : cases) {
        ResetGameProgress();
        NextLevel = NextAct = -1;
        // Several rows in a row expect entrance 3, so without this reset a trigger that set
        // nothing would pass on the value of the row before.
        SetEntrance(0);
        SetCurrentCharacterOnly(c.character);
        // This is -1 for character 4, who has no flag, so his row must leave conditionFlag false.
        const int32_t flag = SceneChangeConditionFlagOf(c.character);
        if (c.conditionFlag) SetEventFlag(flag);
        Task* trigger = Place(ObjSkarnholdSceneChange, {0, 0, 0}, {static_cast<float>(c.destination), 0, static_cast<float>(c.settings)},
                              {20.0f, 10.0f, 0.0f});
        StandAt({0, 0, 0});
        Step(trigger);
        // Mode 1 marks a trigger as used up. Ryn's and Gub's rows need this check, as their level
        // stays at -1 just as it would if nothing had fired.
        EXPECT_EQ(trigger->work->mode, 1) << c.character << " " << c.destination;
        EXPECT_EQ(NextLevel, c.level) << c.character << " " << c.destination;
        EXPECT_EQ(NextAct, c.act);
        EXPECT_EQ(GetEntrance(), c.entrance);
    }
}

TEST_F(SkarnholdExitsTest, SceneChangerHoldsBackUntilItsConditionAndFiresOnce) {
    // 0x11 is class 16 with entrance 1, so the trigger waits for the current character's flag. Its
    // radius is 20.
    Task* trigger = Place(ObjSkarnholdSceneChange, {0, 0, 0}, {2, 0, 0x11}, {20.0f, 10.0f, 0.0f});
    StandAt({0, 0, 0});
    Step(trigger, 5);
    EXPECT_EQ(NextLevel, -1) << "Zibex's flag 145 is clear";
    // The player is moved out before the flag is set, so that flag and distance are tested one at
    // a time: first inside without the flag, then outside with it.
    StandAt({25, 0, 0});
    SetEventFlag(145);
    Step(trigger);
    EXPECT_EQ(NextLevel, -1) << "outside the radius";
    StandAt({0, 0, 0});
    Step(trigger);
    EXPECT_EQ(NextLevel, Level::SkarnholdOut);
    EXPECT_EQ(NextAct, 2);
    NextLevel = -1;
    // Player and flag both still meet the condition, so what stops a second request is the
    // trigger's used-up mode.
    Step(trigger, 5);
    EXPECT_EQ(NextLevel, -1);
}

} // namespace
