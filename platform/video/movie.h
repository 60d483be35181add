#pragma once
// Full-motion movies played into a texture. The video reader decodes on its
// own thread and copies each picture into a 1024 x 1024 image under the
// movie lock; the playback loop, on the main thread and outside the game's
// main loop, uploads the image into a managed texture, draws it as a
// full-screen sprite, fades it in and out over a black overlay and ends on
// completion, on jump or start, or on the reset request.
#include <cstdint>
#include <mutex>

#include "platform/kv/blend.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

namespace host::media {
struct VideoFrame;
}

struct MovieEntry {
    const char* file;
    uint32_t fadeMode; // 0 no fade-in; 1 fade in; 2 fade in, fade out from half strength
    uint32_t length;   // frames until the fade-out
    int16_t width;
    int16_t height;
};
constexpr int32_t kMovieCount = 9;

// Exported for tests.
extern const MovieEntry MovieTable[kMovieCount];

constexpr int32_t kMovieImageSize = 1024; // texels on a side, 4 bytes each
constexpr uint32_t kMovieTextureFormat = 0x906;

// Flag bits of the frame hand-over.
constexpr uint32_t kMovieNewFrame = 0x1;
constexpr uint32_t kMovieUploaded = 0x2;

// The image and what the reader's thread hands over with it.
struct MovieFrameHandOver {
    std::mutex lock;
    uint8_t* image = nullptr; // 1024 x 1024 BGRA, from the library heap
    uint32_t flags = 0;
    int32_t width = 0;  // of the video
    int32_t height = 0;
    int32_t pitch = 0;
};

// Exported for tests.
extern MovieFrameHandOver MovieFrames;

enum MovieFadeState : int32_t {
    kMovieFadingIn = 0,
    kMoviePlaying = 1,
    kMovieFadingOut = 2,
    kMovieFinished = 3,
    kMovieSkip = 4,
    kMovieSkipFade = 5,
};

struct MoviePlayState {
    int32_t movie = 0;
    int32_t frame = -1;           // loop iterations of this movie
    uint32_t startTime = 0;       // millisecond timer
    int32_t fadeState = kMoviePlaying;
    int32_t fadeLevel = 0;        // 255: no overlay
    int32_t movie7Level = -1;
    int32_t fadeOutStart = 0;
    int32_t skip = 0;
    uint32_t ticks = 0;           // 60 Hz ticks since the start
    uint32_t tickFraction = 0;    // microseconds x 60 not yet a tick
    uint32_t tickReference = 0;   // microsecond timer
};
extern MoviePlayState MoviePlayback;

// What the playback loop needs of the game, handed over before a movie.
struct MovieOverlayCast; // movie 7's models, below
struct MovieGameLink {
    void (*enableControl)() = nullptr;
    void (*updateInput)() = nullptr;
    void (*updatePlayerInput)() = nullptr;
    int32_t (*consumeResetRequest)() = nullptr;
    int32_t (*altF4Down)() = nullptr;          // either Alt held and F4 down
    uint32_t (*port0Pressed)() = nullptr;      // game port 0's pressed buttons
    int32_t (*quitRequested)() = nullptr;
    void (*requestQuit)() = nullptr;
    void (*releaseTexturesAndResetFrame)() = nullptr;
    void (*countFrame)() = nullptr;            // the game's frame counter + 1
    uint32_t (*frameCount)() = nullptr;        // for trace lines
    void (*setBlendMode)(BlendSlot which, BlendFactor factor) = nullptr;
    void (*drawOverlay)(const PolygonRecord* record, int32_t count, float depth, uint32_t attributes) = nullptr;
    float (*screenScaleX)() = nullptr;
    float (*screenScaleY)() = nullptr;
    int32_t (*musicVolume)() = nullptr;        // hundredths of a dB
    // Movie 7's overlay models.
    void (*setPerspective)(int32_t angle) = nullptr; // also the game's current angle
    void (*setPaletteLight)(const Vec3* vector, float p0, float p1, float p2, float p3, float p4, float p5) = nullptr;
    const MovieOverlayCast* (*overlayCast)() = nullptr; // the current story's models; null: none
    void (*loadTexturePack)(const char* name, TexList* list) = nullptr;
    int32_t (*setTexlist)(TexList* list) = nullptr;
    void (*drawAction)(const Action* action, float frame) = nullptr;
    int32_t (*logicPassesLeft)() = nullptr;          // the game's remaining-pass counter
    void (*setLogicPassesLeft)(int32_t passes) = nullptr;
};
void SetMovieGameLink(const MovieGameLink& link);
const MovieGameLink& GetMovieGameLink();

// ---- movie 7's overlay models (movie_overlay.cpp) ----
// Character models that walk over movie 7 along paths of their own, and the
// quad that darkens the movie at its end.
struct MovieOverlayPoint {
    int8_t rotation[3]; // x, y, z in 1/256 turn
    float x, y, z;
};
struct MovieOverlayPath {
    int32_t count;
    const MovieOverlayPoint* points;
};
struct MovieOverlayRecord {
    const Action* action;
    float motionSpeed;
    TexList* texlist;
    MovieOverlayPath path;
    float pathSpeed;    // points per tick
    int32_t startTick;  // compared with the tick number halved
    float offsetX, offsetY, offsetZ; // applied after the rotation
};
struct MovieOverlayList {
    const MovieOverlayRecord* records;
    int32_t count;
};
// The models one story walks over the movie: up to two texture packs (null
// where unused), the lists they load into, and the records. The game keeps
// a cast for each story (frontend/screens/movie_casts.cpp).
struct MovieOverlayCast {
    const char* packs[2];
    TexList* lists[2];
    MovieOverlayList list;
};
// Per record, zeroed when its list is selected.
struct MovieOverlayState {
    int32_t active;
    float position;
    float motionFrame;
};

// movie_overlay.cpp
void StartMovieOverlay();
void SetMovieOverlayList(const MovieOverlayList* list);
void DrawMovieOverlayModels(int32_t tick);
void EndMovieOverlay();
// The selected list and its states (for tests).
const MovieOverlayList* GetMovieOverlayList();
const MovieOverlayState* GetMovieOverlayStates();

// movie.cpp
int32_t PlayMovie(int32_t n);
int32_t CreateMovieTexture();
int32_t BuildMovieGraph(const char* file);
bool RunMovieGraph();
int32_t PollMovieGraph();
// On the virtual clock: hands the image every picture due by the movie's
// time (the clock's time since RunMovieGraph); elsewhere the reader's own
// thread does that and this does nothing. The number of pictures.
int32_t PresentDueMoviePictures();
int32_t UpdateMovieTexture();
void DrawMovieFrame(int32_t width, int32_t height);
void DrawMovieFade(int32_t level);
// The full-screen quad in one colour with the fade's blend (movie 7's end).
void DrawMovieOverlayQuad(uint32_t color, uint32_t attributes);
int32_t MovieFadeStep(int32_t n);
int32_t ReleaseMovieGraph();
// Copies one decoded picture into the image (the reader's thread).
void TextureRendererRenderSample(const host::media::VideoFrame& frame);
// The texture list of the image (for tests).
TexList* GetMovieTexlist();
// Tests and tools: the reader hands frames over as fast as it decodes.
void SetMovieRealTimeForTest(bool realTime);
