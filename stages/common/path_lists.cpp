/*
 * Joins act path lists into one table held in static storage.
 */
#include "stages/common/path_lists.h"

#include <vector>

namespace {
constexpr uint32_t kEnd = 0xFFFF;
std::vector<ActPathList>& Combined() {
    static std::vector<ActPathList> rows;
    return rows;
}
} // namespace

void AddActPathLists(const ActPathList* lists) {
    // The rows are gathered in a local list because ActPathListTable may already point into the
    // combined storage, which the move below replaces.
    std::vector<ActPathList> rows;
    for (const ActPathList* e = ActPathListTable; e != nullptr && e->key != kEnd; ++e) rows.push_back(*e);
    for (const ActPathList* e = lists; e != nullptr && e->key != kEnd; ++e) rows.push_back(*e);
    rows.push_back({kEnd, nullptr});
    Combined() = std::move(rows);
    ActPathListTable = Combined().data();
}
