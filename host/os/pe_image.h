#pragma once
// A reader for 32-bit Windows DLL images (PE32): the DOS and PE headers, the
// sections mapped at their virtual addresses into one buffer, base
// relocations applied for a chosen base, and the export directory by name.
// The file is outside input: every header field, address, size and
// relocation is checked against the file, and a bad file is refused with an
// error that names it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::os {

struct PeSection {
    std::string name;
    uint32_t rva = 0;
    uint32_t size = 0; // mapped size
    uint32_t characteristics = 0;
    bool executable() const { return (characteristics & 0x20000000u) != 0; }
};

struct PeExport {
    std::string name;
    uint32_t rva = 0;
    bool code = false; // lies in an executable section
};

class PeImage {
public:
    // Maps the image for loadBase (its preferred base when not given). On
    // failure returns nothing and sets error, which starts with fileName.
    static std::optional<PeImage> read(std::span<const uint8_t> file, std::string_view fileName,
                                       std::optional<uint32_t> loadBase, std::string& error);
    // Reads the named file (Windows-style name) and maps it as above.
    static std::optional<PeImage> load(std::string_view fileName, std::optional<uint32_t> loadBase,
                                       std::string& error);

    uint32_t preferredBase() const { return preferredBase_; }
    uint32_t base() const { return base_; }
    uint32_t size() const { return static_cast<uint32_t>(image_.size()); }
    std::span<uint8_t> bytes() { return image_; }
    std::span<const uint8_t> bytes() const { return image_; }
    const std::vector<PeSection>& sections() const { return sections_; }
    const std::vector<PeExport>& exports() const { return exports_; }
    const PeExport* findExport(std::string_view name) const;

    // The image offset of the address range [va, va + length), or nothing
    // when any of it lies outside the image.
    std::optional<uint32_t> offsetOf(uint32_t va, uint32_t length) const;
    // The section holding the image offset, or null (headers, gaps).
    const PeSection* sectionAt(uint32_t offset) const;
    // Little-endian u32 at an image offset already known to be inside.
    uint32_t word(uint32_t offset) const;

private:
    uint32_t preferredBase_ = 0;
    uint32_t base_ = 0;
    std::vector<uint8_t> image_;
    std::vector<PeSection> sections_;
    std::vector<PeExport> exports_; // sorted by name
};

} // namespace host::os
