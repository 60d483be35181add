// The castle deck's machinery: the side lift's climb and calls, who the
// sliding doors open for and when they sound, the parked plane's flags and
// the box that breaks into five pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/bind/bound_tex_packs.h"
#include "core/load/texture_packs.h"
#include "core/action_requests.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "fields/skarnhold/deck_cannon.h"
#include "fields/skarnhold/deck_machinery.h"
#include "fields/skarnhold/decor.h"
#include "fields/skarnhold/exits.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/quarters_rides.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr int8_t kLiftResting = 0, kLiftSettle = 2, kLiftRising = 5, kLiftSinking = 6;
constexpr int8_t kDoorClosed = 1, kDoorOpen = 2, kDoorOpening = 3, kDoorClosing = 4;
constexpr int32_t kDoorSound = 577;

// Gives each test a fresh heap, task system and story progress, with one Zibex in player slot 0
// during act 1. No scheduler runs: a test places an object, moves the player by writing his
// position, and calls the object's exec once for each frame it wants.
class DeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 1;
        SetCurrentCharacterOnly(Character::Zibex);
        LogicPassesLeft = 1; // logic only
        // Static because the matrix stack is handed this storage by pointer and goes on using it
        // after SetUp returns.
        static Matrix matrices[32]; // the stack the droplets and sparks are placed with
        kvInitMatrixStack(matrices, 32, 0);
        kvLoadIdentity(nullptr);
        // No scene sequence runs in free play.
        SceneSequenceIndex = -1;
        SkarnholdKeyFlag = 0;
        // The player's own routine does nothing, so his position and flags change only when a test
        // or the object under test writes them.
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        player_->work->objectBytes[1] = Character::Zibex;
        // The slot tables point into the player task and into this fixture's own member, which is
        // why TearDown clears them once the tasks are destroyed.
        playerWork_ = PlayerWork{};
        PlayerWorks[0] = &playerWork_;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
        SceneSequenceIndex = 0;
    }
    // Fills in the placement before running the object's routine once by hand, because set-up
    // reads its parameters from there: doors take their kind from rotation.z, and the lift its
    // speed and offset from scale. Later frames must go through t->exec, which set-up may have
    // pointed at another routine.
    static Task* Place(TaskFunc init, Vec3 at, uint8_t blocks, int32_t rotationZ = 0, Vec3 params = {}) {
        Task* t = CreateTask(blocks, 3, init);
        t->work->position = at;
        t->work->rotation.z = rotationZ;
        t->work->scale = params;
        init(t);
        return t;
    }
    // One frame of the task; the door sounds it started.
    static int Frame(Task* t) {
        // Emptying every slot first means that whatever holds the door sound afterwards was
        // started by this one frame.
        for (SoundEffectSlot& s : SoundEffectSlots) {
            s.sound = -1;
            s.framesLeft = 0;
        }
        t->exec(t);
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == kDoorSound;
        return n;
    }
    void StandOn(Task* object) {
        // Standing on an object takes both the pointer and the on-ground flag, so the two are
        // changed together; passing null takes the player off.
        playerWork_.standingOn = object;
        if (object != nullptr) player_->work->flags |= kPlayerOnGround;
        else player_->work->flags &= static_cast<uint16_t>(~kPlayerOnGround);
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
};

TEST_F(DeckTest, ASideLiftWithoutParametersClimbsAHundredStraightUpAtOneAFrame) {
    Task* lift = Place(ObjSideLiftMain, {50.0f, 10.0f, -20.0f}, kTaskMotionWork | kTaskWork | kTaskExtWork);
    player_->work->position = {50.0f, 10.0f, -20.0f};
    StandOn(lift);
    int frames = 0;
    // The frame limit makes a lift that never starts fail the checks below instead of hanging the
    // test.
    while (lift->work->mode == kLiftResting && frames < 20) {
        lift->exec(lift);
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "it starts after six frames stood on";
    ASSERT_EQ(lift->work->mode, kLiftRising);
    const PlayerCarryRecord& carry = lift->extWork->Carry(0);
    EXPECT_FLOAT_EQ(carry.displacement.y, 1.0f);
    EXPECT_FLOAT_EQ(carry.displacement.x, 0.0f);
    EXPECT_FLOAT_EQ(carry.displacement.z, 0.0f);
    frames = 0;
    while (lift->work->mode != kLiftSettle && frames < 400) {
        lift->exec(lift);
        ++frames;
    }
    // A hundred units at one a frame take about 100 frames; one frame either way is allowed for
    // how the start and the arrival are counted.
    EXPECT_GE(frames, 99);
    EXPECT_LE(frames, 101);
    EXPECT_FLOAT_EQ(lift->work->position.y, 110.0f);
    EXPECT_FLOAT_EQ(lift->work->position.x, 50.0f);
    EXPECT_FLOAT_EQ(lift->work->position.z, -20.0f);
    EXPECT_FLOAT_EQ(lift->extWork->Carry(0).displacement.y, 0.0f) << "at rest it carries nothing";

    // The player steps off at the top and walks down: a call from the
    // bottom brings the lift down again.
    StandOn(nullptr);
    player_->work->position = {200.0f, 110.0f, 0.0f};
    // Ten frames with nobody aboard let the lift pass from settling to resting, the state from
    // which it is called below. The player stands at the top's height but 150 away, and that does
    // not call it.
    for (int i = 0; i < 10; ++i) lift->exec(lift);
    EXPECT_EQ(lift->work->mode, kLiftResting);
    // Ten units to the side of the lift's lower stop and at its height: near enough to call it
    // without standing on it.
    player_->work->position = {60.0f, 10.0f, -20.0f};
    lift->exec(lift);
    EXPECT_EQ(lift->work->mode, kLiftSinking);
    // The descent needs about 100 frames, so the rest also show that the lift stops at its
    // starting height and does not run on below it.
    for (int i = 0; i < 150; ++i) lift->exec(lift);
    EXPECT_FLOAT_EQ(lift->work->position.y, 10.0f);
}

TEST_F(DeckTest, ASideLiftClimbsAlongItsTurnedOffset) {
    // Offset (0, 30, 40) turned a quarter about y: 50 long, toward +x.
    Task* lift = Place(ObjSideLiftMain, {0.0f, 0.0f, 0.0f}, kTaskMotionWork | kTaskWork | kTaskExtWork, 0,
                       {2.0f, 30.0f, 40.0f});
    // Place sets only rotation.z, so the turn about y is written afterwards and set-up is run
    // again to work out the path with it.
    lift->work->rotation.y = 16384;
    ObjSideLiftMain(lift);
    StandOn(lift);
    for (int i = 0; i < 6; ++i) lift->exec(lift);
    ASSERT_EQ(lift->work->mode, kLiftRising);
    const Vec3 d = lift->extWork->Carry(0).displacement;
    // The speed of 2 is spread along the 50-long path: 2 * 40 / 50 = 1.6 sideways and 2 * 30 / 50
    // = 1.2 up each frame. The whole climb takes 25 frames, well within the 60 run below.
    EXPECT_NEAR(d.x, 2.0f * 40.0f / 50.0f, 1e-3f);
    EXPECT_NEAR(d.y, 2.0f * 30.0f / 50.0f, 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);
    for (int i = 0; i < 60; ++i) lift->exec(lift);
    EXPECT_NEAR(lift->work->position.x, 40.0f, 1e-3f);
    EXPECT_NEAR(lift->work->position.y, 30.0f, 1e-3f);
}

TEST_F(DeckTest, WhoTheSlidingDoorsOpenFor) {
    struct Case {
        int32_t kind;
        uint32_t character;
        int16_t act;
        int32_t flag; // set before, -1 none
        float distance;
        bool opens;
    };
    // Most rows change one condition against a neighbour. Kind 0 opens at distance 30 and stays
    // shut at 55; kind 1 lets Zibex through in act 1 but not in act 2; kind 2 waits for flag 41,
    // while the kind 3 row with that same flag stays shut.
    const Case cases[] = {
        {0, Character::Gub, 2, -1, 30.0f, true},       {0, Character::Zibex, 1, -1, 55.0f, false},
        {1, Character::Zibex, 1, -1, 30.0f, true},     {1, Character::Torvy, 0, -1, 30.0f, true},
        {1, Character::Zibex, 2, -1, 30.0f, false},    {1, Character::Brakklod, 1, -1, 30.0f, false},
        {1, Character::Q702, 1, -1, 30.0f, false},     {2, Character::Zibex, 1, -1, 30.0f, false},
        {2, Character::Zibex, 1, 41, 30.0f, true},     {3, Character::Zibex, 1, 41, 30.0f, false},
        {3, Character::Ryn, 1, 42, 30.0f, true},       {7, Character::Ossra, 3, -1, 30.0f, true},
    };
    for (const Case& c : cases) {
        // Clears the event flag set by the previous case, which could otherwise open this case's
        // door.
        ResetGameProgress();
        CurrentAct = c.act;
        player_->work->objectBytes[1] = static_cast<uint8_t>(c.character);
        if (c.flag >= 0) SetEventFlag(c.flag);
        player_->work->position = {c.distance, 0.0f, 0.0f};
        // Both door objects must follow the same rules, so each case runs through both. One frame
        // is enough, since the decision to open shows at once in the mode.
        for (TaskFunc main : {ObjSkDoorMain, ObjSkDoorsMain}) {
            Task* door = Place(main, {}, kTaskWork, c.kind);
            door->exec(door);
            EXPECT_EQ(door->work->mode == kDoorOpening, c.opens)
                << "kind " << c.kind << " character " << c.character << " act " << c.act;
            FreeTask(door);
        }
    }
    // While a scene sequence runs no door opens.
    SceneSequenceIndex = 3;
    // The player stands right at a kind 0 door, which would open for him in free play, so the
    // running scene is what keeps it shut.
    player_->work->position = {};
    Task* door = Place(ObjSkDoorsMain, {}, kTaskWork, 0);
    door->exec(door);
    EXPECT_EQ(door->work->mode, kDoorClosed);
}

TEST_F(DeckTest, ADoorSlidesFifteenAndSoundsFromItsSecondMovement) {
    player_->work->position = {10.0f, 0.0f, 0.0f};
    Task* door = Place(ObjSkDoorMain, {}, kTaskWork, 0);
    EXPECT_EQ(Frame(door), 0) << "the first opening for a player already near is silent";
    // Only the first row follows the door: it is switched off as soon as opening begins, not when
    // the leaves have finished sliding, and is on again once the door is shut. The second row
    // stays on throughout.
    EXPECT_EQ(door->work->collision->entries[0].flags & kEntryOff, kEntryOff) << "open: the leaves' row is off";
    EXPECT_EQ(door->work->collision->entries[1].flags & kEntryOff, 0u);
    int frames = 0;
    while (door->work->mode != kDoorOpen && frames < 100) {
        Frame(door);
        ++frames;
    }
    // workFloatA holds how far the leaves have slid, and it stops exactly at the full travel.
    EXPECT_FLOAT_EQ(door->work->workFloatA, kSkDoorTravel);
    player_->work->position = {200.0f, 0.0f, 0.0f};
    EXPECT_EQ(Frame(door), 1) << "closing sounds";
    EXPECT_EQ(door->work->mode, kDoorClosing);
    // The frame count carries on from the opening loop, so the limit of 200 covers both movements
    // together.
    while (door->work->mode != kDoorClosed && frames < 200) {
        Frame(door);
        ++frames;
    }
    EXPECT_EQ(door->work->collision->entries[0].flags & kEntryOff, 0u) << "shut: the leaves' row is on";
    player_->work->position = {10.0f, 0.0f, 0.0f};
    EXPECT_EQ(Frame(door), 1) << "every later opening sounds";
}

TEST_F(DeckTest, ADoorSetUpWithNobodyNearSoundsOnItsFirstOpening) {
    player_->work->position = {100.0f, 0.0f, 0.0f};
    Task* far = Place(ObjSkDoorsMain, {}, kTaskWork, 0);
    // The door spends this frame shut with nobody near. That is enough to make its first opening
    // audible, unlike that of a door set up with the player already beside it.
    EXPECT_EQ(Frame(far), 0);
    player_->work->position = {10.0f, 0.0f, 0.0f};
    EXPECT_EQ(Frame(far), 1);
}

TEST_F(DeckTest, TheParkedPlaneWaitsForNeitherItsFlagNorTheKeyEvent) {
    struct Case {
        uint32_t character;
        int32_t flag;
    };
    // Each listed character has a flag of his own for the flown plane; -1 marks the two who have
    // none.
    const Case cases[] = {{Character::Zibex, 146}, {Character::Torvy, 209}, {Character::Brakklod, 270},
                          {Character::Ryn, 332},   {Character::Q702, 395},  {Character::Gub, 458},
                          {Character::Graxol, -1}, {Character::Ossra, -1}};
    for (const Case& c : cases) EXPECT_EQ(PlaneFlagOf(c.character), c.flag) << c.character;
    player_->work->position = {10.0f, 0.0f, 0.0f};
    Task* plane = Place(ObjVortalkMain, {}, kTaskWork | kTaskExtWork);
    EXPECT_NE(plane->display, nullptr);
    plane->exec(plane);
    EXPECT_NE(plane->work->flags & kFieldLive, 0);
    SetEventFlag(146);
    // Cleared by hand so that the live bit, if found below, could only have been set by the frame
    // that follows.
    plane->work->flags = 0;
    plane->exec(plane);
    EXPECT_EQ(plane->work->flags & kFieldLive, 0) << "flown: it no longer works";
    EXPECT_NE(plane->display, nullptr) << "once set up it keeps being drawn";
    // Flag 146 is still set, so this second plane differs from the first only in being set up
    // after the flight.
    Task* late = Place(ObjVortalkMain, {}, kTaskWork | kTaskExtWork);
    EXPECT_EQ(late->display, nullptr) << "never set up once flown";
}

TEST_F(DeckTest, ABoxStandsUntilAnAttackHitsItAndIsThenRetiredForGood) {
    Task* box = Place(ObjHBoxMain, {0.0f, 20.0f, 0.0f}, kTaskWork);
    ASSERT_NE(box->work->collision, nullptr);
    EXPECT_EQ(box->work->collision->kind, 5);
    EXPECT_EQ(box->work->collision->radius, 40.0f);
    // Kept after set-up, so the comparison below shows that thirty quiet frames leave the box in
    // the same routine.
    const TaskFunc standing = box->exec;
    for (int i = 0; i < 30; ++i) box->exec(box);
    EXPECT_EQ(box->exec, standing);
    box->work->flags |= kWorkDamaged; // an attack's hit, as the collision pass marks it
    box->exec(box);
    // The box is not freed inside the frame that breaks it: its routine is swapped for
    // DestroyTask, which removes it when next run. That is why the task can still be read here.
    EXPECT_EQ(box->exec, DestroyTask);
}

TEST_F(DeckTest, ThePoolDrainsForBrakklodsStoryButNotInGubsMission) {
    struct Case {
        uint32_t character;
        GameModeId mode;
        bool flag;
        bool shown;
    };
    const GameModeId saved = GameMode;
    // The last three rows show that the exception needs both halves: with the flag set, the water
    // stays for Gub in a mission, but not for Gub in the story, nor for Zibex in a mission.
    const Case cases[] = {
        {Character::Brakklod, GameModeId::StoryField, false, true}, {Character::Brakklod, GameModeId::StoryField, true, false},
        {Character::Zibex, GameModeId::StoryField, true, false},    {Character::Gub, GameModeId::Mission, true, true},
        {Character::Gub, GameModeId::StoryField, true, false},      {Character::Zibex, GameModeId::Mission, true, false},
    };
    for (const Case& c : cases) {
        ResetGameProgress();
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        GameMode = c.mode;
        if (c.flag) SetEventFlag(269);
        Task* water = Place(ObjPoolWaterMain, {}, kTaskWork | kTaskExtWork);
        water->exec(water);
        // Bit 0x0400 of the work flags is what tells shown water from drained water.
        EXPECT_EQ((water->work->flags & 0x0400) != 0, c.shown) << c.character << " mode " << int(c.mode);
        // Shown again once the flag clears.
        ClearEventFlag(269);
        water->exec(water);
        EXPECT_NE(water->work->flags & 0x0400, 0);
        FreeTask(water);
    }
    // SetUp does not set the game mode, so it is put back here for the tests that follow. The
    // checks above do not end the test early, so this line is reached even when one fails.
    GameMode = saved;
}

TEST_F(DeckTest, ThePoolWaterStepsThroughItsFourteenFramesEveryFourFrames) {
    Task* water = Place(ObjPoolWaterMain, {}, kTaskWork | kTaskExtWork);
    for (int frame = 1; frame <= 4 * 14; ++frame) {
        water->exec(water);
        // The index moves on with every fourth call: calls 1 to 3 leave it at 0, call 4 makes it
        // 1, call 55 still shows 13, and call 56 wraps to 0.
        EXPECT_EQ(water->work->spareBytes[0], (frame / 4) % 14) << "frame " << frame;
    }
    EXPECT_EQ(water->work->spareBytes[0], 0) << "back to the first after 56 frames";
}

TEST(CannonAim, TheShotRunsAlongTheBarrelsElevationAndTheReversedAzimuth) {
    struct Case {
        Angle elevation, azimuth;
        Vec3 d;
    };
    const float h = 0.70710678f;
    // A full turn is 65536, so 16384 is a quarter and 8192 an eighth. The rows fit x = -cos(e)
    // sin(a), y = sin(e), z = -cos(e) cos(a); for the last one cos(e) is 0.707 and cos(a) is -1,
    // which gives z = +0.707.
    const Case cases[] = {
        {0, 0, {0.0f, 0.0f, -1.0f}},          // level, facing +z: fired toward -z
        {16384, 0, {0.0f, 1.0f, 0.0f}},       // straight up
        {0, 16384, {-1.0f, 0.0f, 0.0f}},      // turned a quarter: toward -x
        {8192, 0, {0.0f, h, -h}},             // 45 degrees up
        {8192, 32768, {0.0f, h, h}},          // turned round: toward +z
    };
    for (const Case& c : cases) {
        const Vec3 d = CannonDirection(c.elevation, c.azimuth);
        EXPECT_NEAR(d.x, c.d.x, 1e-3f) << c.elevation << " " << c.azimuth;
        EXPECT_NEAR(d.y, c.d.y, 1e-3f) << c.elevation << " " << c.azimuth;
        EXPECT_NEAR(d.z, c.d.z, 1e-3f) << c.elevation << " " << c.azimuth;
    }
}

// Adds a second player and gives both a motion record. It also points PlayerWorks[0] at its own
// works_[0], so StandOn, which writes the base fixture's playerWork_, no longer reaches the record
// the slot table names.
class CannonTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        // The players' motion records, which a launch writes.
        for (int slot = 0; slot < 2; ++slot) {
            // Slot 0 keeps the task the base fixture made, with its character already set; only
            // slot 1 gets a new one.
            Task* p = slot == 0 ? player_ : CreateTask(kTaskWork, 1, NullFunction);
            p->motionWork = static_cast<MotionWork*>(AllocMemoryZero(1, sizeof(MotionWork)));
            motion_[slot] = p->motionWork;
            PlayerTasks[slot] = p;
            PlayerTaskWorks[slot] = p->work;
            PlayerMotionWorks[slot] = p->motionWork;
            works_[slot] = PlayerWork{};
            PlayerWorks[slot] = &works_[slot];
        }
    }
    // Written out instead of using Place, which cannot set elevation and azimuth: those go in
    // rotation.x and rotation.y, and the launch speed in scale.x. All must be in place before the
    // set-up call.
    Task* Cannon(Angle elevation, Angle azimuth, float speed) {
        Task* t = CreateTask(kTaskWork, 3, ObjTaihouMain);
        t->work->position = {0.0f, 0.0f, 0.0f};
        t->work->rotation = {elevation, azimuth, 0};
        t->work->scale = {speed, 0.0f, 0.0f};
        ObjTaihouMain(t);
        return t;
    }
    MotionWork* motion_[2] = {};
    PlayerWork works_[2]{};
};

TEST_F(CannonTest, OnlyZibexIsLoadedAndBothPlayersInTheMouthFlyAlike) {
    Task* cannon = Cannon(8192, 16384, 6.0f);
    PlayerTaskWorks[0]->position = {1.0f, 10.0f, 0.0f};
    PlayerTaskWorks[1]->position = {-1.0f, 12.0f, 1.0f};
    int frames = 0;
    // Runs the whole sequence of loading, aiming and firing, and stops on the frame that reaches
    // mode 4, so the launch velocities are read before later frames can change them.
    while (cannon->work->mode != 4 && frames < 400) {
        cannon->exec(cannon);
        ++frames;
    }
    ASSERT_EQ(cannon->work->mode, 4) << "loaded, aimed and fired";
    // For an eighth turn up and a quarter round this is about (-0.707, 0.707, 0), so at speed 6
    // both players should leave at about (-4.24, 4.24, 0).
    const Vec3 d = CannonDirection(8192, 16384);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(PlayerTaskWorks[slot]->subMode, kRequestAction5) << slot;
        const Vec3 v = PlayerMotion(PlayerMotionWorks[slot])->velocity;
        EXPECT_NEAR(v.x, 6.0f * d.x, 1e-4f) << slot;
        EXPECT_NEAR(v.y, 6.0f * d.y, 1e-4f) << slot;
        EXPECT_NEAR(v.z, 6.0f * d.z, 1e-4f) << slot;
        // The players started at heights 10 and 12, so a common 24 shows that the cannon placed
        // them itself.
        EXPECT_FLOAT_EQ(PlayerTaskWorks[slot]->position.y, 24.0f) << "held in the barrel while it aimed";
    }
    // After the recoil the cannon is ready again.
    for (int i = 0; i < 70; ++i) cannon->exec(cannon);
    EXPECT_EQ(cannon->work->mode, 1);
}

TEST_F(CannonTest, AnyOtherCharacterFindsTheMouthBlockedAndTheLidDown) {
    SetCurrentCharacterOnly(Character::Torvy);
    player_->work->objectBytes[1] = Character::Torvy;
    Task* cannon = Cannon(8192, 0, 6.0f);
    ASSERT_NE(cannon->work->collision, nullptr);
    EXPECT_EQ(cannon->work->collision->entries[10].shape, kShapeSphere) << "the mouth's sphere row";
    PlayerTaskWorks[0]->position = {0.0f, 10.0f, 0.0f};
    // The second player is put far off, so that only the one in the mouth can affect the cannon.
    PlayerTaskWorks[1]->position = {500.0f, 0.0f, 0.0f};
    for (int i = 0; i < 100; ++i) cannon->exec(cannon);
    EXPECT_EQ(cannon->work->mode, 1);
    EXPECT_NE(PlayerTaskWorks[0]->subMode, 12);
    PlayerTaskWorks[0]->position = {20.0f, 0.0f, 0.0f}; // near, outside the mouth
    for (int i = 0; i < 20; ++i) cannon->exec(cannon);
    // rotation.z serves as the lid's angle once the cannon is running, and zero is shut.
    EXPECT_EQ(cannon->work->rotation.z, 0) << "the lid stays down for him";
}

// A player bumping the lamp (the collision pass marks the bumper hit).
void Bump(Task* light, TaskWork* player) {
    // The hit is marked on the lamp's first child, not on the lamp. A failed assertion here leaves
    // only this helper, and the calling test carries on.
    Task* bumper = light->firstChild;
    ASSERT_NE(bumper, nullptr);
    bumper->work->collision->lastOther = player->collision;
    bumper->work->flags |= kWorkDamaged;
}

TEST_F(CannonTest, ASearchlightSwitchesInSixFramesWhenBumpedUnlessSetUpDark) {
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5, 0, 0, 0, {0, 0, 0}};
    // Gives the player a collision record, which Bump stores as the other party of the hit.
    InitCollision(player_, &body, 1, 0);
    player_->work->position = {0.0f, 0.0f, 30.0f};
    Task* light = CreateTask(kTaskMotionWork | kTaskWork, 3, ObjSLightMain);
    light->work->scale = {256.0f, 128.0f, 2048.0f};
    ObjSLightMain(light);
    light->exec(light);
    EXPECT_EQ(SearchlightLevel(light), 1.0f) << "lit";
    Bump(light, player_->work);
    light->exec(light); // the bumper reports the hit
    int frames = 0;
    bool darkened = false;
    // The count is raised after the dark frame too, before the loop condition is tested, so a lamp
    // that goes out on the sixth call leaves 6 here.
    for (; frames < 20 && !darkened; ++frames) {
        light->exec(light);
        darkened = SearchlightLevel(light) == 0.0f;
    }
    EXPECT_EQ(frames, 6) << "off after six frames";
    // The player is pushed away from the lamp.
    const Vec3 v = PlayerMotion(PlayerMotionWorks[0])->velocity;
    // The lamp is at the origin and the player at z = 30, so away from it means toward +z.
    EXPECT_GT(v.z, 0.0f);

    // Set up while the key event is done it stays dark whatever bumps it.
    SetEventFlag(147); // Zibex's key event
    // The flag has to be set before this set-up, which is where the lamp is fixed dark.
    Task* dark = CreateTask(kTaskMotionWork | kTaskWork, 3, ObjSLightMain);
    ObjSLightMain(dark);
    // Ten frames after each bump is longer than the six a switch takes, and the odd number of
    // bumps means a lamp that did toggle would end up lit.
    for (int i = 0; i < 3; ++i) {
        Bump(dark, player_->work);
        for (int k = 0; k < 10; ++k) dark->exec(dark);
    }
    EXPECT_EQ(SearchlightLevel(dark), 0.0f);
}

} // namespace

namespace {

TEST_F(DeckTest, TheRailSeatLeavesOnTheThirtyFirstFrameAndRunsToItsOtherStop) {
    // The entrance must be chosen before the seat is placed, because set-up picks the starting
    // stop from it.
    SetEntrance(0);
    Task* seat = Place(ObjGraxSeatMain, {}, kTaskWork | kTaskExtWork);
    EXPECT_EQ(seat->work->position.x, kSeatStopA) << "entrance 0: at stop A";
    EXPECT_EQ(seat->work->position.y, kSeatHeight);
    player_->work->position = {kSeatStopA, kSeatHeight, 0.0f};
    StandOn(seat);
    int frames = 0;
    // Mode 3 is the seat waiting at a stop, so this loop counts the wait and the next one, with
    // the condition reversed, counts the ride.
    while (seat->work->mode == 3 && frames < 100) {
        seat->exec(seat);
        ++frames;
    }
    EXPECT_EQ(frames, 31);
    frames = 0;
    float fastest = 0.0f;
    while (seat->work->mode != 3 && frames < 1000) {
        seat->exec(seat);
        fastest = std::max(fastest, seat->extWork->Carry(0).displacement.x);
        ++frames;
    }
    EXPECT_EQ(seat->work->position.x, kSeatStopB);
    EXPECT_FLOAT_EQ(fastest, 0.4f);
    EXPECT_EQ(seat->extWork->Carry(0).displacement.x, 0.0f) << "at rest it carries nothing";
    // 80 at up to 0.4 a frame, after eight frames of speeding up.
    EXPECT_GE(frames, 200);
    EXPECT_LE(frames, 210);
    // Stepping off resets the count.
    for (int i = 0; i < 20; ++i) seat->exec(seat);
    StandOn(nullptr);
    seat->exec(seat);
    StandOn(seat);
    // Thirty frames are one short of a departure. Had the earlier twenty still counted, the seat
    // would have left during this loop.
    for (int i = 0; i < 30; ++i) seat->exec(seat);
    EXPECT_EQ(seat->work->mode, 3);
}

TEST_F(DeckTest, TheHatchOpensForThePlayerComingUpAndShutsBehindHim) {
    SetEntrance(1);
    Task* hatch = Place(ObjGraxCapMain, {}, kTaskWork);
    EXPECT_NE(hatch->work->collision->entries[0].flags & kEntryOff, 0u) << "open: he passes through";
    int frames = 0;
    // The row comes back on only when the hatch has finished closing, so the count covers the wait
    // and the whole closing movement.
    while ((hatch->work->collision->entries[0].flags & kEntryOff) != 0 && frames < 100) {
        hatch->exec(hatch);
        ++frames;
    }
    EXPECT_EQ(frames, 11 + 8) << "eleven frames open, eight closing";
    SetEntrance(0);
    Task* shut = Place(ObjGraxCapMain, {}, kTaskWork);
    EXPECT_EQ(shut->work->collision->entries[0].flags & kEntryOff, 0u);
}

} // namespace

namespace {

TEST_F(DeckTest, ATouchSpinsTheWasherDownToAHalfTurnAndTheNextSetsItSloshing) {
    Task* washer = Place(ObjWasherMain, {}, kTaskWork);
    // Marks the hit and runs one frame. Two calls in a row therefore make one continuous touch,
    // and it takes frames without the mark in between for the next to count as new.
    auto touch = [&] {
        washer->work->flags |= kWorkHit; // the collision pass's hit
        washer->exec(washer);
    };
    for (int i = 0; i < 10; ++i) washer->exec(washer);
    EXPECT_EQ(washer->work->subMode, kWasherSloshing);
    touch();
    EXPECT_EQ(washer->work->subMode, kWasherSpinning);
    touch(); // still touching: not a new touch
    EXPECT_EQ(washer->work->subMode, kWasherSpinning);
    int frames = 0;
    while (washer->work->subMode == kWasherSpinning && frames < 2000) {
        washer->exec(washer);
        ++frames;
    }
    EXPECT_EQ(washer->work->subMode, kWasherStopped);
    EXPECT_EQ(washer->work->workIntA, 0) << "the drum rests upright";
    washer->exec(washer);
    touch();
    EXPECT_EQ(washer->work->subMode, kWasherSloshing);
}

} // namespace

namespace {

class GunSightTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        // The player needs a collision body because Frame names it as what touched the arm; its
        // single row is the entry 0 recorded there.
        static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 5, 0}, 5, 0, 0, 0, {0, 0, 0}};
        InitCollision(player_, &body, 1, 0);
    }
    // An arm unfolded beside the player, who stands 10 to its +z side.
    Task* OutArm() {
        player_->work->position = {0.0f, 0.0f, 10.0f};
        Task* arm = Place(ObjGunSightMain, {}, kTaskWork);
        // Unfolding takes several frames, so the arm is run until it reports being out, and at
        // most 200 times.
        for (int i = 0; i < 200 && arm->work->spareByteA != kSightOut; ++i) arm->exec(arm);
        EXPECT_EQ(arm->work->spareByteA, kSightOut);
        return arm;
    }
    // One frame; `touched` when the collision pass found the player on it.
    void Frame(Task* arm, bool touched) {
        // This two-argument Frame hides the one in DeckTest, so a one-argument call inside this
        // fixture would not compile without naming the base class.
        if (touched) {
            arm->work->flags |= kWorkHit;
            arm->work->collision->lastOther = player_->work->collision;
            arm->work->collision->lastOtherEntry = 0;
        }
        arm->exec(arm);
    }
    // How far the arm swings in all over a run with touches on the given
    // frames (after 20 quiet frames out).
    float SwingAfter(std::initializer_list<int> touches) {
        // Every run starts from a newly unfolded arm, so two runs differ only in their touches and
        // their sums can be compared directly. The swing never rises above zero, so the sum cannot
        // cancel itself out.
        Task* arm = OutArm();
        for (int frame = 0; frame < 20; ++frame) Frame(arm, false);
        float swing = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            Frame(arm, std::find(touches.begin(), touches.end(), frame) != touches.end());
            swing += arm->work->workFloatA;
        }
        FreeTask(arm);
        return swing;
    }
};

TEST_F(GunSightTest, ItUnfoldsForAPlayerNearAndNeverSwingsPastItsRestSide) {
    Task* arm = OutArm();
    EXPECT_EQ(arm->work->mode, kSightIdle);
    float lowest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        // Touches 37 frames apart are well clear of the ten in which a push is ignored, so each
        // can push the arm again.
        Frame(arm, frame % 37 == 0);
        ASSERT_LE(arm->work->workFloatA, 0.0f) << "frame " << frame;
        lowest = std::min(lowest, arm->work->workFloatA);
    }
    EXPECT_LT(lowest, -1.0f) << "pushed, it swings";
    // Out for 801 frames, it folds.
    for (int i = 0; i < 300 && arm->work->mode != kSightFolding; ++i) Frame(arm, false);
    // The 600 frames above and up to 300 more are enough to pass the 801 it stays out.
    EXPECT_EQ(arm->work->mode, kSightFolding);
}

TEST_F(GunSightTest, APushWithinTenFramesOfTheLastIsIgnored) {
    const float once = SwingAfter({0});
    // Without this check an arm that never moved would satisfy the equality below, zero against
    // zero.
    EXPECT_NE(once, 0.0f);
    EXPECT_FLOAT_EQ(SwingAfter({0, 5}), once) << "the second push came too soon";
    EXPECT_NE(SwingAfter({0, 12}), once) << "eleven frames on, a push counts again";
}

} // namespace

// The deck's craft and plane draw with their own packs, which level 29
// lists past its four empty slots; the interior's puzzle pack stands among
// level 32's slots.
TEST(SkarnholdPacks, EachFieldFindsItsOwnPacksPastEmptySlots) {
    // The pack tables are shared by the whole program, so the two entries changed here are kept
    // and put back at the end. The checks do not stop the test early, so the restoring lines are
    // reached.
    TexPackTableEntry* const kept[2] = {StageObjectTexTable[Level::SkarnholdOut], StageObjectTexTable[Level::SkarnholdIn]};
    StageObjectTexTable[Level::SkarnholdOut] = StageObjectTexPacks29;
    StageObjectTexTable[Level::SkarnholdIn] = StageObjectTexPacks32;
    const struct {
        int16_t level;
        const char* pack;
        bool found;
    } cases[] = {
        {Level::SkarnholdOut, "SK_BOAT", true},   {Level::SkarnholdOut, "SK_IKADA", true},
        {Level::SkarnholdOut, "SK_VORTALK", true}, {Level::SkarnholdOut, "SK_TARAI", false},
        {Level::SkarnholdIn, "SK_TARAI", true},    {Level::SkarnholdIn, "SK_VORTALK", false},
    };
    for (const auto& c : cases) {
        CurrentLevel = c.level;
        TexList* list = LevelPackTexlist(c.pack);
        EXPECT_EQ(list != nullptr, c.found) << c.level << " " << c.pack;
        // The search below has no end test and relies on the pack being in the table, so cases
        // without a list must leave here. It checks each name for null first, because empty slots
        // come before some packs.
        if (list == nullptr) continue;
        const TexPackTableEntry* table = StageObjectTexTable[c.level];
        const TexPackTableEntry* e = table;
        while (e->packName == nullptr || std::string(e->packName) != c.pack) ++e;
        EXPECT_EQ(list, e->list) << c.pack << " takes the list its own entry names";
    }
    StageObjectTexTable[Level::SkarnholdOut] = kept[0];
    StageObjectTexTable[Level::SkarnholdIn] = kept[1];
}
