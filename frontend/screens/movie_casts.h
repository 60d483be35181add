#pragma once
// The casts of movie 7's overlay, by story: the models each story walks over
// the movie and the texture packs they draw with (platform/video/movie.h).
#include <cstdint>

struct MovieOverlayCast;

// Brakklod and Gub have casts of their own; every other story shows Ryn and
// the bird.
const MovieOverlayCast* MovieOverlayCastFor(uint32_t character);
