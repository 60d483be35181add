// Movies: the frame copy into the 1024 x 1024 image with its cropping, the
// fade state machine, and movies that cannot be played.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/media/media.h"
#include "host/os/clock.h"
#include "platform/kv/matrix_stack.h"
#include "platform/video/movie.h"
#include "support/media_fixtures.h"

namespace {

uint64_t FakeMs = 0;
std::vector<int32_t> Drawn; // fade levels drawn, from the overlay's alpha

// Gives the movie code an image owned by the test, a clock moved by hand and a link that records
// fades instead of drawing them, so the copy and the fade run without a window or a device.
struct Movie : ::testing::Test {
    std::vector<uint8_t> image = std::vector<uint8_t>(kMovieImageSize * kMovieImageSize * 4, 0);

    void SetUp() override {
        FakeMs = 0;
        Drawn.clear();
        host::os::setClockHooks({[](uint64_t* f) -> BOOL {
                                     *f = 1000;
                                     return TRUE;
                                 },
                                 [] { return FakeMs; }, nullptr});
        SetMovieGameLink({.drawOverlay = [](const PolygonRecord* r, int32_t, float, uint32_t attributes) {
            EXPECT_EQ(attributes, 0x60u);
            // The overlay covers the picture, so its alpha is the opposite of the level: alpha 255
            // is level 0, fully covered, and alpha 63 is level 192.
            Drawn.push_back(255 - static_cast<int32_t>(r->colors[0] >> 24));
        }});
        MovieFrames.image = image.data();
        MovieFrames.flags = 0;
    }
    void TearDown() override {
        // The vector goes away with the fixture, so the shared pointer into it is dropped first.
        MovieFrames.image = nullptr;
        SetMovieGameLink({});
        host::os::resetClockHooks();
    }
    uint32_t texel(int32_t x, int32_t y) const {
        uint32_t v = 0;
        // Rows are kMovieImageSize texels apart whatever the picture's width. The image is a byte
        // buffer, so the texel is copied out rather than read through a cast pointer.
        std::memcpy(&v, image.data() + (static_cast<size_t>(y) * kMovieImageSize + x) * 4, 4);
        return v;
    }
};

// A picture whose every pixel tells where it came from.
uint32_t mark(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x); }

TEST_F(Movie, LargerPicturesAreCroppedToTheirMiddle) {
    // Half of what exceeds 1024 is cut, on each axis by itself: 1280 gives (1280 - 1024) / 2 =
    // 128, while its height of 720 is kept whole. An excess of one row, 1025, rounds down to 0, so
    // the last row is the one lost.
    struct Case {
        int32_t width, height;
        int32_t firstX, firstY; // source pixel at texel (0, 0)
    } cases[] = {{1280, 720, 128, 0}, {640, 480, 0, 0}, {1100, 1100, 38, 38}, {1024, 1025, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Without this, texel (640, 0) of the second case would still hold the 1280-wide picture
        // of the first.
        std::fill(image.begin(), image.end(), 0);
        std::vector<uint32_t> picture(static_cast<size_t>(c.width) * c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) picture[static_cast<size_t>(y) * c.width + x] = mark(x, y);
        TextureRendererRenderSample(
            {reinterpret_cast<const uint8_t*>(picture.data()), c.width, c.height, c.width * 4, 0.0});
        EXPECT_EQ(MovieFrames.flags & kMovieNewFrame, kMovieNewFrame);
        const int32_t w = std::min(c.width, kMovieImageSize), h = std::min(c.height, kMovieImageSize);
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}})
            EXPECT_EQ(texel(x, y), mark(c.firstX + x, c.firstY + y)) << x << "," << y;
        // Outside the picture the image stays clear.
        if (w < kMovieImageSize) {
            EXPECT_EQ(texel(w, 0), 0u);
        }
        if (h < kMovieImageSize) {
            EXPECT_EQ(texel(0, h), 0u);
        }
    }
}

TEST_F(Movie, WideClipDecodesIntoTheImageAsFfmpegSeesIt) {
    const auto clip = mediafix::wideClip();
    ASSERT_FALSE(clip.empty());
    const auto reference = mediafix::referenceFrames(clip);
    constexpr size_t kFrame = 1280 * 720 * 4;
    ASSERT_EQ(reference.size(), 4 * kFrame);
    host::media::VideoReader reader;
    ASSERT_TRUE(reader.open(clip.string()));
    ASSERT_TRUE(reader.start(TextureRendererRenderSample, host::media::Pacing::AsDecoded, nullptr, 0));
    // Gives up after 20 seconds, so that a reader that stalls fails the test instead of hanging
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reader.completed() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(reader.completed());
    reader.stop();
    EXPECT_EQ(MovieFrames.width, 1280);
    EXPECT_EQ(MovieFrames.height, 720);
    // Each sample overwrites the image, so it should now hold the last of the four frames.
    const uint8_t* last = reference.data() + 3 * kFrame;
    int worst = 0;
    // Texel x is compared with source column x + 128, the crop for a width of 1280. The fourth
    // byte of each pixel is left out.
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 1024; ++x)
            for (int32_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(image[(static_cast<size_t>(y) * 1024 + x) * 4 + k] -
                                                 last[(static_cast<size_t>(y) * 1280 + x + 128) * 4 + k]));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(texel(0, 720), 0u);
}

// Runs the fade for the given frames; the levels drawn, -1 where the step
// answered 1 without drawing.
std::vector<int32_t> fade(int32_t movie, int32_t state, int32_t fromFrame, int32_t frames, uint64_t msPerCall = 0) {
    MoviePlayback = {};
    MoviePlayback.fadeState = state;
    // The fade-in is timed from here, so a clock already moved on by an earlier call does not
    // matter.
    MoviePlayback.startTime = static_cast<uint32_t>(FakeMs);
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames; ++i) {
        MoviePlayback.frame = fromFrame + i;
        Drawn.clear();
        const int32_t r = MovieFadeStep(movie);
        // -2 marks a step that answered something other than 1 and drew nothing. A 255 in the
        // result therefore comes from an overlay drawn with alpha 0.
        out.push_back(r == 1 ? -1 : Drawn.empty() ? -2 : Drawn.back());
        FakeMs += msPerCall;
    }
    return out;
}

// The expected level rises as 192 * ms / 1000, so 250 ms gives 48. The fifth call, at 1000 ms,
// still draws 192; the sixth draws 255.
TEST_F(Movie, FadeInOverOneSecondThenFullBrightness) {
    // 250 ms per call: 0, 48, 96, 144, 192 (state 1), then no overlay.
    EXPECT_EQ(fade(2, kMovieFadingIn, 0, 6, 250), (std::vector<int32_t>{0, 48, 96, 144, 192, 255}));
    EXPECT_EQ(MoviePlayback.fadeState, kMoviePlaying);
}

TEST_F(Movie, FadeOutAtTheMoviesLength) {
    struct Case {
        int32_t movie;
        int32_t first;     // level one frame after the length
        int32_t blackAt;   // frames after the length until the level reaches 0
    } cases[] = {{1, 92, 30}, {2, 185, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        const int32_t length = static_cast<int32_t>(MovieTable[c.movie].length);
        // Starts one frame before the length, so levels[1] belongs to the length itself and
        // levels[1 + n] to n frames after it. With blackAt at 30, levels[30] must still be above 0
        // and levels[31] must be 0; levels[33] shows that it stays there.
        const auto levels = fade(c.movie, kMoviePlaying, length - 1, 34);
        EXPECT_EQ(levels[0], 255);
        EXPECT_EQ(levels[1], 255); // the length is reached: the fade-out starts
        // 185 is 192 * 29 / 30 cut to a whole number; 92 is the same step down from 96.
        EXPECT_EQ(levels[2], c.first);
        EXPECT_EQ(levels[1 + c.blackAt], 0);
        EXPECT_GT(levels[c.blackAt], 0);
        EXPECT_EQ(levels[33], 0);
        EXPECT_EQ(MoviePlayback.fadeState, kMovieFinished);
    }
    // The opening movie never fades out.
    EXPECT_EQ(fade(0, kMoviePlaying, 0x7FFFFFF0, 4), (std::vector<int32_t>{255, 255, 255, 255}));
}

TEST_F(Movie, SkipFadesOutInFifteenFramesAndEnds) {
    // The skip begins at frame 100, and the level falls from there by 192 / 15 = 12.8 a frame:
    // 192, then 179.2, down to 12.8 at index 14, with the fractions cut off. At index 15 nothing
    // is left and the step answers 1.
    const auto levels = fade(3, kMovieSkip, 100, 17);
    EXPECT_EQ(levels[0], 192);
    EXPECT_EQ(levels[1], 179);
    EXPECT_EQ(levels[14], 12);
    EXPECT_EQ(levels[15], -1); // level 0: the movie ends
    EXPECT_EQ(levels[16], -1);
    // A press during the fade-in waits for it, then fades out.
    FakeMs = 0;
    MoviePlayback = {};
    MoviePlayback.fadeState = kMovieFadingIn;
    MoviePlayback.skip = 1;
    // With startTime at 0 this is the full length of the fade-in, the point at which the waiting
    // press takes effect and the state becomes kMovieSkip instead of kMoviePlaying.
    FakeMs = 1000;
    EXPECT_EQ(MovieFadeStep(3), 0);
    EXPECT_EQ(MoviePlayback.fadeState, kMovieSkip);
}

TEST_F(Movie, MissingMoviesEndAtOnce) {
    MovieFrames.image = nullptr;
    // No file: the list ends; the opening movie answers 1, the others 0.
    EXPECT_EQ(PlayMovie(0), 1);
    EXPECT_EQ(PlayMovie(3), 0);
    EXPECT_EQ(PlayMovie(42), 0);
    EXPECT_EQ(BuildMovieGraph("system\\nothing.mpg"), 0);
    EXPECT_EQ(PollMovieGraph(), 0);
}

} // namespace

// ---- movie 7's overlay ----

namespace overlay {

std::vector<std::string> Packs;
std::vector<Vec3> DrawnAt;         // where each action was drawn
std::vector<uint32_t> QuadAttributes;
std::vector<uint32_t> QuadColors;
int32_t PassesLeft = 0;
int32_t Perspective = 0;
const MovieOverlayCast* Cast = nullptr;
Matrix Stack[8]; // outlives every test: the library keeps a pointer into it

MovieGameLink Link() {
    return {.drawOverlay =
                [](const PolygonRecord* r, int32_t, float, uint32_t attributes) {
                    QuadAttributes.push_back(attributes);
                    QuadColors.push_back(r->colors[0]);
                },
            .setPerspective = [](int32_t angle) { Perspective = angle; },
            .overlayCast = [] { return Cast; },
            .loadTexturePack = [](const char* name, TexList*) { Packs.emplace_back(name); },
            .drawAction =
                [](const Action*, float) {
                    // Elements 12 to 14 are the translation of the current matrix; reading them
                    // gives the model's place without drawing anything.
                    Matrix m;
                    kvGetMatrix(&m);
                    DrawnAt.push_back({m.m[12], m.m[13], m.m[14]});
                },
            .logicPassesLeft = [] { return PassesLeft; },
            .setLogicPassesLeft = [](int32_t passes) { PassesLeft = passes; }};
}

} // namespace overlay

struct MovieOverlay : Movie {
    // The base fixture installs its own link, so this one must be set after it.
    void SetUp() override {
        Movie::SetUp();
        kvInitMatrixStack(overlay::Stack, 8, 0);
        // From an identity matrix the recorded translation is the path point itself.
        kvLoadIdentity(nullptr);
        overlay::Packs.clear();
        overlay::DrawnAt.clear();
        overlay::QuadAttributes.clear();
        overlay::QuadColors.clear();
        overlay::PassesLeft = 0;
        SetMovieGameLink(overlay::Link());
    }
    void TearDown() override {
        // Runs while the overlay's link is still in place; the base TearDown clears it.
        EndMovieOverlay();
        Movie::TearDown();
    }
};

// The overlay loads the packs of the cast the game names, skips an unused
// one, and selects the cast's records; with no cast it selects none.
TEST_F(MovieOverlay, StartLoadsTheCastsPacksAndSelectsItsRecords) {
    static const MovieOverlayRecord records[3] = {};
    static TexList first, second;
    static const MovieOverlayCast one = {{"ONE.PVM", nullptr}, {&first, nullptr}, {records, 1}};
    static const MovieOverlayCast two = {{"ONE.PVM", "TWO.PVM"}, {&first, &second}, {records, 3}};
    struct Case {
        const MovieOverlayCast* cast;
        std::vector<std::string> packs;
        int32_t records;
    } cases[] = {{&one, {"ONE.PVM"}, 1}, {&two, {"ONE.PVM", "TWO.PVM"}, 3}, {nullptr, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        overlay::Cast = c.cast;
        overlay::Packs.clear();
        overlay::Perspective = 0;
        StartMovieOverlay();
        EXPECT_EQ(overlay::Perspective, 0x31C7);
        EXPECT_EQ(overlay::Packs, c.packs);
        if (c.cast == nullptr) {
            EXPECT_EQ(GetMovieOverlayList(), nullptr);
            continue;
        }
        // The list inside the cast is used by address, not copied, so the cast must outlive the
        // overlay.
        ASSERT_EQ(GetMovieOverlayList(), &c.cast->list);
        for (int32_t k = 0; k < c.records; ++k) EXPECT_EQ(GetMovieOverlayStates()[k].active, 0);
        EndMovieOverlay();
        EXPECT_EQ(GetMovieOverlayStates(), nullptr);
    }
    // SetUp does not reset the cast, so the pointer to this test's data is dropped here.
    overlay::Cast = nullptr;
}

TEST_F(MovieOverlay, RecordsWalkTheirPathFromTheirStartTick) {
    static const MovieOverlayPoint points[3] = {{{0, 0, 0}, 10, 0, 0}, {{0, 0, 0}, 20, 4, 0}, {{0, 0, 0}, 20, 4, 8}};
    static const Action action{};
    static const MovieOverlayRecord records[1] = {{&action, 1.0f, nullptr, {3, points}, 0.5f, 2, 0, 0, 0}};
    static const MovieOverlayList list{records, 1};
    SetMovieOverlayList(&list);
    MoviePlayback.movie7Level = 0;
    // Ticks 0-3: not started (start tick 2 = tick / 2 for ticks 4 and 5).
    for (int32_t t = 0; t < 4; ++t) DrawMovieOverlayModels(t);
    EXPECT_TRUE(overlay::DrawnAt.empty());
    // Tick 4 starts it at point 0; each tick moves half a point.
    for (int32_t t = 4; t < 12; ++t) DrawMovieOverlayModels(t);
    const std::vector<Vec3> expected = {{10, 0, 0}, {15, 2, 0}, {20, 4, 0}, {20, 4, 4}};
    // Five draws: ticks 4 and 5 at position 0, then 0.5, 1 and 1.5 at ticks 6 to 8, where 0.5
    // gives x = 15 and y = 2. The step after tick 8 reaches 2, the last point, so ticks 9 to 11
    // draw nothing.
    ASSERT_EQ(overlay::DrawnAt.size(), expected.size() + 1); // tick 5 starts it again at point 0
    EXPECT_EQ(overlay::DrawnAt[0].x, 10.0f);
    EXPECT_EQ(overlay::DrawnAt[1].x, 10.0f); // restarted at tick 5 (5 / 2 = 2)
    for (size_t i = 1; i < expected.size(); ++i) {
        EXPECT_EQ(overlay::DrawnAt[i + 1].x, expected[i].x) << i;
        EXPECT_EQ(overlay::DrawnAt[i + 1].y, expected[i].y) << i;
        EXPECT_EQ(overlay::DrawnAt[i + 1].z, expected[i].z) << i;
    }
    EXPECT_EQ(GetMovieOverlayStates()[0].active, 0); // at the last point: done
    // With passes still to run, it moves but is not drawn.
    SetMovieOverlayList(&list);
    overlay::DrawnAt.clear();
    overlay::PassesLeft = 1;
    DrawMovieOverlayModels(4);
    EXPECT_TRUE(overlay::DrawnAt.empty());
    // One step on from position 0: the path keeps time with the ticks even when a pass is not
    // shown.
    EXPECT_EQ(GetMovieOverlayStates()[0].position, 0.5f);
}

// The steps depend on their order. A positive level becomes the quad's alpha, 0 draws no quad, and
// -1 draws with other attributes and the colour left by the step before, 254 << 24.
TEST_F(MovieOverlay, TheEndQuadDarkensThenKeepsItsLastColour) {
    SetMovieOverlayList(nullptr);
    const struct {
        int32_t level;
        bool drawn;
        uint32_t attributes, color;
    } steps[] = {{0, false, 0, 0}, {100, true, 0x60, 100u << 24}, {254, true, 0x60, 254u << 24},
                 {-1, true, 0x20, 254u << 24}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.level);
        overlay::QuadAttributes.clear();
        overlay::QuadColors.clear();
        MoviePlayback.movie7Level = s.level;
        DrawMovieOverlayModels(0);
        ASSERT_EQ(overlay::QuadAttributes.size(), s.drawn ? 1u : 0u);
        if (!s.drawn) continue;
        EXPECT_EQ(overlay::QuadAttributes[0], s.attributes);
        EXPECT_EQ(overlay::QuadColors[0], s.color);
    }
}
