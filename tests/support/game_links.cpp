// Every test program starts with the links the program's start-up installs
// before anything else: the task system and the heap clear the game's records
// of a task or a block as it goes, as they do in the game, and the game
// folders' binders are registered for the start-up initialisers.
#include <gtest/gtest.h>

#include "core/flow/game_binding.h"
#include "core/flow/startup.h"

namespace {

struct StartupLinks : ::testing::Environment {
    void SetUp() override {
        InstallTaskGameLink();
        InstallGameBinding();
    }
};

[[maybe_unused]] ::testing::Environment* const kStartupLinks =
    ::testing::AddGlobalTestEnvironment(new StartupLinks);

} // namespace
