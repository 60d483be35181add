#pragma once
// One act's fog and view row, as the stages that keep one per act (and a
// view distance per clip level) hold them, and the copy into the stage's
// fog record, view and sky ranges and sky scale.
#include <cstdint>

struct ActDrawRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar; // as in the table: the far value is used 1000 lower
    float viewNear;
    float viewFar[3]; // by clip level
    float skyScale[3];
};

// Copies the row, its view's far value by the clip-level setting.
void CopyActDrawRow(const ActDrawRow& row);
