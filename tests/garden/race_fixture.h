#pragma once
// What the entrance leaves for a race, for the race tests: a grown creature
// of the first garden in record 0, chosen into slot 0, the mode and course,
// and the entrants set up from it.
#include <cstdint>

#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/stages.h"
#include "garden/creature/mopi_record.h"
#include "garden/race/entrants.h"

inline MopiSaveRecord& ChooseRacer(int32_t mode, int32_t course, uint16_t runPoints) {
    MopiSaveRecord& r = AL_GetSaveBuffer()->records[0];
    r = MopiSaveRecord{};
    r.type = 2;
    r.garden = kStageGarden1;
    r.away = -1;
    r.gene.expressed = 1;
    r.life = r.lifeMax = 3000;
    r.statPoints[2] = runPoints;
    AL_SetRecordSlot(0, &r);
    AL_SetRaceMode(mode);
    AL_SetRaceCourse(course);
    AL_SetupRaceEntrants();
    return r;
}
