// The host's support for unattended runs: frame lists, the input script,
// saved frames and the fixed clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <png.h>

#include <vector>

#include "host/env.h"
#include "host/input/input.h"
#include "host/input/input_script.h"
#include "host/os/clock.h"
#include "host/shot.h"
#include "platform/kv/timer.h"
#include "support/test_temp_folder.h"

namespace {

using host::input::ScriptEvent;

// Numbers may come in any order and with spaces, and the result is sorted. Entries that are no
// frame number are skipped without spoiling the rest: "5,x,-3,,7" loses x, -3 and the empty entry
// and gives 5 and 7. Null and empty text both give an empty list.
TEST(HarnessFrameList, ParsesSortedFrameNumbers) {
    struct Case {
        const char* text;
        std::vector<uint64_t> frames;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"60", {60}},
        {"90,1, 45", {1, 45, 90}},
        {"5,x,-3,,7", {5, 7}},
    };
    // A null char pointer must not be streamed, hence the substitute text.
    for (const Case& c : cases) EXPECT_EQ(host::env::parseFrameList(c.text), c.frames) << (c.text ? c.text : "null");
}

TEST(HarnessInputScript, ReadsEveryEventKindInFrameOrder) {
    const char* text =
        "# a comment line\n"
        "30 pad 1 axis x 65535\n"
        "10 key Return down   # Return\n"
        "12 key 41 up\n"
        "20 pad 0 button 3 down\n"
        "25 pad 0 hat centre\n"
        "26 pad 0 hat 9000\n"
        "40 mouse move 5 -7\n"
        "41 mouse button 1 down\n"
        "42 mouse wheel -2\n";
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(host::input::parseInputScript(text, events, error)) << error;
    ASSERT_EQ(events.size(), 9u);
    // Events are sorted by frame, not by place in the text: the pad line for frame 30 comes first
    // in the script but ends up at index 5, after 10, 12, 20, 25 and 26.
    EXPECT_EQ(events[0].frame, 10u);
    EXPECT_EQ(events[0].kind, ScriptEvent::Kind::Key);
    EXPECT_EQ(events[0].code, 40); // Return's HID usage
    EXPECT_EQ(events[0].value, 1);
    // A key may be given by number instead of name; 41 is taken as the usage itself.
    EXPECT_EQ(events[1].code, 41);
    EXPECT_EQ(events[1].value, 0);
    EXPECT_EQ(events[2].kind, ScriptEvent::Kind::PadButton);
    EXPECT_EQ(events[3].value, static_cast<int32_t>(host::input::kPovCentred));
    EXPECT_EQ(events[4].value, 9000);
    EXPECT_EQ(events[5].frame, 30u);
    EXPECT_EQ(events[5].device, 1);
    EXPECT_EQ(events[6].value2, -7);
    EXPECT_EQ(events[8].value, -2);
}

TEST(HarnessInputScript, NamesTheLineItCannotRead) {
    // Each line has one fault: an unknown key, a frame that is no number, a pad or axis that does
    // not exist, a value out of range, an unknown direction, a missing coordinate, or nothing
    // after the frame.
    const char* bad[] = {
        "10 key NoSuchKey down\n", "x key Return down\n", "10 pad 9 button 1 down\n",
        "10 pad 0 axis w 5\n",     "10 pad 0 axis x 70000\n", "10 key Return sideways\n",
        "10 mouse move 1\n",       "10\n",
    };
    for (const char* line : bad) {
        std::vector<ScriptEvent> events;
        std::string error;
        const std::string text = std::string("5 key Return down\n") + line;
        EXPECT_FALSE(host::input::parseInputScript(text, events, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(HarnessInputScript, EventsSetTheScriptedDevices) {
    host::input::ScriptedBackend backend;
    // The pad has to exist before the events are applied, because the script addresses it as pad
    // 0.
    const int pad = backend.addPad();
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(host::input::parseInputScript("1 key Space down\n2 pad 0 button 2 down\n3 pad 0 axis ry 100\n"
                                              "4 mouse move 3 4\n5 mouse button 0 down\n",
                                              events, error));
    for (const ScriptEvent& e : events) host::input::applyScriptEvent(backend, e);
    uint8_t keys[host::input::kUsageCount] = {};
    ASSERT_TRUE(backend.keys(keys));
    // Scripted keys are indexed by HID usage and hold 1 when down, while pad buttons hold 0x80.
    EXPECT_EQ(keys[44], 1); // Space
    EXPECT_EQ(keys[40], 0);
    EXPECT_EQ(backend.pad(pad).state.buttons[2], 0x80);
    EXPECT_EQ(backend.pad(pad).state.ry, 100);
    int64_t x = 0, y = 0, wheel = 0;
    uint32_t buttons = 0;
    ASSERT_TRUE(backend.mouse(x, y, wheel, buttons));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(buttons & 1u, 1u);
}

TEST(HarnessShot, WritesThePixelsAsPng) {
    TempFolder folder;
    const uint32_t pixels[6] = {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFFAA5500, 0xFF00FF00, 0xFF0000FF};
    const std::string path = (folder.path() / "shot.png").string();
    ASSERT_TRUE(host::shot::writePng(path, pixels, 3, 2));

    png_image image {};
    // libpng's simplified interface refuses an image whose version is not set, and expects the
    // other fields to be zero.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // Set between the two calls: the first fills in the file's own format, and this one tells the
    // second what to convert to. The row stride of 0 below means tightly packed rows, here 3
    // pixels or 12 bytes.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> back(6);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], pixels[i]) << i; // BGRA in memory is ARGB as a word
    // writePng makes no folders itself, so a path below a missing one fails.
    EXPECT_FALSE(host::shot::writePng((folder.path() / "no/such/folder/x.png").string(), pixels, 3, 2));
}

// A shot folder that does not exist yet is made, and the frame lands in it.
TEST(HarnessShot, AMissingShotFolderIsMade) {
    TempFolder folder;
    const std::filesystem::path shots = folder.path() / "new" / "shots";
    const char* old = std::getenv("ZX_SHOT_DIR");
    // Copied because setenv may invalidate the pointer from getenv. The old pointer is later only
    // compared with null, to tell a variable that was unset from one that was empty.
    const std::string saved = old != nullptr ? old : "";
    setenv("ZX_SHOT_DIR", shots.string().c_str(), 1);
    const std::string path = host::shot::pathFor(42);
    if (old != nullptr) setenv("ZX_SHOT_DIR", saved.c_str(), 1);
    else unsetenv("ZX_SHOT_DIR");
    EXPECT_EQ(std::filesystem::path(path), shots / "frame-000042.png");
    // Checked before anything is written: pathFor itself has made both missing folder levels.
    EXPECT_TRUE(std::filesystem::is_directory(shots));
    const uint32_t pixels[1] = {0xFF204060};
    EXPECT_TRUE(host::shot::writePng(path, pixels, 1, 1));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(HarnessFixedClock, EveryFrameLastsExactlyItsNominalTime) {
    host::os::useVirtualClockForTest(true);
    kvStartTimer();
    kvSetFrameInterval(2);
    // One wait before the first reading, so that both readings are taken right after a frame wait.
    kvWaitFrame();
    uint64_t before = 0;
    QueryPerformanceCounter(&before);
    for (int i = 0; i < 5; ++i) kvWaitFrame();
    uint64_t after = 0;
    QueryPerformanceCounter(&after);
    // 5 frames of 2/60 s at 10 MHz.
    EXPECT_EQ(after - before, 5u * 333333u);
    // The counter stands still while nothing waits; a sleep moves it on.
    uint64_t again = 0;
    QueryPerformanceCounter(&again);
    EXPECT_EQ(again, after);
    Sleep(7);
    QueryPerformanceCounter(&again);
    // 7 ms at 10,000 ticks per millisecond, with no real time mixed in.
    EXPECT_EQ(again - after, 70000u);
    host::os::useVirtualClockForTest(false);
}

} // namespace
