#pragma once
// Ryn and the bird catch up with Zibex in Vellgrove: she calls after him and
// runs up with a small bird flying beside her, greets him, tells him the
// bird is in trouble and that he must guard it; he refuses, and she says
// they will tag along anyway.
#include <cstdint>
#include <initializer_list>

#include "events/scripts/event_frame.h"

struct Action;
struct EventHeader;
struct TexList;
struct TexPackTableEntry;

// Where the scene leaves Zibex, played or skipped: where the played scene
// ends, as play goes on there.
constexpr float kEv0012EndX = -534.2f, kEv0012EndY = 0.01f, kEv0012EndZ = 1199.0f;
constexpr int32_t kEv0012EndRotationY = 0x0F00;
constexpr int32_t kEv0012RynSlot = 2;

struct Ev0012Work {
    EventTaskRef bird;
};
extern Ev0012Work Ev0012;

extern const EventMessageTable<8> Ev0012Lines;
extern const EventHeader Ev0012Header;
void Ev0012Main(int32_t mode);
// Binds the scene's packs, actions and the bird's models.
void BindEv0012();
// The bird's action of its first (0) or second (1) model, and the list its
// pack loads into: the scenes after this one fly the same bird.
const Action* Ev0012BirdAction(int model);
TexList* Ev0012BirdTexlist(int model);
// Fills a later scene's pack table with the named packs the program knows,
// in order, the bird's wing pack ("VER2_WING") with the list its stand-in is
// drawn with, and ends it: the table holds one entry more than the names.
void FillBirdScenePacks(TexPackTableEntry* packs, std::initializer_list<const char*> names);
