/*
 * Opens the seven data libraries, checks their exports and hands out converted records from them.
 * Three tables share one index, the numeric value of DataModule: the file names, the export lists
 * and the library pointers. LoadDataModules fills the pointers, DataExport reads through them, and
 * FreeDataModules clears them. A failure past the first file probe ends in StopForDataModules,
 * which does not return, so callers never see a half-loaded set.
 */
#include "core/bind/data_modules.h"

#include <cstdlib>
#include <memory>

#include "host/os/files.h"
#include "host/os/message_box.h"
#include "host/trace.h"

const char* const DataModuleFiles[kDataModuleCount] = {
    "SYSTEM\\chrmodels.dll",  "SYSTEM\\dad00models.dll", "SYSTEM\\zor01models.dll",
    "SYSTEM\\zev01Omodels.dll", "SYSTEM\\doz02models.dll", "SYSTEM\\div03models.dll",
    "SYSTEM\\bossmurko0models.dll",
};

// Borrowed pointers into `loaded` below, which owns the libraries.
DataLibrary* DataModules[kDataModuleCount];

namespace {

std::unique_ptr<DataLibrary> loaded[kDataModuleCount];

// The exports the game reads from each library; one row per library.
const char* const kChrExports[] = {
    "___ZIBEX_MODELS", "___ZIBEX_OBJECTS", "___ZIBEX_ACTIONS", "___ZIBEX_MOTIONS",
    "___FENNO_MODELS", "___FENNO_OBJECTS", "___FENNO_ACTIONS", "___FENNO_MOTIONS",
    "___BRAKKLOD_MODELS", "___BRAKKLOD_OBJECTS", "___BRAKKLOD_ACTIONS", "___BRAKKLOD_MOTIONS",
    "___RYN_MODELS", "___RYN_OBJECTS", "___RYN_ACTIONS", "___RYN_MOTIONS",
    "___GUB_MODELS", "___GUB_OBJECTS", "___GUB_ACTIONS", "___GUB_MOTIONS", "___GUB_POINTS",
    "___Q702_OBJECTS", "___Q702_MATERIALS", "___Q702_ACTIONS", "___Q702_MOTIONS", nullptr};
const char* const kDad00Exports[] = {
    "___LANDTABLEVG", "___DAD00VG00_OBJECTS", "___DAD00VG01_OBJECTS", "___DAD00VG02_OBJECTS",
    "___DAD00VG03_OBJECTS", "___DAD00VG04_OBJECTS", "___DAD00VG05_OBJECTS", "___MODEL_VG_PEOPLE_OBJECTS", "___MODEL_VG_PEOPLE_MOTIONS",
    "___DAD00_TEXLISTS", nullptr};
const char* const kZor01Exports[] = {
    "___LANDTABLESK", "___ZOR01_OBJECTS", "___ZOR01_TEXLISTS", "___ZOR01_ACTIONS", "___ZOR01_MODELS",
    "___ZOR01_POINTS", "___ZOR01_MOTIONS", "___ZOR01_CACTIONS", "SetClip_SK00", "SetClip_SK01", nullptr};
const char* const kZev01OExports[] = {
    "___LANDTABLESK", "___ZEV01O_OBJECTS", "___ZEV01O_MOTIONS", "___ZEV01O_MODELS", "___ZEV01O_TEXLISTS",
    "___ZEV01O_ACTIONS", "___ZEV01O_CACTIONS", "SetClip_SK31", nullptr};
const char* const kDoz02Exports[] = {
    "___LANDTABLEOL", "___DOZ02OL00_OBJECTS", "___DOZ02OL01_OBJECTS", "___DOZ02OL02_OBJECTS",
    "___DOZ02_OBJECTS", "___DOZ02_MOTIONS", "___DOZ02_MODELS", "___DOZ02_ACTIONS", "___DOZ02_TEXLISTS", nullptr};
const char* const kDiv03Exports[] = {
    "___LANDTABLEPAST", "___DIV03PAST01_OBJECTS", "___DIV03PAST02_OBJECTS", "___DIV03_OBJECTS",
    "___DIV03_MOTIONS", "___DIV03_ACTIONS", "___DIV03_TEXLISTS", nullptr};
const char* const kBossMurko0Exports[] = {
    "___LANDTABLEBOSSMURKO0", "___BOSSMURKO0LAND_OBJECTS", "___BOSSMURKO0_OBJECTS", "___BOSSMURKO0_ACTIONS",
    "___BOSSMURKO0_TEXLISTS", nullptr};

// Rows follow the DataModule order, as DataModuleFiles does; a row out of place would check one
// library against another's exports. The nullptr ending each list is what stops the loops over it.
const char* const* const kModuleExports[kDataModuleCount] = {
    kChrExports, kDad00Exports, kZor01Exports, kZev01OExports, kDoz02Exports, kDiv03Exports, kBossMurko0Exports,
};

} // namespace

void StopForDataModules(const std::string& message) {
    const std::string text = "The game data is incomplete and the program has to end.\n\n" + message;
    MessageBoxA(nullptr, text.c_str(), "ZibexiaDX", MB_OK | MB_ICONERROR);
    std::exit(1);
}

const char* const* DataModuleExportNames(DataModule module) { return kModuleExports[static_cast<int>(module)]; }

// Entry 0 can speak for all seven: loading fills it first and either completes the rest or ends
// the program, and freeing clears every entry.
bool AreDataModulesLoaded() { return DataModules[0] != nullptr; }

bool LoadDataModules() {
    bool any = false;
    // Looks for at least one file before opening any. With none present the load is declined; with
    // one of seven present, the loop below stops at the first missing file.
    for (const char* file : DataModuleFiles) any = any || host::os::fileExists(file);
    if (!any) return false;
    for (int m = 0; m < kDataModuleCount; ++m) {
        std::string error;
        if (!host::os::fileExists(DataModuleFiles[m])) StopForDataModules(std::string(DataModuleFiles[m]) + ": missing");
        loaded[m] = DataLibrary::open(DataModuleFiles[m], error);
        if (!loaded[m]) StopForDataModules(error);
        for (const char* const* name = kModuleExports[m]; *name != nullptr; ++name) {
            if (!loaded[m]->hasExport(*name)) StopForDataModules(loaded[m]->name() + ": no export " + *name);
        }
        // Published only once every export has been found, so a non-null entry has passed its
        // check.
        DataModules[m] = loaded[m].get();
        host::trace::event("load", DataModuleFiles[m]);
    }
    return true;
}

void FreeDataModules() {
    for (int m = 0; m < kDataModuleCount; ++m) {
        // The borrowed pointer is cleared before its owner destroys the library, so the entry
        // never dangles.
        DataModules[m] = nullptr;
        loaded[m].reset();
    }
}

void* DataExport(DataModule module, const char* exportName, uint32_t k) {
    DataLibrary* lib = DataModules[static_cast<int>(module)];
    // Code that can run without the libraries has to ask AreDataModulesLoaded first, because a
    // null entry here ends the program.
    if (lib == nullptr) StopForDataModules(std::string(DataModuleFiles[static_cast<int>(module)]) + ": not loaded");
    std::string error;
    void* record = lib->element(exportName, k, error);
    // Callers need no null check, since a failed lookup or conversion does not return.
    if (record == nullptr) StopForDataModules(error);
    return record;
}
