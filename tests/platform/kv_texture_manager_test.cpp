// Managed textures: sharing by global index, references, binding, palettes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_texture_fixtures.h"

using host::gfx::CallKind;
using host::gfx::Format;
using host::gfx::MemoryTexture;
using texfix::Bytes;

namespace {

// Each test starts from SetUp's blank table, fresh palette banks and a new recording device, so
// record positions, call counts and global indexes from one test never reach the next.
class KvTextureManager : public texfix::TextureTest {
protected:
    // A list over memory images.
    struct MemList {
        // Entries point into mem, and mem points into images, so a MemList must outlive each use
        // of its list. A copy would still point at the source's vectors.
        std::vector<Bytes> images;
        std::vector<PvrMemoryImage> mem;
        std::vector<TexListEntry> entries;
        TexList list;
        explicit MemList(std::vector<Bytes> imgs) : images(std::move(imgs)) {
            // Both vectors get their full size before the loop takes element addresses; growing
            // them inside it could move the elements and leave earlier entries dangling.
            mem.resize(images.size());
            entries.resize(images.size());
            for (size_t i = 0; i < images.size(); ++i) {
                mem[i] = {images[i].data(), static_cast<uint32_t>(images[i].size())};
                kvMakeTexlistEntry(&entries[i], &mem[i], 0, kTexAttrFromMemory);
                // The texture field can hold an index word after kvMakeTexlistEntry, so it is
                // cleared to make the entry a plain unloaded one.
                entries[i].texture = nullptr;
            }
            list = {entries.data(), static_cast<uint32_t>(entries.size())};
        }
    };

    // Flag bits 1, 2, 4 and 8 put the name, format, dimensions and global index into each header
    // entry; the default writes all four.
    Bytes packOf(std::vector<texfix::PackTexture> t, uint16_t flags = 0x0F) { return texfix::pvm(t, flags); }

    // The count runs from the device's creation, so tests take a value first and compare the
    // difference.
    size_t setTextureCalls() { return device->count(CallKind::SetTexture); }
};

// A 4-bit palettised 2x2 image: indices (0,0)=1 (1,0)=2 (0,1)=3 (1,1)=0.
Bytes pal4Image() {
    // Twiddle order (0,0), (0,1), (1,0), (1,1) -> 1, 3, 2, 0 -> bytes 0x31, 0x02.
    return texfix::pvr(0, 5, 2, 2, Bytes{0x31, 0x02});
}

} // namespace

// Two packs have index 501 in common. The second load must reuse that record, count it twice and
// keep it alive until both lists are released.
TEST_F(KvTextureManager, SharedGlobalIndexOnlyAddsAReference) {
    const Bytes a = packOf({texfix::solidTexture("a", 500, 0x1111), texfix::solidTexture("b", 501, 0x2222)});
    const Bytes b = packOf({texfix::solidTexture("c", 777, 0x3333), texfix::solidTexture("b2", 501, 0x4444)});
    TexListEntry ea[2], eb[2];
    TexList la{ea, 2}, lb{eb, 2};
    ASSERT_EQ(kvParsePvmImage(a.data(), a.size(), &la), 1);
    // Taken after the first pack, so the two textures it created do not count towards the single
    // one expected next.
    const size_t created = device->count(CallKind::CreateTexture);
    ASSERT_EQ(kvParsePvmImage(b.data(), b.size(), &lb), 1);
    EXPECT_EQ(device->count(CallKind::CreateTexture), created + 1); // only index 777 is new
    ASSERT_EQ(eb[1].texture, ea[1].texture);
    EXPECT_EQ(ea[1].texture->referenceCount, 2);
    // The first image under the index stays.
    auto* tex = dynamic_cast<MemoryTexture*>(ea[1].texture->deviceTexture);
    ASSERT_NE(tex, nullptr);
    // The low byte of the first texel tells the two images apart: 0x22 comes from the first pack's
    // 0x2222, while 0x44 would mean the second pack had overwritten it.
    EXPECT_EQ(tex->levelBytes(0)[0], 0x22);

    // Index 500 falls from one reference to none and is freed, while 501 falls from two to one and
    // stays for the second list.
    EXPECT_EQ(kvReleaseTexlist(&la), 1);
    EXPECT_EQ(eb[1].texture->referenceCount, 1);
    EXPECT_EQ(eb[1].texture->globalIndex, 501);
    EXPECT_EQ(ea[0].texture->referenceCount, 0);
    EXPECT_EQ(ea[0].texture->globalIndex, -1); // freed and reset
    kvReleaseTexlist(&lb);
    EXPECT_EQ(eb[1].texture->referenceCount, 0);
}

// A missing index must not act as a shared key, or all unindexed textures would collapse into one
// record.
TEST_F(KvTextureManager, ImagesWithoutIndexKeepRecordsOfTheirOwn) {
    // Memory images without "GBIX" and a pack without indexes: every one is its own texture.
    MemList m({texfix::pvr(1, 9, 2, 2, Bytes(8, 0x11)), texfix::pvr(1, 9, 2, 2, Bytes(8, 0x22))});
    ASSERT_EQ(kvLoadTexlist(&m.list), 1);
    ASSERT_NE(m.entries[0].texture, nullptr);
    ASSERT_NE(m.entries[1].texture, nullptr);
    EXPECT_NE(m.entries[0].texture, m.entries[1].texture);
    EXPECT_EQ(m.entries[0].texture->globalIndex, kNoGlobalIndex);

    // Flags 0x03 leave the index out of the header. Both textures still carry a "GBIX" chunk with
    // index 0, yet they are expected to end at -1 and in separate records.
    const Bytes p = packOf({texfix::solidTexture("a", 0, 0x1111), texfix::solidTexture("b", 0, 0x2222)}, 0x03);
    TexListEntry e[2];
    TexList l{e, 2};
    ASSERT_EQ(kvParsePvmImage(p.data(), p.size(), &l), 1);
    EXPECT_NE(e[0].texture, e[1].texture);
    EXPECT_EQ(e[0].texture->globalIndex, -1);

    // Binding two unindexed textures one after the other reaches the device twice.
    kvSetTexlist(&m.list);
    const size_t before = setTextureCalls();
    kvSelectTexture(1);
    kvSelectTexture(1); // same texture again: no device call
    EXPECT_EQ(setTextureCalls(), before + 1);
    kvReleaseTexlist(&l);
    kvReleaseTexlist(&m.list);
}

// Release has to cope with entries that never got a record: one with an index word in its texture
// field, one with null, and only the last really loaded.
TEST_F(KvTextureManager, ReleasingListsWithUnloadedEntries) {
    TexListEntry e[3];
    kvMakeTexlistEntry(&e[0], "never", 1234, kTexAttrGlobalIndex); // still holds its index word
    e[1] = TexListEntry{"missing", 0, nullptr};
    MemList m({texfix::pvr(1, 9, 2, 2, Bytes(8, 1))});
    ASSERT_EQ(kvLoadTexlist(&m.list), 1);
    // Copying the entry adds no reference, so releasing this list takes the record's only one and
    // m.list needs no release afterwards.
    e[2] = m.entries[0];
    TexList l{e, 3};
    EXPECT_FALSE(kvIsTexlistLoaded(&l));
    EXPECT_EQ(kvReleaseTexlist(&l), 1);
    EXPECT_EQ(m.entries[0].texture->referenceCount, 0);
    EXPECT_EQ(kvReleaseTexlist(nullptr), -1);
    // A count of 5 with no entry array: the release must check the pointer before walking the
    // count.
    TexList empty{nullptr, 5};
    EXPECT_EQ(kvReleaseTexlist(&empty), 1);
}

TEST_F(KvTextureManager, ReferenceResetFreesSinglyHeldTextures) {
    const Bytes p = packOf({texfix::solidTexture("a", 10, 1), texfix::solidTexture("b", 11, 2)});
    TexListEntry e1[2], e2[1];
    TexList l1{e1, 2}, l2{e2, 1};
    ASSERT_EQ(kvParsePvmImage(p.data(), p.size(), &l1), 1);
    // The second list has room for one entry, so only texture 10 gains a reference. The counts are
    // now 2 for texture 10 and 1 for texture 11.
    ASSERT_EQ(kvParsePvmImage(p.data(), p.size(), &l2), 1); // holds texture 10 twice
    kvSetTexlist(&l1);
    EXPECT_NE(device->getTexture(0), nullptr);
    // The reset takes one reference from each texture: 10 goes from 2 to 1 and survives, 11 goes
    // from 1 to 0 and loses its device texture.
    kvResetTextureCache();
    EXPECT_EQ(e1[0].texture->referenceCount, 1);
    EXPECT_EQ(e1[1].texture->referenceCount, 0);
    EXPECT_EQ(e1[1].texture->deviceTexture, nullptr);
    // The list still points at the freed record: it must be reloaded before use.
    EXPECT_EQ(e1[1].texture, &table[1]);
    kvReleaseTexlist(&l2);
}

// With two records for three images, the load still returns 1. The caller learns of the shortage
// from the status, the null entry and kvIsTexlistLoaded.
TEST_F(KvTextureManager, FullTableLeavesTheEntryEmpty) {
    std::vector<ManagedTexture> small(2);
    kvInitTextureManager(small.data(), 2);
    MemList m({texfix::pvr(1, 9, 2, 2, Bytes(8, 1)), texfix::pvr(1, 9, 2, 2, Bytes(8, 2)),
               texfix::pvr(1, 9, 2, 2, Bytes(8, 3))});
    ASSERT_EQ(kvLoadTexlist(&m.list), 1);
    EXPECT_NE(m.entries[1].texture, nullptr);
    EXPECT_EQ(m.entries[2].texture, nullptr);
    EXPECT_EQ(kvGetTextureStatus(), KvTextureStatus::TableFull);
    EXPECT_FALSE(kvIsTexlistLoaded(&m.list));
    // The list is released while the small table is still the active one, and the manager then
    // goes back to the fixture's table, because the small vector dies with this test body and
    // TearDown only walks the fixture's own.
    kvReleaseTexlist(&m.list);
    kvInitTextureManager(table.data(), static_cast<uint32_t>(table.size()));
}

// The blend result depends on both format numbers: pixel format 0 gives 1 with data formats 9 and
// 7, but 0 with data format 5. Pixel sizes follow the 2x2 shape: 8 bytes at 16 bits, 16 at 32
// bits, 4 for byte indices and 2 for packed 4-bit ones.
TEST_F(KvTextureManager, BindingByIdAndBlendFlags) {
    struct Case { uint32_t pf, df, w; Bytes px; uint32_t blend; } cases[] = {
        {0, 9, 2, Bytes(8), 1},  {1, 9, 2, Bytes(8), 0}, {2, 9, 2, Bytes(8), 1},
        {6, 9, 2, Bytes(16), 0}, {4, 1, 2, Bytes(8), 1}, {0, 7, 2, Bytes(4), 1}, {0, 5, 2, Bytes(2), 0},
    };
    int32_t id = 900;
    for (auto& c : cases) {
        const Bytes img = texfix::pvr(c.pf, c.df, c.w, c.w, c.px, id);
        // No index is passed in, so the id found below can only come from the image's "GBIX"
        // chunk. Ids count up from 900 so that no case shares an earlier record.
        ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), kNoGlobalIndex);
        ASSERT_NE(t, nullptr) << c.pf << "/" << c.df;
        EXPECT_EQ(t->globalIndex, id);
        EXPECT_EQ(kvBindTexture(t), c.blend) << c.pf << "/" << c.df;
        EXPECT_EQ(kvSetTextureById(id), 1);
        EXPECT_EQ(device->getTexture(0), t->deviceTexture);
        ++id;
    }
    EXPECT_EQ(kvBindTextureById(12345), -1);
    // With no current list, selecting an entry must report -1 instead of reading through the null
    // pointer.
    kvSetTexlist(nullptr);
    EXPECT_EQ(kvSelectTexture(0), -1);
    kvSetDeviceTexture(0);
    EXPECT_EQ(device->getTexture(0), nullptr);
    EXPECT_EQ(kvGetBoundTextureIndex(), -1);
}

TEST_F(KvTextureManager, AddressModesAndStageBinding) {
    using host::gfx::TextureStageState;
    // Bits 0x2000 and 0x8000 steer U, 0x1000 and 0x4000 steer V. When both bits of an axis are
    // set, the one giving 3 wins: 0xA000 yields U = 3, not 2.
    struct Case { uint32_t attr, u, v; } cases[] = {
        {0, 1, 1}, {0x2000, 3, 1}, {0x8000, 2, 1}, {0xA000, 3, 1}, {0x1000, 1, 3}, {0x4000, 1, 2}, {0xF000, 3, 3}};
    for (auto c : cases) {
        kvSetTextureAddressMode(c.attr);
        EXPECT_EQ(device->getTextureStageState(0, TextureStageState::AddressU), c.u) << c.attr;
        EXPECT_EQ(device->getTextureStageState(0, TextureStageState::AddressV), c.v) << c.attr;
    }
    MemList m({texfix::pvr(1, 9, 2, 2, Bytes(8, 1))});
    kvLoadTexlist(&m.list);
    kvSetTexlist(&m.list);
    // Stage 0 is set to 3 on both axes first, so the value 1 read from stage 1 below shows that
    // stage 0's mode does not carry over.
    kvSetTextureAddressMode(0xF000);
    kvBindListTextureToStage(1, 0);
    EXPECT_EQ(device->getTexture(1), m.entries[0].texture->deviceTexture);
    EXPECT_EQ(device->getTextureStageState(1, TextureStageState::AddressU), 1u);
    kvSetDeviceTexture(1);
    EXPECT_EQ(device->getTexture(1), nullptr);
    EXPECT_EQ(kvEnableEnvTexCoords(), 1);
    EXPECT_EQ(device->getTextureStageState(0, TextureStageState::TexCoordIndex), host::gfx::tci::CameraSpaceNormal);
    EXPECT_EQ(kvDisableEnvTexCoords(), 1);
    EXPECT_EQ(device->getTextureStageState(0, TextureStageState::TexCoordIndex), 0u);
}

TEST_F(KvTextureManager, FourBitTexturesTakeColoursFromTheirBankAtBind) {
    const Bytes img = pal4Image();
    ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), 42);
    ASSERT_NE(t, nullptr);
    // Indices are unpacked to one byte each: the two file bytes become four, in row order instead
    // of twiddled order.
    EXPECT_EQ(t->size, 4u);
    const uint8_t wantIdx[4] = {1, 2, 3, 0};
    EXPECT_EQ(0, std::memcmp(t->indexBuffer, wantIdx, 4));
    auto* tex = dynamic_cast<MemoryTexture*>(t->deviceTexture);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->format(), Format::A8R8G8B8);

    // Bank 3: ARGB4444 colours 0..3 = 0xF000, 0xFF00, 0xF0F0, 0xF00F.
    kvSetPaletteFormat(2);
    // Bank 3 starts at palette entry 3 * 16 = 48. The twelve colours not listed are zero.
    const uint16_t colours[16] = {0xF000, 0xFF00, 0xF0F0, 0xF00F};
    ASSERT_TRUE(kvLoadPaletteEntries(48, 16, colours));
    t->paletteBank = 3;
    kvBindTexture(t);
    // Texel i of the 2x2 image lies in row i / 2 and column i % 2, so i = 3 reads at pitch + 4.
    // Rows are found through the pitch, since they need not be packed.
    auto texel = [&](int i) {
        uint32_t v;
        std::memcpy(&v, &tex->levelBytes(0)[(i / 2) * tex->pitch(0) + 4 * (i % 2)], 4);
        return v;
    };
    // Index 1 picks 0xFF00; each 4-bit channel is doubled, F to FF, which gives opaque red.
    EXPECT_EQ(texel(0), 0xFFFF0000u);
    EXPECT_EQ(texel(1), 0xFF00FF00u);
    EXPECT_EQ(texel(2), 0xFF0000FFu);
    EXPECT_EQ(texel(3), 0xFF000000u);

    // Binding again without a store does not touch the texels.
    const uint64_t rev = tex->revision();
    kvBindTexture(t);
    EXPECT_EQ(tex->revision(), rev);
    // Storing the bank again recolours at the next bind.
    const uint16_t again[16] = {0xF000, 0xF0F0};
    // Colour 1 changes from 0xFF00 to 0xF0F0, so texel 0, whose index is 1, turns from red to
    // green.
    ASSERT_TRUE(kvLoadPaletteEntries(48, 16, again));
    kvBindTexture(t);
    EXPECT_EQ(texel(0), 0xFF00FF00u);

    // 256 entries register bank 0 only; a texture on bank 3 is not refreshed by it.
    std::vector<uint16_t> many(256, 0xFFFF);
    const uint64_t rev2 = tex->revision();
    // Entries 0 to 255 include bank 3's own 48 to 63, yet the revision must stay the same, because
    // refreshing follows the bank registered by the store and not the range of colours.
    ASSERT_TRUE(kvLoadPaletteEntries(0, 256, many.data()));
    EXPECT_NE(kvGetPaletteBank(0), nullptr);
    EXPECT_EQ(kvGetPaletteBank(1), nullptr);
    kvBindTexture(t);
    EXPECT_EQ(tex->revision(), rev2);
}

// An 8-bit index reaches 256 colours, so such a texture depends on sixteen banks in a row from its
// paletteBank, and a store to one of them must show at the next bind.
TEST_F(KvTextureManager, EightBitTexturesTakeColoursFromSixteenBanksAtBind) {
    // Indices (0,0)=17 (1,0)=200 (0,1)=3 (1,1)=255, in twiddle order
    // (0,0), (0,1), (1,0), (1,1).
    const Bytes img = texfix::pvr(0, 7, 2, 2, Bytes{17, 3, 200, 255});
    ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), 43);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelClass, kPixelClassPalette8);
    const uint8_t wantIdx[4] = {17, 200, 3, 255};
    EXPECT_EQ(0, std::memcmp(t->indexBuffer, wantIdx, 4));
    auto* tex = dynamic_cast<MemoryTexture*>(t->deviceTexture);
    ASSERT_NE(tex, nullptr);
    auto texel = [&](int i) {
        uint32_t v;
        std::memcpy(&v, &tex->levelBytes(0)[(i / 2) * tex->pitch(0) + 4 * (i % 2)], 4);
        return v;
    };

    // 256 ARGB4444 colours from bank 2 on (banks 2 to 17).
    kvSetPaletteFormat(2);
    std::vector<uint16_t> colours(256, 0);
    colours[17] = 0xF0F0;
    colours[200] = 0xFF00;
    colours[3] = 0xF00F;
    colours[255] = 0x8FFF;
    // Entry 32 is the start of bank 2, so index i reads palette entry 32 + i; index 200 reads
    // entry 232.
    ASSERT_TRUE(kvLoadPaletteEntries(32, 256, colours.data()));
    t->paletteBank = 2;
    kvBindTexture(t);
    EXPECT_EQ(texel(0), 0xFF00FF00u);
    EXPECT_EQ(texel(1), 0xFFFF0000u);
    EXPECT_EQ(texel(2), 0xFF0000FFu);
    // Index 255 picks 0x8FFF, whose alpha nibble 8 doubles to 0x88.
    EXPECT_EQ(texel(3), 0x88FFFFFFu);

    // Storing one of the later banks it reads (bank 14: colours 192 to 207)
    // recolours it at the next bind; a bank past its sixteen does not.
    uint16_t bank14[16] = {};
    // Bank 14 is twelve banks after bank 2, so its first colour is index 192 and slot 8 is index
    // 200, the one texel 1 uses.
    bank14[8] = 0xF00F;
    ASSERT_TRUE(kvLoadPaletteEntries(14 * 16, 16, bank14));
    kvBindTexture(t);
    EXPECT_EQ(texel(1), 0xFF0000FFu);
    EXPECT_EQ(texel(0), 0xFF00FF00u);
    const uint64_t rev = tex->revision();
    // Bank 18 is 2 + 16, the first one beyond banks 2 to 17.
    ASSERT_TRUE(kvLoadPaletteEntries(18 * 16, 16, bank14));
    kvBindTexture(t);
    EXPECT_EQ(tex->revision(), rev);
}

TEST_F(KvTextureManager, PaletteBanksRunOutWithoutEndingTheProgram) {
    std::vector<uint16_t> c(16 * 130, 0x8000);
    kvSetPaletteFormat(0);
    // Forty colours fill two banks of 16, and the 8 left over do not make a third.
    ASSERT_TRUE(kvLoadPaletteEntries(16 * 4, 40, c.data())); // banks 4 and 5, last 8 ignored
    EXPECT_NE(kvGetPaletteBank(4), nullptr);
    EXPECT_NE(kvGetPaletteBank(5), nullptr);
    EXPECT_EQ(kvGetPaletteBank(6), nullptr);
    // Colours are stored as four bytes each, with alpha in the last: this is the alpha of bank 4's
    // first colour, which 0x8000 sets to 255 in palette format 0.
    EXPECT_EQ(kvGetPaletteColours()[4 * (16 * 4) + 3], 255);
    for (uint32_t b = 0; b < kPaletteBankCount; ++b) EXPECT_TRUE(kvStoreTexturePalette(b, 16, 0, c.data()));
    // Every record is taken: a bank past the last fails the load, and the
    // colour store is not written past its end.
    EXPECT_FALSE(kvStoreTexturePalette(kPaletteBankCount, 16, 0, c.data()));
    // The range starts in bank 127 and runs on into 128. The call fails as a whole, but bank 127
    // keeps its record.
    EXPECT_FALSE(kvLoadPaletteEntries(16 * 127, 32, c.data()));
    EXPECT_NE(kvGetPaletteBank(127), nullptr);
    EXPECT_EQ(kvGetPaletteBank(128), nullptr);
    // Re-storing a bank that has its record still works.
    EXPECT_TRUE(kvStoreTexturePalette(7, 16, 0, c.data()));
}

// An update must write into the device texture already there, because pointers to it may be held
// elsewhere, as the one saved here is.
TEST_F(KvTextureManager, UpdateRewritesTheExistingTexture) {
    const Bytes img = texfix::pvr(2, 9, 2, 2, Bytes{1, 0, 2, 0, 3, 0, 4, 0}, 77);
    ManagedTexture* t = kvLoadPvrImage(img.data(), img.size(), kNoGlobalIndex);
    ASSERT_NE(t, nullptr);
    host::gfx::Texture* before = t->deviceTexture;
    const uint16_t fresh[4] = {9, 8, 7, 6};
    EXPECT_EQ(kvUpdateTexture(77, fresh), 1);
    EXPECT_EQ(t->deviceTexture, before);
    auto* tex = dynamic_cast<MemoryTexture*>(t->deviceTexture);
    EXPECT_EQ(tex->levelBytes(0)[0], 9);
    // The new texels are in row order, so the third value, 7, starts the second row, one pitch
    // into the level.
    EXPECT_EQ(tex->levelBytes(0)[tex->pitch(0)], 7);
    EXPECT_EQ(kvUpdateTexture(78, fresh), -1);
}

TEST_F(KvTextureManager, DescriptorEntriesUseTheirGivenIndex) {
    std::vector<uint32_t> pixels(4 * 2, 0xFF102030);
    TextureDesc desc;
    desc.pixels = pixels.data();
    // The upper half of the word holds the pixel format in its low byte and the data format in its
    // high byte: 0x906 is pixel format 6 with data format 9. At four bytes a texel, 4x2 gives the
    // size of 32 checked below.
    desc.formatWord = 0x906u << 16;
    desc.width = 4;
    desc.height = 2;
    TexListEntry e;
    kvMakeTexlistEntry(&e, &desc, 0x5150, kTexAttrFromMemory | kTexAttrGlobalIndex);
    TexList l{&e, 1};
    ASSERT_EQ(kvLoadTexlist(&l), 1);
    ASSERT_NE(e.texture, nullptr);
    EXPECT_EQ(e.texture->globalIndex, 0x5150);
    EXPECT_EQ(e.texture->size, 32u);
    EXPECT_TRUE(kvIsTexlistLoaded(&l));
    // Loading the list again keeps the index and only counts.
    ASSERT_EQ(kvLoadTexlist(&l), 1);
    // After the first load the entry's texture field holds a record instead of the index word, so
    // the second load must take the index from that record.
    EXPECT_EQ(e.texture->globalIndex, 0x5150);
    EXPECT_EQ(e.texture->referenceCount, 2);
    // Two loads took two references, so the list is released twice.
    kvReleaseTexlist(&l);
    kvReleaseTexlist(&l);
}
