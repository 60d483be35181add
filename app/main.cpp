// Process entry: registers the game folders' binders, runs the start-up
// initialisers, then hands over to the library's entry function.
#include "core/bind/startup_binding.h"
#include "core/flow/game_binding.h"
#include "platform/kv/entry.h"

int main() {
    InstallGameBinding();
    RunStartupInitialisers();
    return WinMain(nullptr, nullptr, nullptr, 1);
}
