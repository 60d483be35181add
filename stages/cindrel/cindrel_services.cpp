/*
 * Leaves Cindrel's land unchanged at start-up: the clip level is ignored.
 */
#include "stages/cindrel/cindrel_services.h"

void ApplyClipLevelToCindrel(int32_t) {}
