// The garden's debug pages as a garden start builds them: the table of 26,
// the creature update switch they lower and raise, and a few pages worked
// from the third controller port on a creature of the first garden.
#include <cstring>
#include <string>
#include <vector>

#include "creature_fixture.h"
#include "garden/core/world_registry.h"
#include "garden/creature/emotions.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/ui/debug_pages.h"
#include "platform/kv/controller_ports.h"

namespace {

// Works debug pages against a single live creature of type 2, with the pad's state written by
// hand. SetUp enters the garden and keeps the pad and the creature. Open then makes a task from a
// page's table entry, and Press feeds that page one frame of input at a time. A test frees its
// page before opening another, so two pages never answer the same press.
class DebugPagesTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        EnterWith({{2, -1, {0, 0, 0}, 0.5f}});
        pad_ = kvGetPadState(kDebugPadId);
        ASSERT_NE(pad_, nullptr);
        ASSERT_EQ(Creatures().size(), 1u);
        creature_ = Creatures()[0];
    }
    // A page on the first creature, as the table gives it.
    Task* Open(const char* label) {
        const DebugPageEntry* e = AL_FindDebugPage(label);
        EXPECT_NE(e, nullptr) << label;
        if (e == nullptr) return nullptr;
        Task* page = CreateTask(kTaskWork, 3, e->page);
        page->work->spareHalf = 0;
        // A frame with no button down passes first, so the caller's first press meets a page that
        // has already been through a frame.
        Press(0);
        return page;
    }
    // One call is one frame. Both fields are cleared afterwards, so a button never carries over
    // into the next frame and ten calls count as ten separate presses.
    void Press(uint32_t pressed, uint32_t held = 0) {
        pad_->pressed = pressed;
        pad_->held = held;
        Frame();
        pad_->pressed = pad_->held = 0;
    }
    MopiRecord& Record() const { return *AL_GetMopiRecord(creature_); }

    PadState* pad_ = nullptr;
    Task* creature_ = nullptr;
};

TEST_F(DebugPagesTest, TheGardenStartBuildsTheTableOfTwentySixAndRaisesTheSwitch) {
    const char* labels[kDebugPageCount] = {
        "PARAMETER", "SKILL",     "GROUP",    "SHAPE",     "LIKE",       "LIFE",     "PARTS",
        "PARTS 2",   "ANIMAL FLAG", "ANIMAL FLAG 2", "OBAKE", "MEDAL",   "COLOR",    "ENV MAP",
        "STOY FLAG", "ART FLAG",  "DANCE FLAG", "SONG FLAG", "INST FLAG", "BEHAVIOR", "MOTION",
        "LANDMARK",  "SE",        "VOICE",    "VOICE2",    "JINGLE"};
    ASSERT_EQ(DebugPages.count, kDebugPageCount);
    for (int32_t i = 0; i < kDebugPageCount; ++i) {
        EXPECT_STREQ(DebugPages.entries[i].label, labels[i]);
        EXPECT_NE(DebugPages.entries[i].page, nullptr) << labels[i];
        // Entries 22 to 25 (SE, VOICE, VOICE2, JINGLE) are the sound pages; those before them work
        // on a creature.
        EXPECT_EQ(DebugPages.entries[i].kind, i >= 22 ? kDebugPageSound : kDebugPageCreature) << labels[i];
    }
    // The entry after the last has a null page, so the array must hold one more than
    // kDebugPageCount.
    EXPECT_EQ(DebugPages.entries[kDebugPageCount].page, nullptr);
    EXPECT_EQ(AL_IsMopiUpdateEnabled(), 1);
}

TEST_F(DebugPagesTest, BackLowersTheSwitchTheCreatureStandsStillButDrawsAndAParameterPageRaisesIt) {
    Task* page = Open("MEDAL");
    Press(kDebugBack);
    EXPECT_EQ(page->work->mode, kDebugPageBackInList);
    EXPECT_EQ(AL_IsMopiUpdateEnabled(), 0);
    // Frozen: its frame counter stands.
    const auto frames = AL_GetMopiWork(creature_)->frameCounter;
    for (int i = 0; i < 30; ++i) Press(0);
    EXPECT_EQ(AL_GetMopiWork(creature_)->frameCounter, frames);
    FreeTask(page);
    // Opening the page is enough to raise the switch: no button has been pressed by the next
    // check.
    page = Open("PARAMETER");
    EXPECT_EQ(AL_IsMopiUpdateEnabled(), 1);
    for (int i = 0; i < 30; ++i) Press(0);
    EXPECT_GT(AL_GetMopiWork(creature_)->frameCounter, frames);
    // Down to HUNGER (10): right adds 250, left takes 250; a mood moves by 5.
    for (int i = 0; i < 10; ++i) Press(kDebugDown);
    // Read right before the press, because the creature is updating again and its needs can move
    // during the frames spent on the way down.
    const int32_t hunger = AL_GetEmotion(creature_, 10);
    Press(kDebugRight);
    EXPECT_EQ(AL_GetEmotion(creature_, 10), hunger + 250);
    Press(kDebugLeft);
    EXPECT_EQ(AL_GetEmotion(creature_, 10), hunger);
    // Ten presses up undo the ten down, back to row 0, which is emotion index 0.
    for (int i = 0; i < 10; ++i) Press(kDebugUp);
    const int32_t pleasure = AL_GetEmotion(creature_, 0);
    Press(kDebugRight);
    EXPECT_EQ(AL_GetEmotion(creature_, 0), pleasure + 5);
    FreeTask(page);
}

// The cursor starts on flag 0, so flag n is n presses down. Each result is compared with the state
// read beforehand, so a case holds whether the flag began set or clear, and the second apply puts
// it back.
TEST_F(DebugPagesTest, TheFlagPagesToggleTheChosenFlag) {
    struct Case {
        const char* label;
        int32_t flag;
        int32_t (*test)(Task*, int32_t);
    };
    const Case cases[] = {{"STOY FLAG", 2, AL_TestToyFlag},     {"ART FLAG", 1, AL_TestArtFlag},
                          {"DANCE FLAG", 4, AL_TestDanceFlag},  {"SONG FLAG", 0, AL_TestSongFlag},
                          {"INST FLAG", 7, AL_TestInstrumentFlag}, {"ANIMAL FLAG", 14, AL_TestAnimalFlag}};
    for (const Case& c : cases) {
        Task* page = Open(c.label);
        for (int i = 0; i < c.flag; ++i) Press(kDebugDown);
        const int32_t before = c.test(creature_, c.flag);
        Press(kDebugApply);
        EXPECT_NE(c.test(creature_, c.flag), before) << c.label;
        Press(kDebugApply);
        EXPECT_EQ(c.test(creature_, c.flag), before) << c.label;
        FreeTask(page);
    }
}

TEST_F(DebugPagesTest, SkillsLifeTypeAndPartsChangeAsTheirPagesSay) {
    Task* page = Open("SKILL");
    Press(kDebugDown);  // FLY
    Record().statPoints[1] = 9900;
    // A step is 100 and the top is 9999: 9900 + 100 is held at 9999, and the step back gives 9899,
    // not 9900.
    Press(kDebugRight);
    EXPECT_EQ(Record().statPoints[1], 9999);
    Press(kDebugLeft);
    EXPECT_EQ(Record().statPoints[1], 9899);
    FreeTask(page);

    page = Open("PARTS");
    Press(kDebugDown);  // EAR
    for (int i = 0; i < 4; ++i) Press(kDebugRight);
    const uint8_t animal = Record().animalParts[1];
    ASSERT_NE(animal, kNoPart);
    // kDebugAll is read as held, not pressed; it copies the chosen row's animal to every part.
    Press(0, kDebugAll);
    for (uint8_t p : Record().animalParts) EXPECT_EQ(p, animal);
    // Without kDebugAll, apply clears the chosen part back to kNoPart.
    Press(kDebugApply);
    EXPECT_EQ(Record().animalParts[1], kNoPart);
    FreeTask(page);

    page = Open("GROUP");
    // The creature entered as type 2, so reading 5 afterwards shows that the page changed it.
    Press(kDebugDown);  // N NORMAL: type 5
    Press(kDebugApply);
    EXPECT_EQ(Record().type, 5);
    FreeTask(page);

    page = Open("LIFE");
    Press(kDebugApply);
    EXPECT_EQ(Record().life, 0);
    EXPECT_EQ(Record().lifeMax, 0);
    FreeTask(page);
}

} // namespace
