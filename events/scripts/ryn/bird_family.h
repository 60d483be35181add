#pragma once
// The blue bird and its family on Skarnhold's deck, in the scene where Ryn
// finds them and the one where she sets them free: the lists their packs
// bind, and what both scenes do alike with them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/kv/math.h"
#include "platform/kv/texture_manager.h"

struct Task;

namespace ryn_scene {

struct BirdFamilyLists {
    TexList bird; // the blue bird's day model
    TexList pink; // its family's two
    TexList grey;
};

// Fills a scene's pack table: the blue bird's pack, the scene's `own`
// packs in their order, the pink bird's, the grey bird's and the table's
// end. `count` is the table's size; it must hold them all.
void BindBirdFamilyPacks(TexPackTableEntry* packs, std::size_t count, BirdFamilyLists& lists,
                         std::initializer_list<TexPackTableEntry> own = {});
template <std::size_t N>
void BindBirdFamilyPacks(TexPackTableEntry (&packs)[N], BirdFamilyLists& lists,
                         std::initializer_list<TexPackTableEntry> own = {}) {
    static_assert(N >= 4, "the family's three packs and the end");
    BindBirdFamilyPacks(packs, N, lists, own);
}

// The opening both scenes share: the camera and the controls taken, the
// player kept running, the scene's sound bank and its slots loaded.
void OpenBirdFamilyScene(int32_t soundSet, int32_t slots);

// The pink and the grey bird flapping on, their flying motions looped.
void FamilyFlies(BirdFamilyLists& lists, Task* pink, Task* grey, float speed, uint8_t blend);

// The task at `at`, turned to (ax, heading, az).
void SetTurned(Task* t, Vec3 at, int32_t ax, int32_t heading, int32_t az);
// The task carried in a straight line from `from` to `to` over `frames`.
void MoveBetween(Task* t, Vec3 from, Vec3 to, int32_t frames);

} // namespace ryn_scene
