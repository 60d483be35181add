// Every benchmark program starts with the links the program's start-up
// installs before anything else: the task system and the heap clear the
// game's records of a task or a block as it goes, as they do in the game.
#include "core/flow/startup.h"

namespace {
[[maybe_unused]] const bool kStartupLinks = (InstallTaskGameLink(), true);
} // namespace
