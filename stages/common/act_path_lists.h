#pragma once
// The act path lists of several stages in one table: each stage that binds
// its own lists adds them to what is installed already.
#include "objects/object_system.h"

// Installs the table made of the lists installed so far followed by these
// (ended by key 0xFFFF); a key already present keeps its first list.
void AddActPathLists(const ActPathList* lists);
