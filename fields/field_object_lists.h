#pragma once
// The hub fields' object lists run to the last index their set files use;
// most places hold kinds not built yet. A list is written as its built rows
// by index, every other place empty (never spawned).
#include <array>
#include <cstddef>
#include <initializer_list>

#include "objects/object_lists.h"

struct PlacedKind {
    size_t index;
    ObjectListEntry entry;
};

template <size_t N>
constexpr std::array<ObjectListEntry, N> FieldObjectList(std::initializer_list<PlacedKind> kinds) {
    std::array<ObjectListEntry, N> list{};
    for (ObjectListEntry& e : list) e = {0x02, 3, 0, 0.0f, 0, nullptr, nullptr};
    for (const PlacedKind& k : kinds) list[k.index] = k.entry;
    return list;
}
