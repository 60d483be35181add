// The game's texture packs over a scratch SYSTEM folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "host/gfx/recording_device.h"
#include "support/test_temp_folder.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv_texture_fixtures.h"

namespace {

int g_companionLoads = 0;
int g_suspends = 0;

class TexturePacks : public texfix::TextureFolderTest {
protected:
    void SetUp() override {
        TextureFolderTest::SetUp();
        TextLanguage = 0;
        g_companionLoads = 0;
        g_suspends = 0;
        TexPackHooks = {[] { ++g_companionLoads; }, [] { ++g_suspends; }, nullptr, nullptr};
        LoadingFrameFlag = 0;
    }
    void TearDown() override {
        ReleaseAllTexlistSets();
        TextureFolderTest::TearDown();
        TexPackHooks = {};
        TextLanguage = 0;
    }

    void writeFile(const std::string& relative, const texfix::Bytes& b) const {
        folder.write(relative, std::string(b.begin(), b.end()));
    }

    // A pack file of `count` textures whose global indexes start at a number
    // derived from the name, so a loaded index tells which file was read.
    uint32_t writePack(const std::string& name, uint32_t count = 1, const char* ext = ".PVM") {
        const uint32_t base = 1000 * (static_cast<uint32_t>(indexOf.size()) + 1);
        indexOf[name] = base;
        countOf[name] = count;
        std::vector<texfix::PackTexture> tex;
        for (uint32_t i = 0; i < count; ++i) tex.push_back(texfix::solidTexture(name, base + i, static_cast<uint16_t>(i)));
        writeFile("SYSTEM/" + name + ext, texfix::pvm(tex));
        return base;
    }
    // Names whose first texture is in the table.
    std::set<std::string> loadedNames() const {
        std::set<std::string> out;
        for (auto& [name, idx] : indexOf)
            for (auto& t : table)
                if (t.referenceCount && t.globalIndex == static_cast<int32_t>(idx)) out.insert(name);
        return out;
    }
    int32_t refsOf(const std::string& name) const {
        for (auto& t : table)
            if (t.referenceCount && t.globalIndex == static_cast<int32_t>(indexOf.at(name))) return t.referenceCount;
        return 0;
    }

    // The list holds exactly the named pack's textures, in pack order.
    void expectHolds(const TexList* list, const std::string& name) const {
        SCOPED_TRACE(name);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count, countOf.at(name));
        ASSERT_NE(list->entries, nullptr);
        for (uint32_t i = 0; i < list->count; ++i) {
            ASSERT_NE(list->entries[i].texture, nullptr) << i;
            EXPECT_EQ(list->entries[i].texture->globalIndex, static_cast<int32_t>(indexOf.at(name) + i)) << i;
        }
    }

    struct OwnList {
        std::vector<TexListEntry> e;
        TexList l;
        explicit OwnList(uint32_t n) : e(n), l{e.data(), n} {}
    };

    std::map<std::string, uint32_t> indexOf;
    std::map<std::string, uint32_t> countOf;
};

} // namespace

TEST_F(TexturePacks, PackIntoListsOfEverySize) {
    writePack("TWELVE", 12);
    OwnList ten(10);
    LoadPvm("TWELVE", &ten.l);
    EXPECT_EQ(LoadingFrameFlag, 1);
    EXPECT_EQ(ten.l.count, 10u);
    EXPECT_TRUE(kvIsTexlistLoaded(&ten.l));
    EXPECT_EQ(ten.e[9].texture->globalIndex, static_cast<int32_t>(indexOf["TWELVE"] + 9));
    int held = 0;
    for (auto& t : table) held += t.referenceCount ? 1 : 0;
    EXPECT_EQ(held, 12); // the last two are loaded and held by no list

    // A smaller pack binds only its own textures and clears the rest.
    writePack("TWO", 2);
    OwnList five(5);
    for (auto& e : five.e) e.texture = ten.e[0].texture;
    LoadPvm("two", &five.l);
    EXPECT_EQ(five.e[1].texture->globalIndex, static_cast<int32_t>(indexOf["TWO"] + 1));
    for (int i = 2; i < 5; ++i) EXPECT_EQ(five.e[i].texture, nullptr) << i;

    // A list without entries of its own takes the size of each pack loaded into it.
    TexList program{};
    LoadPvm("TWELVE", &program);
    expectHolds(&program, "TWELVE");
    LoadPvm("TWO", &program);
    expectHolds(&program, "TWO");

    // A missing pack leaves the list as it was.
    OwnList keep(1);
    LoadPvm("NOWHERE", &keep.l);
    EXPECT_EQ(keep.e[0].texture, nullptr);
    LoadPvm("TWO", nullptr);
    EXPECT_EQ(LoadPvmFile("NOWHERE", &keep.l), -1);
}

TEST_F(TexturePacks, PacksLargerThanTheScratchListAreCapped) {
    writePack("HUGE", 310);
    OwnList all(310);
    LoadPvm("HUGE", &all.l);
    EXPECT_NE(all.e[299].texture, nullptr);
    EXPECT_EQ(all.e[300].texture, nullptr);
    EXPECT_EQ(refsOf("HUGE"), 1);
}

TEST_F(TexturePacks, CharacterSetsLoadTheirNamesOnceAndCount) {
    const std::map<uint32_t, std::set<std::string>> sets = {
        {0, {"ZIBEX", "ZIB_EFF"}},
        {3, {"BRK_EFF", "BRAKKLOD"}},
        {6, {"Q702", "Q702BEAM", "Q702EFFECT", "Q702TIME", "Q702HIT"}},
        {7, {"FISHING", "GUB", "GUB_KAERU"}},
    };
    uint32_t size = 0;
    for (const char* n : {"ZIBEX", "ZIB_EFF", "GRAXOL", "FENNO", "BRK_EFF", "BRAKKLOD", "OSSRA", "RYN", "RYN_EFF",
                          "Q702", "Q702BEAM", "Q702EFFECT", "Q702TIME", "Q702HIT", "FISHING", "GUB", "GUB_KAERU",
                          "METALZIBEX"})
        writePack(n, 1 + size++ % 3);
    for (auto& [set, names] : sets) {
        for (auto& t : table)
            if (t.referenceCount) kvReleaseTextureImage(&t);
        LoadTexlistSet(set);
        EXPECT_EQ(loadedNames(), names) << "set " << set;
        // Every list of the set holds its pack, ready to draw with.
        for (const TexPackTableEntry* e = CharacterTexSetTable[set]; e->list != nullptr; ++e) {
            expectHolds(e->list, e->packName);
            EXPECT_EQ(IsTexlistNotLoaded(e->list), 0);
        }
    }
    // Set 5 also brings the companion's set, once.
    LoadTexlistSet(5);
    LoadTexlistSet(5);
    EXPECT_EQ(g_companionLoads, 1);
    EXPECT_EQ(CharacterTexSetUseCount[5], 2);
    EXPECT_EQ(refsOf("RYN"), 1);
    ReleaseAllTexlistSets();
    EXPECT_EQ(CharacterTexSetUseCount[5], 0);
}

TEST_F(TexturePacks, CharacterSetReleaseAtTheLastUse) {
    writePack("MINE_A", 2);
    writePack("MINE_B", 1);
    OwnList a(2), b(1), never(1);
    TexPackTableEntry mine[] = {{"MINE_A", &a.l}, {"ABSENT", &never.l}, {"MINE_B", &b.l}, {nullptr, nullptr}};
    TexPackTableEntry* saved = CharacterTexSetTable[2];
    CharacterTexSetTable[2] = mine;
    LoadTexlistSet(2);
    LoadTexlistSet(2);
    EXPECT_EQ(refsOf("MINE_A"), 1);
    ReleaseTexlistSet(2);
    EXPECT_EQ(refsOf("MINE_A"), 1);
    ReleaseTexlistSet(2); // the list that never loaded is passed over
    EXPECT_EQ(refsOf("MINE_A"), 0);
    EXPECT_EQ(refsOf("MINE_B"), 0);
    EXPECT_EQ(CharacterTexSetUseCount[2], 0);
    ReleaseTexlistSet(2);
    EXPECT_EQ(CharacterTexSetUseCount[2], 0);
    CharacterTexSetTable[2] = saved;
}

TEST_F(TexturePacks, LevelSetsAndLanguageVariants) {
    uint32_t size = 0;
    for (const char* n : {"OBJ_REGULAR", "EFF_REGULAR", "CON_REGULAR", "CON_REGULAR_E", "HINT", "EXTRA", "EME_KIRAN"})
        writePack(n, 1 + size++ % 3);
    LoadLevelTexlists(0);
    EXPECT_EQ(loadedNames(), (std::set<std::string>{"OBJ_REGULAR", "EFF_REGULAR", "CON_REGULAR", "HINT", "EXTRA",
                                                    "EME_KIRAN"}));
    expectHolds(LevelFirstTexlist, "OBJ_REGULAR");
    const char* const levelPacks[] = {"EFF_REGULAR", "CON_REGULAR", "HINT", "EXTRA", "EME_KIRAN"};
    for (size_t k = 0; k < std::size(levelPacks); ++k) expectHolds(LevelTexlists[k], levelPacks[k]);
    // The game's drawing layer takes the list too, not only the library.
    SelectTexture(5);
    EXPECT_EQ(SetLevelTexlist(), 1);
    EXPECT_EQ(DrawTexlist, LevelFirstTexlist);
    EXPECT_EQ(DrawTextureNumber, 0u);
    EXPECT_EQ(kvGetCurrentTexlist(), LevelFirstTexlist);
    ReleaseLevelTexlists();
    EXPECT_EQ(SetLevelTexlist(), 0);
    for (auto& t : table)
        if (t.referenceCount) kvReleaseTextureImage(&t);

    TextLanguage = 2;
    LoadLevelTexlists(2);
    EXPECT_EQ(loadedNames(), (std::set<std::string>{"EFF_REGULAR", "CON_REGULAR_E"}));
    expectHolds(LevelFirstTexlist, "EFF_REGULAR");
    expectHolds(LevelTexlists[0], "CON_REGULAR_E");
    ReleaseLevelTexlists();
    LoadLevelTexlists(7); // no such set
    EXPECT_EQ(SetLevelTexlist(), 0);
}

TEST_F(TexturePacks, StageObjectListsPerLevel) {
    for (const char* n : {"OBJ_X", "BG_X", "OBJ_AL_RACE_E", "E_X", "MOPI_HYOUJI_F", "EXTRA_2", "NEXT_LEVEL", "SLOT_2",
                          "AFTER_HOLES"})
        writePack(n);
    OwnList s1(1), s2(1), s3(1), x0(1), x1(1), other(1), slot2(1), after(1);
    TexList s0{}; // a program list: sized by its pack
    TexPackTableEntry level5[] = {{"OBJ_X", &s0},       {"BG_X", &s1.l},   {"OBJ_AL_RACE", &s2.l},
                                  {"E_X", &s3.l},         {"MOPI_HYOUJI", &x0.l}, {"EXTRA_2", &x1.l},
                                  {nullptr, nullptr}};
    // Slots without a list stay empty; the extras still start after the fourth entry.
    TexPackTableEntry withHoles[] = {{"NEXT_LEVEL", &other.l}, {nullptr, nullptr},          {"SLOT_2", &slot2.l},
                                     {nullptr, nullptr},       {"AFTER_HOLES", &after.l}, {nullptr, nullptr}};
    StageObjectTexTable[5] = level5;
    StageObjectTexTable[6] = withHoles;
    TextLanguage = 2;
    CurrentLevel = 5;
    LoadStageObjectTexlists();
    EXPECT_EQ(loadedNames(), (std::set<std::string>{"OBJ_X", "BG_X", "OBJ_AL_RACE_E", "E_X", "MOPI_HYOUJI_F", "EXTRA_2"}));
    EXPECT_TRUE(IsStageObjectTexlistLoaded());
    SetTexlist(nullptr);
    EXPECT_EQ(SetStageObjectTexlist(), 1);
    EXPECT_EQ(DrawTexlist, &s0);
    EXPECT_EQ(kvGetCurrentTexlist(), &s0);
    expectHolds(&s0, "OBJ_X");
    EXPECT_EQ(StageObjectExtraTexlists[1], &x1.l);
    EXPECT_EQ(StageObjectExtraTexlists[2], nullptr);
    ReleaseStageObjectTexlists();
    // The extra lists go with the slots, every one of them.
    EXPECT_EQ(loadedNames(), (std::set<std::string>{}));
    EXPECT_EQ(g_suspends, 1);
    EXPECT_FALSE(IsStageObjectTexlistLoaded());

    CurrentLevel = 6;
    LoadStageObjectTexlists();
    EXPECT_EQ(StageObjectTexlists[0], &other.l);
    EXPECT_EQ(StageObjectTexlists[1], nullptr);
    EXPECT_EQ(StageObjectTexlists[2], &slot2.l);
    EXPECT_EQ(StageObjectTexlists[3], nullptr);
    EXPECT_EQ(StageObjectExtraTexlists[0], &after.l);
    EXPECT_EQ(StageObjectExtraTexlists[1], nullptr);
    EXPECT_EQ(loadedNames(), (std::set<std::string>{"NEXT_LEVEL", "SLOT_2", "AFTER_HOLES"}));
    ReleaseStageObjectTexlists();
    EXPECT_EQ(loadedNames(), (std::set<std::string>{}));
    // A level with no list (the start-up binding gives level 7 one: emptied here).
    TexPackTableEntry* const bound = StageObjectTexTable[7];
    StageObjectTexTable[7] = nullptr;
    CurrentLevel = 7;
    LoadStageObjectTexlists();
    EXPECT_EQ(SetStageObjectTexlist(), 0);
    StageObjectTexTable[7] = bound;
    StageObjectTexTable[5] = StageObjectTexTable[6] = nullptr;
}

namespace {
TexPackTableEntry* g_missionPacks = nullptr;
} // namespace

// A stage with several extra lists (a second gauge, a mission's packs) ends
// with none of them loaded, however often it is played; a list the stage
// never loaded is left alone, and a texture another list holds keeps that
// list's reference.
TEST_F(TexturePacks, AStageEndLeavesNoExtraListLoaded) {
    for (const char* n : {"OBJ_Y", "GAUGE_1", "GAUGE_2", "SHARED_X", "MISSION_M"}) writePack(n);
    OwnList s0(1), g1(1), missing(1), g2(1), shared(1), mission(1), other(1);
    TexPackTableEntry level9[] = {{"OBJ_Y", &s0.l},        {nullptr, nullptr},       {nullptr, nullptr},
                                  {nullptr, nullptr},      {"GAUGE_1", &g1.l},       {"NO_SUCH_PACK", &missing.l},
                                  {"GAUGE_2", &g2.l},      {"SHARED_X", &shared.l},  {nullptr, nullptr}};
    TexPackTableEntry missionPacks[] = {{"MISSION_M", &mission.l}, {nullptr, nullptr}};
    g_missionPacks = missionPacks;
    TexPackHooks.missionTexPacks = [] { return static_cast<const TexPackTableEntry*>(g_missionPacks); };
    TexPackTableEntry* const bound = StageObjectTexTable[9];
    StageObjectTexTable[9] = level9;
    LoadPvm("SHARED_X", &other.l); // held by a list of its own
    ASSERT_EQ(refsOf("SHARED_X"), 1);
    CurrentLevel = 9;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        LoadStageObjectTexlists();
        ASSERT_EQ(StageObjectExtraTexlists[4], &mission.l);
        ASSERT_EQ(StageObjectExtraTexlists[5], nullptr);
        EXPECT_EQ(loadedNames(), (std::set<std::string>{"OBJ_Y", "GAUGE_1", "GAUGE_2", "SHARED_X", "MISSION_M"}));
        EXPECT_EQ(refsOf("GAUGE_2"), 1); // nothing left over from the round before
        EXPECT_EQ(refsOf("SHARED_X"), 2);
        ReleaseStageObjectTexlists();
        EXPECT_EQ(loadedNames(), (std::set<std::string>{"SHARED_X"}));
        EXPECT_EQ(refsOf("SHARED_X"), 1);
        EXPECT_EQ(missing.e[0].texture, nullptr);
        EXPECT_EQ(StageObjectExtraTexlists[0], nullptr);
    }
    StageObjectTexTable[9] = bound;
    g_missionPacks = nullptr;
}

TEST_F(TexturePacks, ActGroupsCountTheirUses) {
    writePack("ACT_A");
    writePack("SHARED", 3);
    OwnList a(1);
    TexList shared{}; // a program list: sized by its pack
    TexPackTableEntry packsA[] = {{"ACT_A", &a.l}, {"NULLED", nullptr}, {"SHARED", &shared}};
    TexPackTableEntry packsB[] = {{"SHARED", &shared}};
    TexlistGroup ga{static_cast<int16_t>(29 * 256 + 5), 3, 0, packsA};
    TexlistGroup gb{static_cast<int16_t>(32 * 256 + 4), 1, 0, packsB};
    TexlistGroup* groups[] = {&ga, &gb, nullptr};
    TexlistGroup** saved = TexlistGroupTable;
    TexlistGroupTable = groups;
    EXPECT_EQ(LoadTexlistGroup(29 * 256 + 5), 1);
    EXPECT_EQ(LoadTexlistGroup(29 * 256 + 5), 1);
    EXPECT_EQ(refsOf("ACT_A"), 1);
    EXPECT_EQ(LoadTexlistGroup(32 * 256 + 4), 1);
    EXPECT_EQ(refsOf("SHARED"), 2); // the same pack in two groups only counts
    expectHolds(&shared, "SHARED");
    EXPECT_EQ(LoadTexlistGroup(1), 0);
    EXPECT_EQ(ReleaseTexlistGroup(29 * 256 + 5), 1);
    EXPECT_EQ(refsOf("ACT_A"), 1);
    EXPECT_EQ(ReleaseTexlistGroup(29 * 256 + 5), 1); // the null list does not stop the packs after it
    EXPECT_EQ(refsOf("ACT_A"), 0);
    EXPECT_EQ(refsOf("SHARED"), 1);
    EXPECT_EQ(ReleaseTexlistGroup(2), 0);

    // A group not in use gives nothing back, even when its lists are loaded
    // through another group.
    EXPECT_EQ(ReleaseTexlistGroup(29 * 256 + 5), 1);
    EXPECT_EQ(refsOf("SHARED"), 1);
    EXPECT_EQ(ga.useCount, 0);
    EXPECT_EQ(ReleaseTexlistGroup(32 * 256 + 4), 1);
    EXPECT_EQ(refsOf("SHARED"), 0);
    TexlistGroupTable = saved;
}

TEST_F(TexturePacks, ListsFromTheirOwnNamesWithReplacements) {
    auto writeTex = [&](const std::string& name, uint32_t idx) {
        writeFile("SYSTEM/" + name + ".PVR", texfix::solidTexture(name, idx, 1).pvr);
    };
    writeTex("b32ascii", 7001);
    writeTex("b32ascii_j", 7002);
    const char* names[] = {"b32ascii", "missing"};
    TexListEntry e[2] = {{names[0], 0, nullptr}, {names[1], 0, nullptr}};
    TexList l{e, 2};
    LoadTexlistFiles(&l);
    ASSERT_NE(e[0].texture, nullptr);
    EXPECT_EQ(e[0].texture->globalIndex, 7002); // language 0 takes the replacement
    EXPECT_EQ(e[0].name, names[0]);             // and the list keeps its own name
    EXPECT_EQ(e[1].texture, nullptr);
    ReleaseTexlistSafe(&l); // not fully loaded: left alone
    EXPECT_EQ(e[0].texture->referenceCount, 1);
    TextLanguage = 1;
    LoadTexlistFiles(&l);
    EXPECT_EQ(e[0].texture->globalIndex, 7001);
}

// A list made of names takes each texture from the first source list that
// names it; a name no source has, or has without a texture, leaves the entry
// empty, also over what an earlier share put there.
TEST_F(TexturePacks, ListsShareTexturesByNameFromLoadedLists) {
    const uint32_t first = writePack("FIRST", 3), second = writePack("SECOND", 2);
    const char* firstNames[3] = {"glow", "neon", "tube"};
    const char* secondNames[3] = {"neon", "post", "unfilled"}; // the pack has two textures
    TexListEntry a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = {firstNames[k], 0, nullptr};
        b[k] = {secondNames[k], 0, nullptr};
    }
    TexList la{a, 3}, lb{b, 3};
    LoadPvm("FIRST", &la);
    LoadPvm("SECOND", &lb);
    ASSERT_NE(b[1].texture, nullptr);
    ASSERT_EQ(b[2].texture, nullptr);

    const char* wanted[6] = {"post", "neon", "glow", "post", "missing", "unfilled"};
    TexListEntry w[6];
    for (int k = 0; k < 6; ++k) w[k] = {wanted[k], 0, nullptr};
    TexList lw{w, 6};
    TexList* const sources[] = {&la, &lb, nullptr};
    EXPECT_EQ(ShareTexturesByName(&lw, sources), 4u);
    const int32_t expected[6] = {static_cast<int32_t>(second + 1), static_cast<int32_t>(first + 1),
                                 static_cast<int32_t>(first), static_cast<int32_t>(second + 1), -1, -1};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(wanted[k]);
        if (expected[k] < 0) {
            EXPECT_EQ(w[k].texture, nullptr);
        } else {
            ASSERT_NE(w[k].texture, nullptr);
            EXPECT_EQ(w[k].texture->globalIndex, expected[k]);
        }
        EXPECT_EQ(w[k].name, wanted[k]); // the list keeps its names
    }
    EXPECT_EQ(IsTexlistNotLoaded(&lw), 1);

    // Without the first list, "neon" comes from the second; once the lists
    // are gone nothing stays behind.
    TexList* const secondOnly[] = {&lb, nullptr};
    EXPECT_EQ(ShareTexturesByName(&lw, secondOnly), 3u);
    EXPECT_EQ(w[1].texture->globalIndex, static_cast<int32_t>(second));
    EXPECT_EQ(w[2].texture, nullptr);
    TexList* const none[] = {nullptr};
    EXPECT_EQ(ShareTexturesByName(&lw, none), 0u);
    for (const TexListEntry& e : w) EXPECT_EQ(e.texture, nullptr);
    EXPECT_EQ(ShareTexturesByName(nullptr, sources), 0u);
}

namespace {

// The window panel's corner and middle come from their own files the first
// time a panel is drawn, and again after every texture was released.
TEST_F(TexturePacks, TheWindowPanelLoadsItsTwoTexturesWhenDrawn) {
    writeFile("SYSTEM/ss_b_kado.pvr", texfix::solidTexture("ss_b_kado", 7001, 0x1234).pvr);
    writeFile("SYSTEM/ss_b_naka.pvr", texfix::solidTexture("ss_b_naka", 7002, 0x5678).pvr);
    Matrix stack[8];
    kvInitMatrixStack(stack, 8, 0);
    kvDevCreatePolyBuffers(nullptr, 256);
    LogicPassesLeft = 0;
    auto panelRefs = [&](int32_t index) -> int32_t {
        for (const ManagedTexture& t : table) {
            if (t.globalIndex == index) return t.referenceCount;
        }
        return 0;
    };
    // After the first release two other textures take the lowest free
    // slots, the panel's old ones: the panel must load its own again.
    writeFile("SYSTEM/other_a.pvr", texfix::solidTexture("other_a", 7003, 0x1111).pvr);
    writeFile("SYSTEM/other_b.pvr", texfix::solidTexture("other_b", 7004, 0x2222).pvr);
    TexListEntry otherEntries[2] = {{"other_a", 0, nullptr}, {"other_b", 0, nullptr}};
    TexList others{otherEntries, 2};
    for (int round = 0; round < 2; ++round) {
        device->clearCalls();
        SetDrawColors4(0xFF000080, 0xFF0000FF, 0xFF000080, 0xFF0000FF);
        DrawGradientWindow(100.0f, 100.0f, 10.0f, 200.0f, 80.0f);
        EXPECT_EQ(panelRefs(7001), 1) << round;
        EXPECT_EQ(panelRefs(7002), 1) << round;
        EXPECT_EQ(device->count(host::gfx::CallKind::DrawPrimitiveUP), 7u) << round; // 4 corners, 3 bars
        if (round == 1) {
            EXPECT_EQ(panelRefs(7003), 1); // the other textures keep their own slots
            EXPECT_EQ(panelRefs(7004), 1);
        }
        kvReleaseTextureReferences(); // a mode change releases every texture
        EXPECT_EQ(panelRefs(7001), 0) << round;
        if (round == 0) {
            LoadTexlist(&others);
            ASSERT_EQ(panelRefs(7003), 1);
            ASSERT_EQ(panelRefs(7004), 1);
        }
    }

    // A window of no height (a chart that has not begun to unfold) draws
    // nothing; one with height, drawn the same way, draws its seven pieces.
    const struct {
        float height;
        size_t draws;
    } cases[] = {{0.0f, 0u}, {-0.0f, 0u}, {std::nanf(""), 0u}, {80.0f, 7u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        device->clearCalls();
        SetDrawColors4(0x78117BFF, 0x78002E67, 0x78117BFF, 0x78002E67);
        DrawGradientWindow(100.0f, 100.0f, 10.0f, 276.0f, c.height);
        EXPECT_EQ(device->count(host::gfx::CallKind::DrawPrimitiveUP), c.draws);
        ResetDrawColor();
    }
    kvReleaseTextureReferences();
    SetTexlist(nullptr);
    kvDevReleasePolyBuffers();
}

} // namespace
