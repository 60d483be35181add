#pragma once
// Stages that bind their per-act path lists beside other stages' lists.
#include "objects/object_system.h"

// Makes ActPathListTable the rows it holds now followed by `lists` (up to
// their 0xFFFF end); a key already in the table keeps its first row.
void AddActPathLists(const ActPathList* lists);
