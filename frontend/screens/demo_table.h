#pragma once
// The attract demo's rows, in the order it plays them.
#include <span>

#include "frontend/screens/demo.h"

std::span<const DemoTableEntry> DemoEvents();
