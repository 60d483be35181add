// Movie 7's casts. The records' models, paths and timings come with the
// game's data; until a cast's records are filled from it, they draw nothing.
#include "frontend/screens/movie_casts.h"

#include "core/ids.h"
#include "platform/video/movie.h"

namespace {

// The lists each cast's packs load into, which its records draw with.
TexList BrakklodOverlayTexlist;
TexList GubOverlayTexlist;
TexList RynOverlayTexlist;
TexList FennoOverlayTexlist;

const MovieOverlayRecord BrakklodOverlayRecords[1] = {
    {nullptr, 0.0f, &BrakklodOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0}};
const MovieOverlayRecord GubOverlayRecords[1] = {
    {nullptr, 0.0f, &GubOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0}};
const MovieOverlayRecord SharedOverlayRecords[4] = {
    {nullptr, 0.0f, &RynOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &FennoOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &RynOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &FennoOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
};

const MovieOverlayCast kBrakklodCast = {
    {"BRAKKLOD.PVM", nullptr}, {&BrakklodOverlayTexlist, nullptr}, {BrakklodOverlayRecords, 1}};
const MovieOverlayCast kGubCast = {
    {"EV_TR2_GUB.PVM", nullptr}, {&GubOverlayTexlist, nullptr}, {GubOverlayRecords, 1}};
const MovieOverlayCast kSharedCast = {
    {"RYN.PVM", "FENNO.PVM"}, {&RynOverlayTexlist, &FennoOverlayTexlist}, {SharedOverlayRecords, 4}};

} // namespace

const MovieOverlayCast* MovieOverlayCastFor(uint32_t character) {
    switch (character) {
    case Character::Brakklod:
        return &kBrakklodCast;
    case Character::Gub:
        return &kGubCast;
    default:
        return &kSharedCast;
    }
}
