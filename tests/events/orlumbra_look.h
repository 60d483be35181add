#pragma once
// Orlumbra's look as a test reads it, for the scenes that change the field's
// fog and put it back.
#include "core/draw/stage_fog.h"
#include "fields/field_control.h"

namespace evtest {

// Orlumbra's fog, view ranges and sky scale as one row sets them.
struct OrlumbraLook {
    float fogNear, fogFar, rangeA0, rangeA1, rangeB0, rangeB1, sky[3];
    static OrlumbraLook Now() {
        return {CurrentStageFog.nearZ, CurrentStageFog.farZ, FogEmulationRangeA[0], FogEmulationRangeA[1],
                FogEmulationRangeB[0], FogEmulationRangeB[1],
                {StageColourScale[0], StageColourScale[1], StageColourScale[2]}};
    }
    static OrlumbraLook OfRow(int32_t row) {
        SetOrlumbraFogForArea(row);
        return Now();
    }
    bool operator==(const OrlumbraLook& o) const {
        return fogNear == o.fogNear && fogFar == o.fogFar && rangeA0 == o.rangeA0 && rangeA1 == o.rangeA1 &&
               rangeB0 == o.rangeB0 && rangeB1 == o.rangeB1 && sky[0] == o.sky[0] && sky[1] == o.sky[1] &&
               sky[2] == o.sky[2];
    }
};

} // namespace evtest
