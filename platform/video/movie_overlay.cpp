// Movie 7's overlay: character models walked along paths over the video, one
// list per character, and the quad that darkens the movie as it ends. The
// game's drawing services come through the movie's game link.
#include <cmath>
#include <memory>

#include "platform/kv/matrix_stack.h"
#include "platform/video/movie.h"

namespace {

// Where the overlay's camera stands and how wide it sees.
constexpr int32_t kOverlayPerspective = 0x31C7;
constexpr Vec3 kOverlayCameraPosition = {284.83f, 65.06f, -301.6f};
constexpr Angle kOverlayCameraTurn = 0xB300;

// Each character's texture packs, loaded into the lists the records draw
// with.
TexList BrakklodOverlayTexlist;
TexList GubOverlayTexlist;
TexList RynOverlayTexlist;
TexList FennoOverlayTexlist;

struct OverlayPacks {
    const char* names[2];
    TexList* lists[2];
};
constexpr uint32_t kBrakklod = 3;
constexpr uint32_t kGub = 7;

// The records' models, paths and timings come with the game's data; until
// a list is filled from it, its records draw nothing.
const MovieOverlayRecord BrakklodOverlayRecords[1] = {{nullptr, 0.0f, &BrakklodOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0}};
const MovieOverlayRecord GubOverlayRecords[1] = {{nullptr, 0.0f, &GubOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0}};
const MovieOverlayRecord SharedOverlayRecords[4] = {
    {nullptr, 0.0f, &RynOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &FennoOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &RynOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
    {nullptr, 0.0f, &FennoOverlayTexlist, {0, nullptr}, 0.0f, 0, 0, 0, 0},
};

const MovieOverlayList* OverlayList = nullptr;
std::unique_ptr<MovieOverlayState[]> OverlayStates;
// The quad's colours as last drawn: level -1 keeps them.
uint32_t OverlayQuadColor = 0;

template <class R, class... A>
R call(R (*f)(A...), R fallback, A... args) {
    return f != nullptr ? f(args...) : fallback;
}

// One byte rotation blended between two path points, in 16-bit angle units.
Angle blendRotation(int8_t a, int8_t b, float u) {
    return static_cast<Angle>(std::trunc((a + (b - a) * u) * 256.0f + 0.5f));
}

void drawRecord(const MovieOverlayRecord& r, MovieOverlayState& s, bool drawIt) {
    const auto i = static_cast<int32_t>(s.position);
    if (i < 0 || i + 1 >= r.path.count || r.path.points == nullptr) {
        s.active = 0;
        return;
    }
    const float u = s.position - static_cast<float>(i);
    const MovieOverlayPoint& a = r.path.points[i];
    const MovieOverlayPoint& b = r.path.points[i + 1];
    kvPushMatrixDup();
    kvTranslate(nullptr, a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u);
    kvRotateXYZ(nullptr, blendRotation(a.rotation[0], b.rotation[0], u), blendRotation(a.rotation[1], b.rotation[1], u),
                blendRotation(a.rotation[2], b.rotation[2], u));
    kvTranslate(nullptr, r.offsetX, r.offsetY, r.offsetZ);
    const MovieGameLink& l = GetMovieGameLink();
    call(l.setTexlist, int32_t{0}, r.texlist);
    if (drawIt && r.action != nullptr && l.drawAction != nullptr) l.drawAction(r.action, s.motionFrame / 2);
    kvPopMatrix1();
    // How the models animate is ours to choose: the frame runs on at the
    // record's motion speed and wraps at the motion's length.
    if (r.action != nullptr && r.action->motion != nullptr && r.action->motion->frameCount > 0) {
        s.motionFrame = std::fmod(s.motionFrame + r.motionSpeed, static_cast<float>(r.action->motion->frameCount) * 2);
    }
    s.position += r.pathSpeed;
    if (s.position >= static_cast<float>(r.path.count - 1)) s.active = 0;
}

} // namespace

// The overlay lists by character: 3 and 7 have their own, every other
// character the shared one.
static const MovieOverlayList MovieOverlayLists[3] = {
    {BrakklodOverlayRecords, 1},
    {GubOverlayRecords, 1},
    {SharedOverlayRecords, 4},
};

void SetMovieOverlayList(const MovieOverlayList* list) {
    OverlayList = list;
    OverlayStates.reset();
    if (list != nullptr && list->count > 0) OverlayStates = std::make_unique<MovieOverlayState[]>(list->count);
}

void StartMovieOverlay() {
    const MovieGameLink& l = GetMovieGameLink();
    if (l.setPerspective != nullptr) l.setPerspective(kOverlayPerspective);
    ViewRecord view;
    kvInitCameraRecord(&view);
    view.position = kOverlayCameraPosition;
    Matrix turn;
    kvLoadIdentity(&turn);
    kvRotateY(&turn, kOverlayCameraTurn);
    const Vec3 ahead = {0.0f, 0.0f, -1.0f};
    kvTransformVector(&turn, &ahead, &view.direction);
    view.roll = 0;
    view.fov = kOverlayPerspective;
    kvApplyCameraRecord(&view);
    if (l.setPaletteLight != nullptr) l.setPaletteLight(nullptr, 255.0f, 255.0f, 255.0f, 1.0f, 1.0f, 1.0f);
    const uint32_t character = call(l.currentCharacter, 0u);
    const OverlayPacks packs = character == kBrakklod ? OverlayPacks{{"BRAKKLOD.PVM", nullptr}, {&BrakklodOverlayTexlist, nullptr}}
                               : character == kGub
                                   ? OverlayPacks{{"EV_TR2_GUB.PVM", nullptr}, {&GubOverlayTexlist, nullptr}}
                                   : OverlayPacks{{"RYN.PVM", "FENNO.PVM"}, {&RynOverlayTexlist, &FennoOverlayTexlist}};
    for (int i = 0; i < 2; ++i) {
        if (packs.names[i] != nullptr && l.loadTexturePack != nullptr) l.loadTexturePack(packs.names[i], packs.lists[i]);
    }
    SetMovieOverlayList(&MovieOverlayLists[character == kBrakklod ? 0 : character == kGub ? 1 : 2]);
}

void DrawMovieOverlayModels(int32_t tick) {
    const bool lastPass = call(GetMovieGameLink().logicPassesLeft, 0) == 0;
    if (OverlayList != nullptr && OverlayStates != nullptr) {
        for (int32_t k = 0; k < OverlayList->count; ++k) {
            const MovieOverlayRecord& r = OverlayList->records[k];
            MovieOverlayState& s = OverlayStates[k];
            if (tick >= 0 && r.startTick == tick / 2) {
                s.active = 1;
                s.position = 0.0f;
            }
            if (s.active) drawRecord(r, s, lastPass);
        }
    }
    // The darkening quad goes once a frame, on its last pass, so that
    // several passes in one frame do not stack it.
    const int32_t level = MoviePlayback.movie7Level;
    if (!lastPass || level == 0) return;
    if (level > 0) OverlayQuadColor = static_cast<uint32_t>(level & 0xFF) << 24;
    DrawMovieOverlayQuad(OverlayQuadColor, level > 0 ? 0x60u : 0x20u);
}

void EndMovieOverlay() {
    OverlayStates.reset();
    OverlayList = nullptr;
}

const MovieOverlayList* GetMovieOverlayList() { return OverlayList; }
const MovieOverlayState* GetMovieOverlayStates() { return OverlayStates.get(); }
