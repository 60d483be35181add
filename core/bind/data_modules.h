#pragma once
// The seven model-data libraries of the data folder, loaded once before the
// game starts, and typed access to the elements of their exports for the
// tables bound at start-up.
#include <cstdint>
#include <string>

#include "core/bind/data_library.h"

enum class DataModule : uint8_t { Chr, Dad00, Zor01, Zev01O, Doz02, Div03, BossMurko0, Count };
constexpr int kDataModuleCount = static_cast<int>(DataModule::Count);

// File names, in loading order.
// Exported for tests.
extern const char* const DataModuleFiles[kDataModuleCount];

// The exports the game reads from a library, null-terminated.
const char* const* DataModuleExportNames(DataModule module);

// The loaded libraries; null until loaded, and all null when the data
// folder holds none of them (the game then runs with its tables empty).
extern DataLibrary* DataModules[kDataModuleCount];
bool AreDataModulesLoaded();

// Loads the libraries in order and checks that each holds the exports the
// game reads. A library missing beside others, damaged, or lacking an
// export stops the program with a message naming it. None at all: nothing
// is loaded and false is returned.
bool LoadDataModules();
void FreeDataModules();

// Element k of an export of a loaded library, converted to its native
// record; a missing or damaged element stops the program with a message
// naming the library, the export and the element.
void* DataExport(DataModule module, const char* exportName, uint32_t k);
template <class T>
T* DataExport(DataModule module, const char* exportName, uint32_t k) {
    return static_cast<T*>(DataExport(module, exportName, k));
}

// Shows the message in a box (on standard error when headless) and ends
// the program with exit code 1.
[[noreturn]] void StopForDataModules(const std::string& message);
