#pragma once
// A factory kind's index in its object list (one list serves every act),
// from the list's own rows.
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "objects/object_lists.h"

inline uint16_t ForgemawKindIndex(const char* name) {
    const ObjectList* list = ForgemawObjectLists.acts[0];
    for (uint32_t i = 0; i < list->count; ++i)
        if (list->entries[i].name != nullptr && std::string_view(list->entries[i].name) == name)
            return static_cast<uint16_t>(i);
    ADD_FAILURE() << name << " is not in the list";
    return 0;
}
