#pragma once
// The start-up binding of the model, motion, action and texture-list slots
// that the game folders own. Each folder registers its binders and, for each
// placed kind that reads such slots, a row naming them (its name as the
// object lists write it, without trailing blanks, and each slot as its code
// names it); the start-up table runs the binders and a stage start traces
// the slots of its object list's kinds that are still empty
// ("<frame> unbound <slot>..."). Every kind a built list places has a row:
// a kind that reads no slot says why in its row instead (`noModel`).
// Whatever fills a slot, a library export or a stand-in, the row stays.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct Action;
struct Model;
struct ObjectNode;

// Where a binder takes what it binds: the data libraries' exports (run only
// when the libraries are loaded), or stand-ins built in the program (run
// with or without them, after every library binder, so a slot the data
// filled keeps what it holds).
enum class SlotSource : uint8_t { Library, StandIn };

// What a slot holds, where a drawing check can tell its models: a model, a
// node tree, an action (a tree and its motion), or something else (a
// motion, a texture list, a sprite table).
enum class SlotShape : uint8_t { Other, Model, Tree, Action };

// One slot a kind reads: its name as the code writes it, whether it holds
// something now, what it holds (null where the row cannot say), and what
// fills it: a slot only the data libraries fill stays empty, and is named,
// when the program starts without them.
struct ModelSlot {
    const char* name;
    bool (*bound)();
    const void* (*held)() = nullptr;
    SlotShape shape = SlotShape::Other;
    SlotSource source = SlotSource::StandIn;
};

template <typename T>
constexpr SlotShape SlotShapeOf() {
    using Held = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>;
    if constexpr (std::is_same_v<Held, Model>) return SlotShape::Model;
    if constexpr (std::is_same_v<Held, ObjectNode>) return SlotShape::Tree;
    if constexpr (std::is_same_v<Held, Action>) return SlotShape::Action;
    return SlotShape::Other;
}
template <typename T>
const void* SlotAddress(T* p) {
    if constexpr (std::is_function_v<T>) {
        return nullptr;
    } else {
        return p;
    }
}
template <typename T>
const void* SlotAddress(const T&) {
    return nullptr;
}
// A slot by its expression, e.g. ZX_MODEL_SLOT(EnemyRoboModels.body); a
// slot that only a library export fills, ZX_LIBRARY_SLOT(RingModel).
#define ZX_MODEL_SLOT(expr)                                                                                    \
    ModelSlot{#expr, [] { return (expr) != nullptr; }, [] { return SlotAddress(expr); },                      \
              SlotShapeOf<decltype(expr)>()}
#define ZX_LIBRARY_SLOT(expr)                                                                                  \
    ModelSlot{#expr, [] { return (expr) != nullptr; }, [] { return SlotAddress(expr); },                      \
              SlotShapeOf<decltype(expr)>(), SlotSource::Library}

// The slots one kind reads, by the kind's object-list name. Two levels may
// place different kinds under one name (the boss square's clock and the city
// field's): such a row names the one level whose list it stands for.
struct KindModelSlots {
    const char* kind;
    std::vector<ModelSlot> slots;
    int level = kEveryLevel;
    // A kind that reads no slot: why it has no model of its own.
    const char* noModel = nullptr;
    static constexpr int kEveryLevel = -1;
};

using SlotBinder = void (*)();

// Registering a binder or a kind's row (its name and level) a second time
// changes nothing: a
// folder may register from every program that starts the game.
void RegisterSlotBinder(SlotSource source, SlotBinder bind);
void RegisterKindModelSlots(std::span<const KindModelSlots> rows);
// Rows of the kinds the event scenes make rather than an object list places:
// a scene may start in any stage, so every stage start reads their slots.
void RegisterSceneKindModelSlots(std::span<const KindModelSlots> rows);
// The names of those kinds, in the order they were registered.
const std::vector<std::string_view>& SceneKindNames();

// The start-up table's two steps: the registered binders of one source, in
// the order they were registered.
void RunLibrarySlotBinders();
void RunStandInSlotBinders();

const std::vector<KindModelSlots>& KindModelSlotTable();
// The row that speaks for a kind of `level`'s lists (its own level's row
// before one of every level); null when the table has none.
const KindModelSlots* FindKindModelSlots(std::string_view kind, int level);
// The kinds of these lists' names the table has no row for, each once.
std::vector<std::string> KindsWithoutSlotRows(std::span<const std::string_view> kinds, int level);

// The empty slots read by the named kinds of `level`'s lists, each once, in
// table order. Names the table does not know read no slot; trailing blanks
// are ignored; a row of another level reads none.
std::vector<std::string> UnboundModelSlots(std::span<const std::string_view> kinds,
                                           int level = KindModelSlots::kEveryLevel);
// The text of a stage start's trace line: the empty slots, blank-separated.
std::string UnboundModelSlotText(std::span<const std::string_view> kinds, int level = KindModelSlots::kEveryLevel);
