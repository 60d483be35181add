/*
 * Builds a new joined table on each real addition and repoints the global at it, leaving older
 * tables in place.
 */
#include "stages/common/act_path_lists.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kEnd = 0xFFFF;
// Every table once published stays valid: a caller may still hold it.
std::deque<std::vector<ActPathList>> published;

bool Has(const std::vector<ActPathList>& lists, uint32_t key) {
    for (const ActPathList& e : lists)
        if (e.key == key) return true;
    return false;
}

} // namespace

void AddActPathLists(const ActPathList* lists) {
    std::vector<ActPathList> next;
    for (const ActPathList* e = ActPathListTable; e != nullptr && e->key != kEnd; ++e) next.push_back(*e);
    const size_t before = next.size();
    // Testing against the growing table also drops repeats within the new lists.
    for (const ActPathList* e = lists; e != nullptr && e->key != kEnd; ++e)
        if (!Has(next, e->key)) next.push_back(*e);
    // With no table installed, even an empty addition goes on, so that a terminated table exists.
    if (next.size() == before && ActPathListTable != nullptr) return; // already joined
    next.push_back({kEnd, nullptr});
    published.push_back(std::move(next));
    ActPathListTable = published.back().data();
}
