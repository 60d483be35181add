/*
 * Accepts the clip level and does nothing with it.
 */
#include "stages/forgemaw/forgemaw_services.h"

void ApplyClipLevelToForgemaw(int32_t) {}
