#include "fields/scroll_uv.h"

namespace {
constexpr int32_t kRepeat = 256;
} // namespace

void ScrollModelUV(UVScrollDesc* desc) {
    if (desc == nullptr) return;
    if (desc->counter + 1 <= desc->period) {
        ++desc->counter;
        return;
    }
    // The offset stays within one repeat, and so do the coordinates: the
    // shift that crosses it is taken back by a whole repeat.
    int32_t applied = desc->step;
    int32_t offset = desc->offset + desc->step;
    if (offset > kRepeat - 1) {
        offset -= kRepeat;
        applied -= kRepeat;
    }
    desc->offset = static_cast<int16_t>(offset);
    if ((desc->flags & UVScrollFlag::Positive) == 0) applied = -applied;
    const int axis = (desc->flags & UVScrollFlag::U) ? 0 : (desc->flags & UVScrollFlag::V) ? 1 : -1;
    if (axis >= 0 && desc->strips != nullptr) {
        for (int s = 0; s < desc->stripCount; ++s) {
            const UVScrollStrip& strip = desc->strips[s];
            if (strip.uvs == nullptr) continue;
            for (int v = 0; v < strip.vertexCount; ++v) {
                int16_t& c = strip.uvs[2 * v + axis];
                c = static_cast<int16_t>(static_cast<uint16_t>(c) + static_cast<uint16_t>(applied));
            }
        }
    }
    desc->counter = 0;
}
