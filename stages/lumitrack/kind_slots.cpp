// The slots the race's own kinds read, for the stage start's "unbound" line
// and the drawing checks: the program's own shapes (stage_data.cpp), under
// the race's pack.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/lumitrack/lumitrack.h"

void RegisterLumitrackKindSlots() {
    const std::vector<ModelSlot> signboard = {ZX_MODEL_SLOT(LumitrackModels.signboard)};
    const char* const zone = "a zone line of the course: collision only";
    static const std::vector<KindModelSlots> rows = {
        {"DIAL", {ZX_MODEL_SLOT(LumitrackModels.dial)}, Level::Lumitrack},
        {"START ROBOT", {ZX_MODEL_SLOT(LumitrackModels.startRobot)}, Level::Lumitrack},
        {"GOAL ROBOT", {ZX_MODEL_SLOT(LumitrackModels.goalRobot)}, Level::Lumitrack},
        {"SIGNBOARD1", signboard, Level::Lumitrack},
        {"SIGNBOARD2", signboard, Level::Lumitrack},
        {"SIGNBOARD3", signboard, Level::Lumitrack},
        {"SIGNBOARD4", signboard, Level::Lumitrack},
        {"SIGNBOARD5", signboard, Level::Lumitrack},
        {"GOAL ZONE", {}, Level::Lumitrack, zone},
        {"PREVIOUS ZONE", {}, Level::Lumitrack, zone},
        {"NEXT ZONE", {}, Level::Lumitrack, zone},
    };
    RegisterKindModelSlots(rows);
}
