#pragma once
// The events' tables that point into the model-data libraries and the
// program's own trees, bound at start-up: the texture packs each event
// loads, the actions of the event objects and the nodes the event scripts
// find by walking their trees.
#include <cstdint>

#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

// ---- Texture packs ----------------------------------------------------------

struct EventTexPacks {
    uint16_t event;
    TexPackTableEntry* packs; // ends with an entry whose name and list are null
};
constexpr int kBoundEventPackLists = 12;
extern EventTexPacks BoundEventTexPacks[kBoundEventPackLists];
// The list of an event, or null.
TexPackTableEntry* FindBoundEventTexPacks(uint16_t event);

// ---- Event objects ----------------------------------------------------------

constexpr int kEventObjectActionCount = 346;
extern Action EventObjectActions[kEventObjectActionCount];

// The bodies whose records fill that table, in its order: each body's
// records are named after it and counted from 01 (ZibexEvMotion46 is
// Zibex's 46th), another tree of a body with the tree's number
// (TorvyTree1EvMotion02); the past's trees 1, 6 and 7 last.
enum class EventBody : uint8_t { Zibex, Torvy, Ryn, Brakklod, Q702, Gub, TorvyTree1, PastTree1, PastTree6, PastTree7 };
constexpr int kEventBodyCount = 10;
// Each body's count of records.
constexpr int kEventBodyRecords[kEventBodyCount] = {79, 59, 86, 35, 31, 35, 4, 10, 1, 6};
// Record `number` of the body (01 first), or null for a number it has not.
const Action* EventObjectAction(EventBody body, int32_t number);
inline const Action* ZibexEvMotion(int32_t n) { return EventObjectAction(EventBody::Zibex, n); }
inline const Action* TorvyEvMotion(int32_t n) { return EventObjectAction(EventBody::Torvy, n); }
inline const Action* RynEvMotion(int32_t n) { return EventObjectAction(EventBody::Ryn, n); }
inline const Action* BrakklodEvMotion(int32_t n) { return EventObjectAction(EventBody::Brakklod, n); }
inline const Action* Q702EvMotion(int32_t n) { return EventObjectAction(EventBody::Q702, n); }
inline const Action* GubEvMotion(int32_t n) { return EventObjectAction(EventBody::Gub, n); }
inline const Action* TorvyTree1EvMotion(int32_t n) { return EventObjectAction(EventBody::TorvyTree1, n); }
extern Action EventExtraActions[2];
struct EventBrakklodRecord {
    Action* action;
    float scale;
    TexList* texlist;
    const void* program;
    float value;
    int32_t angle;
};
extern EventBrakklodRecord EventBrakklod;

// ---- Script nodes -------------------------------------------------------------

constexpr int kEventNodeCount = 13;
extern ObjectNode* EventScriptNodes[kEventNodeCount];

void BindEventTexPackLists();
void BindEventObjects();
void BindEventScriptNodes();
// Registers the binders above with the start-up binding.
void RegisterEventTableBinding();
