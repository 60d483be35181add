/*
 * Tests the cartridge menu, the pause screen and the link cable between two consoles. The menu and
 * pause tests feed in button bits, run a pass and read the outcome from shared globals such as
 * HxSelectedCartridge and HxPaused, so each press builds on the state the previous one left. The
 * link tests drive HxLink directly, where a queued serial byte crosses when Step runs, then go
 * through a machine's ports, and finally run a Z80 program on whole consoles. That last test is
 * skipped when the program could not be assembled.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "emulator/core/link.h"
#include "emulator/core/machine.h"
#include "emulator/screens/cartridge_menu.h"
#include "emulator/screens/pause_screen.h"
#include "emulator/shell/console.h"
#include "platform/sound/sound_effects.h"
#include "tests/emulator/shell_fixture.h"
#include "support/test_paths.h"

namespace {

// ---- cartridge menu ----

TEST(CartridgeMenu, OfferedCartridgesGrowWithEmblemsAndMissions) {
    // The count is not a plain sum of both sources: 130 emblems alone offer 8 and 60 missions
    // alone offer 3, but together they offer 12, and 136 with 60 offers 11.
    const struct {
        int emblems, missions, offered;
    } cases[] = {{0, 0, 0},    {19, 0, 0},    {20, 0, 1},   {100, 0, 5},  {110, 0, 6},
                 {130, 0, 8},  {130, 59, 10}, {130, 60, 12}, {0, 60, 3},  {136, 60, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(CountOfferedCartridges(c.emblems, c.missions), c.offered) << c.emblems << "/" << c.missions;
    }
}

TEST(CartridgeMenu, ListScrollsAndCursorRowFollowsTheSelection) {
    // In each case the row is the selection minus the first visible entry. The window holds the
    // cursor on row 2 while it scrolls, then stops at first entry 7, so selection 11 lands on row
    // 11 - 7 = 4.
    const struct {
        int selection, first, row;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 2}, {8, 6, 2}, {9, 7, 2}, {10, 7, 3}, {11, 7, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(FirstVisibleCartridge(c.selection), c.first) << c.selection;
        EXPECT_EQ(CursorRowFor(c.selection), c.row) << c.selection;
    }
}

TEST_F(ShellWorld, MenuCursorMovesWithinTheOfferedCartridges) {
    HandorixInit(); // three offered (all missions cleared)
    ASSERT_EQ(HxOfferedCount, 3);
    auto* cursor = static_cast<TAdvertiseSelectCursor*>(ModeCtrl->menu->child->prev);
    // The static_cast above checks nothing, so the name confirms the object's type before its
    // fields are read.
    ASSERT_STREQ(cursor->name, "TAdvertiseSelectCursor");
    EXPECT_EQ(cursor->upMarker, nullptr); // five or fewer: no markers
    Pass(0x20);
    EXPECT_EQ(HxSelectedCartridge, 1);
    EXPECT_EQ(cursor->popSpeed, 25.0f);
    Pass(0x20);
    Pass(0x20); // past the last offered: stays
    EXPECT_EQ(HxSelectedCartridge, 2);
    Pass(0x30); // up and down together: no change
    EXPECT_EQ(HxSelectedCartridge, 2);
    EXPECT_EQ(HxCursorRow, 2);
}

TEST_F(ShellWorld, WithNothingOfferedTheSelectionStaysAtMinusOneAndConfirmIsRefused) {
    ClearMissions(0); // no emblems, no missions: nothing offered
    HandorixInit();
    ASSERT_EQ(HxOfferedCount, 0);
    for (int pass = 0; pass < 6; ++pass) {
        // Presses on passes 1 and 4 only, with idle passes between them, so both the idle and the
        // pressed case must leave -1 alone.
        Pass(pass % 3 == 1 ? 0x20 : 0);
        EXPECT_EQ(HxSelectedCartridge, -1) << pass;
    }
    for (int press = 0; press < 3; ++press) {
        Pass(0x8);
        // Leaves time for a mode change to show itself; checking straight after the press could
        // miss a delayed one.
        Passes(200);
        EXPECT_EQ(Mode(), HxMode::Menu) << press;
    }
}

// ---- pause screen ----

class Pause : public ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        // The levels must exist first, because the pause task is attached to one of them.
        BuildLevels(&MainTask);
        pause = new THandorixPauseTask(ShellLevel(TL_07), 0);
    }
    void TearDown() override {
        while (MainTask.child) HxDestroy(MainTask.child);
        // The pool goes only after the loop has destroyed the tasks under MainTask; the pointer is
        // then cleared so that the base teardown does not see a stale pool.
        HxPoolDestroy(ShellPool);
        ShellPool = nullptr;
        ShellWorld::TearDown();
    }
    // Sets the pressed bits of both pads on every call, so nothing carries over from the step
    // before, then runs the task once.
    void Step(uint32_t pad0, uint32_t pad1) {
        DirectionPressed[0] = pad0;
        DirectionPressed[1] = pad1;
        pause->Exec();
    }
    THandorixPauseTask* pause = nullptr;
};

TEST_F(Pause, TheOpeningPadOwnsTheScreen) {
    EXPECT_TRUE(pause->flags & kObjHidden);
    Step(0, 0x100); // pad 1 opens it
    EXPECT_EQ(HxPaused, 1u);
    EXPECT_EQ(pause->pausingPad, 1);
    Step(0x20, 0); // pad 0 cannot move the cursor
    EXPECT_EQ(pause->item, 0);
    EXPECT_FALSE(pause->flags & kObjHidden);
    Step(0x100, 0); // nor close it
    EXPECT_EQ(HxPaused, 1u);
    // Item 0 wraps to 2, the last of three.
    Step(0, 0x10); // pad 1 moves up from the first item to the last
    EXPECT_EQ(pause->item, 2);
    EXPECT_EQ(pause->boards[2]->colour, 0xFFFF0000u);
    EXPECT_EQ(pause->cursor->offsetY, 92.0f);
    Step(0, 0x30); // up and down together stay
    EXPECT_EQ(pause->item, 2);
    Step(0, 0x2); // button 4 closes
    EXPECT_EQ(HxPaused, 0u);
    Step(0x100, 0x100); // both pads at once: pad 0 owns it
    EXPECT_EQ(pause->pausingPad, 0);
}

TEST_F(Pause, CursorStepsPlayTheCursorSound) {
    // Collects the sounds waiting to start and resets every slot, with -1 as no sound, so each
    // call reports only what was requested since the previous call.
    auto pendingSounds = [] {
        std::vector<int32_t> sounds;
        for (SoundEffectSlot& s : SoundEffectSlots) {
            if (s.sound >= 0 && (s.flags & kSlotStartPending)) sounds.push_back(s.sound);
            s = SoundEffectSlot{0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
        }
        return sounds;
    };
    pendingSounds();
    Step(0, 0x100); // pad 1 opens it
    // Discards whatever opening the screen requested, leaving only the cursor step to be checked.
    pendingSounds();
    Step(0, 0x20);
    EXPECT_EQ(pendingSounds(), std::vector<int32_t>{1});
    Step(0, 0);
    EXPECT_TRUE(pendingSounds().empty());
}

TEST_F(Pause, EscapeOpensAndClosesButNotDuringAFade) {
    // The key stays marked as pressed until the end of the test, so every Step below counts as
    // another Escape press.
    KeyStateTable.keys[41].pressed = 1;
    Step(0, 0);
    EXPECT_EQ(HxPaused, 1u);
    Step(0, 0x100); // pad 1 is not the owner ...
    EXPECT_EQ(HxPaused, 0u); // ... but Escape closes it
    TAdvertiseFade fade(nullptr, nullptr, 150);
    FadeCallback = ApplyPendingMode;
    // Escape and pad 0 both ask to open here, and the running fade must block both.
    Step(0x100, 0);
    EXPECT_EQ(HxPaused, 0u);
    // These are globals, so they are put back before another test can see them.
    FadeCallback = nullptr;
    KeyStateTable.keys[41].pressed = 0;
}

// ---- link cable ----

TEST(Link, SerialByteReachesTheOtherSideAfterTheStep) {
    HxLink link;
    link.Connect(0);
    link.Connect(1);
    EXPECT_EQ(link.ReadSerialStatus(1) & 0x02, 0);
    link.QueueSerial(0, 0x41);
    EXPECT_EQ(link.ReadSerialStatus(0) & 0x01, 0x01); // sending
    link.Step(0);
    EXPECT_EQ(link.ReadSerialStatus(1) & 0x02, 0x02);
    EXPECT_EQ(link.ReadSerial(1), 0x41);
    EXPECT_EQ(link.ReadSerialStatus(1) & 0x02, 0);
    EXPECT_EQ(link.ReadSerial(1), 0x41); // nothing new: the previous byte again
    // A byte arriving while one is unread takes the second slot only: the
    // reader gets the first, and reading again gives it again.
    link.QueueSerial(0, 0x51);
    link.QueueSerial(0, 0x52);
    link.Step(0);
    EXPECT_EQ(link.ReadSerial(1), 0x51);
    EXPECT_EQ(link.ReadSerial(1), 0x51);

    // Receive NMI: one for the first byte, none for a second before reading.
    link.WriteSerialControl(1, 0x08);
    link.QueueSerial(0, 1);
    link.Step(0);
    EXPECT_EQ(link.NmiPending(1), 1u);
    // Clears the request but leaves the byte unread, which is why the next byte raises no new one.
    link.ClearNmi(1);
    link.QueueSerial(0, 2);
    link.Step(0);
    EXPECT_EQ(link.NmiPending(1), 0u);

    // Sixteen bytes in a line go; a seventeenth is dropped.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(link.QueueSerial(0, static_cast<uint8_t>(i)), 1);
    EXPECT_EQ(link.QueueSerial(0, 99), 0);
}

TEST(Link, ParallelPinsAreCrossedAndPin6FallingEdgeRaisesOneNmi) {
    // Bits 0-1 swap with bits 2-3, bit 4 swaps with bit 5, bit 6 goes straight through and bit 7
    // does not cross: 0x0C arrives as 0x03, and 0xC0 as 0x40.
    const struct {
        uint8_t written, seen;
    } cases[] = {{0x05, 0x05}, {0x0C, 0x03}, {0x01, 0x04}, {0x10, 0x20}, {0x20, 0x10}, {0xC0, 0x40}};
    HxLink link;
    link.Connect(0);
    link.Connect(1);
    for (const auto& c : cases) {
        link.WriteParallel(0, c.written);
        EXPECT_EQ(link.side[1].parallelIn, c.seen) << int(c.written);
        EXPECT_EQ(link.ReadParallel(1), link.side[1].nmiControl & c.seen);
    }
    HxLink edge;
    edge.WriteNmiControl(1, 0x40 | 0x80);
    edge.WriteParallel(0, 0x40);
    edge.WriteParallel(0, 0x00);
    EXPECT_EQ(edge.NmiPending(1), 1u);
    edge.ClearNmi(1);
    // The pin is already low, so writing 0 again makes no falling edge.
    edge.WriteParallel(0, 0x00);
    EXPECT_EQ(edge.NmiPending(1), 0u);
}

TEST(Link, ALoneConsoleReadsAnUnconnectedCable) {
    HxMachine m;
    HxLink link;
    link.Connect(0);
    ASSERT_EQ(m.Init(0, nullptr, &link), 1);
    m.PortOut(5, 0xFF, 0, 0);
    m.PortOut(3, 0x41, 0, 0);
    EXPECT_EQ(m.PortIn(5, 0), 0x00);
    EXPECT_EQ(m.PortIn(4, 0), 0x00);
    EXPECT_EQ(m.PortIn(1, 0), 0x00);
    EXPECT_EQ(m.PortIn(3, 0), 0x41);
}

TEST(Link, TwoConsolesExchangeSerialBytesInLockStep) {
#ifndef ZX_EMU_PROGRAMS
    GTEST_SKIP() << "z80asm was not found when the build was configured";
#else
    std::ifstream in(test_paths::testsBuild() / "fixtures/emulator/link_program.bin", std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open also ends up here as an empty vector; the check must come before
    // the resize, which would hide it behind zeros.
    ASSERT_FALSE(program.empty());
    program.resize(0x8000, 0);
    std::unique_ptr<HxConsole> a(HxCreateConsole(nullptr, program.data(), 0x8000, 0, 0));
    ASSERT_NE(a, nullptr);
    // Passing the first console's link joins the second one to the same cable, so a has to be
    // created first.
    std::unique_ptr<HxConsole> b(HxCreateConsole(a->link, program.data(), 0x8000, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->link->linked, 1u);
    std::vector<uint16_t> ta(256 * 256), tb(256 * 256);
    HxRunLinkedFrames(a.get(), b.get(), ta.data(), tb.data(), 3);
    for (HxConsole* c : {a.get(), b.get()}) {
        // Each console must have counted eight received bytes at 0xFF and stored them in order, 1
        // to 8, from 0x100.
        EXPECT_EQ(c->machine->ram[0xFF], 8);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c->machine->ram[0x100 + i], i + 1) << i;
    }
    // A console alone sends nothing anywhere and receives nothing.
    std::unique_ptr<HxConsole> lone(HxCreateConsole(nullptr, program.data(), 0x8000, 0, 0));
    lone->RunFrames(ta.data(), 3);
    EXPECT_EQ(lone->machine->ram[0xFF], 0);
#endif
}

} // namespace
