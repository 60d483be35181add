#include "core/bind/program_data.h"

#include <cstring>
#include <iterator>

#include "core/draw/stand_in_models.h"
#include "core/load/texture_packs.h"

namespace {

// Packs the bound tables name whose lists the program holds itself.
constexpr const char* kProgramPacks[] = {
    "GEM_BLUE", "GEM_GREEN", "GEM_PURPLE", "GEM_SKY", "GEM_RED", "M_EM_WHITE", "GEM_YELLOW",
    "EV_GRAXMOBLE0", "MGHAND", "EV_MURKO1", "EV_MURKO0_MANJU", "MURKO_SURFACE", "WAVE7_WA", "EV_SKCLOUD",
    "SHAPE_FROG", "BRAKKLOD_NORMAL", "BRAKKLOD_LONG", "BRAKKLOD_DEBU", "LAST1A_RUSHVANE_A", "WING_P",
    // The event models and actors (events/objects/actors/actor_models.h).
    // The scene car's list has 13 textures and no pack name of its own.
    "EV_GRAXMOBLE1", "EV_GRAXMOBLE2", "EV_GRAXOL_BODY", "gxm1jet", "gxm1jetb", "MURKO2", "EV_Q701_BODY",
    "EV_Q701_FUN", "EV_Q703_BODY", "EV_Q704_BODY", "EV_Q705_BODY", "RYN_GRAXROBO", "M_TR_P", "M_HEAD_1",
    "M_VT_P", "EV_VT1_WITH_ZIBEX", "EV_VT2BEFORE_WITH_ZIBEX", "M_EM_RED",
    // Gub's yellow gem and Graxol's sky-blue one as the sixth fight's opening shows them.
    "M_EM_YELLOW", "M_EM_SKY",
    // The crashed aeroplane Gub's last scene shows.
    "VT2CRASH",
    // The scenes' effects and props (events/objects/effects/effect_models.h).
    "CAPTUREBEAM", "EV_SPOTLIGHT", "PVMQ701FACTORY", "FROG", "GRAX_MISSILE", "F_GRAX_ZANGAI",
    // The three other frogs of the robots' line-up.
    "FROG1", "FROG2", "FROG3",
    // The small white gem Graxol shows Brakklod and the first of the six
    // round him after the sixth fight.
    "GEM_WHITE",
};
TexList programLists[std::size(kProgramPacks)];

// Lists that name their own textures: the scenes' splash (three textures)
// and wave (one), which load from their own files, and the castle's
// fourteen water pictures, which the pack "SK_WATER" of its act groups
// fills in their order.
TexListEntry splashTextures[3] = {{"620000", 0, nullptr}, {"620001", 0, nullptr}, {"620002", 0, nullptr}};
TexListEntry waveTextures[1] = {{"w_wave", 0, nullptr}};
TexListEntry waterTextures[14] = {
    {"s_vnc_wt00", 0, nullptr}, {"s_vnc_wt01", 0, nullptr}, {"s_vnc_wt02", 0, nullptr}, {"s_vnc_wt03", 0, nullptr},
    {"s_vnc_wt04", 0, nullptr}, {"s_vnc_wt05", 0, nullptr}, {"s_vnc_wt06", 0, nullptr}, {"s_vnc_wt07", 0, nullptr},
    {"s_vnc_wt08", 0, nullptr}, {"s_vnc_wt09", 0, nullptr}, {"s_vnc_wt10", 0, nullptr}, {"s_vnc_wt11", 0, nullptr},
    {"s_vnc_wt12", 0, nullptr}, {"s_vnc_wt13", 0, nullptr}};
TexList namedLists[] = {{splashTextures, 3}, {waveTextures, 1}, {waterTextures, 14}};

Motion motions[kProgramMotionCount];
ObjectNode trees[kProgramTreeCount][8];
LandTable landTables[kProgramLandTableCount];

bool built = false;

// The Murko 6 arena: its act-0 table holds 50 entries, its act-1
// table 70; four half-transparent pieces stand both first and last, and the
// start-up's clip-level routines keep one copy. The arena's own geometry is
// data the program does not hold: its entries between the copies draw and
// hold nothing, and the pieces are small stand-in boxes well below the arena.
constexpr int kMurkoArenaAct0Land = 2, kMurkoArenaAct1Land = 10;
constexpr int kArenaPieces = 4;
constexpr uint32_t kArenaFirstCopyFlags = 0xA0000001, kArenaLastCopyFlags = 0xA0040001;
constexpr uint32_t kArenaPieceColour = 0x7F60A0E0; // alpha 0x7F
LandEntry arenaAct0[50];
LandEntry arenaAct1[70];

void buildArenaTable(LandTable& table, LandEntry* entries, int count, const char* pack) {
    static ObjectNode* pieces[kArenaPieces];
    if (pieces[0] == nullptr) {
        for (int i = 0; i < kArenaPieces; ++i) {
            const float x = 40.0f * static_cast<float>(i);
            Model* model = stand_in::Box({{x, -10000.0f, 0.0f}, {10.0f, 10.0f, 10.0f}}, kArenaPieceColour, i < 2 ? 1 : 2);
            for (uint16_t m = 0; m < model->materialCount; ++m) model->materials[m].attributes |= kMatAlphaBlend;
            pieces[i] = stand_in::Node(model);
        }
    }
    for (int i = 0; i < count; ++i) entries[i] = {};
    for (int i = 0; i < kArenaPieces; ++i) {
        const LandEntry piece = {40.0f * static_cast<float>(i), -10000.0f, 0.0f, 20.0f, 0, 0, pieces[i], 0, 0};
        entries[i] = piece;
        entries[i].flags = kArenaFirstCopyFlags;
        entries[count - kArenaPieces + i] = piece;
        entries[count - kArenaPieces + i].flags = kArenaLastCopyFlags;
    }
    table = {static_cast<int16_t>(count), 0, 0, 0, 3000.0f, entries, nullptr, pack, nullptr, 0};
}

void build() {
    if (built) return;
    built = true;
    for (int i = 0; i < kProgramMotionCount; ++i) motions[i] = {nullptr, static_cast<uint32_t>(30 + 2 * i), 0, 0};
    for (auto& t : trees) {
        // The root and its siblings 1, 2 and 3; node 1 has the children 4
        // and 5, node 2 the child 6 and node 3 the child 7.
        for (ObjectNode& n : t) n = {kNodeNoDraw, nullptr, {}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
        for (int i = 0; i < 3; ++i) t[i].sibling = &t[i + 1];
        t[1].child = &t[4];
        t[4].sibling = &t[5];
        t[2].child = &t[6];
        t[3].child = &t[7];
        for (int i = 1; i < 8; ++i) t[i].position = {0, static_cast<float>(i), 0};
    }
    for (LandTable& l : landTables) l = {0, 0, 0, 0, 3000.0f, nullptr, nullptr, nullptr, nullptr, 0};
    buildArenaTable(landTables[kMurkoArenaAct0Land], arenaAct0, 50, "LM_MURKO6");
    buildArenaTable(landTables[kMurkoArenaAct1Land], arenaAct1, 70, "LM_MURKO6_2");
}

} // namespace

TexList* ProgramTexlist(const char* packName) {
    for (TexPackTableEntry* set : CharacterTexSetTable) {
        for (TexPackTableEntry* e = set; e != nullptr && e->list != nullptr; ++e) {
            if (e->packName != nullptr && std::strcmp(e->packName, packName) == 0) return e->list;
        }
    }
    for (size_t i = 0; i < std::size(kProgramPacks); ++i) {
        if (std::strcmp(kProgramPacks[i], packName) == 0) return &programLists[i];
    }
    return nullptr;
}

TexList* ProgramNamedTexlist(const char* firstTexture) {
    for (TexList& list : namedLists) {
        if (std::strcmp(static_cast<const char*>(list.entries[0].name), firstTexture) == 0) return &list;
    }
    return nullptr;
}

Motion* ProgramMotion(int n) {
    build();
    return &motions[n];
}

ObjectNode* ProgramTree(int n) {
    build();
    return trees[n];
}

LandTable* ProgramLandTable(int n) {
    build();
    return &landTables[n];
}
