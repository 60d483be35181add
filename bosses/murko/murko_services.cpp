#include "bosses/murko/murko_services.h"

#include <cmath>

#include "core/draw/scene_state.h"
#include "core/work.h"

int32_t MurkoAppearFlagB = 0;
uint32_t MurkoEventWord = 0;

void SetMurkoAppearFlagB() { MurkoAppearFlagB = 1; }
void SetMurkoEventWord(uint32_t value) { MurkoEventWord = value; }

namespace {
float Wrap(float v, float tile) { return v - std::floor(v / tile) * tile; }
} // namespace

void WrapPositionAroundCamera(CameraWrapLayer* layer) {
    const Vec3 c = CameraView != nullptr ? CameraView->position : Vec3{0.0f, 0.0f, 0.0f};
    layer->wrapped = {Wrap(layer->position.x - c.x, layer->tile.x), Wrap(layer->position.y - c.y, layer->tile.y),
                      Wrap(layer->position.z - c.z, layer->tile.z)};
}
