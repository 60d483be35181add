#include "stages/forgemaw/floor_slab.h"

#include <array>

#include "core/draw/stand_in_models.h"

Model* FloorSlab(float halfX, float depth, float halfZ, uint32_t colour) {
    const float x = halfX, z = halfZ, y0 = -depth;
    const std::array<Vec3, 8> corners = {Vec3{-x, y0, -z}, {x, y0, -z}, {-x, 0.0f, -z}, {x, 0.0f, -z},
                                         {-x, y0, z},      {x, y0, z},  {-x, 0.0f, z},  {x, 0.0f, z}};
    // Top, bottom, -x, +x, -z, +z: the first three points of each quad turn
    // about the way its face looks out.
    static constexpr int16_t kFaces[24] = {3, 2, 7, 6, 4, 0, 5, 1, 2, 0, 6, 4, 5, 1, 7, 3, 1, 0, 3, 2, 6, 4, 7, 5};
    return stand_in::Quads(corners, kFaces, colour);
}
