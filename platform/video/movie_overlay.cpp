// Movie 7's overlay: models walked along paths over the video, the current
// story's cast (which the game names through the movie's game link, with
// its drawing services), and the quad that darkens the movie as it ends.
#include <cmath>
#include <memory>

#include "platform/kv/matrix_stack.h"
#include "platform/video/movie.h"

namespace {

// Where the overlay's camera stands and how wide it sees.
constexpr int32_t kOverlayPerspective = 0x31C7;
constexpr Vec3 kOverlayCameraPosition = {284.83f, 65.06f, -301.6f};
constexpr Angle kOverlayCameraTurn = 0xB300;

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
    // The story's cast: its packs, then its records.
    const MovieOverlayCast* cast = l.overlayCast != nullptr ? l.overlayCast() : nullptr;
    if (cast == nullptr) {
        SetMovieOverlayList(nullptr);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (cast->packs[i] != nullptr && l.loadTexturePack != nullptr) l.loadTexturePack(cast->packs[i], cast->lists[i]);
    }
    SetMovieOverlayList(&cast->list);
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
