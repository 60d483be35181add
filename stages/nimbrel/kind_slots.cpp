// The slots each kind of the flights' object list reads, for the stage
// start's "unbound" line and the drawing checks. The models are the
// program's own (models.cpp), the pictures the flights' packs.
#include <vector>

#include "core/bind/slot_binding.h"
#include "stages/nimbrel/nimbrel.h"
#include "stages/nimbrel/stage_models.h"

void RegisterNimbrelKindSlots() {
    const ModelSlot pack = ZX_MODEL_SLOT(NimbrelModels.texlists[0]);
    static const std::vector<KindModelSlots> rows = {
        {"ZAKO1", {ZX_MODEL_SLOT(NimbrelModels.fighterNear[0]), ZX_MODEL_SLOT(NimbrelModels.fighterFar[0]), pack}},
        {"RENZAKO", {ZX_MODEL_SLOT(NimbrelModels.fighterNear[1]), pack}},
        {"TV1", {ZX_MODEL_SLOT(NimbrelModels.props[0]), pack}},
        {"ISU1", {ZX_MODEL_SLOT(NimbrelModels.props[1]), pack}},
        {"ISU2", {ZX_MODEL_SLOT(NimbrelModels.props[2]), pack}},
        {"TANSU", {ZX_MODEL_SLOT(NimbrelModels.props[3]), pack}},
        {"KABIN", {ZX_MODEL_SLOT(NimbrelModels.props[4]), pack}},
        {"KAIGA", {ZX_MODEL_SLOT(NimbrelModels.props[5]), pack}},
        {"TV2", {ZX_MODEL_SLOT(NimbrelModels.props[6]), pack}},
        {"REIZOU", {ZX_MODEL_SLOT(NimbrelModels.props[7]), pack}},
        {"SOFA", {ZX_MODEL_SLOT(NimbrelModels.props[8]), pack}},
        {"TANA", {ZX_MODEL_SLOT(NimbrelModels.props[9]), pack}},
        {"YAKAN", {ZX_MODEL_SLOT(NimbrelModels.props[10]), pack}},
        {"KIRAI", {ZX_MODEL_SLOT(NimbrelModels.mine), pack}},
        {"HODAI", {ZX_MODEL_SLOT(NimbrelModels.tower), ZX_MODEL_SLOT(NimbrelModels.towerShell), pack}},
        {"ARM", {ZX_MODEL_SLOT(NimbrelModels.arm), pack}},
        {"ROCKET", {ZX_MODEL_SLOT(NimbrelModels.rocket), pack}},
        {"BOSS",
         {ZX_MODEL_SLOT(NimbrelModels.pursuer[0]), ZX_MODEL_SLOT(NimbrelModels.pursuer[1]),
          ZX_MODEL_SLOT(NimbrelModels.pursuer[2]), ZX_MODEL_SLOT(NimbrelModels.pursuer[3]), pack}},
        // The aim: a reticle and the lock markers, sprites of their own pack.
        {"TARGET", {ZX_MODEL_SLOT(NimbrelModels.reticle), ZX_MODEL_SLOT(NimbrelModels.reticleFrames)}},
    };
    RegisterKindModelSlots(rows);
}
