/*
 * Keeps a table of reference-counted texture records, the list in use, the texture bound to stage
 * 0 and a store of palette colours. Selecting a list entry or a global index finds a record and
 * passes it to kvBindTexture, which first brings palettised texels up to date and then sets the
 * device texture if needed. Palette loads write into the store and stamp a bank; a texture notices
 * the new stamp when it is next bound. kvInitTextureManager must install a table before records
 * can be found. The state is file-wide and has no locking.
 */
#include "platform/kv/texture_manager.h"

#include <cstdlib>
#include <cstring>

#include "platform/kv/device.h"
#include "platform/kv/texture_formats.h"

using host::gfx::Format;

namespace {

// The array belongs to the caller of kvInitTextureManager; a record with a reference count of zero
// is free.
ManagedTexture* g_table = nullptr;
uint32_t g_tableCount = 0;
TexList* g_currentList = nullptr;
int32_t g_boundIndex = -1;
ManagedTexture* g_bound = nullptr;
// One counter stamps the stores into all banks, so a larger stamp means a later store.
uint32_t g_paletteCounter = 0;
uint32_t g_paletteFormat = 0;
// A record's position says nothing about its bank: records are claimed on first use and looked up
// by bankNumber, with -1 marking a free one.
PaletteBank g_banks[kPaletteBankCount];
// Four bytes per colour in red, green, blue, alpha order. Bank n starts at byte 64 * n, so bank 2
// starts at byte 128, which is colour 32.
uint8_t PaletteColourStore[kPaletteColourCount * 4];
void* g_workBuffer = nullptr;
int32_t g_workBufferSize = 0;

bool isNoIndex(int32_t globalIndex) {
    return globalIndex == kNoGlobalIndex || globalIndex == -1;
}

// Entry n of the current list when it holds a loaded texture.
ManagedTexture* currentListTexture(uint32_t n) {
    if (g_currentList == nullptr || g_currentList->entries == nullptr || n >= g_currentList->count) {
        return nullptr;
    }
    ManagedTexture* t = g_currentList->entries[n].texture;
    // Before loading, the texture word may hold a global index instead of a pointer, so it must
    // pass the table range test before anything dereferences it.
    return kvIsManagedTexture(t) ? t : nullptr;
}

// The zero test keeps the unsigned count from wrapping, so calling this on a free record does
// nothing.
void dropReference(ManagedTexture* t) {
    if (t->referenceCount > 0 && --t->referenceCount == 0) {
        kvReleaseTextureImage(t);
    }
}

PaletteBank* findBank(int32_t bankNumber) {
    for (PaletteBank& b : g_banks) {
        if (b.bankNumber == bankNumber) return &b;
    }
    return nullptr;
}

} // namespace

// Records are overwritten without releasing their device textures or index buffers, so anything
// loaded in the table has to be released beforehand.
void kvInitTextureManager(ManagedTexture* table, uint32_t count) {
    g_table = table;
    g_tableCount = table ? count : 0;
    for (uint32_t i = 0; i < g_tableCount; ++i) g_table[i] = ManagedTexture{};
    g_currentList = nullptr;
    g_boundIndex = -1;
    g_bound = nullptr;
}

ManagedTexture* kvGetTextureTable(uint32_t* count) {
    if (count) *count = g_tableCount;
    return g_table;
}

bool kvIsManagedTexture(const ManagedTexture* p) {
    return p != nullptr && g_table != nullptr && p >= g_table && p < g_table + g_tableCount;
}

// The count is not raised here. A free record stays free until the caller sets its reference
// count, and a second call before that can return the same one.
ManagedTexture* kvFindTextureRecord(int32_t globalIndex) {
    // Images without an index each get a record of their own; only a real
    // index is shared.
    if (!isNoIndex(globalIndex)) {
        for (uint32_t i = 0; i < g_tableCount; ++i) {
            if (g_table[i].globalIndex == globalIndex && g_table[i].referenceCount > 0) return &g_table[i];
        }
    }
    for (uint32_t i = 0; i < g_tableCount; ++i) {
        if (g_table[i].referenceCount == 0) return &g_table[i];
    }
    return nullptr;
}

// Unbinding comes first so the device is not left with a texture about to be released. The final
// reset zeroes the reference count, which makes the record free again.
void kvReleaseTextureImage(ManagedTexture* t) {
    if (t == g_bound) kvUnbindTexture();
    if (t->deviceTexture) t->deviceTexture->release();
    std::free(t->indexBuffer);
    *t = ManagedTexture{};
}

// Binds entry 0 straight away if it is loaded; otherwise, or with a null list, the previous
// binding stays.
int32_t kvSetTexlist(TexList* list) {
    g_currentList = list;
    if (list != nullptr) {
        if (ManagedTexture* t = currentListTexture(0)) kvBindTexture(t);
    }
    return 1;
}

TexList* kvGetCurrentTexlist() {
    return g_currentList;
}

// The result tells whether a list is set, not whether entry n was bound: an unloaded or
// out-of-range n still gives 1 and keeps the old binding.
int32_t kvSelectTexture(uint32_t n) {
    if (g_currentList == nullptr) return -1;
    if (ManagedTexture* t = currentListTexture(n)) kvBindTexture(t);
    return 1;
}

uint32_t kvDevSelectTexture(uint32_t n) {
    ManagedTexture* t = currentListTexture(n);
    return t ? kvBindTexture(t) : 0;
}

int32_t kvBindTextureById(int32_t globalIndex) {
    for (uint32_t i = 0; i < g_tableCount; ++i) {
        if (g_table[i].globalIndex == globalIndex && g_table[i].referenceCount > 0) {
            kvBindTexture(&g_table[i]);
            return 1;
        }
    }
    return -1;
}

int32_t kvSetTextureById(int32_t globalIndex) {
    return kvBindTextureById(globalIndex);
}

// Changes just the bank number. The texels follow at the next bind, when kvRefreshPaletteTexture
// finds a stamp that differs from the one last applied.
void kvSetTextureKey(uint32_t n, int32_t bank) {
    if (ManagedTexture* t = currentListTexture(n)) t->paletteBank = bank;
}

int32_t kvReleaseTexlist(TexList* list) {
    if (list == nullptr) return -1;
    if (list == g_currentList) {
        g_currentList = nullptr;
        kvUnbindTexture();
    }
    for (uint32_t i = 0; list->entries != nullptr && i < list->count; ++i) {
        // Entries that never loaded (null, or still holding their index) hold no reference.
        ManagedTexture* t = list->entries[i].texture;
        if (kvIsManagedTexture(t)) dropReference(t);
    }
    return 1;
}

// Takes one reference from each record in use, so a texture with a count of 2 survives the first
// call.
void kvReleaseTextureReferences() {
    for (uint32_t i = 0; i < g_tableCount; ++i) dropReference(&g_table[i]);
}

void kvResetTextureCache() {
    kvReleaseTextureReferences();
}

void kvSetWorkBuffer(void* address, int32_t size) {
    g_workBuffer = address;
    // Rounds down to a multiple of 2048: 5000 becomes 4096, and anything below 2048 becomes 0.
    g_workBufferSize = size > 0 ? size & ~2047 : 0;
}

void* kvGetWorkBuffer(int32_t* size) {
    if (size) *size = g_workBufferSize;
    return g_workBuffer;
}

void kvMakeTexlistEntry(TexListEntry* entry, const void* pointer, uint32_t globalId, uint32_t attributes) {
    entry->name = pointer;
    entry->attributes = attributes;
    entry->texture = reinterpret_cast<ManagedTexture*>(static_cast<uintptr_t>(globalId));
}

// Entries point into the names array, which must therefore outlive the list. The list's count and
// the entries' attributes and texture words are left for the caller to set.
void kvBuildTexlistFromNames(TexList* list, TexListEntry* entries, char (*names)[28], int32_t n) {
    for (int32_t i = 0; i < n; ++i) entries[i].name = names[i];
    list->entries = entries;
}

// Meaningful only before loading, while the texture word still carries the index put there by
// kvMakeTexlistEntry.
int32_t kvEntryGlobalIndex(const TexListEntry* entry) {
    if ((entry->attributes & kTexAttrGlobalIndex) == 0) return kNoGlobalIndex;
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry->texture)));
}

// A list with an entry array but a count of zero counts as loaded.
bool kvIsTexlistLoaded(const TexList* list) {
    if (list == nullptr || list->entries == nullptr) return false;
    for (uint32_t i = 0; i < list->count; ++i) {
        if (!kvIsManagedTexture(list->entries[i].texture)) return false;
    }
    return true;
}

// Returns a flag picked by pixel class: kPixelClassArgb4444 divides to 2 and gives 1,
// kPixelClassRgb565 divides to 1 and gives 0. The mask folds classes 4 to 7 onto the same four
// values.
uint32_t kvBindTexture(ManagedTexture* t) {
    static constexpr uint32_t kBlend[4] = {1, 0, 1, 0};
    if (t == nullptr) return 0;
    const bool rewritten = kvRefreshPaletteTexture(t);
    // Records are compared, not indexes: two unindexed textures share an
    // index word but are different images.
    if ((rewritten || g_bound != t) && t->deviceTexture != nullptr) {
        if (host::gfx::Device* d = kvGetDevice()) d->setTexture(0, t->deviceTexture);
        g_bound = t;
        g_boundIndex = t->globalIndex;
    }
    return kBlend[(t->pixelClass / 0x08000000u) & 3];
}

void kvUnbindTexture() {
    if (g_bound == nullptr && g_boundIndex == -1) return;
    if (host::gfx::Device* d = kvGetDevice()) d->setTexture(0, nullptr);
    g_boundIndex = -1;
    g_bound = nullptr;
}

int32_t kvGetBoundTextureIndex() {
    return g_boundIndex;
}

void kvSetDeviceTexture(uint32_t stage) {
    // Stage 0 goes through kvUnbindTexture so the remembered binding stays in step with the
    // device; other stages are not tracked.
    if (stage == 0) {
        kvUnbindTexture();
    } else if (host::gfx::Device* d = kvGetDevice()) {
        d->setTexture(stage, nullptr);
    }
}

void kvResetTextureBinding() {
    kvUnbindTexture();
}

void kvBindTextureToStage(uint32_t stage, ManagedTexture* t) {
    host::gfx::Device* d = kvGetDevice();
    if (t == nullptr || d == nullptr) return;
    if (stage == 0) {
        kvBindTexture(t);
    } else {
        // kvBindTexture refreshes the palette itself, so the other stages need this explicit call
        // to avoid showing old colours.
        kvRefreshPaletteTexture(t);
        d->setTexture(stage, t->deviceTexture);
    }
    d->setTextureStageState(stage, host::gfx::TextureStageState::AddressU, host::gfx::taddress::Wrap);
    d->setTextureStageState(stage, host::gfx::TextureStageState::AddressV, host::gfx::taddress::Wrap);
}

void kvBindListTextureToStage(uint32_t stage, uint32_t n) {
    kvBindTextureToStage(stage, currentListTexture(n));
}

void kvSetTextureAddressMode(uint32_t attributes) {
    using namespace host::gfx;
    Device* d = kvGetDevice();
    if (d == nullptr) return;
    // Clamp wins over mirror when both bits are set: 0xA000 clamps u and leaves v wrapping.
    const uint32_t u = (attributes & 0x2000) ? taddress::Clamp : (attributes & 0x8000) ? taddress::Mirror : taddress::Wrap;
    const uint32_t v = (attributes & 0x1000) ? taddress::Clamp : (attributes & 0x4000) ? taddress::Mirror : taddress::Wrap;
    d->setTextureStageState(0, TextureStageState::AddressU, u);
    d->setTextureStageState(0, TextureStageState::AddressV, v);
}

// Returns 0 without touching the device state when there is no device or it lacks cube map
// support.
static int32_t setEnvTexCoords(uint32_t value) {
    host::gfx::Device* d = kvGetDevice();
    if (d == nullptr || (d->caps().textureCaps & host::gfx::caps::TextureCubeMap) == 0) return 0;
    d->setTextureStageState(0, host::gfx::TextureStageState::TexCoordIndex, value);
    return 1;
}

int32_t kvEnableEnvTexCoords() {
    return setEnvTexCoords(host::gfx::tci::CameraSpaceNormal);
}

int32_t kvDisableEnvTexCoords() {
    return setEnvTexCoords(0);
}

void kvSetPaletteFormat(uint32_t format) {
    g_paletteFormat = format;
}

// start is a colour index, rounded down to its bank. Apart from a full 256, colours go in runs of
// 16 and a remainder is dropped: a count of 40 stores two banks and ignores 8 colours. If a bank
// fails, those before it stay stored.
bool kvLoadPaletteEntries(uint32_t start, uint32_t count, const void* data) {
    const uint32_t bank = start / 16;
    if (count == 256) return kvStoreTexturePalette(bank, 256, g_paletteFormat, data);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Bytes in 16 source colours: four each for format 6, two each otherwise.
    const uint32_t step = g_paletteFormat == 6 ? 64 : 32;
    for (uint32_t i = 0; i < count / 16; ++i, p += step) {
        if (!kvStoreTexturePalette(bank + i, 16, g_paletteFormat, p)) return false;
    }
    return true;
}

// However many colours are written, one bank record is stamped, the first. Storing 256 colours at
// bank 120 leaves room for 2048 - 1920 = 128, so half are kept.
bool kvStoreTexturePalette(uint32_t bank, uint32_t count, uint32_t format, const void* data) {
    if (bank >= kPaletteBankCount || data == nullptr) return false;
    PaletteBank* rec = findBank(static_cast<int32_t>(bank));
    if (rec == nullptr) rec = findBank(-1);
    // Out of bank records: the palette is not stored and the load fails.
    if (rec == nullptr) return false;
    // Colours past the end of the store are dropped.
    const uint32_t room = kPaletteColourCount - 16 * bank;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    uint8_t* dst = PaletteColourStore + 64 * bank;
    for (uint32_t i = 0; i < count && i < room; ++i) src += kvConvertPaletteEntry(format, src, dst + 4 * i);
    rec->bankNumber = static_cast<int32_t>(bank);
    if (rec->colours == nullptr) rec->colours = PaletteColourStore + 64 * bank;
    rec->stamp = ++g_paletteCounter;
    return true;
}

void kvInitPaletteBanks() {
    for (uint32_t i = 0; i < kPaletteBankCount; ++i) {
        g_banks[i] = PaletteBank{};
        g_banks[i].slot = i;
    }
    std::memset(PaletteColourStore, 0, sizeof PaletteColourStore);
    // Forgets the binding without telling the device, so the next kvBindTexture sets its texture
    // again.
    g_boundIndex = -1;
    g_bound = nullptr;
    g_paletteCounter = 0;
    kvInitTextureFormats();
}

const PaletteBank* kvGetPaletteBank(int32_t bankNumber) {
    return findBank(bankNumber);
}

const uint8_t* kvGetPaletteColours() {
    return PaletteColourStore;
}

namespace {

// The newest stamp of the banks a texture reads: its own bank for 4-bit
// indices; for 8-bit ones, 256 colours from its bank's start, that is that
// bank and the fifteen after it. False when none of them is stored.
bool newestPaletteStamp(const ManagedTexture* t, uint32_t* stamp) {
    // Scanning all sixteen banks catches a later 16-colour store into the middle of a 256-colour
    // palette, which stamps a bank other than the first.
    const int32_t span = t->pixelClass == kPixelClassPalette8 ? 16 : 1;
    bool found = false;
    for (int32_t i = 0; i < span; ++i) {
        const PaletteBank* bank = findBank(t->paletteBank + i);
        if (bank == nullptr) continue;
        if (!found || bank->stamp > *stamp) *stamp = bank->stamp;
        found = true;
    }
    return found;
}

} // namespace

// Rebuilds the texels from the kept indices and the colour store, returning true only when they
// were rewritten, which makes kvBindTexture set the texture again.
bool kvRefreshPaletteTexture(ManagedTexture* t) {
    if (t == nullptr || t->paletteBank == -1) return false;
    if (t->pixelClass != kPixelClassPalette4 && t->pixelClass != kPixelClassPalette8) return false;
    uint32_t stamp = 0;
    // The texture keeps 16 bits of the stamp, so the comparison uses the low half.
    if (!newestPaletteStamp(t, &stamp) || (stamp & 0xFFFF) == t->paletteStamp) return false;
    if (t->deviceTexture == nullptr || t->indexBuffer == nullptr) return false;
    host::gfx::LockedRect lr;
    if (!t->deviceTexture->lock(0, &lr)) return false;
    // Recorded only after the lock succeeds, so a failed lock is retried at the next bind.
    t->paletteStamp = static_cast<uint16_t>(stamp);
    const Format f = t->deviceTexture->format();
    const uint8_t* base = PaletteColourStore + 64 * static_cast<uint32_t>(t->paletteBank);
    const uint8_t* storeEnd = PaletteColourStore + sizeof PaletteColourStore;
    for (uint32_t y = 0; y < t->height; ++y) {
        // Rows are stepped by the locked pitch, which may be larger than the width in bytes.
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + static_cast<int64_t>(y) * lr.pitch;
        for (uint32_t x = 0; x < t->width; ++x) {
            // With bank 2, index 3 reads colour 32 + 3 = 35.
            const uint8_t* c = base + 4 * t->indexBuffer[y * t->width + x];
            uint8_t r = 0, g = 0, b = 0, a = 0;
            // An index reaching past the end of the store gives transparent black instead of
            // reading beyond it.
            if (c + 4 <= storeEnd) r = c[0], g = c[1], b = c[2], a = c[3];
            if (f == Format::A8R8G8B8) {
                const uint32_t v = uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
                std::memcpy(row + 4 * x, &v, 4);
            } else if (f == Format::A4R4G4B4) {
                // Keeps the top four bits of each channel: red 255, green 128, blue 0, alpha 255
                // pack to 0xFF80.
                const uint16_t v = static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
                std::memcpy(row + 2 * x, &v, 2);
            }
        }
    }
    t->deviceTexture->unlock(0);
    return true;
}
