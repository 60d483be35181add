/*
 * Plays movies full screen in a loop of its own, which ends when the reader completes or on a
 * skip, a reset or a quit. PlayMovie makes the texture, then builds and starts a reader for a list
 * entry; each iteration takes input, uploads the newest picture, draws it and steps the fade.
 * Pictures reach the loop through MovieFrames, whose lock guards image and flags against the
 * reader's callback. MoviePlayback holds the current entry's frame count, ticks and fade state.
 * ReleaseMovieGraph comes last, since it frees the texture and the image.
 */
#include "platform/video/movie.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/media/media.h"
#include "host/os/clock.h"
#include "host/trace.h"
#include "host/gfx/device.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_device.h"

// A row gives the file, fade mode, length in loop frames and picture size. Fade mode 0 starts
// without a fade-in. The first row's 0x7FFFFFFF is a frame count the loop does not reach in
// practice, so that movie gets no timed fade-out.
const MovieEntry MovieTable[kMovieCount] = {
    {"system\\re-us.mpg", 1, 0x7FFFFFFF, 640, 480}, {"system\\qv1.mpg", 2, 5920, 640, 480},
    {"system\\qv2.mpg", 1, 786, 640, 480},          {"system\\qv3.mpg", 1, 1750, 640, 480},
    {"system\\qv4.mpg", 1, 1140, 640, 480},         {"system\\qv5.mpg", 0, 870, 640, 480},
    {"system\\qv6.mpg", 1, 1350, 640, 480},         {"system\\qv7.mpg", 1, 630, 640, 480},
    {"system\\qv8.mpg", 1, 1110, 640, 480},
};

// Per movie number: movie numbers to play, -1 ends, -2 goes back to the first.
static const int8_t MoviePlayLists[kMovieCount][2] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1},
                                               {5, -1}, {6, -1}, {7, -1}, {8, -1}};

MovieFrameHandOver MovieFrames;
MoviePlayState MoviePlayback;

namespace {

// The image's texture has this global index of its own.
constexpr uint32_t kMovieTextureIndex = 0x7FFF0000;
constexpr uint32_t kButtonsThatSkip = 0x4 | 0x8; // jump, start

MovieGameLink Link;
TextureDesc MovieDesc;
TexListEntry MovieTexEntry;
TexList MovieTexlist;
SpriteFrame MovieSpriteFrame;
// Null while no movie is built; PlayMovie recognises a failed build by finding it still null after
// playEntry.
std::unique_ptr<host::media::VideoReader> Graph;
int32_t GraphVolume = 0;
bool RealTime = true;
// Whether the loop asks the reader for each frame's pictures, and the
// microsecond timer when the pictures started.
bool PicturesByFrame = false;
uint32_t PicturesStart = 0;

// R is deduced from both the function and the fallback, so the two types must match exactly, hence
// 0u and 1.0f at the calls.
template <class R, class... A>
R call(R (*f)(A...), R fallback, A... args) {
    return f != nullptr ? f(args...) : fallback;
}
// The arguments must have exactly the function's parameter types; a mismatch fails to compile
// instead of converting.
template <class... A>
void run(void (*f)(A...), A... args) {
    if (f != nullptr) f(args...);
}

float scaleX() { return call(Link.screenScaleX, 1.0f); }
float scaleY() { return call(Link.screenScaleY, 1.0f); }

void traceStart(int32_t m, bool opened) {
    if (!host::trace::enabled()) return;
    host::trace::write(call(Link.frameCount, 0u), "movie",
                       std::to_string(m) + " " + MovieTable[m].file + (opened ? " playing" : " not found"));
}

// One loop iteration's 60 Hz ticks from the microsecond timer.
void advanceTicks(MoviePlayState& p) {
    // The unsigned difference stays right when the timer wraps. The remainder is carried over, so
    // rounding loses no time: 16,667 us * 60 = 1,000,020 gives one tick and leaves 20.
    const uint32_t now = kvGetMicroseconds();
    const uint64_t scaled = uint64_t{now - p.tickReference} * 60 + p.tickFraction;
    p.tickReference = now;
    p.ticks += static_cast<uint32_t>(scaled / 1'000'000);
    p.tickFraction = static_cast<uint32_t>(scaled % 1'000'000);
}

void startEntry(int32_t m) {
    MoviePlayState& p = MoviePlayback;
    p.movie = m;
    p.movie7Level = 0;
    p.skip = 0;
    p.fadeLevel = 0;
    if (MovieTable[m].fadeMode == 0) {
        p.fadeState = kMoviePlaying;
    } else {
        p.fadeState = kMovieFadingIn;
        // Level 0 is an opaque cover, the starting point of the fade-in.
        DrawMovieFade(0);
    }
}

// Movie 7's models, once per tick since the last loop; only the last tick
// draws (the game's remaining-pass counter counts the ticks still to run).
void drawOverlayTicks(uint32_t previous, uint32_t current) {
    // Going from tick 10 to 13 runs ticks 11, 12 and 13 with 2, 1 and 0 passes left.
    for (uint32_t t = previous + 1; t <= current; ++t) {
        run(Link.setLogicPassesLeft, static_cast<int32_t>(current - t));
        DrawMovieOverlayModels(static_cast<int32_t>(t));
    }
}

// Plays one movie of a list; result as PlayMovie keeps it.
void playEntry(int32_t n, int32_t m, int32_t& result) {
    // n is the movie asked for and m the list entry. result is 1 while the list may go on, 0 after
    // a skip and -1 after a reset.
    MoviePlayState& p = MoviePlayback;
    startEntry(m);
    const bool built = BuildMovieGraph(MovieTable[m].file) != 0;
    traceStart(m, built);
    if (!built) return;
    p.startTime = MusicMilliseconds();
    RunMovieGraph();
    // The first iteration raises this to frame 0. The tick reference is taken after the start, so
    // time spent opening the file yields no ticks.
    p.frame = -1;
    p.ticks = 0;
    p.tickFraction = 0;
    p.tickReference = kvGetMicroseconds();
    while (call(Link.quitRequested, 0) == 0) {
        run(Link.updateInput);
        run(Link.updatePlayerInput);
        ++p.frame;
        const uint32_t previousTicks = p.ticks;
        advanceTicks(p);
        if (call(Link.consumeResetRequest, 0) == 1) {
            // The opening movie was cut off by a reset: nothing of it stays.
            if (n == 0) run(Link.releaseTexturesAndResetFrame);
            result = -1;
            break;
        }
        if (call(Link.altF4Down, 0) != 0) run(Link.requestQuit);
        if ((call(Link.port0Pressed, 0u) & kButtonsThatSkip) != 0) {
            result = 0;
            if (p.fadeState == kMovieFadingIn) p.skip = 1;
            else if (p.fadeState == kMoviePlaying) p.fadeState = kMovieSkip;
            else if (p.fadeState == kMovieFinished) break;
        }
        // Comes before the upload, so that a picture due now is drawn in this same iteration.
        PresentDueMoviePictures();
        // Completion leaves result at 1, so PlayMovie goes on to the next entry.
        if (PollMovieGraph() == 0) break;
        // Until the first picture arrives nothing is drawn and the fade does not step, though
        // frames are still shown and p.frame counts on.
        if (UpdateMovieTexture() != 0) {
            DrawMovieFrame(MovieTable[n].width, MovieTable[n].height);
            if (n == 7) drawOverlayTicks(previousTicks, p.ticks);
            if (MovieFadeStep(m) == 1) break;
        }
        // A result below 1 leaves before the frame is shown, and PlayMovie then starts no further
        // entry.
        if (result < 1) break;
        kvShowFrame();
        run(Link.countFrame);
    }
}

} // namespace

void SetMovieGameLink(const MovieGameLink& link) { Link = link; }
const MovieGameLink& GetMovieGameLink() { return Link; }
void SetMovieRealTimeForTest(bool realTime) { RealTime = realTime; }
TexList* GetMovieTexlist() { return MovieTexlist.entries != nullptr ? &MovieTexlist : nullptr; }

int32_t CreateMovieTexture() {
    if (MovieFrames.image == nullptr) {
        constexpr uint32_t bytes = kMovieImageSize * kMovieImageSize * 4;
        auto* image = static_cast<uint8_t*>(kvMalloc(bytes + 1024));
        if (image == nullptr) return 0;
        // Texels outside the video stay black.
        std::memset(image, 0, bytes + 1024);
        MovieFrames.image = image;
        kvMakeTextureDesc(&MovieDesc, image, kMovieTextureFormat, kMovieImageSize, kMovieImageSize);
        MovieDesc.size = bytes;
        kvMakeTexlistEntry(&MovieTexEntry, &MovieDesc, kMovieTextureIndex, kTexAttrFromMemory | kTexAttrGlobalIndex);
        MovieTexlist = {&MovieTexEntry, 1};
        // On failure the image stays allocated until ReleaseMovieGraph frees it; the emptied list
        // makes UpdateMovieTexture skip the upload.
        if (kvLoadTexlist(&MovieTexlist) != 1) {
            MovieTexlist = {};
            return 0;
        }
    }
    // The frame is centred on the sprite's position, so that a sprite at
    // the screen's centre covers the screen. Its texture rectangle is in the
    // sprite's 1/255 units: 640 x 255 / 1024 and 480 x 255 / 1024, truncated,
    // so that it ends inside the picture. In 1/256 units (160, 120) it would
    // reach 2.5 texel columns and 1.9 rows past the picture, which stay black.
    MovieSpriteFrame = {640, 480, 320, 240, 0, 0, 159, 119, 0, 0};
    std::lock_guard guard(MovieFrames.lock);
    // Forgets pictures of an earlier movie, so UpdateMovieTexture reports none until the new one
    // delivers.
    MovieFrames.flags = 0;
    return 1;
}

void TextureRendererRenderSample(const host::media::VideoFrame& f) {
    // Held for the whole copy, so UpdateMovieTexture cannot upload a half-written picture. A
    // picture that arrives before the last one was uploaded replaces it.
    std::lock_guard guard(MovieFrames.lock);
    if (MovieFrames.image == nullptr || f.width <= 0 || f.height <= 0) return;
    // Larger pictures keep their middle 1024 rows and columns.
    const int32_t rows = std::min(f.height, kMovieImageSize);
    const int32_t cols = std::min(f.width, kMovieImageSize);
    // A 1280-wide picture loses (1280 - 1024) / 2 = 128 columns on the left; a smaller one starts
    // at the image's top-left corner.
    const int32_t firstRow = (f.height - rows) / 2;
    const int32_t firstCol = (f.width - cols) / 2;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* src = f.pixels + static_cast<size_t>(firstRow + r) * static_cast<size_t>(f.pitch) +
                             static_cast<size_t>(firstCol) * 4;
        std::memcpy(MovieFrames.image + static_cast<size_t>(r) * kMovieImageSize * 4, src, static_cast<size_t>(cols) * 4);
    }
    MovieFrames.width = f.width;
    MovieFrames.height = f.height;
    // The length of a 24-bit row rounded up to 4 bytes, 1924 for a width of 641; the image copied
    // above has 4 bytes per texel.
    MovieFrames.pitch = (3 * f.width + 3) & ~3;
    MovieFrames.flags |= kMovieNewFrame;
}

int32_t BuildMovieGraph(const char* file) {
    Graph = std::make_unique<host::media::VideoReader>();
    if (file == nullptr || !Graph->open(file)) {
        Graph.reset();
        return 0;
    }
    // Capped at 0: a positive setting counts as 0, a negative one passes through.
    GraphVolume = std::min(call(Link.musicVolume, 0), 0);
    return 1;
}

bool RunMovieGraph() {
    if (Graph == nullptr) return false;
    // On the virtual clock a frame must show the picture of its time, not
    // whatever the decoder managed meanwhile: the loop asks for the pictures
    // itself. Otherwise the reader presents them by the steady clock.
    PicturesByFrame = RealTime && host::os::clockIsVirtual();
    const host::media::Pacing pacing = !RealTime        ? host::media::Pacing::AsDecoded
                                       : PicturesByFrame ? host::media::Pacing::ByCaller
                                                         : host::media::Pacing::RealTime;
    PicturesStart = kvGetMicroseconds();
    return Graph->start(TextureRendererRenderSample, pacing, SoundOutputDevice(), GraphVolume);
}

int32_t PresentDueMoviePictures() {
    if (Graph == nullptr || !PicturesByFrame) return 0;
    // Turns microseconds since the start into seconds, 500,000 becoming 0.5. MovieFrames.lock must
    // not be held here, as the picture callback takes it.
    return Graph->presentUntil(static_cast<double>(kvGetMicroseconds() - PicturesStart) / 1e6);
}

// A missing reader counts as finished.
int32_t PollMovieGraph() { return Graph == nullptr || Graph->completed() ? 0 : 1; }

int32_t UpdateMovieTexture() {
    std::lock_guard guard(MovieFrames.lock);
    if (MovieFrames.flags & kMovieNewFrame) {
        if (MovieTexlist.entries != nullptr) kvUpdateTexture(static_cast<int32_t>(kMovieTextureIndex), MovieFrames.image);
        // kMovieUploaded stays set once a picture is up, so iterations without a new one draw the
        // last picture again.
        MovieFrames.flags &= ~kMovieNewFrame;
        MovieFrames.flags |= kMovieUploaded;
    }
    return (MovieFrames.flags & kMovieUploaded) != 0 ? 1 : 0;
}

void DrawMovieFrame(int32_t width, int32_t height) {
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    kvSetMaterialColor(&white);
    Sprite s{};
    s.position = {320.0f * scaleX(), 240.0f * scaleY(), 0.0f};
    // The lower bound of 1 avoids a division by zero; a width of 640 gives scale 1 before the
    // screen scale.
    s.scaleX = 640.0f / static_cast<float>(std::max(width, 1)) * scaleX();
    s.scaleY = 480.0f / static_cast<float>(std::max(height, 1)) * scaleY();
    s.texlist = MovieTexlist.entries != nullptr ? &MovieTexlist : nullptr;
    s.frames = &MovieSpriteFrame;
    kvDrawScreenSprite(&s, 0, -1000.0f, kPrimStrip);
}

void DrawMovieOverlayQuad(uint32_t color, uint32_t attributes) {
    const float w = 640.0f * scaleX(), h = 480.0f * scaleY();
    // Two triangles over the whole screen.
    const float points[12] = {0, 0, w, 0, 0, h, w, 0, w, h, 0, h};
    const uint32_t colors[6] = {color, color, color, color, color, color};
    const PolygonRecord record{points, colors, nullptr, 6};
    // These blend modes are not put back afterwards. With them the alpha of color decides how
    // strongly the quad covers the picture.
    run(Link.setBlendMode, BlendSlot::Source, BlendFactor::SrcAlpha);
    run(Link.setBlendMode, BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    run(Link.drawOverlay, &record, int32_t{2}, -1.0f, attributes);
}

void DrawMovieFade(int32_t level) {
    // Level 255 gives alpha 0 and no cover, 192 gives 63, and 0 gives 255, fully opaque.
    DrawMovieOverlayQuad(static_cast<uint32_t>(255 - std::clamp(level, 0, 255)) << 24, 0x60);
}

int32_t MovieFadeStep(int32_t n) {
    MoviePlayState& p = MoviePlayback;
    // Counted in hundredths of a second, so the fade-in takes one second whatever the frame rate:
    // after 500 ms the level is 50 * 192 / 100 = 96.
    const int32_t elapsed = static_cast<int32_t>((MusicMilliseconds() - p.startTime) / 10);
    const int32_t f = p.frame;
    const int64_t length = MovieTable[n].length;
    switch (p.fadeState) {
    case kMovieFadingIn:
        p.fadeLevel = elapsed * 192 / 100;
        if (p.fadeLevel >= 192) {
            p.fadeLevel = 192;
            p.fadeState = p.skip ? kMovieSkip : kMoviePlaying;
        }
        break;
    case kMoviePlaying:
        p.fadeLevel = 255;
        // p.frame counts loop iterations, not pictures, so a slower loop starts the fade-out later
        // in the movie.
        if (f >= length) {
            p.fadeOutStart = f;
            p.fadeState = kMovieFadingOut;
        }
        break;
    case kMovieFadingOut:
        if (n != 7) {
            // With the divisor 30 the level is 185 one frame in, 96 after 15 frames and 0 after
            // 30; the next frame's negative value ends the fade.
            p.fadeLevel = ((p.fadeOutStart - f) + 30) * 192 / (MovieTable[n].fadeMode == 2 ? 60 : 30);
            if (p.fadeLevel < 0) {
                p.fadeLevel = 0;
                p.fadeState = kMovieFinished;
            }
        } else {
            // Movie 7 counts up a level of its own and leaves fadeLevel at 255: 8 after one frame,
            // 127 after 15, and at 30 the 255 turns into -1.
            p.movie7Level = (f - p.fadeOutStart) * 255 / 30;
            if (p.movie7Level > 254) {
                p.movie7Level = -1;
                p.fadeState = kMovieFinished;
            }
        }
        break;
    // The last level is held; returning 0 keeps the loop running until something else ends it.
    case kMovieFinished:
        break;
    case kMovieSkip:
        p.fadeOutStart = f;
        p.fadeState = kMovieSkipFade;
        [[fallthrough]];
    case kMovieSkipFade:
        if (n != 7) {
            p.fadeLevel = ((p.fadeOutStart - f) + 15) * 192 / 15;
            if (p.fadeLevel < 0) {
                p.fadeLevel = 0;
                p.fadeState = kMovieFinished;
                return 1;
            }
            if (p.fadeLevel == 0) return 1;
        } else {
            p.movie7Level = (f - p.fadeOutStart) * 255 / 15;
            if (p.movie7Level > 254) {
                p.movie7Level = -1;
                p.fadeState = kMovieFinished;
                return 1;
            }
            if (p.movie7Level < 0) return 1;
        }
        break;
    default:
        break;
    }
    DrawMovieFade(p.fadeLevel);
    return 0;
}

int32_t ReleaseMovieGraph() {
    // The reader is stopped before the lock is taken, since a callback still at work may need that
    // lock to finish.
    if (Graph != nullptr) Graph->stop();
    Graph.reset();
    std::lock_guard guard(MovieFrames.lock);
    // The texture goes before the image memory it was made from.
    if (MovieTexlist.entries != nullptr) kvReleaseTexlist(&MovieTexlist);
    MovieTexlist = {};
    kvFree(MovieFrames.image);
    MovieFrames.image = nullptr;
    MovieFrames.flags = 0;
    return 1;
}

// Returns -1 after a reset, otherwise 1 for movie 0 and 0 for the rest. A skip, a normal end and a
// failed build are not told apart, and a number out of range gives 0 too.
int32_t PlayMovie(int32_t n) {
    if (n < 0 || n >= kMovieCount) return 0;
    run(Link.enableControl);
    run(Link.updatePlayerInput);
    CreateMovieTexture();
    if (n == 7) StartMovieOverlay();
    int32_t result = 1;
    const int8_t* list = MoviePlayLists[n];
    for (int32_t i = 0; list[i] != -1 && result > 0 && call(Link.quitRequested, 0) == 0;) {
        if (list[i] == -2) {
            i = 0;
            continue;
        }
        const int32_t m = list[i++];
        if (m < 0 || m >= kMovieCount) break;
        playEntry(n, m, result);
        if (Graph == nullptr) break; // the graph could not be built: the list ends
        // Each entry gets a fresh reader; the texture and image are kept for the whole list.
        Graph->stop();
        Graph.reset();
    }
    // Reached however the list ended, so StartMovieOverlay is matched even after a reset or a
    // failed build.
    if (n == 7) EndMovieOverlay();
    ReleaseMovieGraph();
    if (result < 0) return -1;
    return n == 0 ? 1 : 0;
}
