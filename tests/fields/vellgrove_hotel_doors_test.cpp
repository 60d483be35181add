// The hotel's bi-fold doors: who may open which, how a door opens, holds and
// closes for a player near, the state the pool door publishes and the leaves'
// fold in the door's collision.
#include "fields/field_control.h"
#include "fields/vellgrove/hotel_doors.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"
#include "tests/fields/vellgrove_fixture.h"

namespace {

// Drives the hotel's doors one record at a time and asks the rules that unlock them for each
// character. A door's state is the handler in its task's exec: locked, closed, opening, held open,
// closing and then closed again, or back to opening if a player comes near. The tests run frames,
// move player 0 in or out of reach and compare that handler with the fold pose, the sounds and the
// collision entries. Character and event flags are global, so a test sets them before Spawn when
// the door should start out unlocked.
constexpr uint16_t kFront = 75, kBack = 76, kPool = 77, kRouka = 73;

class HotelDoorTest : public VellgroveTest {
protected:
    // One frame; the door sounds started in it.
    int Frame() {
        // Emptying the slots first makes the count cover this frame alone; a door sound left from
        // an earlier frame would otherwise be counted again.
        for (SoundEffectSlot& s : SoundEffectSlots) {
            s.sound = -1;
            s.framesLeft = 0;
        }
        RunAllTasks();
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == kHotelDoorSound;
        return n;
    }
};

TEST_F(HotelDoorTest, EachDoorUnlocksByTheCharactersOwnFlagAndQ702NeverOpensTheBackDoor) {
    struct Case {
        int character;
        int front, back; // the flag that unlocks each, -1 for never
        bool pool;       // open without a flag
    };
    const Case cases[] = {
        {Character::Zibex, 129, 134, true},  {Character::Torvy, 193, 194, true}, {Character::Brakklod, 257, 258, true},
        {Character::Ryn, 320, 321, true},    {Character::Q702, 384, -1, true},   {Character::Gub, 448, 449, false},
        {Character::Graxol, -1, -1, false},  {Character::Ossra, -1, -1, false},
    };
    for (const Case& c : cases) {
        ClearFlags();
        SetCurrentCharacterOnly(static_cast<uint16_t>(c.character));
        EXPECT_FALSE(IsHotelFrontDoorOpen()) << c.character;
        EXPECT_FALSE(IsHotelBackDoorOpen()) << c.character;
        EXPECT_EQ(IsHotelPoolDoorOpen(), c.pool) << c.character;
        // Every flag of every character set: only the character's own count.
        for (int n : {129, 134, 193, 194, 257, 258, 320, 321, 384, 448, 449}) SetEventFlag(n);
        EXPECT_EQ(IsHotelFrontDoorOpen(), c.front >= 0) << c.character;
        EXPECT_EQ(IsHotelBackDoorOpen(), c.back >= 0) << c.character;
        if (c.front >= 0) {
            // Only this character's flag goes while the others stay set. For Torvy 193 is cleared
            // with 129, 257 and the rest still up, so a door that accepted another character's
            // flag would fail here.
            ClearEventFlag(c.front);
            EXPECT_FALSE(IsHotelFrontDoorOpen()) << c.character;
        }
        if (c.back >= 0) {
            ClearEventFlag(c.back);
            EXPECT_FALSE(IsHotelBackDoorOpen()) << c.character;
        }
    }
    SetCurrentCharacterOnly(Character::Gub);
    SetEventFlag(454);
    EXPECT_TRUE(IsHotelPoolDoorOpen());
}

TEST_F(HotelDoorTest, Q702NearTheBackDoorLeavesItShut) {
    SetCurrentCharacterOnly(Character::Q702);
    for (int n : {129, 134, 193, 194, 257, 258, 320, 321, 384, 448, 449}) SetEventFlag(n);
    // Five away is well inside the reach, since the front door opens for a player at 15; only the
    // lock can hold this one shut for the 120 frames.
    Task* door = Spawn(kBack, {0, 0, 0}, {0, 0, 5});
    ASSERT_NE(door, nullptr);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(door->exec, ObjHotelDoorLocked);
    EXPECT_FLOAT_EQ(HotelDoorFrame(door->work), 0.0f);
    // Locked, it stays shut to the touch: the closed door across, no leaves.
    EXPECT_EQ(GetCollisionEntry(door->work, 6)->flags & kEntryDisabled, 0u);
    EXPECT_NE(GetCollisionEntry(door->work, 0)->flags & kEntryDisabled, 0u);
}

TEST_F(HotelDoorTest, ALockedDoorOpensOnceItsFlagIsSet) {
    // The player stands 100 away so that the unlocked door stops at closed instead of going on to
    // open.
    Task* door = Spawn(kFront, {0, 0, 0}, {0, 0, 100});
    EXPECT_EQ(door->exec, ObjHotelDoorLocked);
    SetEventFlag(129);
    Frame();
    EXPECT_EQ(door->exec, ObjHotelDoorClosed);
}

TEST_F(HotelDoorTest, ADoorOpensHoldsNinetyFramesAndClosesWithOneSoundEachWay) {
    SetEventFlag(129);
    Task* door = Spawn(kFront, {0, 0, 0}, {0, 0, 50});
    TaskWork* tw = door->work;
    EXPECT_EQ(door->exec, ObjHotelDoorClosed);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(Frame(), 0) << "50 away is out of reach";
    MovePlayer({0, 0, 15});
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(door->exec, ObjHotelDoorOpening);
    // Moved away again at once: the opening must finish without him, and the hold is then counted
    // with nobody near.
    MovePlayer({0, 0, 50});
    // 0.2 a frame to the last frame, 7: 35 frames (36 as the steps add up in
    // single precision).
    int opening = 0, sounds = 0;
    while (door->exec == ObjHotelDoorOpening && opening < 100) {
        sounds += Frame();
        ++opening;
    }
    EXPECT_GE(opening, 35);
    EXPECT_LE(opening, 36);
    EXPECT_EQ(sounds, 0);
    EXPECT_FLOAT_EQ(HotelDoorFrame(tw), kHotelDoorLastFrame);
    int held = 0;
    // The frame that ends the hold switches the handler but makes no sound. The closing sound
    // comes from the closing handler's first frame, whereas the opening sound comes in the same
    // frame as the switch to opening.
    while (door->exec == ObjHotelDoorHeldOpen && held < 200) {
        sounds += Frame();
        ++held;
    }
    EXPECT_EQ(held, 90);
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(Frame(), 1) << "the closing sound, once, from the open pose";
    int closing = 1;
    while (door->exec == ObjHotelDoorClosing && closing < 100) {
        sounds += Frame();
        ++closing;
    }
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(door->exec, ObjHotelDoorClosed);
    EXPECT_FLOAT_EQ(HotelDoorFrame(tw), 0.0f);
}

TEST_F(HotelDoorTest, APlayerNearAClosingDoorReopensItWithoutASecondSound) {
    SetEventFlag(129);
    Task* door = Spawn(kFront, {0, 0, 0}, {0, 0, 15});
    TaskWork* tw = door->work;
    ASSERT_GT(RunUntil([&] { return door->exec == ObjHotelDoorHeldOpen; }), 0);
    MovePlayer({0, 0, 60});
    ASSERT_GT(RunUntil([&] { return door->exec == ObjHotelDoorClosing; }), 0);
    for (int i = 0; i < 10; ++i) Frame();
    const float partWay = HotelDoorFrame(tw);
    // The pose must lie strictly between shut and fully open, or the reopening would not start
    // part way.
    ASSERT_GT(partWay, 0.0f);
    ASSERT_LT(partWay, kHotelDoorLastFrame);
    MovePlayer({0, 0, 15});
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(door->exec, ObjHotelDoorOpening);
    int sounds = 0;
    for (int i = 0; i < 20; ++i) sounds += Frame();
    EXPECT_EQ(sounds, 0);
    EXPECT_GT(HotelDoorFrame(tw), partWay);
}

TEST_F(HotelDoorTest, ThePoolDoorPublishesItsStateAndTheOthersLeaveItAlone) {
    Task* pool = Spawn(kPool, {0, 0, 0}, {0, 0, 15});
    EXPECT_EQ(GetPoolDoorState(), kPoolDoorClosed);
    Frame();
    EXPECT_EQ(pool->exec, ObjHotelDoorOpening);
    // The handler changes at the end of one frame's work, so each check here runs one frame more
    // to let the new handler publish its state.
    Frame();
    EXPECT_EQ(GetPoolDoorState(), kPoolDoorOpening);
    ASSERT_GT(RunUntil([&] { return pool->exec == ObjHotelDoorHeldOpen; }), 0);
    Frame();
    EXPECT_EQ(GetPoolDoorState(), kPoolDoorHeld);
    MovePlayer({0, 0, 60});
    ASSERT_GT(RunUntil([&] { return pool->exec == ObjHotelDoorClosing; }), 0);
    Frame();
    EXPECT_EQ(GetPoolDoorState(), kPoolDoorClosing);
    ASSERT_GT(RunUntil([&] { return pool->exec == ObjHotelDoorClosed; }), 0);
    Frame();
    EXPECT_EQ(GetPoolDoorState(), kPoolDoorClosed);
}

TEST_F(HotelDoorTest, OpenLeavesFoldSeventyDegreesTowardTheirHinges) {
    SetEventFlag(129);
    Task* door = Spawn(kFront, {0, 0, 0}, {0, 0, 15});
    TaskWork* tw = door->work;
    ASSERT_GT(RunUntil([&] { return door->exec == ObjHotelDoorHeldOpen; }), 0);
    // Each leaf is 12.5 wide, with its centre 6.25 from either end, and the hinges are at x -25
    // and 25. Unfolded, c is 6.25 and the centres are -18.75, -6.25, 6.25 and 18.75, filling the
    // 50 wide doorway. At seventy degrees c is about 2.14, giving about -22.9, -18.6, 18.6 and
    // 22.9.
    const float c = 6.25f * kvCos(kHotelDoorFold), s = 6.25f * kvSin(kHotelDoorFold);
    const float x[4] = {c - 25.0f, 3 * c - 25.0f, 25.0f - 3 * c, 25.0f - c};
    for (int i = 0; i < 4; ++i) {
        const CollisionEntry* e = GetCollisionEntry(tw, i);
        EXPECT_FLOAT_EQ(e->centre.x, x[i]) << i;
        EXPECT_FLOAT_EQ(e->centre.z, s) << i;
        // Neighbouring leaves turn opposite ways, so each pair makes a V whose two centres stand
        // equally far out in z.
        EXPECT_EQ(e->rotation[1], i % 2 == 0 ? -kHotelDoorFold : kHotelDoorFold) << i;
        EXPECT_EQ(e->flags & kEntryDisabled, 0u);
    }
    // Folded, the outer leaves stay by the jambs and the doorway is clear.
    EXPECT_LT(x[1], -15.0f);
    EXPECT_GT(x[2], 15.0f);
    EXPECT_NE(GetCollisionEntry(tw, 6)->flags & kEntryDisabled, 0u);
}

TEST_F(HotelDoorTest, TheCorridorMarkerLeavesAtOnce) {
    Task* marker = Spawn(kRouka, {0, 0, 0}, {0, 0, 5});
    ASSERT_NE(marker, nullptr);
    // Gone, and the set manager does not place it again while the player stays.
    for (int i = 0; i < 10; ++i) {
        RunAllTasks();
        // The slot's flag is read rather than the task, which may already be gone.
        EXPECT_EQ(SetStatusTable[0].flags & kSetStatusAlive, 0) << "frame " << i;
    }
}

} // namespace
