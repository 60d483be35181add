// The PE32 reader against DLLs built by the cross-compiler: exports as the
// cross toolchain's own dump lists them, relocation to another base, and
// refusal of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "host/os/files.h"
#include "host/os/pe_image.h"
#include "support/pe_test_library.h"
#include "support/test_paths.h"
#include "support/test_temp_folder.h"

namespace {

using host::os::PeImage;

// Source of the test DLL, where each export serves a check below. counterPointer and names hold
// addresses, so they need relocating, and the null that ends names must not be. SetClip_SK00 is
// the only code, big is zero-filled, and counter stays unexported. Adding or removing an export
// also changes the count of 5 expected from the dump.
const char* const kSource = R"(
int counter = 5;
__declspec(dllexport) int* counterPointer = &counter;
__declspec(dllexport) const char* names[3] = {"first", "second", 0};
__declspec(dllexport) float table[4] = {1.0f, 2.5f, -3.0f, 4.0f};
__declspec(dllexport) void SetClip_SK00(int level) { counter = level; }
__declspec(dllexport) int big[2048];
)";

// Copying through memcpy permits any alignment. The value comes out in host byte order, so this
// relies on a little-endian host, and the caller must keep at + 4 within the file.
uint32_t le32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); }
void put16(std::vector<uint8_t>& f, size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); }

// Header offsets of a file, found the way any reader finds them.
struct Layout {
    size_t pe, opt, sections;
    uint32_t sectionCount;
    // Offset 0x3C holds the position of the PE signature. The optional header follows 4 signature
    // bytes and a 20-byte file header, hence 24. The section table is placed by the stated
    // optional header size, not by a fixed one.
    explicit Layout(const std::vector<uint8_t>& f) {
        pe = le32(f, 0x3C);
        opt = pe + 24;
        uint16_t optSize, count;
        std::memcpy(&count, &f[pe + 6], 2);
        std::memcpy(&optSize, &f[pe + 20], 2);
        sectionCount = count;
        sections = opt + optSize;
    }
    // In a PE32 optional header the data directories begin at 96 and take 8 bytes each, so
    // directory 5 is at opt + 136.
    uint32_t directoryRva(const std::vector<uint8_t>& f, int d) const { return le32(f, opt + 96 + d * 8); }
    // File offset of an address inside a section's raw data.
    size_t fileOffset(const std::vector<uint8_t>& f, uint32_t rva) const {
        for (uint32_t i = 0; i < sectionCount; ++i) {
            const size_t h = sections + i * 40;
            // Each 40-byte section header gives the address at 12, the raw size at 16 and the file
            // position at 20. With va 0x3000, raw 0x200 and ptr 0x800, rva 0x3010 maps to 0x810.
            // An address beyond the raw size has no place in the file.
            const uint32_t va = le32(f, h + 12), raw = le32(f, h + 16), ptr = le32(f, h + 20);
            if (rva >= va && rva < va + raw) return ptr + (rva - va);
        }
        // ADD_FAILURE marks the test failed but does not stop it, so a value must still be
        // returned.
        ADD_FAILURE() << "rva " << rva << " has no file data";
        return 0;
    }
};

// GoogleTest makes a new fixture object for each test, so every test builds its own DLL in its own
// folder and starts with an unchanged file_. A fatal failure in SetUp keeps the test body from
// running.
class PeImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dll_ = test_support::buildTestDll(folder_.path(), "sample.dll", kSource);
        ASSERT_FALSE(dll_.empty());
        auto data = host::os::readWholeFile(dll_.string());
        ASSERT_TRUE(data.ok);
        file_ = std::move(data.data);
    }
    TempFolder folder_;
    std::filesystem::path dll_;
    std::vector<uint8_t> file_;
};

TEST_F(PeImageTest, ExportsMatchTheCrossToolchainDump) {
    std::string error;
    auto image = PeImage::load(dll_.string(), std::nullopt, error);
    ASSERT_TRUE(image) << error;

    // objdump -p lists the address table by index and the names with the
    // index each one names.
    const std::string dump = test_support::commandOutput(std::string(test_support::kCrossObjdump) + " -p '" +
                                                         dll_.string() + "'");
    // The dump is joined through the index: names leads from a name to its index, and addresses
    // from that index to the RVA.
    std::map<int, uint32_t> addresses;
    std::map<std::string, int> names;
    std::istringstream lines(dump);
    std::string line;
    bool inNames = false;
    while (std::getline(lines, line)) {
        if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            inNames = true;
            continue;
        }
        // "\t[   2] +base[   3] 3008 Export RVA" and, in the name table, "\t[   2] value".
        int index;
        char rest[256];
        // The leading blank in the format also skips tabs, and 255 leaves room for the terminating
        // null in rest. Lines that do not yield both an index and some text are passed over, and a
        // blank one ends the name table.
        if (std::sscanf(line.c_str(), " [ %d] %255[^\n]", &index, rest) != 2) {
            if (line.empty()) inNames = false;
            continue;
        }
        unsigned base, rva;
        // The address form is tried first, so "[   2] +base[   3] 3008 Export RVA" stores 0x3008
        // under index 2. Other rows count as names only once the name table's heading has been
        // seen.
        if (std::sscanf(rest, "+base[ %u] %x Export RVA", &base, &rva) == 2) addresses[index] = rva;
        else if (inNames) names[rest] = index;
    }
    ASSERT_EQ(names.size(), 5u) << dump;
    ASSERT_EQ(image->exports().size(), names.size());
    for (const auto& [name, index] : names) {
        const auto* e = image->findExport(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->rva, addresses.at(index)) << name;
        EXPECT_EQ(e->code, name == "SetClip_SK00") << name;
    }
    EXPECT_EQ(image->findExport("counter"), nullptr); // not exported
    EXPECT_EQ(image->findExport("SetClip_SK01"), nullptr);
}

TEST_F(PeImageTest, RelocationFollowsTheChosenBase) {
    std::string error;
    auto home = PeImage::read(file_, "sample.dll", std::nullopt, error);
    ASSERT_TRUE(home) << error;
    EXPECT_EQ(home->base(), home->preferredBase());
    // The shift is a multiple of 64 KB, the alignment Windows requires of an image base.
    const uint32_t moved = home->preferredBase() + 0x10370000;
    auto away = PeImage::read(file_, "sample.dll", moved, error);
    ASSERT_TRUE(away) << error;
    EXPECT_EQ(away->base(), moved);

    // The same checks run at both bases, so a pointer left unrelocated in the moved image would
    // fail to resolve or reach the wrong text.
    for (const PeImage* image : {&*home, &*away}) {
        const uint32_t at = image->findExport("names")->rva;
        for (uint32_t i = 0; i < 2; ++i) {
            // word takes an RVA, while offsetOf takes a full address including the base and gives
            // an index into bytes(). The stored pointer can therefore be passed on as it is.
            const auto text = image->offsetOf(image->word(at + 4 * i), 1);
            ASSERT_TRUE(text);
            EXPECT_STREQ(reinterpret_cast<const char*>(&image->bytes()[*text]), i == 0 ? "first" : "second");
        }
        EXPECT_EQ(image->word(at + 8), 0u); // a null stays null
        float value;
        // bytes() is indexed by RVA, not by file offset; 4 bytes past the start of table is its
        // second float, 2.5.
        std::memcpy(&value, &image->bytes()[image->findExport("table")->rva + 4], 4);
        EXPECT_EQ(value, 2.5f);
        // The zero-filled array lies in the image whether or not the file holds it.
        EXPECT_TRUE(image->offsetOf(image->base() + image->findExport("big")->rva, 2048 * 4));
    }
    const uint32_t at = home->findExport("counterPointer")->rva;
    // A relocated word must differ by exactly the distance between the bases, here 0x10370000.
    EXPECT_EQ(away->word(at) - home->word(at), moved - home->preferredBase());
    EXPECT_FALSE(home->offsetOf(home->base() - 4, 4));
    // This range starts inside the image but ends 2 bytes after it; the whole range has to fit,
    // not only its start.
    EXPECT_FALSE(home->offsetOf(home->base() + home->size() - 2, 4));
}

TEST_F(PeImageTest, DamagedFilesAreRefusedWithTheirName) {
    // These offsets are taken once from the undamaged file, and the cases below capture them by
    // reference. They stay valid because each case alters its own copy.
    const Layout l(file_);
    const uint32_t exportRva = l.directoryRva(file_, 0);
    const uint32_t relocRva = l.directoryRva(file_, 5);
    ASSERT_NE(exportRva, 0u);
    ASSERT_NE(relocRva, 0u);
    const size_t exportDir = l.fileOffset(file_, exportRva);
    const size_t relocBlock = l.fileOffset(file_, relocRva);
    // The export directory keeps the RVAs of its address, name and ordinal tables at 28, 32 and
    // 36. Each is read and then turned into a file offset, giving the place of the table's first
    // entry to overwrite.
    const size_t firstNameRva = l.fileOffset(file_, le32(file_, exportDir + 32));
    const size_t firstOrdinal = l.fileOffset(file_, le32(file_, exportDir + 36));
    const size_t firstAddress = l.fileOffset(file_, le32(file_, exportDir + 28));

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case makes a single change to a file that otherwise loads, so the refusal comes from
    // that change. In a relocation block the page is at 0, the block size at 4 and the entries
    // start at 8. An entry's top four bits are its type, so 0xA000 is type 10 at offset 0.
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }},
        {"cut in the DOS header", [](auto& f) { f.resize(40); }},
        {"cut in the PE header", [&](auto& f) { f.resize(l.pe + 10); }},
        {"cut in the section table", [&](auto& f) { f.resize(l.sections + 50); }},
        {"cut in the section data", [&](auto& f) { f.resize(le32(f, l.sections + 20) + 2); }},
        {"no MZ", [](auto& f) { f[0] = 'Z'; }},
        {"PE offset past the end", [](auto& f) { put32(f, 0x3C, 0xFFFFFFF0); }},
        {"not x86", [&](auto& f) { put16(f, l.pe + 4, 0x8664); }},
        {"PE32+ magic", [&](auto& f) { put16(f, l.opt, 0x20B); }},
        {"huge image", [&](auto& f) { put32(f, l.opt + 56, 0xFFFFFFFF); }},
        {"image smaller than its sections", [&](auto& f) { put32(f, l.opt + 56, 0x1000); }},
        {"image far larger than its sections", [&](auto& f) { put32(f, l.opt + 56, 200u << 20); }},
        {"section raw data outside the file", [&](auto& f) { put32(f, l.sections + 20, 0x7FFFFFF0); }},
        {"section address past the image", [&](auto& f) { put32(f, l.sections + 12, 0xFFFFF000); }},
        {"zero sections", [&](auto& f) { put16(f, l.pe + 6, 0); }},
        {"relocation directory outside", [&](auto& f) { put32(f, l.opt + 96 + 40, 0xFFFFFF00); }},
        {"relocation block too small", [&](auto& f) { put32(f, relocBlock + 4, 2); }},
        {"relocation block too large", [&](auto& f) { put32(f, relocBlock + 4, 0xFFFF0000); }},
        {"relocation page outside", [&](auto& f) { put32(f, relocBlock, 0x7FFFF000); }},
        {"unknown relocation type", [&](auto& f) { put16(f, relocBlock + 8, 0xA000); }},
        {"export directory outside", [&](auto& f) { put32(f, l.opt + 96, 0xFFFFFF00); }},
        {"export function count huge", [&](auto& f) { put32(f, exportDir + 20, 0x40000000); }},
        {"export name count huge", [&](auto& f) { put32(f, exportDir + 24, 0x7FFFFFFF); }},
        {"export name table outside", [&](auto& f) { put32(f, exportDir + 32, 0xFFFFFFF0); }},
        {"export name outside", [&](auto& f) { put32(f, firstNameRva, 0xFFFFFFF0); }},
        {"export ordinal out of range", [&](auto& f) { put16(f, firstOrdinal, 0xFFFF); }},
        {"export address outside", [&](auto& f) { put32(f, firstAddress, 0x7FFFFFF0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = file_;
        c.damage(damaged);
        // An exact-size copy so that a read past the end is caught.
        std::vector<uint8_t> exact(damaged.begin(), damaged.end());
        std::string error;
        EXPECT_FALSE(PeImage::read(exact, "damaged.dll", std::nullopt, error)) << c.what;
        // rfind with position 0 can match only at the very start, so this tests for the prefix
        // without searching the rest.
        EXPECT_EQ(error.rfind("damaged.dll: ", 0), 0u) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(PeImage::load((folder_.path() / "absent.dll").string(), std::nullopt, error));
    // load is given a full path here, so the name is looked for anywhere in the message.
    EXPECT_NE(error.find("absent.dll"), std::string::npos);
}

// A few kilobytes whose header declares a 264 MB image: refused with a
// clear message before anything of that size is allocated.
TEST(PeImageOutsideFiles, AHugeDeclaredImageIsRefused) {
    const auto path = test_paths::testData() / "fuzz" / "pe-slow-huge-image.bin";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The exact size confirms that the expected sample was read in full before its refusal is
    // judged.
    ASSERT_EQ(file.size(), 7397u);
    std::string error;
    EXPECT_FALSE(PeImage::read(file, "huge.dll", std::nullopt, error));
    EXPECT_EQ(error.rfind("huge.dll: ", 0), 0u) << error;
    // Either message will do, so the test does not depend on which of the two size checks comes
    // first.
    EXPECT_TRUE(error.find("far larger") != std::string::npos || error.find("section outside the image") != std::string::npos)
        << error;
}

} // namespace
