// Process entry: runs the start-up initialisers, then hands over to the
// library's entry function.
#include "core/bind/startup_binding.h"
#include "platform/kv/entry.h"

int main() {
    RunStartupInitialisers();
    return WinMain(nullptr, nullptr, nullptr, 1);
}
