#pragma once
// Texture-pack lists bound at start-up: the hub fields' act groups, the
// Skarnhold act groups and the stage-object lists whose texture lists come
// from the model-data libraries.
#include <cstddef>

#include "core/load/texture_packs.h"

// The act groups of the fields and Skarnhold, null-terminated; start-up
// hands it to the pack loader.
extern TexlistGroup* BoundTexlistGroups[];
// Exported for tests: the table's length, its closing null included (the
// fields' groups are bound only with the data libraries).
extern const size_t BoundTexlistGroupSlots;
// A stage's act group, kept by its own data, joins the table (once; a full
// table takes no more).
void AddStageTexlistGroup(TexlistGroup* group);

// Stage-object lists of Vellgrove, the hammer game, the first water fight,
// Skarnhold (outside and inside), Orlumbra and the past, each named by its
// level's number; each ends with an entry whose list is null.
extern TexPackTableEntry VellgroveObjectTexPacks[];
extern TexPackTableEntry StageObjectTexPacks0[];
extern TexPackTableEntry StageObjectTexPacks15[];
extern TexPackTableEntry StageObjectTexPacks32[];
extern TexPackTableEntry StageObjectTexPacks33[];
extern TexPackTableEntry StageObjectTexPacks29[];
extern TexPackTableEntry StageObjectTexPacks34[];

void BindFieldTexPackLists();
void BindStageTexPackLists();
