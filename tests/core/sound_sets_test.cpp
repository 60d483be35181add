// The sound sets the game picks for a level, its character, the scene
// sequence and the hub fields, loaded from bank files the test writes.
#include <gtest/gtest.h>

#include <string>

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "frontend/menus/menus.h"
#include "platform/sound/sound_banks.h"
#include "platform/sound/sound_effects.h"
#include "platform/sound/sound_game_link.h"
#include "platform/sound_fixtures.h"

namespace {

using namespace soundtest;

// Fixture that lets a test pick a level and character, write bank files and see which slots they
// fill. The saved members copy the game's globals when the fixture is constructed, before SetUp
// changes them, and TearDown puts them back so that no choice leaks into another test.
struct SoundSets : MemorySound {
    TempFolder folder;
    int16_t savedLevel = CurrentLevel;
    uint16_t savedCharacter = CurrentCharacter;
    uint32_t savedSpeech = SpeechLanguage;
    uint8_t savedSecondForm = ZibexSecondFormFlag;
    int32_t savedSequence = SceneSequenceSet;

    void SetUp() override {
        MemorySound::SetUp();
        folder.enter();
        SoundGameLink link;
        // The sound code asks for the effects-and-voices setting through this link; answering 1
        // keeps it switched on without reading a settings file.
        link.seVoiceSetting = [] { return int32_t{1}; };
        SetSoundGameLink(link);
        SpeechLanguage = 0;
        ZibexSecondFormFlag = 0;
    }
    // Banks are freed and the link cleared while the base fixture is still set up; its own
    // TearDown runs last, mirroring SetUp.
    void TearDown() override {
        FreeAllSoundBanks();
        SetSoundGameLink({});
        CurrentLevel = savedLevel;
        CurrentCharacter = savedCharacter;
        SpeechLanguage = savedSpeech;
        ZibexSecondFormFlag = savedSecondForm;
        SceneSequenceSet = savedSequence;
        MemorySound::TearDown();
    }
    // Only sets the globals. Nothing is loaded until a test calls one of the load functions, so
    // the second-form flag and speech language can still be set in between.
    void play(int level, int character) {
        CurrentLevel = static_cast<int16_t>(level);
        CurrentCharacter = static_cast<uint16_t>(character);
    }
    // Writes one archive per stem, with a single member that is a bare 12-byte RIFF/WAVE header.
    // That is enough for tests that ask only which file landed in a slot; tests that look up
    // members write their own archives.
    void banks(std::initializer_list<const char*> stems) {
        const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
        for (const char* stem : stems) {
            writeFile(folder.path() / "SYSTEM" / "SoundData" / "SE" / (std::string(stem) + ".dat"),
                      buildArchive({{"B00_00_00.wav", wave}}));
        }
    }
    // Gives the stem of the bank in a slot, or an empty string for an empty slot. The 5 covers the
    // backslash and the four characters of ".dat": for "SE\AREA00_BANK01.dat" the length is 20 and
    // the backslash is at 2, so 13 characters remain, "AREA00_BANK01".
    std::string loaded(int slot) {
        if (!SeBankSlots[slot]) return "";
        std::string p = SeBankSlots[slot]->path;
        return p.substr(p.rfind('\\') + 1, p.size() - p.rfind('\\') - 5);
    }
    // The list needs an entry for every slot, with "" for an empty one. A shorter list would still
    // compile and leave null pointers to be compared as strings.
    void expectSlots(const char* const (&expected)[kBankSlotCount]) {
        for (int s = 0; s < kBankSlotCount; ++s) EXPECT_EQ(loaded(s), expected[s]) << "slot " << s;
    }
};

TEST_F(SoundSets, LevelAndCharacterChooseTheSets) {
    banks({"COMMON_BANK00", "AREA00_BANK01", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04", "AREA00_BANK05",
           "P_BRAKKLOD_BANK03", "V_BRAKKLOD_J_BANK06", "V_BRAKKLOD_E_BANK06", "P_ZIBEX_BANK03", "P_ZIBEX2_BANK03",
           "MOPI_A_BANK04", "GARDEN_BANK01", "GARDEN_BANK07"});
    // In these names the digits after BANK are the slot the file lands in, so P_BRAKKLOD_BANK03 is
    // expected in slot 3 and the voices, BANK06, in slot 6.
    play(Level::Tidemarl, Character::Brakklod);
    LoadLevelSoundBanks();
    expectSlots({"COMMON_BANK00", "AREA00_BANK01", "CHECK_SHEET_BANK02", "P_BRAKKLOD_BANK03", "ENEMY_SET_BANK04",
                 "AREA00_BANK05", "V_BRAKKLOD_J_BANK06", "", ""});

    // The same sets again keep the very same banks.
    SeArchive* common = SeBankSlots[0];
    LoadLevelSoundBanks();
    EXPECT_EQ(SeBankSlots[0], common);

    // Language 0 took the J voices above and 1 takes the E ones. Reloading the character's set
    // alone is enough to replace the bank in slot 6.
    SpeechLanguage = 1;
    LoadCharacterSoundBank();
    EXPECT_EQ(loaded(6), "V_BRAKKLOD_E_BANK06");

    // The first character's second form has its own moves.
    play(Level::Tidemarl, Character::Zibex);
    // The flag is read at load time, so it has to be set before the call; P_ZIBEX_BANK03 is on
    // disk too, which makes this a real choice between two files.
    ZibexSecondFormFlag = 1;
    LoadLevelSoundBanks();
    EXPECT_EQ(loaded(3), "P_ZIBEX2_BANK03");

    // The garden: its own set (its bank in slot 1), no level set.
    play(Level::GardenFirst + 1, Character::Zibex);
    LoadLevelSoundBanks();
    EXPECT_EQ(loaded(1), "GARDEN_BANK01");
    EXPECT_EQ(loaded(4), "MOPI_A_BANK04");
    EXPECT_EQ(loaded(5), ""); // MOPI_B is not there
    // The race's calls (sounds 1374-1382) play from slot 7.
    EXPECT_EQ(loaded(7), "GARDEN_BANK07");
    // Starting at -1 makes an output that is never written fail the checks. Sound 1378 is the
    // fifth of the range that begins at 1374, so its member is 1378 - 1374 = 4.
    int32_t slot = -1, member = -1;
    SoundIdToBankMember(1378, &slot, &member);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(member, 4);
}

TEST_F(SoundSets, TheBossLevelHasItsOwnSetsPerCharacter) {
    banks({"COMMON_BANK00", "AREA24_BANK01", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04", "AREA24_BANK05",
           "P_ZIBEX_BANK03", "P_ZIBEX2_BANK03", "V_LV09A_J_BANK06", "V_LV09B_J_BANK06", "P_BRAKKLOD_BANK03",
           "V_BRAKKLOD_J_BANK06"});
    play(Level::Jackorra, Character::Zibex);
    LoadLevelSoundBanks();
    expectSlots({"COMMON_BANK00", "AREA24_BANK01", "CHECK_SHEET_BANK02", "P_ZIBEX_BANK03", "ENEMY_SET_BANK04",
                 "AREA24_BANK05", "V_LV09A_J_BANK06", "", ""});

    // The second form takes its moves' set in place of the level's voices.
    FreeAllSoundBanks();
    ZibexSecondFormFlag = 1;
    LoadLevelSoundBanks();
    EXPECT_EQ(loaded(3), "P_ZIBEX2_BANK03");
    EXPECT_EQ(loaded(6), "");

    // The third character's voice set is replaced by the level's second one.
    ZibexSecondFormFlag = 0;
    // Both V_BRAKKLOD_J_BANK06 and V_LV09B_J_BANK06 exist and both belong in slot 6, so the result
    // shows which one wins.
    play(Level::Jackorra, Character::Brakklod);
    LoadLevelSoundBanks();
    EXPECT_EQ(loaded(3), "P_BRAKKLOD_BANK03");
    EXPECT_EQ(loaded(6), "V_LV09B_J_BANK06");
}

TEST_F(SoundSets, FieldsAndSceneSequencesAddTheirSets) {
    banks({"AREA17_BANK01", "AREA20_BANK01", "ENEMY_SET_BANK04", "V_PARTNER6_J_BANK01", "V_PARTNER6_E_BANK01",
           "P_PARTNER6_BANK04"});
    struct Case {
        int level;
        const char* slot1;
    };
    for (const Case& c : {Case{Level::SkarnholdOut, "AREA17_BANK01"}, Case{Level::SkarnholdIn, "AREA17_BANK01"},
                          Case{Level::Orlumbra, "AREA20_BANK01"}, Case{Level::Past, "AREA20_BANK01"},
                          Case{Level::Tidemarl, ""}, Case{Level::Lumitrack, ""}}) {
        // Slot 1 has to start empty, or a level without a field set would show the bank of the
        // case before it.
        FreeAllSoundBanks();
        play(c.level, Character::Zibex);
        LoadFieldSoundBank();
        EXPECT_EQ(loaded(1), c.slot1) << "level " << c.level;
    }

    FreeAllSoundBanks();
    // The number picks the partner whose files are used: 6 gives V_PARTNER6 in slot 1 and
    // P_PARTNER6 in slot 4.
    SceneSequenceSet = 6;
    LoadGameKindSoundBank();
    EXPECT_EQ(loaded(1), "V_PARTNER6_J_BANK01");
    EXPECT_EQ(loaded(4), "P_PARTNER6_BANK04");
    // Loaded again without freeing, so the E voices must replace the J voices already in slot 1.
    SpeechLanguage = 1;
    LoadGameKindSoundBank();
    EXPECT_EQ(loaded(1), "V_PARTNER6_E_BANK01");

    // No sequence pending: nothing changes.
    FreeAllSoundBanks();
    SceneSequenceSet = -1;
    LoadGameKindSoundBank();
    for (int s = 0; s < kBankSlotCount; ++s) EXPECT_EQ(SeBankSlots[s], nullptr) << s;
}

// The volcano plays its ambient loops and the updraft's hum (966, 968, 970:
// members 0, 2 and 4 of the bank in slot 5), so its set must fill slot 5.
TEST_F(SoundSets, TheVolcanoFillsTheSlotOfItsLoopsAndUpdraft) {
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    banks({"COMMON_BANK00", "AREA33_BANK01", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04"});
    // Written apart from banks() because the lookup needs members with given numbers. The first
    // pair of digits in a member's name is the slot and the last pair the member, so
    // FindBankSound(5, 2) has to find B05_00_02.wav.
    writeFile(folder.path() / "SYSTEM" / "SoundData" / "SE" / "AREA33_BANK05.dat",
              buildArchive({{"B05_00_00.wav", wave}, {"B05_00_02.wav", wave}, {"B05_00_04.wav", wave}}));
    play(Level::Cindrel, Character::Zibex);
    LoadLevelSoundBanks();
    EXPECT_EQ(loaded(5), "AREA33_BANK05");
    for (int member : {0, 2, 4}) {
        // Reset for each member, so that a size left from the previous lookup cannot satisfy the
        // check.
        uint32_t size = 0;
        EXPECT_NE(FindBankSound(5, member, &size), nullptr) << "member " << member;
        EXPECT_EQ(size, wave.size());
    }
}

// The city plays its street and pool loops and the traffic's hum (1067,
// 1069, 1071, 1075: members 0, 2, 4 and 8 of the bank in slot 5), so its
// set must fill slot 5 as well.
TEST_F(SoundSets, TheCityFillsTheSlotOfItsLoopsAndTraffic) {
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    banks({"COMMON_BANK00", "AREA54_BANK01", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04"});
    writeFile(folder.path() / "SYSTEM" / "SoundData" / "SE" / "AREA54_BANK05.dat",
              buildArchive({{"B05_00_00.wav", wave}, {"B05_00_02.wav", wave}, {"B05_00_04.wav", wave},
                            {"B05_00_08.wav", wave}}));
    // Both ends of the city's level range must choose the same set. Freeing first makes the second
    // level load the bank itself and not just keep it.
    for (int level : {Level::VellgroveFirst, Level::VellgroveLast}) {
        FreeAllSoundBanks();
        play(level, Character::Zibex);
        LoadLevelSoundBanks();
        EXPECT_EQ(loaded(5), "AREA54_BANK05") << "level " << level;
        // Goes from the sound number to the stored bytes: 1075 maps to slot 5 and member 1075 -
        // 1067 = 8, which is B05_00_08.wav. A change to either the number mapping or the set
        // breaks the chain.
        for (int32_t sound : {1067, 1069, 1071, 1075}) {
            int32_t slot = -1, member = -1;
            SoundIdToBankMember(sound, &slot, &member);
            EXPECT_EQ(slot, 5) << sound;
            uint32_t size = 0;
            EXPECT_NE(FindBankSound(slot, member, &size), nullptr) << "sound " << sound;
        }
    }
}

TEST_F(SoundSets, SetNumbersOutsideTheTableLoadNothing) {
    banks({"COMMON_BANK00"});
    // The count is the first number past the end of the table and -1 the last one before it, so
    // both bounds are tried.
    LoadSoundBank(kSoundSetCount);
    LoadSoundBank(-1);
    for (int s = 0; s < kBankSlotCount; ++s) EXPECT_EQ(SeBankSlots[s], nullptr) << s;
}

// Needs no fixture, since it reads only the constant table and loads no bank.
TEST(SoundSetTable, EverySetIsWellFormed) {
    int eventSets = 0;
    for (int s = 0; s < kSoundSetCount; ++s) {
        const SeBankSet& set = SeBankTable[s];
        // At least one entry is also what allows entries[0] to be read further down.
        EXPECT_GE(set.count, 1) << s;
        EXPECT_LE(set.count, 6) << s;
        for (int i = 0; i < set.count; ++i) {
            EXPECT_LT(set.entries[i].slot, kBankSlotCount) << s;
            EXPECT_NE(set.entries[i].stem, nullptr) << s;
        }
        // Event sets are recognised by the prefix "E_", so a name such as ENEMY_SET_BANK04 does
        // not count.
        if (set.entries[0].stem[0] == 'E' && set.entries[0].stem[1] == '_') ++eventSets;
    }
    EXPECT_EQ(eventSets, 50);
    // Rows 73 to 122 are 122 - 73 + 1 = 50 rows, matching the count above. Pinning both ends
    // catches a row inserted or removed earlier in the table, which would shift the numbers that
    // callers pass.
    EXPECT_STREQ(SeBankTable[73].entries[0].stem, "E_0001");
    EXPECT_STREQ(SeBankTable[122].entries[0].stem, "E_0160");
}

} // namespace
