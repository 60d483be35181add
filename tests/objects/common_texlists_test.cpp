// The common sprite lists (ring sparkle, digits, flare, sparkle) load their
// textures from the files their entries name, again at each stage's load
// after every texture of the stage before was let go.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "host/gfx/recording_device.h"
#include "objects/common/common_object_models.h"
#include "objects/common/rings.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/effect_tasks.h"
#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"
#include "support/test_temp_folder.h"

namespace {

// A list like those the character library carries: entries naming single
// texture files.
struct NamedList {
    std::vector<std::string> names;
    std::vector<TexListEntry> entries;
    TexList list{};
    NamedList(const std::string& stem, int count) {
        for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
        for (const std::string& n : names) entries.push_back({n.c_str(), 0, nullptr});
        list = {entries.data(), static_cast<uint32_t>(count)};
    }
};

class CommonTexlists : public texfix::TextureFolderTest {
protected:
    void SetUp() override {
        TextureFolderTest::SetUp();
        saved[0] = RingSparkleTexlist;
        saved[1] = DigitTexlist;
        saved[2] = FlareTexlist;
        saved[3] = SparkleTexlist;
        RingSparkleTexlist = &ring.list;
        DigitTexlist = &digits.list;
        FlareTexlist = &flare.list;
        SparkleTexlist = &sparkle.list;
    }
    void TearDown() override {
        RingSparkleTexlist = saved[0];
        DigitTexlist = saved[1];
        FlareTexlist = saved[2];
        SparkleTexlist = saved[3];
        TextureFolderTest::TearDown();
    }

    // Each list's file k carries the global index base + k, so a loaded
    // entry shows which file it came from.
    void writeFiles(const NamedList& l, uint32_t base) const {
        for (size_t k = 0; k < l.names.size(); ++k) {
            const texfix::Bytes b = texfix::solidTexture(l.names[k], base + static_cast<uint32_t>(k), 1).pvr;
            folder.write("SYSTEM/" + l.names[k] + ".pvr", std::string(b.begin(), b.end()));
        }
    }
    static void expectFromFiles(const NamedList& l, uint32_t base, const char* what) {
        ASSERT_EQ(IsTexlistNotLoaded(&l.list), 0) << what;
        for (size_t k = 0; k < l.entries.size(); ++k) {
            ASSERT_NE(l.entries[k].texture, nullptr) << what << " " << k;
            EXPECT_EQ(l.entries[k].texture->globalIndex, static_cast<int32_t>(base + k)) << what << " " << k;
            EXPECT_EQ(l.entries[k].texture->referenceCount, 1) << what << " " << k;
        }
    }

    TexList* saved[4] = {};
    NamedList ring{"cmn_ring", 2}, digits{"cmn_digit", 10}, flare{"cmn_flare", 1}, sparkle{"cmn_sparkle", 2};
};

TEST_F(CommonTexlists, EachListLoadsFromItsOwnFilesAndAgainAfterEveryTextureWasLetGo) {
    writeFiles(ring, 9100);
    writeFiles(digits, 9200);
    writeFiles(flare, 9300);
    writeFiles(sparkle, 9400);
    ASSERT_NE(IsTexlistNotLoaded(&sparkle.list), 0); // bound but unloaded: the sprites are skipped
    LoadCommonTexlists();
    expectFromFiles(ring, 9100, "ring sparkle");
    expectFromFiles(digits, 9200, "digits");
    expectFromFiles(flare, 9300, "flare");
    expectFromFiles(sparkle, 9400, "sparkle");

    // The next stage's load lets every texture go, then loads the lists
    // again: each entry holds its own file once more, with one reference.
    kvReleaseTextureReferences();
    LoadCommonTexlists();
    expectFromFiles(ring, 9100, "ring sparkle after release");
    expectFromFiles(digits, 9200, "digits after release");
    expectFromFiles(flare, 9300, "flare after release");
    expectFromFiles(sparkle, 9400, "sparkle after release");
}

TEST_F(CommonTexlists, AMissingFileLeavesOnlyItsListUnloadedAndAnUnboundListIsPassedOver) {
    writeFiles(ring, 9100);
    writeFiles(sparkle, 9400);
    writeFiles(flare, 9300);
    std::filesystem::remove(folder.path() / "SYSTEM" / (sparkle.names[1] + ".pvr"));
    DigitTexlist = nullptr; // a library without the digits
    LoadCommonTexlists();
    expectFromFiles(ring, 9100, "ring sparkle");
    expectFromFiles(flare, 9300, "flare");
    EXPECT_NE(IsTexlistNotLoaded(&sparkle.list), 0);
    EXPECT_EQ(sparkle.entries[1].texture, nullptr);
    EXPECT_EQ(IsTexlistNotLoaded(&digits.list), 1);
}

} // namespace
