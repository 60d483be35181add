#include "stages/common/act_path_lists.h"

#include <vector>

namespace {

constexpr uint32_t kEnd = 0xFFFF;
std::vector<ActPathList> combined;

bool Has(const std::vector<ActPathList>& lists, uint32_t key) {
    for (const ActPathList& e : lists)
        if (e.key == key) return true;
    return false;
}

} // namespace

void AddActPathLists(const ActPathList* lists) {
    std::vector<ActPathList> next;
    for (const ActPathList* e = ActPathListTable; e != nullptr && e->key != kEnd; ++e) next.push_back(*e);
    for (const ActPathList* e = lists; e != nullptr && e->key != kEnd; ++e)
        if (!Has(next, e->key)) next.push_back(*e);
    next.push_back({kEnd, nullptr});
    combined.swap(next);
    ActPathListTable = combined.data();
}
