// The past's level row.
#include "objects/level_rows.h"

#include "core/ids.h"
#include "fields/field_control.h"

// Being constinit, the row is ready before any static initializer that runs at startup.
constinit const LevelRow PastLevelRow =
    FieldLevelRow(Level::Past, PastLevelTask, PastBackground, "Past", 0, 3, 45,
                  LibraryLand(DataModule::Div03, "___LANDTABLEPAST", 3));
