#include "fields/clip_level.h"

void ApplyClipLevelA(int32_t) {}
void ApplyClipLevelB(int32_t) {}
