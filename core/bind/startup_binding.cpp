#include "core/bind/startup_binding.h"

#include <cstdlib>
#include <iterator>

#include "core/bind/bound_exports.h"
#include "core/bind/bound_tables.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/character_tables.h"
#include "core/bind/data_modules.h"
#include "core/bind/slot_binding.h"
#include "core/ids.h"

namespace {

void LoadDataModulesAtStartup() {
    if (LoadDataModules()) std::atexit(FreeDataModules);
}

// The pack loader finds the bound lists through its tables.
void InstallBoundTexPackLists() {
    TexlistGroupTable = BoundTexlistGroups;
    for (int level = Level::VellgroveFirst; level <= Level::VellgroveLast; ++level) {
        StageObjectTexTable[level] = VellgroveObjectTexPacks;
    }
    StageObjectTexTable[Level::HammerGame] = StageObjectTexPacks0;
    StageObjectTexTable[Level::Murko0] = StageObjectTexPacks15;
    StageObjectTexTable[Level::SkarnholdIn] = StageObjectTexPacks32;
    StageObjectTexTable[Level::Orlumbra] = StageObjectTexPacks33;
    StageObjectTexTable[Level::SkarnholdOut] = StageObjectTexPacks29;
    StageObjectTexTable[Level::Past] = StageObjectTexPacks34;
}

// Drops alpha blending from a model's materials: the cheapest drawing.
void dropAlphaBlending(DataModule module, const char* exportName, uint32_t k) {
    Model* model = DataExport<Model>(module, exportName, k);
    for (uint32_t i = 0; i < model->materialCount; ++i) model->materials[i].attributes &= ~kMatAlphaBlend;
}

} // namespace

static const StartupInitialiser StaticInitialiserTable[] = {
    LoadDataModulesAtStartup,
    WhenDataModulesLoaded<BindFieldTexPackLists>,
    WhenDataModulesLoaded<BindCharacterTables>,
    BindLevelLandTables,
    WhenDataModulesLoaded<BindStageTexPackLists>,
    WhenDataModulesLoaded<BindModelTables>,
    // The tables and slots the game folders own (the fields', bosses' and
    // events' among them): from the libraries, then the program's own
    // stand-ins, bound with or without the libraries.
    WhenDataModulesLoaded<RunLibrarySlotBinders>,
    RunStandInSlotBinders,
    BindScreenScaleValues,
    // The emulator's working copy of its table and the global objects of
    // the emulator shell and the movie player belong to those parts.
    WhenDataModulesLoaded<InstallBoundTexPackLists>,
};
static const int StaticInitialiserCount = static_cast<int>(std::size(StaticInitialiserTable));

void RunStartupInitialisers() {
    for (StartupInitialiser init : StaticInitialiserTable) init();
}

// At the lowest detail the Skarnhold water models draw opaque.
void SetClip_SK00(int clipLevel) {
    if (clipLevel >= 2) dropAlphaBlending(DataModule::Zor01, "___ZOR01_MODELS", 0);
}
void SetClip_SK01(int clipLevel) {
    if (clipLevel >= 2) dropAlphaBlending(DataModule::Zor01, "___ZOR01_MODELS", 1);
}
void SetClip_SK31(int clipLevel) {
    if (clipLevel >= 2) dropAlphaBlending(DataModule::Zev01O, "___ZEV01O_MODELS", 0);
}

void ApplyDataLibraryClipLevel(int clipLevel) {
    if (!AreDataModulesLoaded()) return;
    SetClip_SK00(clipLevel);
    SetClip_SK01(clipLevel);
    SetClip_SK31(clipLevel);
}
