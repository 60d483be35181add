/*
 * Loads one act's row into the global drawing state, replacing the previous act's values.
 */
#include "stages/common/act_draw.h"

#include <algorithm>

#include "core/draw/stage_fog.h"
#include "core/settings.h"

void CopyActDrawRow(const ActDrawRow& d) {
    CurrentStageFog = {d.fogNear, d.fogFar, d.fogColor, d.fogMode};
    FogEmulationRangeB[0] = d.skyNear;
    FogEmulationRangeB[1] = d.skyFar - 1000.0f;
    FogEmulationRangeA[0] = d.viewNear;
    // The clamp keeps the index inside viewFar's three entries: a setting of 5 reads entry 2.
    FogEmulationRangeA[1] = d.viewFar[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    for (int i = 0; i < 3; ++i)
        StageColourScale[i] = d.skyScale[i];
}
