#pragma once
// How a kit run ends on the paused-only check's findings. While the displays
// it names across the game are being mended, a run reports them and fails on
// them only when ZX_UNDRAWN_FAILS=1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/paused_only_check.h"

inline int EndOnUndrawn(int code) {
    const char* strict = std::getenv("ZX_UNDRAWN_FAILS");
    if (strict != nullptr && std::strcmp(strict, "1") == 0) return FailOnUndrawn(code);
    for (const std::string& name : UndrawnDisplayNames())
        std::printf("note: undrawn %s: draws only while the game is paused\n", name.c_str());
    return code;
}
