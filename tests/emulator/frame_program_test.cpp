// Runs our own small test program (tests/fixtures/emulator/frame_program.asm,
// assembled at build time and packed here with the test PRS encoder) on the
// machine and checks the rendered frame and the sound samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "emulator/core/machine.h"
#include "emulator/core/renderer.h"
#include "emulator/shell/cartridge_image.h"
#include "emulator/sound/sound_chip.h"
#include "tests/emulator/emulator_test_support.h"
#include "support/test_temp_folder.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

TEST(FrameProgram, RendersStripeAndSpriteAndPlaysTone) {
#ifndef ZX_EMU_PROGRAMS
    GTEST_SKIP() << "z80asm was not found when the build was configured";
#else
    const auto path = test_paths::testsBuild() / "fixtures/emulator/frame_program.bin";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(program.empty());
    program.resize(0x8000, 0);  // a 32 KB cartridge

    TempFolder dir;
    CartridgeBufferScope buffer;
    auto packed = PrsEncoder().Encode(program);
    fs::path file = dir.write("program.prs", std::string(packed.begin(), packed.end()));
    uint32_t size = 0;
    uint8_t* image = HxLoadPrsPath(file.string().c_str(), &size);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(size, program.size());

    auto machine = std::make_unique<HxMachine>();
    auto sound = std::make_unique<HxSoundChip>();
    auto renderer = std::make_unique<HxRenderer16>(1, 0);
    Z80State cpu{};
    ASSERT_EQ(machine->Init(0, sound.get(), nullptr), 1);
    ASSERT_EQ(machine->LoadRom(image, size), 1);
    Z80SeedRefresh(1);
    Z80Init(machine.get(), &cpu);
    ASSERT_EQ(renderer->SetPaletteBuffer(nullptr, nullptr), 1);
    renderer->SetSources(machine->GetMemory(3), machine->GetMemory(4), machine->GetRegs());
    std::vector<uint16_t> surface(256 * 256, 0x1234);
    renderer->SetSurface(surface.data(), 512);
    ASSERT_EQ(sound->Init(nullptr, nullptr, 60, 2, 44100, 16), 1);

    HxLineState st;
    constexpr int kFrames = 40;
    for (int f = 0; f < kFrames; ++f) HxRunFrame(*machine, cpu, sound.get(), renderer.get(), st, f == kFrames - 1);

    // Set-up took a dozen frames; the frame interrupt counted the rest.
    EXPECT_GT(machine->ram[0], 20);
    EXPECT_LT(machine->ram[0], kFrames);

    // Red stripe at output x 16-23 on every line (name-table column 8), one
    // green 8 x 8 sprite at x 80-87 on lines 25-32, black elsewhere.
    EXPECT_EQ(TestPictureMismatches(surface.data()), 0);
    EXPECT_EQ(surface[144 * 256], 0x1234);  // nothing past the visible rows

    // The tone: 440 Hz on both sides, in the last 10 frames' samples.
    // Nothing consumed: the count wraps with the ring.
    ASSERT_EQ(sound->BytesAvailable(), kFrames * 2940u % sound->RingSize());
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    const uint8_t* ring = sound->RingBase();
    uint32_t ringSize = sound->RingSize();
    uint32_t start = (sound->WriteOffset() + ringSize - 10 * 2940) % ringSize;
    for (uint32_t i = 0; i < 10 * 735; ++i) {
        const uint8_t* p = ring + (start + 4 * i) % ringSize;
        left.push_back(static_cast<int16_t>(p[0] | (p[1] << 8)));
        right.push_back(static_cast<int16_t>(p[2] | (p[3] << 8)));
    }
    EXPECT_EQ(left, right);
    int16_t top = *std::max_element(left.begin(), left.end());
    ASSERT_GT(top, 2000);
    int rising = 0;
    for (size_t i = 1; i < left.size(); ++i) rising += left[i - 1] < top / 2 && left[i] >= top / 2;
    // 10 frames = 1/6 s of a 440.4 Hz tone.
    EXPECT_NEAR(rising, 440.4 / 6, 2.0);
#endif
}

}  // namespace
