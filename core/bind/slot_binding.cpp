/*
 * Keeps the registries behind start-up slot binding: the binder functions, the table of slots each
 * kind reads, and the names of the scene kinds. Registration appends to them and drops repeats,
 * the two Run functions call the binders of one source, and the remaining functions answer
 * questions from the table. Slots are asked through their `bound` function at each query, so an
 * answer reflects what is bound at that moment.
 */
#include "core/bind/slot_binding.h"

#include <algorithm>

namespace {

struct RegisteredBinder {
    SlotSource source;
    SlotBinder bind;
};

// Registered from the programs' start-up, before any static table is built:
// constructed on first use.
std::vector<RegisteredBinder>& binders() {
    static std::vector<RegisteredBinder> list;
    return list;
}
std::vector<KindModelSlots>& rows() {
    static std::vector<KindModelSlots> table;
    return table;
}

std::vector<std::string_view>& sceneKinds() {
    static std::vector<std::string_view> names;
    return names;
}

void runBinders(SlotSource source) {
    // A binder must not register a new binder while this loop runs, as growing the vector could
    // invalidate the iteration.
    for (const RegisteredBinder& b : binders())
        if (b.source == source) b.bind();
}

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

} // namespace

void RegisterSlotBinder(SlotSource source, SlotBinder bind) {
    auto& list = binders();
    // The function pointer alone decides, so a binder registered again under the other source
    // keeps its first source.
    const bool known = std::any_of(list.begin(), list.end(), [&](const RegisteredBinder& b) { return b.bind == bind; });
    if (!known) list.push_back({source, bind});
}

void RegisterKindModelSlots(std::span<const KindModelSlots> added) {
    auto& table = rows();
    for (const KindModelSlots& row : added) {
        // Names are compared as text, not by address. For a repeated name and level the first row
        // stays and the later row's slots are discarded.
        const bool known = std::any_of(table.begin(), table.end(),
                                       [&](const KindModelSlots& r) { return std::string_view(r.kind) == row.kind && r.level == row.level; });
        if (!known) table.push_back(row);
    }
}

void RegisterSceneKindModelSlots(std::span<const KindModelSlots> added) {
    RegisterKindModelSlots(added);
    auto& names = sceneKinds();
    for (const KindModelSlots& row : added) {
        // Only a view of the name is stored, so the characters behind `kind` must outlive the
        // registry, as string literals do.
        if (std::find(names.begin(), names.end(), std::string_view(row.kind)) == names.end()) names.emplace_back(row.kind);
    }
}

const std::vector<std::string_view>& SceneKindNames() { return sceneKinds(); }

void RunLibrarySlotBinders() { runBinders(SlotSource::Library); }
void RunStandInSlotBinders() { runBinders(SlotSource::StandIn); }

const std::vector<KindModelSlots>& KindModelSlotTable() { return rows(); }

// A row for the exact level wins at once; the first every-level row is only remembered as a
// fallback. With rows for one name at levels -1 and 5, level 5 gets the second and level 3 the
// first, whatever their order in the table.
const KindModelSlots* FindKindModelSlots(std::string_view kind, int level) {
    kind = trimmed(kind);
    const KindModelSlots* any = nullptr;
    for (const KindModelSlots& row : KindModelSlotTable()) {
        if (row.kind != kind) continue;
        if (row.level == level && level != KindModelSlots::kEveryLevel) return &row;
        if (row.level == KindModelSlots::kEveryLevel && any == nullptr) any = &row;
    }
    return any;
}

std::vector<std::string> KindsWithoutSlotRows(std::span<const std::string_view> kinds, int level) {
    std::vector<std::string> missing;
    for (std::string_view kind : kinds) {
        const std::string name(trimmed(kind));
        if (FindKindModelSlots(name, level) != nullptr) continue;
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
    }
    return missing;
}

std::vector<std::string> UnboundModelSlots(std::span<const std::string_view> kinds, int level) {
    std::vector<std::string> empty;
    // The table is the outer loop, which gives the result its order. Unlike FindKindModelSlots, a
    // kind's every-level row and its row for this level both contribute.
    for (const KindModelSlots& row : KindModelSlotTable()) {
        if (row.level != KindModelSlots::kEveryLevel && row.level != level) continue;
        const bool placed = std::any_of(kinds.begin(), kinds.end(),
                                        [&](std::string_view k) { return trimmed(k) == row.kind; });
        if (!placed) continue;
        for (const ModelSlot& slot : row.slots) {
            // Two kinds may read the same slot, so an empty one already listed is skipped by name.
            if (slot.bound() || std::find(empty.begin(), empty.end(), slot.name) != empty.end()) continue;
            empty.emplace_back(slot.name);
        }
    }
    return empty;
}

std::string UnboundModelSlotText(std::span<const std::string_view> kinds, int level) {
    std::string text;
    for (const std::string& name : UnboundModelSlots(kinds, level)) {
        if (!text.empty()) text += ' ';
        text += name;
    }
    return text;
}
