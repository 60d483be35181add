/*
 * Fills the land, character tree, action and screen position tables once at start-up, with
 * pointers from the model-data libraries or the program's own data. The tables are plain globals
 * that the binders write in place, in no order among themselves. LevelLandTable is only read here,
 * so its rows must be set before BindLevelLandTables runs. That binder asks for itself whether the
 * libraries are loaded, while BindModelTables leaves the question to its caller.
 * BindScreenScaleValues touches no library and depends on the settings alone.
 */
#include "core/bind/bound_tables.h"

#include <initializer_list>
#include <iterator>

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/land_records.h"
#include "core/bind/program_data.h"
#include "core/ids.h"
#include "core/settings.h"

// One flat array with a run of kLandActCount slots for each level. An act number at or past
// kLandActCount would fall into the next level's run.
LandTable* LandTableSlots[kLandLevelCount * kLandActCount];
const LevelLand* LevelLandTable[kLandLevelCount];
TreeWithTexlist StageObjectCharacterTrees[18];
Action* Q702TargetEffectActions[6];
SkarnholdInsideModelTable HammerGameModels;
Action LoadingScreenActions[7];
Action* AdventureMenuActions[12];
Action CartRaceActions[5];
int16_t GardenScreenPositions[2];
float JackorraScreenPairs[2][2];

namespace {

constexpr DataModule kChr = DataModule::Chr;
constexpr DataModule kZev01O = DataModule::Zev01O;
constexpr DataModule kDoz02 = DataModule::Doz02;
constexpr DataModule kDiv03 = DataModule::Div03;

// ---- Land tables ----------------------------------------------------------

void setLand(int level, int act, LandTable* table) { LandTableSlots[level * kLandActCount + act] = table; }

} // namespace

// The Skarnhold inside module's models, motions and their groups.
void BindSkarnholdInsideModelTable(SkarnholdInsideModelTable& t) {
    const char* models = "___ZEV01O_MODELS";
    // Nine models and the closing null make up the ten slots; BindExportList stops the program if
    // the count differs from the table's size.
    BindExportList(t.upper, kZev01O, models, {8, 9, 10, 11, 12, 13, 14, 15, 16, kNoElement});
    BindExportList(t.lower, kZev01O, models, {0, 1, 2, 3, 4, 5, 6, 7, kNoElement});
    // Each row is an object and its two motions: group 0 is object 2 with motions 2 and 5, group 2
    // is object 0 with motions 0 and 3.
    const int groups[3][3] = {{2, 2, 5}, {1, 1, 4}, {0, 0, 3}};
    for (int g = 0; g < 3; ++g) {
        t.groups[g] = {BoundExport<ObjectNode>(kZev01O, "___ZEV01O_OBJECTS", groups[g][0]),
                       {BoundExport<Motion>(kZev01O, "___ZEV01O_MOTIONS", groups[g][1]),
                        BoundExport<Motion>(kZev01O, "___ZEV01O_MOTIONS", groups[g][2])},
                       nullptr};
    }
    BindExportList(t.third, kZev01O, models, {17, 18, 19, 20, 21, 22, 23, 24, 25, kNoElement});
}

// Each level's land by its row: the program's own tables are set with or
// without the libraries, the libraries' only when they are loaded. The
// boss levels' slots are cleared first.
void BindLevelLandTables() {
    // Levels below the boss levels are not cleared, so a slot there that no row sets keeps what it
    // held.
    for (int level = Level::BossFirst; level < kLandLevelCount; ++level) {
        for (int act = 0; act < kLandActCount; ++act) setLand(level, act, nullptr);
    }
    const bool libraries = AreDataModulesLoaded();
    for (int level = 0; level < kLandLevelCount; ++level) {
        const LevelLand* land = LevelLandTable[level];
        if (land == nullptr) continue;
        for (size_t act = 0; act < land->program.size(); ++act) {
            // A negative number means the program has no table for this act, and the slot is left
            // alone.
            if (land->program[act] >= 0) setLand(level, static_cast<int>(act), ProgramLandTable(land->program[act]));
        }
        // The library pass comes second, so for an act that both name, the library's table
        // replaces the program's.
        if (!libraries || land->exportName == nullptr) continue;
        for (int act = 0; act < land->libraryActs; ++act) {
            setLand(level, act, BoundExport<LandTable>(land->module, land->exportName, act));
        }
    }
}

// The character trees beside the stage objects (several modules), each
// with its character's list, the Q-702 target effect and the hammer game's
// models (the Skarnhold inside module's).
static void bindCharacterTrees() {
    // A row without a pack gives an empty entry. Row 3 has a pack but no export, so its module and
    // k go unused and its object is the program's tree 6.
    const struct {
        DataModule module;
        const char* exportName;
        int k;
        const char* pack;
    } trees[18] = {
        {kChr, "___ZIBEX_OBJECTS", 64, "ZIBEX"},  {kChr, "___ZIBEX_OBJECTS", 65, "ZIBEX"},
        {kChr, nullptr, kNoElement, nullptr},          {kChr, nullptr, 0, "FENNO"},
        {kDiv03, "___DIV03_OBJECTS", 31, "FENNO"}, {kDoz02, "___DOZ02_OBJECTS", 116, "BRAKKLOD"},
        {kDoz02, "___DOZ02_OBJECTS", 117, "BRAKKLOD"}, {kZev01O, "___ZEV01O_OBJECTS", 49, "RYN"},
        {kZev01O, "___ZEV01O_OBJECTS", 49, "RYN"}, {kZev01O, "___ZEV01O_OBJECTS", 41, "Q702"},
        {kZev01O, "___ZEV01O_OBJECTS", 42, "Q702"}, {kChr, "___GUB_OBJECTS", 19, "GUB"},
        {kDoz02, "___DOZ02_OBJECTS", 115, "GUB"},  {kChr, "___GUB_OBJECTS", 37, "GUB"},
        {kChr, "___GUB_OBJECTS", 39, "GUB"},      {kChr, "___GUB_OBJECTS", 38, "GUB"},
        {kChr, "___GUB_OBJECTS", 40, "GUB"},      {kChr, "___GUB_OBJECTS", 41, "GUB"},
    };
    for (int i = 0; i < 18; ++i) {
        const auto& t = trees[i];
        if (t.pack == nullptr) {
            StageObjectCharacterTrees[i] = {nullptr, nullptr};
            continue;
        }
        ObjectNode* object = t.exportName == nullptr ? ProgramTree(6) : BoundExport<ObjectNode>(t.module, t.exportName, t.k);
        StageObjectCharacterTrees[i] = {object, ProgramPackTexlist(t.pack)};
    }
    // The places matter, not the numbers: element 8 comes before 7, and sorting the list would
    // swap the first two actions.
    BindExportList(Q702TargetEffectActions, kChr, "___Q702_ACTIONS", {8, 7, 9, 10, 11, 12});
    BindSkarnholdInsideModelTable(HammerGameModels);
}

// The character module: the front end and the cart race.
static void bindCharacterActions() {
    const char* const loading[7] = {"___Q702_OBJECTS", "___BRAKKLOD_OBJECTS", "___RYN_OBJECTS", "___ZIBEX_OBJECTS",
                                    "___GUB_OBJECTS",  "___Q702_OBJECTS",     "___FENNO_OBJECTS"};
    // Motions go by place in the list, not by character: Q702 stands at 0 and 5 and gets motions
    // 24 and 29. Moving a name changes its motion.
    for (int i = 0; i < 7; ++i) LoadingScreenActions[i] = {CharacterBody(loading[i]), ProgramMotion(24 + i)};
    const struct {
        const char* exportName;
        int k;
    } menu[12] = {{"___FENNO_ACTIONS", 17},   {"___FENNO_ACTIONS", 39}, {"___ZIBEX_ACTIONS", 5},
                  {"___ZIBEX_ACTIONS", 100},  {"___BRAKKLOD_ACTIONS", 40}, {"___BRAKKLOD_ACTIONS", 81},
                  {"___Q702_ACTIONS", 2},     {"___GUB_ACTIONS", 16},   {"___GUB_ACTIONS", 29},
                  {"___GUB_ACTIONS", 30},     {"___RYN_ACTIONS", 29},   {"___RYN_ACTIONS", 70}};
    for (int i = 0; i < 12; ++i) AdventureMenuActions[i] = BoundExport<Action>(kChr, menu[i].exportName, menu[i].k);
    const char* const racers[5] = {"___GUB_OBJECTS", "___BRAKKLOD_OBJECTS", "___Q702_OBJECTS", "___RYN_OBJECTS",
                                   "___FENNO_OBJECTS"};
    // The numbers follow on from the loading screen's 24 to 30: GUB gets motion 31 and FENNO 35.
    for (int i = 0; i < 5; ++i) CartRaceActions[i] = {CharacterBody(racers[i]), ProgramMotion(31 + i)};
}

// The model tables, one data module (or group of them) at a time.
void BindModelTables() {
    bindCharacterTrees();
    bindCharacterActions();
}

// Fixed at start-up with the scale the settings hold then (1.0 before the
// settings file is read); a later screen size does not move them.
void BindScreenScaleValues() {
    const float x = Settings.scaleX;
    const float y = Settings.scaleY;
    // The offset comes off after scaling, so it stays 246 at every scale: 1.0 gives 394 and 1.5
    // gives 714. The cast drops any fraction.
    GardenScreenPositions[0] = static_cast<int16_t>(640.0f * x - 246.0f);
    GardenScreenPositions[1] = static_cast<int16_t>(640.0f * x - 48.0f);
    // Here too only the product scales: at 1.0 the pairs are 526, 22 and 507, 22, and their first
    // values stay 19 apart at any scale.
    JackorraScreenPairs[0][0] = 478.0f * x + 48.0f;
    JackorraScreenPairs[0][1] = 22.0f * y;
    JackorraScreenPairs[1][0] = 478.0f * x + 29.0f;
    JackorraScreenPairs[1][1] = 22.0f * y;
}
