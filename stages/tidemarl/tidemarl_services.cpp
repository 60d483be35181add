/*
 * Defines TidemarlFixModels with an empty body: the clip level changes nothing.
 */
#include "stages/tidemarl/tidemarl_services.h"

void TidemarlFixModels(int32_t) {}
