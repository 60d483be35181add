#pragma once
// The stage-start and level-exit event tables, each ended by its
// Level::ListEnd row (which the spans leave out).
#include <span>

#include "core/flow/story/story.h"

std::span<const StageEventEntry> StageEntryEvents();
std::span<const StageEventEntry> StageExitEvents();
