/*
 * Gives the start-up its model-fix call, which does nothing at any clip level.
 */
#include "bosses/q701r_services.h"

void Q701RFixModels(int32_t) {}
