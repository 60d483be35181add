#pragma once
// What the start-up tables of every folder use to point into the model-data
// libraries: an element of an export (kNoElement for a null entry), a list
// of elements filling a table, a character's body and the program's texture
// list for a pack. A wrong list or a missing list stops the program with
// its name.
#include <cstddef>
#include <initializer_list>
#include <string>

#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"

constexpr int kNoElement = -1;

// A binder that reads the libraries, run only while they are loaded: with
// none loaded its tables stay as the program starts them.
template <void (*Bind)()>
void WhenDataModulesLoaded() {
    if (AreDataModulesLoaded()) Bind();
}

template <class T>
T* BoundExport(DataModule module, const char* exportName, int k) {
    return k == kNoElement ? nullptr : DataExport<T>(module, exportName, static_cast<uint32_t>(k));
}

// A list of elements of one export, kNoElement for the null entries; the
// list must fill the table.
template <class T, size_t N>
void BindExportList(T* (&out)[N], DataModule module, const char* exportName, std::initializer_list<int> elements) {
    if (elements.size() != N)
        StopForDataModules(std::string("a bound list of the program does not fill its table: ") + exportName);
    size_t i = 0;
    for (int k : elements) out[i++] = BoundExport<T>(module, exportName, k);
}

// A character's body: element 0 of its objects export.
inline ObjectNode* CharacterBody(const char* objects) { return BoundExport<ObjectNode>(DataModule::Chr, objects, 0); }

// The program's texture list of a pack; the program has one for every pack
// its tables name.
inline TexList* ProgramPackTexlist(const char* pack) {
    TexList* list = ProgramTexlist(pack);
    if (list == nullptr) StopForDataModules(std::string("no program texture list for the pack ") + pack);
    return list;
}
