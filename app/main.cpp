// Process entry: hands over to the library's entry function.
#include "platform/kv/entry.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 1); }
