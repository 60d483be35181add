// Every benchmark program starts with the links the program's start-up
// installs before anything else: the task system and the heap clear the
// game's records of a task or a block as it goes, as they do in the game,
// and the game folders' binders are registered for start-up.
#include "core/flow/game_binding.h"
#include "core/flow/startup.h"

namespace {
[[maybe_unused]] const bool kStartupLinks = (InstallTaskGameLink(), InstallGameBinding(), true);
} // namespace
