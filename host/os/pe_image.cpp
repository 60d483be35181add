/*
 * Builds in memory the layout a 32-bit PE file would have once loaded, and lists its sections and
 * exports, without running any of its code. Parser checks the headers, maps the sections, applies
 * relocations and reads the exports, in that order: the last two steps address the mapped image by
 * RVA, and exports also need the section list. The first failing step ends the work, and the
 * caller gets the reason but no partial image. Offsets taken from the file are checked against the
 * file or image size before they are used.
 */
#include "host/os/pe_image.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "host/os/files.h"

namespace host::os {

namespace {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr uint32_t kDirectoryExport = 0;
constexpr uint32_t kDirectoryBaseReloc = 5;
constexpr uint16_t kRelocAbsolute = 0;
constexpr uint16_t kRelocHighLow = 3;
// Larger images are not model data; refusing them bounds the allocation.
constexpr uint32_t kMaxImageSize = 256u << 20;
constexpr uint32_t kMaxSections = 96;

// Values are put together byte by byte because file fields may be unaligned and the host's byte
// order should not matter.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// True when [offset, offset + length) lies inside a buffer of the given size.
bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// An RVA is an offset from the start of the mapped image, not from the start of the file.
struct Directory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

// Fills a PeImage owned by the caller through the pointers below. They must all be set before run,
// which does not test them, and one Parser serves one file.
class Parser {
public:
    Parser(std::span<const uint8_t> file, std::string_view name) : file_(file), name_(name) {}

    std::optional<PeImage> run(std::optional<uint32_t> loadBase, PeImage&& out, std::string& error) {
        // Short-circuit evaluation keeps the order and stops at the first failure, so why_ still
        // holds that step's message.
        if (!headers() || !mapSections() || !relocate(loadBase) || !readExports()) {
            error = name_ + ": " + why_;
            return std::nullopt;
        }
        return std::move(out);
    }

    // The fields of the PeImage being filled.
    std::vector<uint8_t>* imagePtr_ = nullptr;
    uint32_t* preferredBase_ = nullptr;
    uint32_t* base_ = nullptr;
    std::vector<PeSection>* sections_ = nullptr;
    std::vector<PeExport>* exports_ = nullptr;

private:
    bool fail(std::string why) {
        why_ = std::move(why);
        return false;
    }

    bool headers() {
        if (!inside(0, 64, file_.size())) return fail("too short for a DOS header");
        if (file_[0] != 'M' || file_[1] != 'Z') return fail("not an executable image (no MZ signature)");
        const uint32_t pe = le32(&file_[0x3C]);
        // 24 bytes cover the 4-byte signature and the 20-byte COFF header read below.
        if (!inside(pe, 24, file_.size())) return fail("PE header offset outside the file");
        if (std::memcmp(&file_[pe], "PE\0\0", 4) != 0) return fail("no PE signature");
        const uint8_t* coff = &file_[pe + 4];
        if (le16(coff) != kMachineI386) return fail("not a 32-bit x86 image");
        sectionCount_ = le16(coff + 2);
        const uint32_t optionalSize = le16(coff + 16);
        optional_ = pe + 24;
        // The fixed part of a PE32 optional header is 96 bytes, so this check covers the reads up
        // to offset 92 below.
        if (optionalSize < 96 || !inside(optional_, optionalSize, file_.size()))
            return fail("optional header truncated");
        const uint8_t* opt = &file_[optional_];
        if (le16(opt) != kOptionalMagicPe32) return fail("not a PE32 optional header");
        *preferredBase_ = le32(opt + 28);
        imageSize_ = le32(opt + 56);
        headersSize_ = le32(opt + 60);
        const uint32_t directoryCount = le32(opt + 92);
        if (imageSize_ == 0 || imageSize_ > kMaxImageSize) return fail("image size out of range");
        if (sectionCount_ == 0 || sectionCount_ > kMaxSections) return fail("section count out of range");
        for (uint32_t d : {kDirectoryExport, kDirectoryBaseReloc}) {
            // The declared count may exceed what the header has room for, so both are tested.
            // Entry 5 needs 96 + 6 * 8 = 144 bytes; an entry that does not fit stays zero and
            // counts as absent.
            if (d < directoryCount && 96 + (d + 1) * 8 <= optionalSize) {
                directories_[d == kDirectoryExport ? 0 : 1] = {le32(opt + 96 + d * 8), le32(opt + 100 + d * 8)};
            }
        }
        sectionTable_ = optional_ + optionalSize;
        // The count is widened to 64 bits before the multiplication; each section header takes 40
        // bytes.
        if (!inside(sectionTable_, uint64_t{sectionCount_} * 40, file_.size()))
            return fail("section table outside the file");
        return true;
    }

    // The image a library declares must be no larger than its headers and
    // sections need, rounded up to this: a few kilobytes of file must not
    // make the reader allocate and fill hundreds of megabytes.
    static constexpr uint64_t kImageSlack = 0x10000;

    bool checkImageSize() {
        // No more header bytes can be copied than the file has, so a larger declared header size
        // earns no extra room.
        uint64_t needed = std::min<uint64_t>(headersSize_, file_.size());
        for (uint32_t i = 0; i < sectionCount_; ++i) {
            const uint8_t* h = &file_[sectionTable_ + i * 40];
            const uint32_t virtualSize = le32(h + 8);
            const uint32_t rva = le32(h + 12);
            // A virtual size of zero means the raw size applies; mapSections makes the same
            // choice.
            const uint32_t size = virtualSize != 0 ? virtualSize : le32(h + 16);
            if (!inside(rva, size, imageSize_)) return fail("section outside the image");
            needed = std::max<uint64_t>(needed, uint64_t{rva} + size);
        }
        // Rounds up to a multiple of 0x10000: if 0x12345 bytes are needed, up to 0x20000 may be
        // declared.
        const uint64_t allowed = (needed + kImageSlack - 1) / kImageSlack * kImageSlack;
        if (imageSize_ > allowed) {
            return fail("declared image size " + std::to_string(imageSize_) + " is far larger than its " +
                        std::to_string(file_.size()) + "-byte file and its sections need (" +
                        std::to_string(needed) + " bytes)");
        }
        return true;
    }

    bool mapSections() {
        if (!checkImageSize()) return false;
        auto& image = *imagePtr_;
        // The zero fill gives the right contents to gaps and to the tail of a section whose raw
        // data is shorter than its virtual size. With 0x3000 virtual and 0x1000 raw bytes, the
        // last 0x2000 stay zero.
        image.assign(imageSize_, 0);
        const uint32_t headerCopy = std::min({headersSize_, imageSize_, static_cast<uint32_t>(file_.size())});
        std::memcpy(image.data(), file_.data(), headerCopy);
        for (uint32_t i = 0; i < sectionCount_; ++i) {
            const uint8_t* h = &file_[sectionTable_ + i * 40];
            PeSection s;
            // A section name of eight characters has no terminator, so the length is capped at 8.
            s.name.assign(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 8));
            const uint32_t virtualSize = le32(h + 8);
            s.rva = le32(h + 12);
            const uint32_t rawSize = le32(h + 16);
            const uint32_t rawOffset = le32(h + 20);
            s.characteristics = le32(h + 36);
            s.size = virtualSize != 0 ? virtualSize : rawSize;
            if (!inside(s.rva, s.size, imageSize_)) return fail("section outside the image");
            // Raw data is often padded to the file alignment; bytes beyond the section's size are
            // not copied, so they cannot run into what follows.
            const uint32_t copy = std::min(rawSize, s.size);
            // A section without raw data is not checked for its file offset, which has no meaning
            // then.
            if (copy != 0) {
                if (!inside(rawOffset, copy, file_.size())) return fail("section data outside the file");
                std::memcpy(image.data() + s.rva, file_.data() + rawOffset, copy);
            }
            sections_->push_back(std::move(s));
        }
        return true;
    }

    bool relocate(std::optional<uint32_t> loadBase) {
        *base_ = loadBase.value_or(*preferredBase_);
        const Directory dir = directories_[1];
        if (dir.size == 0) return true;
        if (!inside(dir.rva, dir.size, imageSize_)) return fail("relocation directory outside the image");
        auto& image = *imagePtr_;
        // The difference may wrap below zero, and unsigned addition undoes that. Moving from
        // 0x10000000 to 0x00400000 gives 0xF0400000; added to 0x10001234 it yields 0x00401234.
        const uint32_t delta = *base_ - *preferredBase_;
        uint32_t at = dir.rva;
        const uint32_t end = dir.rva + dir.size;
        // Each block starts with 8 bytes, its page and its size, so a shorter remainder cannot
        // hold another block. `at` never passes `end`, so the subtraction does not wrap.
        while (end - at >= 8) {
            const uint32_t page = le32(&image[at]);
            const uint32_t blockSize = le32(&image[at + 4]);
            // The minimum of 8 guarantees that the loop moves on, the upper bound keeps the
            // entries inside the directory, and an even size means that no entry is cut in half.
            if (blockSize < 8 || blockSize > end - at || (blockSize & 1) != 0) return fail("bad relocation block size");
            for (uint32_t e = at + 8; e < at + blockSize; e += 2) {
                const uint16_t entry = le16(&image[e]);
                const uint16_t type = entry >> 12;
                // Absolute entries are padding that aligns the block and change nothing.
                if (type == kRelocAbsolute) continue;
                if (type != kRelocHighLow) return fail("unsupported relocation type");
                // The top 4 bits are the type and the low 12 the offset in the page: entry 0x3004
                // on page 0x1000 is type 3 at 0x1004. The 64-bit sum keeps a page near the top of
                // the range from wrapping past the check.
                const uint64_t target = uint64_t{page} + (entry & 0x0FFF);
                if (!inside(target, 4, imageSize_)) return fail("relocation target outside the image");
                const uint32_t value = le32(&image[target]) + delta;
                for (int b = 0; b < 4; ++b) image[target + b] = static_cast<uint8_t>(value >> (8 * b));
            }
            at += blockSize;
        }
        return true;
    }

    bool readExports() {
        const Directory dir = directories_[0];
        if (dir.size == 0 && dir.rva == 0) return true;
        // The 40-byte table header is read whatever the directory's own size says, so it is
        // checked separately.
        if (!inside(dir.rva, 40, imageSize_) || !inside(dir.rva, dir.size, imageSize_))
            return fail("export directory outside the image");
        const auto& image = *imagePtr_;
        const uint8_t* d = &image[dir.rva];
        const uint32_t functionCount = le32(d + 20);
        const uint32_t nameCount = le32(d + 24);
        const uint32_t functions = le32(d + 28);
        const uint32_t names = le32(d + 32);
        const uint32_t ordinals = le32(d + 36);
        if (!inside(functions, uint64_t{functionCount} * 4, imageSize_)) return fail("export address table outside the image");
        if (!inside(names, uint64_t{nameCount} * 4, imageSize_) || !inside(ordinals, uint64_t{nameCount} * 2, imageSize_))
            return fail("export name table outside the image");
        for (uint32_t i = 0; i < nameCount; ++i) {
            const uint32_t nameRva = le32(&image[names + i * 4]);
            if (nameRva >= imageSize_) return fail("export name outside the image");
            const auto* text = reinterpret_cast<const char*>(&image[nameRva]);
            const size_t length = strnlen(text, imageSize_ - nameRva);
            // strnlen returning the full remaining length means that no terminator was found
            // before the image ended.
            if (length == imageSize_ - nameRva) return fail("export name runs past the image");
            const uint16_t ordinal = le16(&image[ordinals + i * 2]);
            // Names reach addresses through this index: name i gives an ordinal, and the ordinal
            // selects the entry in the address table. It already counts from zero, so the
            // directory's ordinal base is not subtracted. Exports without a name are not listed.
            if (ordinal >= functionCount) return fail("export ordinal out of range");
            const uint32_t rva = le32(&image[functions + ordinal * 4]);
            // A forwarder names another library's export: nothing to map here.
            if (rva >= dir.rva && rva - dir.rva < dir.size) continue;
            if (rva >= imageSize_) return fail("export address outside the image");
            PeExport e{std::string(text, length), rva, false};
            for (const PeSection& s : *sections_) {
                // An export that lies in no section, for example in the headers, keeps code false.
                if (rva >= s.rva && rva - s.rva < s.size) e.code = s.executable();
            }
            exports_->push_back(std::move(e));
        }
        // findExport does a binary search, so the list must be in this order.
        std::sort(exports_->begin(), exports_->end(), [](const PeExport& a, const PeExport& b) { return a.name < b.name; });
        return true;
    }

    std::span<const uint8_t> file_;
    std::string name_;
    std::string why_;
    uint32_t sectionCount_ = 0;
    uint32_t optional_ = 0;
    uint32_t sectionTable_ = 0;
    uint32_t imageSize_ = 0;
    uint32_t headersSize_ = 0;
    Directory directories_[2]; // export, base relocations
};

} // namespace

std::optional<PeImage> PeImage::read(std::span<const uint8_t> file, std::string_view fileName,
                                     std::optional<uint32_t> loadBase, std::string& error) {
    PeImage out;
    Parser parser(file, fileName);
    // The pointers refer to members of `out`, which must stay where it is while the parser runs.
    // Passing std::move(out) only binds a reference; the contents move when run returns
    // successfully.
    parser.imagePtr_ = &out.image_;
    parser.preferredBase_ = &out.preferredBase_;
    parser.base_ = &out.base_;
    parser.sections_ = &out.sections_;
    parser.exports_ = &out.exports_;
    return parser.run(loadBase, std::move(out), error);
}

std::optional<PeImage> PeImage::load(std::string_view fileName, std::optional<uint32_t> loadBase, std::string& error) {
    FileData file = readWholeFile(fileName);
    if (!file.ok) {
        error = std::string(fileName) + ": " + file.error;
        return std::nullopt;
    }
    return read(file.data, fileName, loadBase, error);
}

const PeExport* PeImage::findExport(std::string_view name) const {
    auto it = std::lower_bound(exports_.begin(), exports_.end(), name,
                               [](const PeExport& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not below the one sought, so equality still has to be
    // tested. The pointer refers into exports_ and lasts no longer than the image.
    return it != exports_.end() && it->name == name ? &*it : nullptr;
}

std::optional<uint32_t> PeImage::offsetOf(uint32_t va, uint32_t length) const {
    const uint32_t offset = va - base_; // wraps to a large value below the base
    // With base 0x10000000, address 0x0FFFFFFF wraps to 0xFFFFFFFF, which is beyond the largest
    // image accepted, so one test covers both ends.
    if (!inside(offset, length, image_.size())) return std::nullopt;
    return offset;
}

const PeSection* PeImage::sectionAt(uint32_t offset) const {
    for (const PeSection& s : sections_) {
        // Testing offset >= s.rva first keeps the subtraction from wrapping, and the difference is
        // used because rva + size is then never formed.
        if (offset >= s.rva && offset - s.rva < s.size) return &s;
    }
    return nullptr;
}

// There is no bounds check here: the four bytes from offset must lie in the image, as offsetOf(va,
// 4) confirms.
uint32_t PeImage::word(uint32_t offset) const { return le32(&image_[offset]); }

} // namespace host::os
