// The slots the sandboard run's own kinds read, for the stage start's
// "unbound" line and the drawing checks: the program's own shapes
// (stage_data.cpp), under the run's object pack.
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/ids.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/stage_data.h"

void RegisterDunmarroKindSlots() {
    // The five cactus kinds share this slot, so their rows list two: their own model and the
    // common piece.
    const ModelSlot piece = ZX_MODEL_SLOT(DunmarroModels.cactusPiece);
    // Goes into the rows whose slot list is empty, so that the empty list reads as intended and
    // not as a forgotten binding.
    const char* const collider = "an invisible collider: collision only";
    constexpr int run = Level::Dunmarro;
    // Static, so the rows are built once, on the first call, and stay valid after it returns;
    // later calls hand over the same vector. The frog's row lists a model and a texture list,
    // since it depends on both being bound.
    static const std::vector<KindModelSlots> rows = {
        {"BIG CACTUS A", {ZX_MODEL_SLOT(DunmarroModels.bigCacti[0]), piece}, run},
        {"BIG CACTUS B", {ZX_MODEL_SLOT(DunmarroModels.bigCacti[1]), piece}, run},
        {"BIG CACTUS C", {ZX_MODEL_SLOT(DunmarroModels.bigCacti[2]), piece}, run},
        {"SMALL CACTUS A", {ZX_MODEL_SLOT(DunmarroModels.smallCacti[0]), piece}, run},
        {"SMALL CACTUS B", {ZX_MODEL_SLOT(DunmarroModels.smallCacti[1]), piece}, run},
        {"ROCK", {ZX_MODEL_SLOT(DunmarroModels.rock)}, run},
        {"ROCKY HEAD", {ZX_MODEL_SLOT(DunmarroModels.rockyHead)}, run},
        {"PILLAR S", {ZX_MODEL_SLOT(DunmarroModels.pillars[0])}, run},
        {"PILLAR M", {ZX_MODEL_SLOT(DunmarroModels.pillars[1])}, run},
        {"PILLAR L", {ZX_MODEL_SLOT(DunmarroModels.pillars[2])}, run},
        {"SNAKE STATUE", {ZX_MODEL_SLOT(DunmarroModels.snakeStatue)}, run},
        {"SAND JUMP", {ZX_MODEL_SLOT(DunmarroModels.ramp)}, run},
        {"SAND GATE", {ZX_MODEL_SLOT(DunmarroModels.gate)}, run},
        {"O SFROG", {ZX_MODEL_SLOT(DunmarroModels.frog), ZX_MODEL_SLOT(DunmarroSky.frog)}, run},
        {"COLLI SPHERE", {}, run, collider},
        {"COLLI CYLINDER", {}, run, collider},
        {"COLLI CUBE", {}, run, collider},
    };
    RegisterKindModelSlots(rows);
}
