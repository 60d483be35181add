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
