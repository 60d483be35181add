/*
 * Reads and edits ini text as a list of lines, each line keeping its own ending. Lookups scan
 * those lines from the top: a header line switches the wanted section on or off, and a key line
 * counts only while it is on. The string and integer readers both build on that lookup and supply
 * the default. Writing loads the same list, changes the affected lines and hands the joined text
 * back as a whole file. No state is kept between calls, so each call reads the file again. The
 * Windows-style functions at the end add null checks and buffer handling.
 */
#include "host/os/profile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/os/files.h"

namespace host::os {

namespace {

// The result is a view into s, so it is valid only as long as the caller's text. Carriage returns
// are stripped as well as blanks and tabs.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// One line of the file, kept with its own line ending so a rewrite changes
// nothing but the lines it means to.
struct Line {
    std::string text;   // without the line ending
    std::string ending; // "\r\n", "\n" or "" for the last line
};

std::vector<Line> splitLines(const std::vector<uint8_t>& data) {
    std::vector<Line> lines;
    std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
    // Text that ends in a newline gives no extra empty line after it, so joining text and ending
    // of all lines gives back the same bytes.
    while (!all.empty()) {
        const size_t nl = all.find('\n');
        std::string_view text = all.substr(0, nl);
        std::string_view ending;
        if (nl != std::string_view::npos) {
            ending = "\n";
            // Only a carriage return directly before the newline belongs to the ending; one
            // elsewhere stays in the text.
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                ending = "\r\n";
            }
        }
        all.remove_prefix(nl == std::string_view::npos ? all.size() : nl + 1);
        lines.push_back(Line {std::string(text), std::string(ending)});
    }
    return lines;
}

// Section name of a "[name]" line, or nothing.
std::optional<std::string_view> sectionOf(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty() || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    // With no closing bracket the rest of the line is the name. For "[ab]" the bracket is at 3, so
    // two characters are taken from position 1; anything after the bracket is ignored.
    return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Key of a "key=value" line, or nothing (comments and other text).
std::optional<std::string_view> keyOf(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

// Expects a line that keyOf accepted, so an equals sign is present. The first one splits the line:
// "a=b=c" has the value "b=c".
std::string_view valueOf(std::string_view text) {
    std::string_view v = trim(text.substr(text.find('=') + 1));
    // One matching pair of quotes is removed, and blanks inside it survive. The length test keeps
    // a lone quote character from counting as both ends.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

// Built by appending: GCC 12 warns falsely on "[" + std::string(...).
std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

std::vector<Line> readLines(std::string_view file) {
    FileData data = readWholeFile(file);
    // A failed read looks like a file with no lines, so lookups find nothing and a write starts
    // from an empty list.
    if (!data.ok) return {};
    return splitLines(data.data);
}

} // namespace

std::optional<std::string> profileFind(std::string_view file, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (const Line& line : readLines(file)) {
        if (std::optional<std::string_view> name = sectionOf(line.text)) {
            // Each header decides afresh, so the scan also enters a later section that repeats the
            // name. The first matching key wins.
            inSection = equalsIgnoreCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        std::optional<std::string_view> k = keyOf(line.text);
        // The value is copied out because the views point into lines that are gone once the
        // function returns.
        if (k && equalsIgnoreCase(*k, key)) return std::string(valueOf(line.text));
    }
    return std::nullopt;
}

int32_t parseProfileInt(std::string_view text) {
    text = trim(text);
    size_t i = 0;
    bool negative = false;
    // A single sign is consumed; digits must follow it directly, so "-12px" gives -12 and "- 5"
    // gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0; // wraps like a 32-bit register on absurd lengths
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    // Negating in unsigned arithmetic keeps the wrap defined, even for the digits 2147483648.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int32_t profileReadInt(std::string_view file, std::string_view section, std::string_view key, int32_t def) {
    std::optional<std::string> value = profileFind(file, section, key);
    // A key that is present but empty gives the default here, while profileReadString returns the
    // empty text.
    if (!value || value->empty()) return def;
    return parseProfileInt(*value);
}

std::string profileReadString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view def) {
    std::optional<std::string> value = profileFind(file, section, key);
    return value ? *value : std::string(def);
}

bool profileWrite(std::string_view file, const char* section, const char* key, const char* value) {
    if (section == nullptr) return false;
    std::vector<Line> lines = readLines(file);
    std::string newline = "\r\n";
    // New lines take the ending of the file's first line, so a file with plain newlines stays that
    // way; CRLF is used when there is none to copy.
    if (!lines.empty() && !lines.front().ending.empty()) newline = lines.front().ending;

    // Find the section's header and the end of its body.
    size_t header = lines.size();
    // Both positions start at the line count, which means "no such section" for header and "runs
    // to the end of the file" for bodyEnd. The body stops at the next header, whatever its name.
    size_t bodyEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::optional<std::string_view> name = sectionOf(lines[i].text);
        if (!name) continue;
        if (header == lines.size()) {
            if (equalsIgnoreCase(*name, section)) header = i;
        } else {
            bodyEnd = i;
            break;
        }
    }

    if (key == nullptr) {
        // There is nothing to remove, so this succeeds without touching the file.
        if (header == lines.size()) return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header), lines.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
    } else if (header == lines.size()) {
        if (value == nullptr) return true;
        // An unterminated last line must be closed first, or the new header would be glued onto
        // it.
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = newline;
        lines.push_back({joined("[", section, "]"), newline});
        lines.push_back({joined(key, "=", value), newline});
    } else {
        size_t found = bodyEnd;
        // Tracks the last non-blank line, so a new key goes above the blank lines that separate
        // sections. With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, the
        // key is inserted at 2.
        size_t lastContent = header;
        for (size_t i = header + 1; i < bodyEnd; ++i) {
            if (!trim(lines[i].text).empty()) lastContent = i;
            std::optional<std::string_view> k = keyOf(lines[i].text);
            if (k && equalsIgnoreCase(*k, key)) {
                found = i;
                break;
            }
        }
        if (found != bodyEnd) {
            if (value == nullptr) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found));
            } else {
                // The whole text is rebuilt with the caller's spelling of the key, while the
                // line's own ending stays.
                lines[found].text = joined(key, "=", value);
            }
        } else if (value != nullptr) {
            if (lines[lastContent].ending.empty()) lines[lastContent].ending = newline;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                         Line{joined(key, "=", value), newline});
        }
    }

    std::string out;
    for (const Line& line : lines) out += line.text + line.ending;
    return writeFileAtomic(file, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

} // namespace host::os

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* file) {
    // The cast keeps the bits, so a default of -1 comes back as 4294967295.
    if (section == nullptr || key == nullptr || file == nullptr) return static_cast<uint32_t>(def);
    return static_cast<uint32_t>(host::os::profileReadInt(file, section, key, def));
}

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* out,
                                  uint32_t size, const char* file) {
    // Without room for the terminator nothing is written; a size of 0 would also make size - 1
    // wrap.
    if (out == nullptr || size == 0) return 0;
    // A null section, key or file selects the default, and a null default counts as empty text.
    std::string value = (section && key && file) ? host::os::profileReadString(file, section, key, def ? def : "")
                                                 : std::string(def ? def : "");
    size_t count = std::min<size_t>(value.size(), size - 1);
    std::memcpy(out, value.data(), count);
    out[count] = '\0';
    return static_cast<uint32_t>(count);
}

int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) {
    if (file == nullptr) return 0;
    return host::os::profileWrite(file, section, key, value) ? 1 : 0;
}
